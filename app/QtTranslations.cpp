#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace qor {

namespace {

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
            return QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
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
