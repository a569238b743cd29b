// The stiffness trace report as a user makes it: the evaluation's picture, and the report window's OK
// writing the document from the shipped template (checked with LibreOffice when it is installed).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <map>

#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "mill/StiffnessArea.h"
#include "mill/WordReport.h"
#include "mill/stiffness/StiffnessTrace.h"
#include "mill/stiffness/StiffnessTraceWindow.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DocxDocument.h"

using namespace qor;

namespace {

// Stands in for the program's message boxes: each text is kept in order and nothing is shown, so a
// test can count the refusals and read their wording. Owner, caption and icon are dropped.
class StiffnessBoxes : public MessageBoxSink {
public:
    std::vector<std::string> Texts;
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        Texts.push_back(text);
    }
};

class StiffnessReportTest : public ::testing::Test {
protected:
    // The curve model, the language and the box sink are globals shared by the tests, so each test
    // starts them afresh. The sink is a bare pointer to the fixture's own member, which is why
    // TearDown has to take it back.
    void SetUp() override {
        ResetCurveModel();
        InitLanguageTexts();
        CurrentLang = 0;
        SetMessageBoxSink(&boxes);
    }
    // Runs after the test body has returned, when the locals that a save-name hook captured by
    // reference are already gone; the hooks are replaced so that no later test calls into them.
    // ExeDir is emptied because it may still name the test's scratch folder.
    void TearDown() override {
        SetMessageBoxSink(nullptr);
        WordReportHooks = TWordReportHooks();
        ExeDir.clear();
    }
    StiffnessBoxes boxes;
};

TEST_F(StiffnessReportTest, PlaceholdersOfFittedAndMissingAreas) {
    qortest::putStiffnessArea(1);
    const TStiffnessReport linear = BuildStiffnessReport("Title", TStiffnessExpression::Linear, 2500);
    EXPECT_EQ(linear.FittedAreas, 1);
    std::map<std::string, std::string> values(linear.Replacements.begin(), linear.Replacements.end());
    EXPECT_EQ(values["<z1>"], "F3");
    EXPECT_EQ(values["<Title>"], "Title");
    EXPECT_EQ(values["<ForceMin>"], "2500");
    EXPECT_EQ(values["<dt1>"], "81");
    EXPECT_EQ(values["<1TB>"], "");
    EXPECT_EQ(values["<s11>"], "");
    EXPECT_FALSE(values["<k11>"].empty());
    EXPECT_EQ(values["<k21>"], "");  // area 2 is not in use
    // count is used because operator[] would add an empty entry, which could not tell an absent
    // placeholder from an emptied one. The placeholders differ by expression: this one belongs to
    // the polynomial report, and the linear one in turn has <k11>.
    EXPECT_EQ(values.count("<2OS1>"), 0u);
    // The picture holds the curves of cell 1 and nothing in cell 2.
    const QImage& p = linear.Picture;
    ASSERT_EQ(p.size(), QSize(kStiffnessPictureWidth, kStiffnessPictureHeight));
    int inked = 0, inkedSecond = 0;
    // Both cells are scanned in one pass over a 300 by 200 window: cell 1 from the left edge, cell
    // 2 from x = 350 to 649. Each pixel that is not pure white adds one.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            inked += p.pixel(x, y) != qRgb(255, 255, 255);
            inkedSecond += p.pixel(x + 350, y) != qRgb(255, 255, 255);
        }
    // Over 1000 of the 60000 pixels must be drawn, so a few stray marks do not pass for curves.
    // The second window must hold no ink at all, not even a frame or a label.
    EXPECT_GT(inked, 1000);
    EXPECT_EQ(inkedSecond, 0);
    // Kept for a person to look at; whether the saving worked is not checked.
    p.save(QString::fromStdString((qortest::artifactDir() / "stiffness-trace-picture.png").string()));

    const TStiffnessReport poly = BuildStiffnessReport("Title", TStiffnessExpression::Polynomial, 2500);
    std::map<std::string, std::string> pv(poly.Replacements.begin(), poly.Replacements.end());
    EXPECT_FALSE(pv["<1OS15>"].empty());
    EXPECT_EQ(pv["<3DK7>"], "");
    EXPECT_EQ(pv.count("<k11>"), 0u);
}

