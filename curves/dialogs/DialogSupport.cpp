#include "curves/dialogs/DialogSupport.h"

#include <QLineEdit>

#include <utility>

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"

namespace qor {

namespace {

constexpr int kSimplifiedChineseSystem = 2052;
constexpr uint8_t kGb2312Charset = 134;

int ruleLanguage(TCaptionRule rule) {
    switch (rule) {
        case TCaptionRule::SystemLanguage:
            return MessageBoxLanguage();
        case TCaptionRule::EnglishOnGb2312:
            return UiCharset == kGb2312Charset && SystemDefaultLanguageId != kSimplifiedChineseSystem
                       ? 0
                       : CurrentLang;
        default:
            return CurrentLang;
    }
}

}  // namespace

QString RuleText(TCaptionRule rule, LangSection section, int key, const char* english) {
    const int language = ruleLanguage(rule);
    const std::string& text = LangText(language, section, key);
    if (text.empty()) return QString::fromLatin1(english);
    return toQString(text, language, UiCharset);
}

QString TableText(LangSection section, int key, const char* english) {
    return RuleText(TCaptionRule::Current, section, key, english);
}

QString LatinText(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

std::string EditLatin(const QLineEdit* edit) {
    return edit->text().toLatin1().toStdString();
}

void ChainEnter(QLineEdit* edit, QWidget* next, std::function<void()> before) {
    StepOnEnter(edit, next, std::move(before));
}

}  // namespace qor
