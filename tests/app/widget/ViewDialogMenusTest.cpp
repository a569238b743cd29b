// The items that open the area and view dialogs, the data find, the file pickers and the UTC converter, as
// a user reaches them in the main window: each opens its window, the data find moves the view to the
// sample it found, and the search picker hands the files it found and the user marked to the opening.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/DataFileOpening.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/pickers/FileSearchDialog.h"
#include "app/pickers/FileSelectDialog.h"
#include "app/pickers/UtcDialog.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/AreaSlots.h"
#include "curves/dialogs/DataFindDialog.h"
#include "curves/panel/PanelA.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

class ViewDialogMenus : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow();
    }
    // One minute of data from 2024-03-01 10:00, all of it shown.
    static void showOneMinute() {
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
    }
    QAction* action(const char* name) const {
        QAction* found = window_->CommandMenus()->Action(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The object name of the modal window the item opens; the window is closed again.
    static QString modalOpenedBy(QAction* item) {
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        if (item != nullptr) item->trigger();
        return opened;
    }
};

TEST_F(ViewDialogMenus, EveryItemOpensItsWindow) {
    showOneMinute();
    qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3}));
    window_->Panel1()->AllRefresh();
    qor::SelectedArea = 1;
    qor::PopupCurveArea = 1;
    qor::PopupCurveSlot = 1;
    const std::pair<const char*, const char*> items[] = {
        {"SetupSystemTimebase1", "frmSetTimeBase"},
        {"SetBOOLheightandinterval1", "frmBOOLHeightInterval"},
        {"UTC1", "frmUTC"},
        {"Setlinewidth1", "frmSetLineWidth"},
        {"Finddata1", "frmDataFind"},
        {"Alignbytimebased1", "frmAlignSet"},
        {"AlignbyLengthbased1", "frmAlignSet"},
        {"Sethighlowerlimit1", "frmSetHighLower"},
        {"Areacomment1", "FormAreaComment"},
        {"Setwidth1", "Form7"},
        {"Setaewamaxandmin1", "FormMaxMin"},
        {"Addnewdatafile1", "FormFileSelect"},
        {"Compare1", "FormFileSelect"},
        {"Searchdatafiles1", "FormFileSearch"},
        {"ToolButton49", "FormFileSearch"},
        {"ToolButton64", "FormDateRange"},
        {"ToolButton65", "FormTimeRange"}};
    for (const auto& [item, window] : items) EXPECT_EQ(modalOpenedBy(action(item)), window) << item;
}

// The converter's refusal quotes what was typed as it was typed: full-width digits are named as such, not
// as "??", in the Beijing time and in the nanosecond stamp alike.
TEST_F(ViewDialogMenus, TheUtcConverterQuotesATypedTextAsTyped) {
    QString shown;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        auto* beijing = modal->findChild<QLineEdit*>("Edit4");
        auto* stamp = modal->findChild<QLineEdit*>("Edit7");
        auto* refusal = modal->findChild<QLabel*>("Label11");
        if (beijing != nullptr && stamp != nullptr && refusal != nullptr) {
            beijing->setText(QStringLiteral("2026-\uFF10\uFF11-01"));
            stamp->setText(QStringLiteral("\uFF11\uFF12"));
            shown = refusal->text();
        }
        modal->close();
    });
    action("UTC1")->trigger();
    EXPECT_TRUE(shown.contains(QStringLiteral("\"\uFF10\uFF11\"")) &&
                shown.contains(QStringLiteral("\"\uFF11\uFF12\"")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("??"))) << shown.toStdString();
}

// A user empties the Beijing time field to type a time of their own: the second's tick must not put the
// present time back in between, or what is typed is appended to it and refused.
TEST_F(ViewDialogMenus, TheUtcConverterLeavesAFieldTheUserEmptiedEmpty) {
    QString typedInto;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        auto* beijing = modal->findChild<QLineEdit*>("Edit4");
        auto* stamp = modal->findChild<QLineEdit*>("Edit7");
        if (beijing != nullptr && stamp != nullptr) {
            for (QLineEdit* field : {beijing, stamp}) {
                field->setFocus();
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Backspace);
            }
            if (auto* dialog = dynamic_cast<qor::TfrmUTC*>(modal)) dialog->Timer1Timer();
            QTest::keyClicks(beijing, QStringLiteral("2026-01-01 08:00"));
            typedInto = beijing->text() + QStringLiteral(" | ") + stamp->text();
        }
        modal->close();
    });
    action("UTC1")->trigger();
    EXPECT_EQ(typedInto.toStdString(), "2026-01-01 08:00 | ");
}

