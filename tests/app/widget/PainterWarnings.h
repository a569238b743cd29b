#pragma once
// Qt's warnings about painters, taken while a TPainterWarnings lives (from every thread): a painter that
// Qt refused, or one used without its device, is a drawing that did not happen - a picture that two
// painters wanted at once, on one thread or on two.
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>

namespace qortest::app {

class TPainterWarnings {
public:
    TPainterWarnings() { previous_ = qInstallMessageHandler(&TPainterWarnings::take); }
    ~TPainterWarnings() { qInstallMessageHandler(previous_); }
    TPainterWarnings(const TPainterWarnings&) = delete;
    TPainterWarnings& operator=(const TPainterWarnings&) = delete;

    // The warnings taken since the last call, one a line.
    std::string Take() {
        const std::lock_guard lock(mutex_);
        std::string taken;
        taken.swap(taken_);
        return taken;
    }

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.startsWith(QLatin1String("QPainter"))) {
            const std::lock_guard lock(mutex_);
            taken_ += message.toStdString() + "\n";
        }
        if (previous_ != nullptr) previous_(type, context, message);
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline std::mutex mutex_;
    static inline std::string taken_;
};

}  // namespace qortest::app
