// "Report setup" as the quality engineer meets it: refused for an area that cannot hold the report, the
// edits filled once, Enter walking to the Ok button, and Ok writing the report and closing the dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "curves/PanelTestModel.h"
#include "curves/drawing/PanelSurfaces.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "mill/quality/StripReportDialog.h"
#include "model/ProgramFolders.h"

using namespace qor;

namespace {

class RecordedBoxes : public MessageBoxSink {
public:
    std::vector<std::string> Texts;
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        Texts.push_back(text);
    }
};

class StripReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        InitLanguageTexts();
        CurrentLang = 0;
        CreatePanelFonts();
        StripSettings = TStripSettings();
        savedExeDir_ = ExeDir;
        ExeDir = std::string(QOR_TEST_SOURCE_DIR) + "/../app/templates";
        SetMessageBoxSink(&boxes_);
        WordReportHooks.AskSaveName = [this](const std::string&, const std::string&, const std::string&) {
            return dir_.file("strip");
        };
    }
    void TearDown() override {
        SetMessageBoxSink(nullptr);
        WordReportHooks = TWordReportHooks();
        ExeDir = savedExeDir_;
    }
    static void fiveCurves() {
        std::vector<float> length;
        for (int i = 0; i < 600; ++i) length.push_back(static_cast<float>(i) * 0.2f + 0.1f);
        qortest::addTestCurve(1, qortest::numberCurve(length).named("Length act"));
        for (int i = 0; i < 4; ++i)
            qortest::addTestCurve(1, qortest::numberCurve(std::vector<float>(600, 2.5f)));
    }
    // The text of the refusal the press shows, in a message box of its own (the number rule's) or through
    // the program's message boxes; empty when none.
    QString refusalOf(const std::function<void()>& press) {
        QString text;
        QTimer::singleShot(0, [&text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        const size_t recorded = boxes_.Texts.size();
        press();
        if (boxes_.Texts.size() > recorded) text = QString::fromStdString(boxes_.Texts.back());
        return text;
    }
    RecordedBoxes boxes_;
    qortest::ScratchDir dir_;
    std::string savedExeDir_;
};

TEST_F(StripReportDialogTest, AnAreaThatCannotHoldTheReportIsRefused) {
    for (int i = 0; i < 4; ++i) qortest::addTestCurve(1, qortest::numberCurve({1, 2}));
    ShowStripReportDialog(nullptr, 1);
    ASSERT_EQ(boxes_.Texts.size(), 1u);
    EXPECT_EQ(boxes_.Texts[0].rfind("Area curve is not fit,please modify according to DOV report !", 0), 0u);
}

TEST_F(StripReportDialogTest, DataOpenedWithTheRealtimeClockIsRefusedWithTheReasonInEveryLanguage) {
    fiveCurves();
    RealtimeDataMode = true;
    std::set<std::string> told;
    for (int language = 0; language < 3; ++language) {
        CurrentLang = language;
        boxes_.Texts.clear();
        ShowStripReportDialog(nullptr, 1);
        ASSERT_EQ(boxes_.Texts.size(), 1u) << language;
        EXPECT_EQ(boxes_.Texts[0], LangText(LangSection::Label, 1228)) << language;
        EXPECT_FALSE(boxes_.Texts[0].empty()) << language;
        told.insert(boxes_.Texts[0]);
    }
    RealtimeDataMode = false;
    CurrentLang = 0;
    EXPECT_EQ(told.size(), 3u) << "one text of its own in each language";
}

TEST_F(StripReportDialogTest, EditsEnterAndOk) {
    fiveCurves();
    SelectedArea = 1;
    TFrmReport dialog(nullptr);
    EXPECT_EQ(dialog.Edit1()->text(), "10.0");
    EXPECT_EQ(dialog.Edit3()->text(), "30.0");
    EXPECT_EQ(dialog.ComboBox1()->currentText(), ">");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, qortest::kWaitBoundMs));
    EXPECT_EQ(dialog.windowTitle(), "Report setup");
    EXPECT_EQ(dialog.BitBtn1()->text(), "Ok");
    EXPECT_EQ(dialog.CheckBox2()->text(), "Print to create pdf report");
    dialog.grab().save(QString::fromStdString((qortest::artifactDir() / "strip-report-setup.png").string()));

    QTest::keyClick(dialog.MaskEdit1(), Qt::Key_Return);
    EXPECT_TRUE(dialog.Edit1()->hasFocus());
    QTest::keyClick(dialog.Edit1(), Qt::Key_Return);
    QTest::keyClick(dialog.Edit2(), Qt::Key_Return);
    QTest::keyClick(dialog.Edit3(), Qt::Key_Return);
    EXPECT_TRUE(dialog.BitBtn1()->hasFocus());

    dialog.Edit1()->setText(" 20.0 ");
    dialog.BitBtn1Click();
    EXPECT_TRUE(boxes_.Texts.empty()) << boxes_.Texts.front();
    EXPECT_TRUE(std::filesystem::exists(dir_.file("strip.docx")));
    EXPECT_FLOAT_EQ(StripSettings.HeadLength, 20.0f);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Strip().Start, 1);
}

