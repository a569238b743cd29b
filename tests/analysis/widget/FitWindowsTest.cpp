// The two fit windows at work: fits from the point table and from the panel's curves, their refusals and
// their pictures (kept as test artifacts).
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

#include "../AnalysisTestSupport.h"
#include "../CurveModelFixture.h"
#include "analysis/FitWindowParts.h"
#include "analysis/PointTableFitWindow.h"
#include "analysis/TwoCurveFitWindow.h"
#include "curves/PanelState.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

using qortest::RecordingSink;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// The pixel's alpha bits are forced to 0xFF before comparing, so only red, green and blue decide.
// The colour passed in must therefore carry 0xFF as its own alpha, as kRed and kBlue do, or
// nothing would ever match.
int countColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == colour) ++count;
    return count;
}

class FitWindowsTest : public ::testing::Test {
protected:
    // The tests compare messages with LangTexts[0] and English literals, so the texts are loaded
    // and language 0 is chosen first. Area 1 is selected because the curves put by these tests lie
    // there and the fit from curves reads the selected area.
    void SetUp() override {
        InitLanguageTexts();
        CurrentLang = 0;
        ResetCurveModel();
        SelectedArea = 1;
    }
    void TearDown() override { ResetCurveModel(); }

    // gtest builds a new fixture object for each test, so a test sees just the messages of its own
    // steps.
    RecordingSink sink;
};

// Walks one window from pasted text through a refused fit to a drawn one. The first three points
// (0,1), (1,3), (2,5) lie exactly on y = 1 + 2x; the fourth, (3,7.5), does not.
TEST_F(FitWindowsTest, PointTableFitWritesTheFormulaAndDrawsBothCurves) {
    TForm12 window;
    QApplication::clipboard()->setText("0\t1\r\n1\t3\r\n2\t5\r\n3\t7.5");
    window.SelectCell(1, 1);
    window.RunTableCommand(TForm12::TTableCommand::Paste);
    ASSERT_EQ(window.StringGrid1->rowCount(), 4);
    // The grid counts rows from 0 and holds x in column 1 and y in column 2, so item(3, 2) is the
    // y of the fourth point.
    EXPECT_EQ(window.StringGrid1->item(3, 2)->text(), "7.5");
    window.Edit2->setText("80");
    window.Button2Click();
    // 80 terms are cut to 50, which four points cannot carry.
    EXPECT_EQ(window.Edit2->text(), "50");
    EXPECT_EQ(sink.texts().back(), LangTexts[0].at(1250));
    window.Edit2->setText("2");
    // Removing the point (3,7.5) leaves three points on one line, so a two-term fit gives whole
    // coefficients and the formula can be compared as exact text.
    window.RunTableCommand(TForm12::TTableCommand::DeleteEndRow);
    window.Button2Click();
    EXPECT_EQ(window.Memo1->toPlainText(), "y = 1 + 2x\n");
    EXPECT_EQ(window.Label1->text(), "Data quantity 3");
    EXPECT_EQ(window.Edit3->text(), "1");  // the exponents as the fit used them
    EXPECT_EQ(window.Plot->XLabel(0), "0");
    // Label 0 stands at the low end of an axis and label 5 at the high end: x runs from 0 to 2,
    // and the largest y is 5.
    EXPECT_EQ(window.Plot->XLabel(5), "2");
    EXPECT_EQ(window.Plot->YLabel(5), "5");
    const QImage picture = window.Plot->Picture();
    picture.save(QString::fromStdString((qortest::artifactDir() / "curve-fit-table.png").string()));
    EXPECT_GT(countColour(picture, kBlue), 300);  // the fitted line lies over the red one: blue wins
    // A second fit appends a second line.
    window.Button2Click();
    EXPECT_EQ(window.Memo1->toPlainText(), "y = 1 + 2x\n\ny = 1 + 2x\n");
}

TEST_F(FitWindowsTest, PointTableCaptionsComeFromTheTextTable) {
    for (const int language : {0, 1}) {
        CurrentLang = static_cast<int16_t>(language);
        TForm12 window;
        window.show();
        // A QButtonGroup is no widget and has no title, so the group box is reached as the parent
        // of its first button.
        const QAbstractButton* first = window.RadioGroup1->button(0);
        const auto* family = qobject_cast<const QGroupBox*>(first->parentWidget());
        ASSERT_NE(family, nullptr);
        EXPECT_EQ(family->title().toStdString(), LanguageText(language, 302).toStdString());
        // The comparison with the text table would also hold if both sides were wrong together;
        // the literal pins the English wording itself.
        if (language == 0) {
            EXPECT_EQ(family->title().toStdString(), "Select polynomial type");
        }
        EXPECT_EQ(window.Label1->text().toStdString(), LanguageText(language, 307).toStdString());
        window.hide();
    }
}

