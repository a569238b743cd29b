#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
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

bool InstallQtTranslation(int16_t language) {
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