// The save dialog offers the program folder, where the template lies: a report saved under the template's
// own name would replace the template with one filled report, and every later report would repeat that
// strip's figures. The target is refused, and the template stays as it was.
TEST_F(StripReportDialogTest, AReportIsNotSavedOverItsOwnTemplate) {
    fiveCurves();
    SelectedArea = 1;
    qortest::ScratchDir program;
    const std::filesystem::path original = std::filesystem::path(ExeDir) / "StripDOV.docx";
    const std::filesystem::path templateFile = program.path() / "StripDOV.docx";
    std::filesystem::copy_file(original, templateFile);
    ExeDir = program.path().string();
    WordReportHooks.AskSaveName = [&](const std::string&, const std::string&, const std::string&) {
        return templateFile.string();
    };
    TFrmReport dialog(nullptr);
    dialog.BitBtn1Click();
    EXPECT_FALSE(boxes_.Texts.empty()) << "saved over the template without a word";
    EXPECT_TRUE(qortest::readBytes(templateFile.string()) == qortest::readBytes(original.string()))
        << "the template was replaced by a filled report";
}

// Head, tail and tolerance are lengths of a strip: a negative one, or a head and tail that leave no body,
// gives a report of zeros or a body longer than the strip. Such a setting is refused with the field named,
// and no report is written.
TEST_F(StripReportDialogTest, SettingsThatLeaveNoSoundBodyAreRefused) {
    fiveCurves();  // a strip of 120 m
    SelectedArea = 1;
    const struct {
        const char* Head;
        const char* Tail;
        const char* Tolerance;
    } cases[] = {
        {"1e38", "10.0", "30.0"},  // no body: every figure 0, body length -1e38
        {"70", "70", "30.0"},      // head and tail longer than the strip
        {"-100", "-50", "30.0"},   // body longer than the strip
        {"10.0", "10.0", "-5"},    // nothing can lie within a negative tolerance
    };
    TFrmReport dialog(nullptr);
    for (const auto& c : cases) {
        boxes_.Texts.clear();
        std::filesystem::remove(dir_.file("strip.docx"));
        dialog.Edit1()->setText(QString::fromLatin1(c.Head));
        dialog.Edit2()->setText(QString::fromLatin1(c.Tail));
        dialog.Edit3()->setText(QString::fromLatin1(c.Tolerance));
        EXPECT_FALSE(refusalOf([&] { dialog.BitBtn1Click(); }).isEmpty())
            << c.Head << " " << c.Tail << " " << c.Tolerance;
        EXPECT_FALSE(std::filesystem::exists(dir_.file("strip.docx")))
            << c.Head << " " << c.Tail << " " << c.Tolerance;
    }
}

// A length or tolerance the rule refuses is named by its caption and quoted as it was typed (full-width digits
// as they stand, not as their bytes read in the language's code page), the focus goes back into the field, and
// no report is written.
TEST_F(StripReportDialogTest, ARefusedFieldIsNamedAndQuotedAsTyped) {
    fiveCurves();
    SelectedArea = 1;
    TFrmReport dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, qortest::kWaitBoundMs));
    const struct {
        QLineEdit* Edit;
        QString Typed;
    } cases[] = {
        {dialog.Edit1(), QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x90")},  // full-width 10
        {dialog.Edit2(), QStringLiteral("12000,5")},
        {dialog.Edit3(), QStringLiteral("0.0005")},
        {dialog.Edit1(), QString(400, QLatin1Char('7'))},
        {dialog.Edit2(), QStringLiteral("1e309")},
    };
    for (const auto& c : cases) {
        dialog.Edit1()->setText("10.0");
        dialog.Edit2()->setText("10.0");
        dialog.Edit3()->setText("30.0");
        c.Edit->setText(c.Typed);
        dialog.BitBtn1()->setFocus();
        const QString told = refusalOf([&] { dialog.BitBtn1Click(); });
        const std::string typed = c.Typed.left(20).toStdString();
        EXPECT_TRUE(told.contains(c.Typed.left(static_cast<qsizetype>(kRefusalQuoteChars))))
            << typed << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(NumberEditLabel(c.Edit)) && !NumberEditLabel(c.Edit).isEmpty())
            << typed << ": " << told.toStdString();
        EXPECT_EQ(dialog.focusWidget(), c.Edit) << typed;
        EXPECT_TRUE(dialog.isVisible()) << typed;
        EXPECT_FALSE(std::filesystem::exists(dir_.file("strip.docx"))) << typed;
    }
}

// A threshold that no length sample passes finds no strip: the run's start lies after its end, and the
// report would say a strip length of 0, a negative body and a negative duration. It is refused instead.
TEST_F(StripReportDialogTest, AThresholdThatFindsNoStripIsRefused) {
    fiveCurves();  // lengths 0.1 .. 119.9 m
    SelectedArea = 1;
    TFrmReport dialog(nullptr);
    dialog.MaskEdit1()->setText(QStringLiteral("999"));
    dialog.BitBtn1Click();
    EXPECT_EQ(boxes_.Texts.size(), 1u) << "Start " << dialog.Strip().Start << ", end " << dialog.Strip().End;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("strip.docx")));
}

}  // namespace