// The formula box's pop-up menu speaks the chosen language as the window does.
TEST_F(FitWindowsTest, FormulaMenuSpeaksTheChosenLanguage) {
    CurrentLang = 1;
    TForm12 window;
    window.show();
    QStringList items;
    // The timer is queued before the menu is asked for, so that it fires while the menu is open,
    // reads the entries and closes it. The items are compared straight after the signal returns;
    // if no popup was found they stay empty and the comparison fails.
    QTimer::singleShot(0, [&items] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) return;
        for (const QAction* action : popup->actions()) items << action->text();
        popup->close();
    });
    Q_EMIT window.Memo1->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(items, QStringList({QString::fromUtf8("清除"), QString::fromUtf8("复制")}));
}

// The table's cells are read by the one number rule: a cell it refuses is named by its column and row and
// selected, and nothing is fitted; a row left blank holds no point.
TEST_F(FitWindowsTest, PointTableCellsAreReadByTheNumberRule) {
    // A decimal comma, a word, a number above the float maximum of about 3.4e38, an empty cell and
    // a NaN. The empty y is refused because its x is filled in; only a wholly blank row is passed
    // over.
    for (const char* bad : {"0,5", "abc", "1e40", "", "nan"}) {
        TForm12 window;
        for (const auto& [x, y] : {std::pair{"0", "1"}, std::pair{"1", bad}, std::pair{"2", "5"}}) {
            window.AppendFitValue(1, x);
            window.AppendFitValue(2, y);
        }
        window.Edit2->setText("2");
        window.Button2Click();
        ASSERT_FALSE(sink.texts().empty());
        // The message counts rows from 1 while the grid counts from 0: the bad cell in the second
        // row is "y 2" here and currentRow() 1 below.
        EXPECT_NE(sink.texts().back().find("y 2"), std::string::npos) << bad << ": " << sink.texts().back();
        EXPECT_TRUE(window.Memo1->toPlainText().isEmpty()) << bad;
        EXPECT_EQ(window.StringGrid1->currentRow(), 1) << bad;
        EXPECT_EQ(window.StringGrid1->currentColumn(), 2) << bad;
    }
    TForm12 window;
    for (const auto& [x, y] : {std::pair{"0", "1"}, std::pair{"1", "3"}, std::pair{"2", "5"}}) {
        window.AppendFitValue(1, x);
        window.AppendFitValue(2, y);
    }
    window.SelectCell(3, 1);
    window.RunTableCommand(TForm12::TTableCommand::AddRow);
    // The blank row counts as a table row, giving 4, yet the fit reports a data quantity of 3.
    ASSERT_EQ(window.Table().RowCount(), 4);
    window.Edit2->setText("2");
    window.Button2Click();
    EXPECT_EQ(window.Memo1->toPlainText(), "y = 1 + 2x\n");
    EXPECT_EQ(window.Label1->text(), "Data quantity 3");
}

TEST_F(FitWindowsTest, PointTableRefusesNonNumbersAndWantsTwoNumericCurves) {
    TForm12 window;
    window.AppendFitValue(1, "-4");
    window.AppendFitValue(2, "1");
    window.AppendFitValue(1, "4");
    window.AppendFitValue(2, "2");
    window.AppendFitValue(1, "9");
    window.AppendFitValue(2, "3");
    ASSERT_EQ(window.Table().RowCount(), 3);
    // An exponent of 0.5 asks for the square root of x, which the first point, x = -4, does not
    // have. The picture is taken before the click so that an unchanged plot can be proved.
    window.Edit3->setText("0.5");
    const QImage before = window.Plot->Picture();
    window.Button2Click();
    EXPECT_EQ(sink.texts().back(), LangTexts[0].at(1247));
    EXPECT_EQ(window.Plot->Picture(), before);  // nothing drawn
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());

    // Fit from the curves: the selected area needs two curves, both numeric, with as many shown samples.
    window.Button1Click();
    EXPECT_EQ(sink.texts().back(), "There are at least 2 curves in the view.");
    qortest::putCurve(1, 1, {1, 2, 3, 4}, 0, 3, "Force");
    // Force shows samples 0 to 3 and Stroke samples 0 to 2, so four values face three and the pair
    // is refused.
    qortest::putCurve(1, 2, {2, 4, 6}, 0, 2, "Stroke");
    window.Button1Click();
    EXPECT_EQ(sink.texts().back(), LangTexts[0].at(1249));
    // The sample counts still differ here, so getting the type message shows that the kind of the
    // curves is checked before their lengths.
    CurveSlots[1][2].ValueKind = kValueKindText;
    window.Button1Click();
    EXPECT_EQ(sink.texts().back(), "Data type is error, The first 2 curves should be analog!");
    CurveSlots[1][2].ValueKind = kValueKindNumber;
    // Ending the first curve at index 2 leaves three shown samples on both sides, without touching
    // the stored values.
    CurveBufferInfos[CurveSlots[1][1].BufferIndex].LastDrawnIndex = 2;
    window.Edit3->setText("1.0");
    window.Button1Click();  // three points, three terms
    EXPECT_EQ(sink.texts().back(), LangTexts[0].at(1250));
    window.Edit2->setText("2");
    window.Button1Click();
    // The first curve serves as x and the second as y: (1,2), (2,4), (3,6) give the slope 2. The
    // constant is zero apart from rounding, so only the end of the formula is compared.
    EXPECT_TRUE(window.Memo1->toPlainText().endsWith(" + 2x\n")) << window.Memo1->toPlainText().toStdString();
}