// With no curve in the selected area there is no range to set: the item says so in the language shown
// and opens no dialog, where a range typed would have been dropped without a word.
TEST_F(ViewDialogMenus, AreaMaxAndMinWithoutCurvesSaysSoInEveryLanguage) {
    qor::SelectedArea = 1;
    for (const int16_t language : {0, 1, 2}) {
        qor::CurrentLang = language;
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        boxes_.boxes.clear();
        action("Setaewamaxandmin1")->trigger();
        const QString expected = qor::toQString(qor::LangText(qor::LangSection::Label, 1225), language);
        EXPECT_FALSE(expected.isEmpty()) << language;
        ASSERT_EQ(boxes_.boxes.size(), 1u) << language;
        EXPECT_EQ(qor::toQString(boxes_.boxes[0].Text, language), expected) << language;
        EXPECT_NE(opened, "FormMaxMin") << language;
    }
    qor::CurrentLang = 0;
}

// The area's Y max and min typed and taken by OK are what the dialog shows when it opens again after the
// area was drawn, in a plain area and in the views whose first curve is the X axis, which keeps its range.
TEST_F(ViewDialogMenus, AreaMaxAndMinTakenAreShownAgainAfterTheAreaIsDrawn) {
    showOneMinute();
    uint8_t qor::TAreaSettings::*const views[] = {nullptr, &qor::TAreaSettings::XYView,
                                                   &qor::TAreaSettings::LengthAlign};
    for (uint8_t qor::TAreaSettings::*const view : views) {
        qor::NewAnalysis();
        qortest::addTestCurve(1, qortest::numberCurve({-40, 0, 40}).ranged(40, -40));
        for (float lift : {1.f, 2.f})
            qortest::addTestCurve(1, qortest::numberCurve({lift, lift + 1, lift + 2}).ranged(3, 0));
        if (view != nullptr) qor::AreaSettings[1].*view = 1;
        qor::SelectedArea = 1;
        const auto typeInto = [this](const QString& max, const QString& min) {
            QString shown;
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                ASSERT_NE(dialog, nullptr);
                auto* edit1 = dialog->findChild<QLineEdit*>("Edit1");
                auto* edit2 = dialog->findChild<QLineEdit*>("Edit2");
                shown = edit1->text() + " " + edit2->text();
                if (max.isEmpty()) {
                    dialog->close();
                    return;
                }
                edit1->setText(max);
                edit2->setText(min);
                dialog->findChild<QPushButton*>("BitBtn1")->click();
            });
            action("Setaewamaxandmin1")->trigger();
            window_->Panel1()->AllRefresh();
            return shown;
        };
        const bool xAxis = view != nullptr;
        EXPECT_EQ(typeInto("2000000000", "560000000").toStdString(), xAxis ? "3.000 0.000" : "40.000 -40.000")
            << xAxis;
        EXPECT_EQ(typeInto({}, {}).toStdString(), "2000000000.000 560000000.000") << xAxis;
        const qor::TCurveBufferInfo& first = qortest::bufferOf(1, 1);
        EXPECT_EQ(first.DisplayMax == 40 && first.DisplayMin == -40, xAxis) << "the X axis keeps its range";
    }
}

TEST_F(ViewDialogMenus, FindDataMovesTheViewToTheSampleFound) {
    // 600 samples of 100 ms: 0 up to 599; the whole minute is shown.
    showOneMinute();
    std::vector<float> ramp(600);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
    const int slot = qortest::addTestCurve(1, qortest::numberCurve(ramp).ranged(600, 0));
    window_->Panel1()->AllRefresh();
    qor::PopupCurveArea = 1;
    qor::PopupCurveSlot = slot;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<qor::TfrmDataFind*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ComboBox1->currentText(), ">");  // the condition of number curves
        dialog->Edit2->setText("299.5");
        dialog->BitBtn1->click();
    });
    action("Finddata1")->trigger();
    const double found = qor::DataBeginTime + 300 * 100 / qor::kMsPerDay;
    EXPECT_NEAR((qor::ViewBeginTime - found) * qor::kMsPerDay, -500, 1);
    EXPECT_NEAR((qor::ViewEndTime - found) * qor::kMsPerDay, 500, 1);
    EXPECT_EQ(qor::ShowX1X2, 1);
}

// A value no sample from the first one shown on meets is told, naming the curve, the condition and the
// value; the dialog stays for another value and the view where it was.
TEST_F(ViewDialogMenus, FindDataSaysSoWhenNothingMatches) {
    showOneMinute();
    const int slot = qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3}).ranged(3, 0).named("Speed"));
    window_->Panel1()->AllRefresh();
    qor::PopupCurveArea = 1;
    qor::PopupCurveSlot = slot;
    const double viewBegin = qor::ViewBeginTime;
    bool stayed = false;
    std::vector<std::string> said;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qor::TfrmDataFind*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (const char* value : {"1000", " 3 "}) {
            dialog->Edit2->setText(QString::fromLatin1(value));
            boxes_.boxes.clear();
            dialog->BitBtn1->click();
            for (const RecordedBox& box : boxes_.boxes) said.push_back(box.Text);
        }
        stayed = dialog->isVisible();
        dialog->reject();
    });
    action("Finddata1")->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(qor::ViewBeginTime, viewBegin);
    // The box says what was looked for, in the table's words, once for each search.
    EXPECT_EQ(said, (std::vector<std::string>{
                        "No sample of Speed from the first one shown on is > 1000: the view stays where it is.",
                        "No sample of Speed from the first one shown on is > 3: the view stays where it is."}));
}