// A refused force is quoted in the box as it was typed: full-width digits are no "??", in English (whose
// code page lacks them) as in Chinese.
TEST_F(StiffnessReportTest, ARefusedForceIsQuotedAsTyped) {
    TFrmStiffnessTrace window;
    const QString typed = QString::fromUtf8("\uFF12\uFF15\uFF10\uFF10");  // full-width "2500"
    // One window serves both languages, so the refusal has to follow CurrentLang at the time of
    // the run, not at the time the window was made.
    for (const int16_t language : {int16_t{0}, int16_t{2}}) {
        CurrentLang = language;
        // Emptied on each pass, so that the count of one below belongs to this language alone.
        boxes.Texts.clear();
        window.Edit2->setText(typed);
        EXPECT_FALSE(window.RunReport());
        ASSERT_EQ(boxes.Texts.size(), 1u) << language;
        // The recorded text is bytes in the language's code page, so it is decoded with the same
        // language that was in force when it was made.
        const QString shown = toQString(boxes.Texts[0], language);
        EXPECT_TRUE(shown.contains(u'"' + typed + u'"')) << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("??"))) << shown.toStdString();
    }
    CurrentLang = 0;
}

// Runs the same window twice, first without the template and then with it, so a failed run must
// leave the window fit for another try.
TEST_F(StiffnessReportTest, ReportWindowWritesTheDocument) {
    qortest::ScratchDir dir;
    // The template is looked for here, and the scratch folder does not hold it yet.
    ExeDir = dir.path().string();
    qortest::putStiffnessArea(1);
    // Area 2 holds three curves only: it is listed and left out.
    CurveSlots[2][1] = CurveSlots[1][1];
    // The slot above was written directly, so both counts are taken again before the window is
    // built from them.
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    TFrmStiffnessTrace window;
    EXPECT_EQ(window.windowTitle(), "Mill stiffness trace report");
    EXPECT_EQ(window.Edit2->text(), "2500");
    // Without the template: one message naming it, nothing written.
    EXPECT_FALSE(window.RunReport());
    // The single box is about the template. The area with too few curves is not a second box but a
    // line in Memo1, checked below.
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("StiffnessDOV1.docx"), std::string::npos);
    EXPECT_EQ(window.Memo1->toPlainText().toStdString(), "2 area curve number is less than 4!");

    std::filesystem::copy_file(std::string(QOR_TEST_SOURCE_DIR) + "/../app/templates/StiffnessDOV1.docx",
                               dir.path() / "StiffnessDOV1.docx");
    std::string proposed;
    // Takes the place of the save dialog: it notes the proposed name and answers with a path
    // without extension. The document is then opened as trace.docx, so the extension is added by
    // the report.
    WordReportHooks.AskSaveName = [&](const std::string& title, const std::string&, const std::string& name) {
        EXPECT_EQ(title, "Save mill stiffness trace report as");
        proposed = name;
        return dir.file("trace");
    };
    window.Edit1->setText("Trace");
    ASSERT_TRUE(window.RunReport());
    // With position 0 the search can match at the start only, so this checks the prefix and leaves
    // open what follows the space.
    EXPECT_EQ(proposed.rfind("Trace[linearity] ", 0), 0u) << proposed;
    TDocxDocument doc;
    std::string error;
    ASSERT_TRUE(doc.Open(dir.file("trace.docx"), error)) << error;
    const std::string text = doc.Text();
    EXPECT_NE(text.find("Trace"), std::string::npos);
    EXPECT_NE(text.find("Force min: 2500"), std::string::npos);
    EXPECT_EQ(text.find("<"), std::string::npos) << text;  // every placeholder filled or emptied
    if (!qortest::haveProgram("soffice"))
        GTEST_SKIP() << "LibreOffice not installed (libreoffice-writer-nogui) or left out of this pass";
    // Starts at a failing value, so the check passes only if a real exit code of 0 is stored.
    int code = -1;
    // The converter writes into its working folder, hence the cd. HOME points there too, which
    // keeps LibreOffice's profile out of the user's own and away from other running copies.
    qortest::runCommand("cd '" + dir.path().string() + "' && HOME='" + dir.path().string() +
                            "' soffice --headless --convert-to pdf trace.docx >/dev/null 2>&1",
                        &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "trace.pdf"));
}

}  // namespace