TEST_F(FitWindowsTest, SavingTheTableReportsFilesThatCannotBeCreated) {
    qortest::ScratchDir dir;
    TForm12 window;
    window.AppendFitValue(1, "1");
    ASSERT_TRUE(window.SaveTable(dir.file("points")));
    // The name was given without an extension and ".csv" was added. The row has an x but no y,
    // which leaves nothing after the comma.
    EXPECT_EQ(qortest::readText(dir.file("points.csv")), "1,\r\n");
    EXPECT_FALSE(window.SaveTable(dir.file("none/points")));
    EXPECT_NE(sink.texts().back().find(dir.file("none/points.csv")), std::string::npos) << sink.texts().back();
    ASSERT_TRUE(window.LoadTable(dir.file("points.csv")));
    EXPECT_FALSE(window.LoadTable(dir.file("missing.csv")));
    EXPECT_NE(sink.texts().back().find(dir.file("missing.csv")), std::string::npos) << sink.texts().back();
    EXPECT_EQ(window.StringGrid1->rowCount(), 1) << "the table shown is kept";
}

TEST_F(FitWindowsTest, TwoCurveWindowListsCurvesAndFitsOnTheButtons) {
    std::vector<float> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(static_cast<float>(i));
        // The sine keeps the data off any low polynomial, so the fitted curve cannot cover the
        // measured one and both colours stay countable in the picture.
        y.push_back(static_cast<float>(3 + 0.5 * i - 0.02 * i * i + std::sin(i)));
    }
    qortest::putCurve(1, 1, y, 0, 39, "Speed");
    qortest::putCurve(1, 2, x, 0, 39, "Position");
    TFormCurveFit window;
    window.show();
    ASSERT_EQ(window.ComboBox1->count(), 2);
    EXPECT_EQ(window.ComboBox1->currentText(), "1,1,Speed");
    EXPECT_EQ(window.ComboBox2->currentText(), "1,2,Position");
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());  // nothing fitted on showing

    window.TransformButtons[1]->click();  // X = 1/x meets x = 0
    EXPECT_EQ(sink.texts().back(), kDataErrorText);
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
    // The chosen transform is marked in bold even though its fit failed.
    EXPECT_TRUE(window.TransformButtons[1]->font().bold());

    window.TransformButtons[0]->click();
    // XTransform counts from 1 while the buttons count from 0.
    EXPECT_EQ(window.XTransform, 1);
    EXPECT_EQ(window.Memo1->toPlainText().left(4), "y = ");
    EXPECT_TRUE(window.Memo1->toPlainText().contains("X^2"));
    EXPECT_EQ(window.Label1->text(), "Data quantity 40");
    const QImage picture = window.Plot->Picture();
    picture.save(QString::fromStdString((qortest::artifactDir() / "curve-fit-two-curves.png").string()));
    EXPECT_GT(countColour(picture, kRed), 200);
    EXPECT_GT(countColour(picture, kBlue), 200);

    // Six terms need more than six points.
    CurveBufferInfos[CurveSlots[1][1].BufferIndex].LastDrawnIndex = 5;
    // Both curves are cut to samples 0 to 5; cutting just one would bring the unequal-length
    // refusal instead of the one for too many terms.
    CurveBufferInfos[CurveSlots[1][2].BufferIndex].LastDrawnIndex = 5;
    window.TermButtons[5]->click();
    EXPECT_EQ(sink.texts().back(), LangTexts[0].at(1250));
    // A curve out of range: the pair message, then the data error.
    window.ComboBox2->setEditable(true);
    // Qt takes edit text only in an editable combo box. The text names curve 7 of area 1, where
    // this test has put no curve.
    window.ComboBox2->setEditText("1,7,none");
    const size_t boxes = sink.boxes.size();
    window.TermButtons[1]->click();
    // Stops the test unless exactly two boxes were added, since the next lines index both of them.
    ASSERT_EQ(sink.boxes.size(), boxes + 2);
    EXPECT_EQ(sink.boxes[boxes].text, LangTexts[0].at(1249));
    EXPECT_EQ(sink.boxes[boxes + 1].text, kDataErrorText);
}

}  // namespace
}  // namespace qor
