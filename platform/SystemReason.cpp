#include "platform/SystemReason.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace qor {

namespace {

TSystemReasonHooks InstalledReasonHooks;

// Without the hooks only plain ASCII leaves here: it reads alike in every code page.
std::string AsciiOnly(const QString& text) {
    std::string ascii;
    for (const QChar c : text) ascii += c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?';
    return ascii;
}

QString SystemErrorText(int error) {
    char buffer[256] = {};
    // The GNU strerror_r gives a pointer that need not be the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

}  // namespace

void SetSystemReasonHooks(const TSystemReasonHooks& hooks) {
    InstalledReasonHooks = hooks;
}

const TSystemReasonHooks& SystemReasonHooks() {
    return InstalledReasonHooks;
}

std::string SystemReason(int error) {
    if (InstalledReasonHooks.TableText) {
        std::string text = InstalledReasonHooks.TableText(error);
        if (!text.empty()) return text;
    }
    return SystemReason(SystemErrorText(error));
}

std::string SystemReason(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return SystemReason(error.value());
    return SystemReason(QString::fromLocal8Bit(error.message()));
}

std::string SystemReason(const QString& reason) {
    return InstalledReasonHooks.ToShownText ? InstalledReasonHooks.ToShownText(reason) : AsciiOnly(reason);
}

std::string ShownFileName(const std::string& fileName) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    std::string shown = SystemReason(name);
    // The code page holds the name when its text shows no more "?" than the name has.
    const auto marks = std::count(shown.begin(), shown.end(), '?');
    if (marks == name.count(u'?') && !name.contains(QChar::ReplacementCharacter)) return shown;
    return kNameSpanOpen + fileName + kNameSpanClose;
}

}  // namespace qor
