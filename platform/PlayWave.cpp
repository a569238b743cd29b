#include "platform/PlayWave.h"

#include <QApplication>
#include <QMetaObject>
#include <QStandardPaths>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

extern char** environ;

namespace qor {

namespace {

void RingBell() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QApplication::beep(); }, Qt::QueuedConnection);
}

}  // namespace

std::string WavePlayerProgram() {
    static const std::string program = [] {
        for (const char* candidate : {"paplay", "pw-play", "aplay"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
            if (!path.isEmpty()) return path.toStdString();
        }
        return std::string();
    }();
    return program;
}

TPlayWaveResult PlayWave(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) {
        RingBell();
        return TPlayWaveResult::DefaultSound;
    }
    const std::string program = WavePlayerProgram();
    if (program.empty()) return TPlayWaveResult::NoPlayer;
    std::string quiet = "-q";
    std::string file = fileName;
    std::string name = program;
    // aplay and paplay are told to keep quiet; pw-play has no such option.
    const bool hasQuiet = program.find("pw-play") == std::string::npos;
    char* argv[] = {name.data(), hasQuiet ? quiet.data() : file.data(), hasQuiet ? file.data() : nullptr,
                    nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return TPlayWaveResult::Failed;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return TPlayWaveResult::Failed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TPlayWaveResult::Played : TPlayWaveResult::Failed;
}

}  // namespace qor
