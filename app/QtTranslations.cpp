#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>
#include <memory>

#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// Qt's texts that its own translations leave in English, from the program's text table (Label keys).
struct TQtTableText {
    const char* Context;
    const char* Source;
    int Key;
};
constexpr TQtTableText kQtTableTexts[] = {
    {"QAbstractFileIconProvider", "Drive", 1291},  // the file dialog's type of "/"
};

class TTableTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        (void)disambiguation;
        (void)n;
        if (context == nullptr || sourceText == nullptr) return {};
        for (const TQtTableText& text : kQtTableTexts)
            if (std::strcmp(context, text.Context) == 0 && std::strcmp(sourceText, text.Source) == 0) {
                const std::string& table = LangText(LangSection::Label, text.Key);
                // Without a text in the table Qt's own text stays (a null string is no translation).
                return table.empty() ? QString() : toQString(table, CurrentLang, UiCharset);
            }
        return {};
    }
    bool isEmpty() const override { return false; }
};

struct TInstalledTranslation {
    std::unique_ptr<QTranslator> Translator;
    QString Name;
};

TInstalledTranslation& installed() {
    static TInstalledTranslation translation;
    return translation;
}

}  // namespace

QString QtTranslationName(int16_t language) {
    switch (language) {
        case 1:
            return QStringLiteral("qtbase_zh_CN");
        case 2:
            return QStringLiteral("qtbase_zh_TW");
        default:
            return QString();
    }
}

QLocale QtLocaleOf(int16_t language) {
    switch (language) {
        case 1:
            return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
        case 2:
            // Taiwan's formats write the time of day with a day period Qt leaves as the letter "B"
            // ("2026/12/15 B2:42"); Hong Kong's write it in words ("下午2:42").
            return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong);
        default:
            return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

bool InstallQtTranslation(int16_t language) {
    // Sizes, dates and names of days and months that Qt's dialogs write, in the language's own way.
    QLocale::setDefault(QtLocaleOf(language));
    // Every window that has no locale of its own takes the new default (the calendars' month names).
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QEvent changed(QEvent::LocaleChange);
        QCoreApplication::sendEvent(application, &changed);
    }
    // The table's texts stand behind Qt's own translation in every language (installed once, asked last).
    static TTableTranslator* table = nullptr;
    if (table == nullptr && QCoreApplication::instance() != nullptr) {
        table = new TTableTranslator;
        table->setParent(QCoreApplication::instance());
        QCoreApplication::installTranslator(table);
    }
    TInstalledTranslation& current = installed();
    const QString name = QtTranslationName(language);
    if (name == current.Name) return true;
    if (current.Translator) QCoreApplication::removeTranslator(current.Translator.get());
    current.Translator.reset();
    current.Name.clear();
    if (name.isEmpty()) return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator.get());
    current.Translator = std::move(translator);
    current.Name = name;
    return true;
}

}  // namespace qor
