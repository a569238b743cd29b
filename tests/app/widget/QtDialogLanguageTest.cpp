// Qt's print and page-setup dialogs, opened from the File menu, follow a language switch while they are
// open: after each switch of English -> Simplified -> Traditional -> English every text they show is the
// text of the same dialog made anew in the language of the moment. The dialog is kept as a picture per
// language in test-artifacts.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/MainCommandMenus.h"
#include "app/widget/MainWindowShow.h"
#include "main/WaitFor.h"

namespace qortest::app {
namespace {

QStringList dialogTexts(const QWidget& dialog) {
    QStringList texts = {dialog.windowTitle()};
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
        if (const auto* box = qobject_cast<const QGroupBox*>(widget)) texts << box->title();
        if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    }
    return texts;
}

class QtDialogLanguage : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
    }
    void TearDown() override {
        switchLanguageTo(0);
        ShownMainWindowTest::TearDown();
    }
    static void keepPicture(QWidget& dialog, const std::string& name) {
        dialog.grab().save(QString::fromStdString((artifactDir() / (name + ".png")).string()));
    }

    // Opens the dialog with the File menu's `item`, switches through the round and compares each time.
    template <typename TQtDialog>
    void walkRound(const char* item, const std::string& name) {
        QStringList english;
        std::vector<std::pair<QStringList, QStringList>> shownAndFresh;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(WaitFor([] { return qobject_cast<TQtDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<TQtDialog*>(QApplication::activeModalWidget());
            english = dialogTexts(*dialog);
            keepPicture(*dialog, name + "-0");
            for (const int language : {1, 2, 0}) {
                switchLanguageTo(language);
                TQtDialog fresh(dialog->printer());
                fresh.setAttribute(Qt::WA_DontShowOnScreen);
                fresh.show();
                shownAndFresh.emplace_back(dialogTexts(*dialog), dialogTexts(fresh));
                keepPicture(*dialog, name + "-" + std::to_string(language) + "-after-switch");
            }
            dialog->reject();
        });
        window_->CommandMenus()->Action(item)->trigger();
        ASSERT_EQ(shownAndFresh.size(), 3u) << item;
        EXPECT_NE(shownAndFresh[0].first, english) << item;  // Simplified Chinese differs from English
        for (const auto& [shown, fresh] : shownAndFresh)
            EXPECT_EQ(shown.join('|').toStdString(), fresh.join('|').toStdString()) << item;
    }
};

TEST_F(QtDialogLanguage, PrintAndPageSetupFollowASwitchWhileOpen) {
    walkRound<QPageSetupDialog>("PrintSetup1", "qt-page-setup");
    walkRound<QPrintDialog>("Print1", "qt-print");
}

}  // namespace
}  // namespace qortest::app
