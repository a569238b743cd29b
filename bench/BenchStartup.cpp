// Start-up of the client: whole processes, from their start to the first painted main window with the
// demonstration data file open (the client ends itself right after that paint when the environment variable
// QOR_EXIT_AFTER_FIRST_PAINT is set), beside the same for a bare Qt window (bare_qt_window) and for that
// window made to load every shared library the client needs (bare_qt_window_client_libraries), all started
// in turn. They run on Qt's offscreen platform unless a display is there. The end prints the min and median
// of each and the ratio of the medians of the client to the bare window (goal: at most 2); the one of the
// window with the client's libraries shows how much of that the libraries alone take.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RatioReporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs the program with the arguments and waits for it; the wall seconds, or a negative number when it
// could not start or did not end with exit code 0.
double RunSeconds(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::vector<std::string> PlatformEnvironment() {
    std::vector<std::string> environment{"QOR_EXIT_AFTER_FIRST_PAINT=1"};
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr)
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    return environment;
}

// The demonstration data file, written once by the client's own writer as ./run.sh does.
const std::string& DemoFile() {
    static const std::string path = [] {
        const fs::path folder = fs::temp_directory_path() / "qor-bench-startup";
        fs::create_directories(folder);
        const std::string file = (folder / "simulation.dat").string();
        if (!fs::exists(file)) RunSeconds({QOR_MAKE_DEMO_FILE_PATH, file}, {});
        return file;
    }();
    return path;
}

std::vector<double> ClientSeconds;
std::vector<double> BareWindowSeconds;
std::vector<double> LibrariesWindowSeconds;

// One bare window, one with the client's libraries, then one client, per iteration: taking them in turn
// keeps their ratios fair while the machine's speed drifts.
void BM_StartToFirstPaint(benchmark::State& state) {
    const std::string& demo = DemoFile();
    if (!fs::exists(demo)) {
        state.SkipWithError("the demonstration data file could not be written");
        return;
    }
    const std::vector<std::string> environment = PlatformEnvironment();
    for (auto _ : state) {
        const double bare = RunSeconds({QOR_BARE_WINDOW_PATH}, environment);
        const double libraries = RunSeconds({QOR_BARE_WINDOW_CLIENT_LIBRARIES_PATH}, environment);
        const double client = RunSeconds({QOR_CLIENT_PATH, demo}, environment);
        if (bare < 0 || libraries < 0 || client < 0) {
            state.SkipWithError("a program did not start, or did not end after its first paint");
            return;
        }
        BareWindowSeconds.push_back(bare);
        LibrariesWindowSeconds.push_back(libraries);
        ClientSeconds.push_back(client);
        state.SetIterationTime(client);
    }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

void PrintFigures(const char* name, const std::vector<double>& seconds) {
    std::printf("  %-40s min %7.1f ms  median %7.1f ms\n", name,
                *std::min_element(seconds.begin(), seconds.end()) * 1e3, qor::bench::Median(seconds) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ClientSeconds.empty()) return 1;
    std::printf("\nStart to the first painted window, %zu runs each (whole processes, taken in turn):\n",
                ClientSeconds.size());
    PrintFigures("client with the demonstration file", ClientSeconds);
    PrintFigures("bare Qt window", BareWindowSeconds);
    PrintFigures("bare Qt window, the client's libraries", LibrariesWindowSeconds);
    const double bareMedian = qor::bench::Median(BareWindowSeconds);
    std::printf("  client / bare window (medians): %.2f (goal <= 2)\n",
                qor::bench::Median(ClientSeconds) / bareMedian);
    std::printf("  bare window with the client's libraries / bare window (medians): %.2f\n",
                qor::bench::Median(LibrariesWindowSeconds) / bareMedian);
    return 0;
}
