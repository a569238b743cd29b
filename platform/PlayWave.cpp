/*
 * Plays a wave file by running a command-line player and waiting for it to end. PlayWave checks
 * the file first, ringing the bell if it is missing, then takes the first player WavePlayerProgram
 * finds, and judges success by the player's exit status.
 */
#include "platform/PlayWave.h"

#include <QApplication>
#include <QMetaObject>
#include <QStandardPaths>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <vector>

extern char** environ;

namespace qor {

namespace {

void RingBell() {
    // Without a QApplication, as in a console program, there is no bell to ring. The call is
    // queued because PlayWave may run on another thread, while the beep belongs on the
    // application's own.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QApplication::beep(); }, Qt::QueuedConnection);
}

// The player's command line for a wave file, the program first.
std::vector<std::string> WavePlayerArguments(const std::string& program, const std::string& fileName) {
    // Only aplay knows "-q" for quiet; paplay refuses it, and pw-play reads it as its resampler quality.
    const std::string name = std::filesystem::path(program).filename().string();
    if (name == "aplay") return {program, "-q", fileName};
    return {program, fileName};
}

}  // namespace

std::string WavePlayerProgram() {
    // The order is the preference, and the PATH is searched anew on each call.
    for (const char* candidate : {"paplay", "pw-play", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
        if (!path.isEmpty()) return path.toStdString();
    }
    return std::string();
}

TPlayWaveResult PlayWave(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) {
        RingBell();
        return TPlayWaveResult::DefaultSound;
    }
    const std::string program = WavePlayerProgram();
    if (program.empty()) return TPlayWaveResult::NoPlayer;
    std::vector<std::string> arguments = WavePlayerArguments(program, fileName);
    std::vector<char*> argv;
    // argv points into the strings of arguments, so that vector must stay alive and unchanged
    // until the spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return TPlayWaveResult::Failed;
    int status = 0;
    // A signal that interrupts the wait does not end it; stopping here would leave the child
    // unreaped.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return TPlayWaveResult::Failed;
    // A player killed by a signal has no exit code and counts as Failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TPlayWaveResult::Played : TPlayWaveResult::Failed;
}

}  // namespace qor