// The conditions are shown in the language of the moment, and the first one ("include"), chosen in it,
// searches a text curve.
TEST_F(ViewDialogMenus, FindDataConditionsAreOfTheShownLanguageAndSearch) {
    showOneMinute();
    std::vector<std::string> texts(600, "A");
    texts[300] = "COIL 17";
    const int slot = qortest::addTestCurve(1, qortest::textCurve(texts));
    window_->Panel1()->AllRefresh();
    qor::PopupCurveArea = 1;
    qor::PopupCurveSlot = slot;
    for (const int16_t language : {int16_t{2}, int16_t{1}, int16_t{0}}) {
        qor::CurrentLang = language;
        QString shown;
        bool stayed = true;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<qor::TfrmDataFind*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->ComboBox1->itemText(0);
            EXPECT_EQ(dialog->ComboBox1->currentIndex(), 0) << language;  // the condition of text curves
            dialog->Edit2->setText("COIL");
            QTimer::singleShot(0, [dialog] {  // a "nothing found" box, where the condition was not read
                QWidget* box = QApplication::activeModalWidget();
                if (box != nullptr && box != dialog) box->close();
            });
            dialog->BitBtn1->click();
            stayed = dialog->isVisible();
            if (stayed) dialog->reject();
        });
        action("Finddata1")->trigger();
        EXPECT_EQ(shown, qor::toQString(qor::LangText(language, qor::LangSection::Label, 1262), language));
        EXPECT_FALSE(stayed) << language;
        const double found = qor::DataBeginTime + 300 * 100 / qor::kMsPerDay;
        EXPECT_NEAR((qor::ViewBeginTime - found) * qor::kMsPerDay, -500, 1) << language;
    }
    qor::CurrentLang = 0;
}

TEST_F(ViewDialogMenus, TheSearchPickerOpensTheMarkedFilesItFound) {
    std::filesystem::create_directories(scratch_.path() / "found");
    for (const char* name : {"20240301_a.dat", "20240301_b.LEN.DAT", "notes.txt"})
        std::ofstream(scratch_.path() / "found" / name) << "x";
    std::string opened;
    bool compare = true;
    qor::SetDataFileOpener([&](qor::TOwnerWindow, const std::string& list, bool sideBySide) {
        opened = list;
        compare = sideBySide;
        return false;
    });
    const std::string folder = (scratch_.path() / "found").string();
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<qor::TFormFileSearch*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->RunSearch = [](const qor::TFileSearchQuery& query) { return qor::SearchDataFiles(query); };
        picker->Edit1->setText(QString::fromStdString(folder));
        picker->Search();
        EXPECT_EQ(picker->RowCount(), 2);
        picker->MarkAllRows();
        picker->OkButton->click();
    });
    action("ToolButton49")->trigger();
    EXPECT_NE(opened.find("20240301_a.dat"), std::string::npos);
    EXPECT_NE(opened.find(","), std::string::npos);
    EXPECT_FALSE(compare);  // "Append files on multiselect" is checked at first
}

// A folder typed into the multi-file picker's path field and Enter: the folder is chosen and its data files
// listed, and the picker stays open; a path that is no folder changes nothing.
TEST_F(ViewDialogMenus, TheMultiFilePickerOpensATypedFolder) {
    std::filesystem::create_directories(scratch_.path() / "typed");
    for (const char* name : {"a.dat", "b.dat", "notes.txt"})
        std::ofstream(scratch_.path() / "typed" / name) << "x";
    const std::string folder = (scratch_.path() / "typed").string();
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<qor::TFormFileSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->Edit1->setText(QString::fromStdString(folder + "/"));
        QTest::keyClick(picker->Edit1, Qt::Key_Return);
        EXPECT_EQ(picker->SelectedFolder(), folder);
        EXPECT_EQ(picker->RowCount(), 2);
        EXPECT_TRUE(picker->isVisible()) << "Enter in the path field opens the folder, not the files";
        picker->Edit1->setText(QString::fromStdString(folder + "/a.dat"));
        QTest::keyClick(picker->Edit1, Qt::Key_Enter);
        EXPECT_EQ(picker->SelectedFolder(), folder);
        EXPECT_TRUE(picker->isVisible());
        checked = true;
        picker->reject();
    });
    action("Addnewdatafile1")->trigger();
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace qortest::app
