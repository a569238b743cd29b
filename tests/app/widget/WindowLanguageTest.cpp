// Qt's file dialog after a language switch: the type of a folder and the dates of its list in the language
// and the locale of the moment, not in those of the first listing or of the system.
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/QtTranslations.h"
#include "app/WindowLanguage.h"
#include "main/WaitFor.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

TEST(WindowLanguage, TheFileDialogListsTypeAndDateInTheLanguageOfTheMoment) {
    qor::InitLanguageTexts();
    QObject owner;
    qor::FollowLanguageInEveryWindow(&owner);
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(folder.path());
    dialog.show();
    const QAbstractProxyModel* list = dialog.proxyModel();
    ASSERT_NE(list, nullptr) << "the watch gave the dialog its view of the list";
    const auto* files = qobject_cast<const QFileSystemModel*>(list->sourceModel());
    ASSERT_NE(files, nullptr);
    const QModelIndex sub = files->index(folder.path() + QStringLiteral("/sub"));
    WaitFor([&] { return files->lastModified(sub).isValid(); });
    const auto shown = [&](int column) {
        return list->mapFromSource(sub.siblingAtColumn(column)).data().toString();
    };
    EXPECT_EQ(shown(2), QStringLiteral("Folder"));

    qor::CurrentLang = 2;  // Traditional Chinese
    const bool translated = qor::InstallQtTranslation(2);
    qor::AnnounceLanguageChange();
    QCoreApplication::processEvents();
    if (translated) {
        EXPECT_NE(shown(2), QStringLiteral("Folder"));
    }
    EXPECT_EQ(shown(2), QCoreApplication::translate("QFileDialog", "Folder", "All other platforms"));
    EXPECT_EQ(shown(3), qor::QtLocaleOf(2).toString(files->lastModified(sub), QLocale::ShortFormat));
    // The time of day in words, not a format letter Qt cannot fill ("B2:42").
    EXPECT_FALSE(shown(3).contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shown(3).toStdString();
    // A text Qt's own translation leaves in English comes from the text table.
    const QModelIndex root = files->index(QStringLiteral("/"));
    EXPECT_NE(files->type(root), QStringLiteral("Drive"));
    EXPECT_EQ(files->type(root),
              qor::toQString(qor::LangText(qor::LangSection::Label, 1291), qor::CurrentLang, qor::UiCharset));

    qor::CurrentLang = 0;
    qor::InstallQtTranslation(0);
    EXPECT_EQ(shown(2), QStringLiteral("Folder"));
    dialog.hide();
}

}  // namespace
}  // namespace qortest::app
