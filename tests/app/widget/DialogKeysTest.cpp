// Every dialog the menus and pop-ups open, driven by the keyboard alone as a user would: Escape closes it
// without its work, and Enter, pressed on whatever has the focus as often as the fields' own steps ask,
// reaches the default button and presses it (type, Enter, type, Enter, Enter).
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <climits>
#include <string>
#include <vector>

#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/AreaSlots.h"
#include "curves/panel/MemoMark.h"
#include "curves/panel/PanelA.h"
#include "main/CutTexts.h"
#include "main/UntranslatedTexts.h"

namespace qortest::app {
namespace {

// The menu items that open a dialog, and whether it has an OK button (the UTC converter has none: it
// converts as the user types; the logical-signal editor saves with its own buttons).
struct DialogItem {
    const char* Item;
    bool WithOk;
};
// clang-format off
const DialogItem kDialogItems[] = {
    {"SetupSystemTimebase1", true}, {"SetBOOLheightandinterval1", true}, {"UTC1", false},
    {"Setlinewidth1", true},        {"Finddata1", true},                 {"Alignbytimebased1", true},
    {"Sethighlowerlimit1", true},   {"Areacomment1", true},              {"Setwidth1", true},
    {"Setaewamaxandmin1", true},    {"Addnewdatafile1", true},           {"Searchdatafiles1", true},
    {"ToolButton64", true},         {"ToolButton65", true},              {"Flatness1", true},
    {"FlatnessXY1", true},          {"Crown1", true},                    {"CrownXY1", true},
    {"Moldwidthsetup1", true},      {"Definelogicalsignals1", false},
    // The pop-up's span and integral, the Setup menu's fast Fourier setup, the export of a data file and of
    // the area between two values, and the alarm window (it lists, with no OK).
    {"Curvespan1", true},           {"Integralthefirstcurve1", true},    {"FastFouriersetup1", true},
    {"Exportdatafromfile1", true},  {"AllwithasExcel1", true},           {"Alarm1", false},
    // The windows that work with their own buttons: the two curve fits, the mill's stretch fit and the
    // server folders.
    {"Curvefit1", false},           {"Curvefit2", false},                {"StretchFitB1", false},
    {"SetpathsofQORServer1", false},
};
// clang-format on

struct DialogWalk {
    std::string Name;         // the dialog's object name
    bool HasDefault = false;  // it has a default button
    bool Closed = false;      // the keys closed it
    int Result = -1;          // its result once closed
    bool DefaultPressed = false;
};

class DialogKeys : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
        // Two curves with Chinese names (GBK, as a Chinese plant names them): what a dialog shows of the
        // data cannot pass for a caption left in English.
        qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3}).named("\xD0\xC5\xBA\xC5"));
        qortest::addTestCurve(1, qortest::numberCurve({3, 2, 1}).named("\xCB\xD9\xB6\xC8"));
        window_->Panel1()->AllRefresh();
        qor::SelectedArea = 1;
        qor::PopupCurveArea = 1;
        qor::PopupCurveSlot = 1;
        window_->CommandMenus()->Action("mark1")->trigger();  // a memo mark for "Set width"
        qor::PopupMarkIndex = qor::MarkCount;
    }
    void TearDown() override {
        ShownMainWindowTest::TearDown();
        qor::Marks.assign(1, nullptr);  // the marks went with the panel
        qor::MarkCount = 0;
    }

    // Opens the dialog of the item and hands it to `drive` inside its own event loop. Boxes and dialogs the
    // dialog itself opens on the way (a message, a file dialog) are closed as they come.
    DialogWalk walk(const char* item, const std::function<void(QDialog&, DialogWalk&)>& drive) {
        DialogWalk result;
        QDialog* dialog = nullptr;
        QTimer guard;
        guard.setInterval(20);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && dialog != nullptr && modal != dialog) modal->close();
        });
        guard.start();
        QTimer::singleShot(0, [&] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            // Its object name, or its class where it has none.
            result.Name = dialog->objectName().isEmpty() ? dialog->metaObject()->className()
                                                         : dialog->objectName().toStdString();
            QApplication::setActiveWindow(dialog);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isDefault() && button->isVisible()) result.HasDefault = true;
            drive(*dialog, result);
            result.Closed = !dialog->isVisible();
            result.Result = dialog->result();
            if (dialog->isVisible()) dialog->reject();
        });
        QAction* action = window_->CommandMenus()->Action(item);
        EXPECT_NE(action, nullptr) << item;
        // Every dialog opens over the same area in its time view (the alignment ends it; the span needs it).
        qor::SelectedArea = 1;
        qor::AreaSettings[1].StandardTimeView = 1;
        if (action != nullptr) action->trigger();
        return result;
    }

    static QWidget* focused(QDialog& dialog) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && dialog.isAncestorOf(focus) ? focus : &dialog;
    }
};

// Whole, and in the chosen language: a caption left in English in Chinese fails as a cut one does. The
// languages follow one another without a restart, as a user switches them.
TEST_F(DialogKeys, EveryDialogShowsItsTextsWholeInEveryLanguage) {
    std::string faults;
    for (const int16_t language : {0, 1, 2, 1}) {
        window_->Languages()->SelectLanguage(language);
        for (const auto& [item, withOk] : kDialogItems) {
            std::string cut;
            const DialogWalk walked = walk(item, [&cut](QDialog& dialog, DialogWalk&) {
                cut = qortest::CutTexts(dialog) + qortest::UntranslatedTexts(dialog);
            });
            if (walked.Name.empty()) cut = "  no dialog\n";
            if (!cut.empty())
                faults +=
                    "language " + std::to_string(language) + ", " + item + " (" + walked.Name + "):\n" + cut;
        }
    }
    window_->Languages()->SelectLanguage(0);
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(DialogKeys, EscapeCancelsAndEnterPressesTheDefaultButton) {
    std::string faults;
    for (const auto& [item, withOk] : kDialogItems) {
        const DialogWalk escaped = walk(
            item, [](QDialog& dialog, DialogWalk&) { QTest::keyClick(focused(dialog), Qt::Key_Escape); });
        if (escaped.Name.empty()) {
            faults += std::string(item) + ": no dialog\n";
            continue;
        }
        const std::string shown = std::string(item) + " (" + escaped.Name + ")";
        if (!escaped.Closed || escaped.Result != QDialog::Rejected)
            faults += shown + ": Escape does not cancel\n";
        if (!withOk) continue;
        if (!escaped.HasDefault) faults += shown + ": no default button\n";

        const DialogWalk entered = walk(item, [](QDialog& dialog, DialogWalk& walked) {
            QPushButton* ok = nullptr;
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->isDefault()) ok = button;
            if (ok == nullptr) return;
            QObject::connect(ok, &QPushButton::clicked, [&walked] { walked.DefaultPressed = true; });
            // Enter on whatever has the focus; where Enter runs the field's own command and leaves the focus
            // where it is (the search picker's folder), Tab moves on, as a user of the keyboard would.
            for (int step = 0; step < 30 && !walked.DefaultPressed && dialog.isVisible(); ++step) {
                QWidget* before = focused(dialog);
                QTest::keyClick(before, Qt::Key_Return);
                if (!walked.DefaultPressed && dialog.isVisible() && focused(dialog) == before)
                    QTest::keyClick(before, Qt::Key_Tab);
            }
        });
        if (!entered.DefaultPressed) faults += shown + ": Enter does not reach the default button\n";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
}  // namespace qortest::app
