// Test main of the OpenGL tests: one QApplication on an X display, where both offscreen surfaces and
// OpenGL widgets render through GLX (the offscreen platform has no OpenGL widgets). Without a display of
// its own the run starts a private virtual X server (Xvfb) for the whole run and ends it afterwards;
// Mesa's software renderer draws the pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

// Starts Xvfb on a free display and returns its process id (0 when it could not be started).
pid_t startVirtualDisplay() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        // The server ends with the test run, however the run ends, and keeps out of its output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string display;
    char c = 0;
    while (pid > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n') display += c;
    close(pipeFds[0]);
    if (pid <= 0 || display.empty()) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return 0;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    pid_t server = 0;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') server = startVirtualDisplay();
    display = std::getenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", display != nullptr && *display != '\0' ? "xcb" : "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return result;
}
