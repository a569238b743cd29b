// The cylinder and strip quality reports written end to end into documents made from the program's own
// templates: every placeholder filled (python-docx reads them back), the pictures in the right frames, the
// strip's barcode readable by a barcode reader, and each document converted by LibreOffice (its pages kept
// as artifacts).
#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <tuple>

#include "curves/PanelTestModel.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/statistics/Cursors.h"
#include "main/TestSupport.h"
#include "mill/cylinder/CylinderReports.h"
#include "mill/cylinder/CylinderTestWindows.h"
#include "mill/quality/StripReport.h"
#include "model/ClientSettings.h"
#include "model/ProgramFolders.h"
#include "model/SystemSettings.h"
#include "platform/DocxDocument.h"

using namespace qor;
using qortest::addTestCurve;
using qortest::numberCurve;

namespace {

// Collects the text of a message instead of opening a box, so that a test can compare the wording
// and count the refusals. Owner, title and icon are dropped.
class RecordingBoxes : public MessageBoxSink {
public:
    std::vector<std::string> Texts;
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        Texts.push_back(text);
    }
};

// Tries the import in a separate interpreter and goes by its exit code, so a missing
// /usr/bin/python3 counts as a missing module too. The name is pasted into a quoted shell command
// and must be a plain module name.
bool haveSystemPythonModule(const char* module) {
    int code = 0;
    qortest::runCommand(std::string("/usr/bin/python3 -c 'import ") + module + "' 2>/dev/null", &code);
    return code == 0;
}

// Puts the program's global state into a known form for a report run: one language, the
// repository's templates, recorded messages, a save name answered without a dialog and both
// cursors on. A test adds its curves, runs a report and reads the file from the scratch directory.
class MillReportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        InitLanguageTexts();
        // The message texts compared in the tests are those of language 0.
        CurrentLang = 0;
        CreatePanelFonts();
        LeftStripWidth = 16;
        YScaleWidth = 40;
        RightStripWidth = 0;
        // ExeDir is global and outlives the test, so TearDown puts the old value back.
        savedExeDir_ = ExeDir;
        ExeDir = std::string(QOR_TEST_SOURCE_DIR) + "/../app/templates";
        // Appears as the head of the cylinder report titles and offered names, as in "MILL -
        // Cylinder stroke".
        DataFileSuffix = "MILL";
        SetMessageBoxSink(&boxes_);
        // Stands in for the save dialog: it notes the name the report offers and answers with a
        // path in the scratch directory. The path has no extension; the finished file is found
        // under the name that written() builds.
        WordReportHooks.AskSaveName = [this](const std::string&, const std::string&,
                                             const std::string& name) {
            defaultNames_.push_back(name);
            return dir_.file(answer_);
        };
        ShowX1X2 = 1;
        // Times are counted in days, hence the division. The cursors stand 1 s and 21 s after the
        // data's begin at 10:00:00, which gives the 10:00:01, 10:00:21 and 00:00:20.000 of the
        // cylinder report's rows.
        CursorX1Time = DataBeginTime + 1000 / kMsPerDay;
        CursorX2Time = DataBeginTime + 21000 / kMsPerDay;
    }
    void TearDown() override {
        // The sink is a member of this fixture and is destroyed with it, so the global pointer to
        // it has to go first.
        SetMessageBoxSink(nullptr);
        // AskSaveName holds this fixture's address and must not outlive it. A fresh struct also
        // drops the PrinterName that one of the strip tests sets.
        WordReportHooks = TWordReportHooks();
        ExeDir = savedExeDir_;
        DataFileSuffix.clear();
        ShowX1X2 = 0;
    }

    std::string written(const std::string& name) const { return dir_.file(name + ReportExtension); }

    // The document's paragraphs through python-docx, or the document's own reading without it.
    static std::string documentText(const std::string& path) {
        // python-docx is preferred because it is a reader independent of the code that wrote the
        // file. A document that cannot be opened yields the error as its text, which then shows up
        // in the message of a failed comparison.
        if (!haveSystemPythonModule("docx")) {
            TDocxDocument doc;
            std::string error;
            return doc.Open(path, error) ? doc.Text() : error;
        }
        int code = 0;
        const std::string out = qortest::runCommand(
            "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
            "print('\\n'.join(p.text for p in d.paragraphs))\" '" +
                path + "' 2>&1",
            &code);
        // The command sends stderr to stdout, so on failure the text holds Python's traceback.
        return code == 0 ? out : "(python-docx failed) " + out;
    }
    // No placeholder left: no "<" followed by a letter and closed by ">" before the next "<".
    static void expectAllFilled(const std::string& text) {
        // Looks at the text from each "<" to the next angle bracket. "<f1>" counts as a
        // placeholder; "a < b" does not, as a blank follows the "<"; in "<a <f1>" the first "<"
        // runs into another "<" and the second one is reported.
        for (size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
            const size_t close = text.find_first_of("<>", open + 1);
            // The length is tested before the character is read, since "<" may be the last one.
            // The cast is needed because isalpha is undefined for negative values, which the bytes
            // of UTF-8 letters can be.
            const bool placeholder = open + 1 < text.size() &&
                                     std::isalpha(static_cast<unsigned char>(text[open + 1])) &&
                                     close != std::string::npos && text[close] == '>';
            EXPECT_FALSE(placeholder) << text.substr(open, close - open + 1) << " in\n" << text;
        }
    }
    // LibreOffice opens the document (without repair) and its pages are kept as pictures.
    static void convertWithLibreOffice(const std::string& path, const std::string& artifact) {
        // Without the tools the step is left out with a note and the test goes on; its other
        // checks do not depend on it.
        if (!qortest::haveProgram("soffice") || !qortest::haveProgram("pdftoppm")) {
            std::cout << "LibreOffice or poppler-utils missing or left out: the document is not converted\n";
            return;
        }
        // A profile of its own keeps the run apart from an office already open under the user's
        // profile, which would otherwise take over the request.
        qortest::ScratchDir out;
        int code = 0;
        qortest::runCommand("soffice -env:UserInstallation=file://" + out.file("profile") +
                                " --headless --convert-to pdf --outdir '" + out.path().string() + "' '" +
                                path + "' >/dev/null 2>&1",
                            &code);
        // LibreOffice names the result after the input's stem, so "report" with its extension
        // becomes "report.pdf". The existence of that file is the test of the conversion, not the
        // exit code. The ASSERT leaves this helper, not the test that called it.
        const std::string pdf = out.file(std::filesystem::path(path).stem().string() + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(pdf)) << "LibreOffice did not convert " << path;
        // pdftoppm takes the last argument as a prefix and adds the page number itself. 50 dpi is
        // enough to look the pages over.
        qortest::runCommand(
            "pdftoppm -png -r 50 '" + pdf + "' '" + (qortest::artifactDir() / artifact).string() + "'",
            &code);
        EXPECT_EQ(code, 0);
    }

    qortest::ScratchDir dir_;
    // The file name, without extension, that the save hook answers with.
    std::string answer_ = "report";
    // One entry for each time a report asked for a save name. An empty list therefore shows that a
    // run was refused before the question.
    std::vector<std::string> defaultNames_;
    RecordingBoxes boxes_;
    std::string savedExeDir_;
};

TEST_F(MillReportsTest, CylinderReportFillsARowPerCurve) {
    std::vector<float> ramp;
    // Runs from 0 to 99 six times over, so the maximum of 99 set below agrees with the samples.
    for (int i = 0; i < 600; ++i) ramp.push_back(static_cast<float>(i % 100));
    addTestCurve(1, numberCurve(ramp).ranged(100, 0).named("pressure"));
    addTestCurve(1, qortest::bitCurve(std::vector<float>(600, 1)).named("valve"));
    addTestCurve(1, numberCurve(ramp).numbered(2).named("position"));
    // The statistics are set by hand, as no statistics grid is filled here. The 99 is the value at
    // the end of the first row checked below.
    CurveSlots[1][1].StatMax = 99;
    CurveSlots[1][2].StatMax = 1;
    ASSERT_EQ(CylinderReport(1, "Cylinder stroke"), TReportOutcome::Written);
    ASSERT_EQ(defaultNames_.size(), 1u);
    EXPECT_EQ(defaultNames_[0], "MILL - Cylinder stroke");
    const std::string text = documentText(written("report"));
    expectAllFilled(text);
    EXPECT_NE(text.find("MILL - Cylinder stroke"), std::string::npos);
    EXPECT_NE(text.find("1  pressure  2024-03-01 10:00:01  2024-03-01 10:00:21  00:00:20.000  99"),
              std::string::npos)
        << text;
    // The bit curve's statistics stay empty; its times are there.
    EXPECT_NE(text.find("2  valve  2024-03-01 10:00:01  2024-03-01 10:00:21  00:00:20.000"),
              std::string::npos);
    EXPECT_EQ(text.find("Picture 1"), std::string::npos) << "the picture replaces the frame's caption";
    convertWithLibreOffice(written("report"), "cylinder-report");

    // Cursors off, or a bit curve first: refused, nothing written.
    std::filesystem::remove(written("report"));
    ShowX1X2 = 0;
    EXPECT_EQ(CylinderReport(1, "Cylinder stroke"), TReportOutcome::Failed);
    ShowX1X2 = 1;
    // Brings the bit curve to the first place. The names move with the slots, so the message about
    // pressure comes although a curve named "pressure" is still in the area.
    std::swap(CurveSlots[1][1], CurveSlots[1][2]);
    EXPECT_EQ(CylinderReport(1, "Cylinder stroke"), TReportOutcome::Failed);
    ASSERT_EQ(boxes_.Texts.size(), 2u);
    EXPECT_EQ(boxes_.Texts[0], "Please switch x1 and x2 on!");
    EXPECT_EQ(boxes_.Texts[1], "Please select pressure as the first curve! ");
    // The file of the successful run was removed above, so one found here could only come from a
    // refused run.
    EXPECT_FALSE(std::filesystem::exists(written("report")));
}

TEST(CylinderSpanTextTest, WholeDaysAreDropped) {
    const double x1 = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    // 25 hours are 1 day and 1 hour; the day is dropped and 01:00:00.000 remains. The next line
    // checks that milliseconds survive: 1234 ms give 00:00:01.234.
    EXPECT_EQ(CursorSpanText(x1, x1 + 25.0 / 24), "01:00:00.000");
    EXPECT_EQ(CursorSpanText(x1, x1 + 1234.0 / kMsPerDay), "00:00:01.234");
}

// Two runs with different frame numbers must end up in the same file: the second one fills its own
// placeholder and frame and leaves those of the first as they are. Frame numbers count from 0,
// captions from 1, so run 2 replaces "Picture 3" and run 0 "Picture 1".
TEST_F(MillReportsTest, FrequencyRunsCollectInOneDocument) {
    addTestCurve(1, numberCurve(std::vector<float>(600, 2)).named("ref"));
    addTestCurve(1, numberCurve(std::vector<float>(600, 1)).numbered(2).named("act"));
    CurveSlots[1][1].StatMax = 4;
    CurveSlots[1][2].StatMax = 3;
    // The cursor distance is taken as one period: 20 ms give f = 1 / 0.020 s = 50 Hz. The maxima 4
    // and 3 set above give the ratio 3 / 4 = 0.750.
    CursorX2Time = CursorX1Time + 20 / kMsPerDay;
    ASSERT_EQ(RunFramedTest(TFramedTest::Frequency, 1, "Cylinder position frequency band", 2),
              TReportOutcome::Written);
    ASSERT_EQ(RunFramedTest(TFramedTest::Frequency, 1, "Cylinder position frequency band", 0),
              TReportOutcome::Written);
    const std::string text = documentText(written("report"));
    // expectAllFilled cannot be used here, since "<f1>" has to stay for a later run. The
    // placeholders that must be gone are named one by one.
    EXPECT_EQ(text.find("<Title>"), std::string::npos);
    EXPECT_EQ(text.find("<Date>"), std::string::npos);
    EXPECT_EQ(text.find("<f0>"), std::string::npos);
    EXPECT_EQ(text.find("<f2>"), std::string::npos);
    EXPECT_NE(text.find("<f1>"), std::string::npos) << "no run of the middle frequency yet";
    EXPECT_NE(text.find("T=20.000ms  f=50.000Hz  PPref=4.000  PPact=3.000  PPact/ref=0.750"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Picture 3"), std::string::npos);  // "high frequency": frame 3
    EXPECT_EQ(text.find("Picture 1"), std::string::npos);  // the second run adds to the same document
    EXPECT_NE(text.find("Picture 2"), std::string::npos);
    convertWithLibreOffice(written("report"), "cylinder-frequency");
}

TEST_F(MillReportsTest, FrictionRunGoesToItsStrokeFrame) {
    addTestCurve(1, qortest::bitCurve(std::vector<float>(600, 1)));
    addTestCurve(1, numberCurve(std::vector<float>(600, 2)).named("pressure"));
    // The bit curve stands first, so this run is refused; after the swap below the same call
    // succeeds.
    EXPECT_EQ(RunFramedTest(TFramedTest::Frictional, 1, "Cylinder startup frictional", 1),
              TReportOutcome::Failed);
    ASSERT_EQ(boxes_.Texts.size(), 1u);
    EXPECT_EQ(boxes_.Texts[0], "Please select pressure as the first curve! ");
    std::swap(CurveSlots[1][1], CurveSlots[1][2]);
    ASSERT_EQ(RunFramedTest(TFramedTest::Frictional, 1, "Cylinder startup frictional", 1),
              TReportOutcome::Written);
    // Two runs but one name asked for: the refused run stopped before the save question.
    ASSERT_EQ(defaultNames_.size(), 1u);
    EXPECT_EQ(defaultNames_[0], "MILL - Cylinder startup frictional");
    const std::string text = documentText(written("report"));
    expectAllFilled(text);
    EXPECT_EQ(text.find("Picture 2"), std::string::npos) << text;  // "1/2 stroke": frame 2
    EXPECT_NE(text.find("Picture 1"), std::string::npos);
}

TEST_F(MillReportsTest, StepResponseGoesToTheChosenFrame) {
    // The reference jumps from 10 to 20 at sample 100. The second curve follows one sample later,
    // climbs by 1 per sample from 11 at 101 to 20 at 110, overshoots to 20.5 at 111 and then rests
    // at 20.
    std::vector<float> r(600, 10), a(600, 10);
    for (size_t i = 100; i < 600; ++i) r[i] = 20;
    for (size_t i = 101; i < 111; ++i) a[i] = 10 + static_cast<float>(i - 100);
    a[111] = 20.5f;
    for (size_t i = 112; i < 600; ++i) a[i] = 20;
    addTestCurve(1, numberCurve(r).ranged(25, 5));
    addTestCurve(1, numberCurve(a).ranged(25, 5));
    // The step is looked for in the visible window, so the window has to cover all 600 samples.
    qortest::bufferOf(1, 1).FirstDrawnIndex = 0;
    qortest::bufferOf(1, 1).LastDrawnIndex = 599;
    ASSERT_EQ(RunStepTest(1, "Cylinder position step response", 3, "1/2 stroke down"),
              TReportOutcome::Written);
    const std::string text = documentText(written("report"));
    expectAllFilled(text);
    EXPECT_EQ(text.find("Picture 4"), std::string::npos) << text;
    EXPECT_NE(text.find("Picture 3"), std::string::npos);
    // Sample 101, where the second curve first leaves 10, at 100 ms per sample: 10100 ms after the
    // data's begin. The tolerance takes up the rounding of times kept as fractions of a day.
    EXPECT_NEAR((StepEventTimes[1] - DataBeginTime) * kMsPerDay, 101 * 100.0, 0.01);
    convertWithLibreOffice(written("report"), "cylinder-step");

    // A flat reference has no step: refused with a message instead of reading sample -1.
    std::filesystem::remove(written("report"));
    // The buffer is reached through the slot's BufferIndex. The length stays 600, so the missing
    // step is the one thing that has changed.
    CurveValues[static_cast<size_t>(CurveSlots[1][1].BufferIndex)].assign(600, 10);
    EXPECT_EQ(RunStepTest(1, "Cylinder position step response", 0, "1/4 stroke up"), TReportOutcome::Failed);
    ASSERT_EQ(boxes_.Texts.size(), 1u);
    EXPECT_EQ(boxes_.Texts[0], "1 area, No step of the reference in the visible window!");
    EXPECT_FALSE(std::filesystem::exists(written("report")));
}

TEST_F(MillReportsTest, HysteresisWindowEvaluatesAndReports) {
    // A full stroke in 350 samples: 30 at 0, 120 rising to 100, 40 at the top, 120 falling and 40
    // at 0 again.
    std::vector<float> reference(30, 0.0f);
    for (int i = 1; i <= 120; ++i) reference.push_back(100.0f * static_cast<float>(i) / 120);
    reference.insert(reference.end(), 40, 100.0f);
    for (int i = 1; i <= 120; ++i) reference.push_back(100.0f - 100.0f * static_cast<float>(i) / 120);
    reference.insert(reference.end(), 40, 0.0f);
    std::vector<float> force;
    // Both ramps have the same slope and differ by their offset alone. At 50 the force is 10 + 10
    // + 1 = 21 on the way up and 19 on the way down, so the hysteresis is 2 at any position. The
    // switch lies within the upper plateau and disturbs neither ramp.
    for (size_t i = 0; i < reference.size(); ++i) {
        const bool down = i >= 30 + 120 + 30;  // from the upper plateau on
        force.push_back(10 + 0.2f * reference[i] + (down ? -1.0f : 1.0f));
    }
    addTestCurve(1, numberCurve(reference).ranged(100, 0));
    addTestCurve(1, numberCurve(reference).numbered(2).ranged(100, 0));
    addTestCurve(1, numberCurve(force).numbered(3).ranged(40, 0));
    CurveSlots[1][3].Unit.assign("kN");
    qortest::bufferOf(1, 1).FirstDrawnIndex = 0;
    qortest::bufferOf(1, 1).LastDrawnIndex = static_cast<int32_t>(reference.size()) - 1;

    TFormCylinderHysteresis* window = FormCylinderHysteresis();
    window->AreaNumber = 1;
    window->TestName = "Cylinder hysteresis";
    // The button's handler is called directly; it evaluates the curves, writes the result to the
    // memo and produces the report in one go.
    window->BitBtn1Click();
    const QString memo = window->Memo1()->toPlainText();
    ASSERT_TRUE(memo.startsWith("Hysteresis: Pos=")) << memo.toStdString();
    const double hysteresis = memo.section("Pressure=", 1).toDouble();
    EXPECT_NEAR(hysteresis, 2.0, 0.05);
    const std::string text = documentText(written("report"));
    expectAllFilled(text);
    EXPECT_NE(text.find("Base stroke: \n"), std::string::npos) << text;  // three curves: left empty
    EXPECT_NE(text.find(" kN"), std::string::npos);
    EXPECT_EQ(text.find("Picture"), std::string::npos) << "both frames hold pictures";
    convertWithLibreOffice(written("report"), "cylinder-hysteresis");

    // Curves of unequal length are refused in the memo, whatever the number of curves.
    CurveValues[static_cast<size_t>(CurveSlots[1][3].BufferIndex)].resize(10);
    // Emptied so that the comparison of the whole text cannot meet the result of the first run.
    window->Memo1()->clear();
    window->BitBtn1Click();
    EXPECT_EQ(window->Memo1()->toPlainText(), "1 area, Data is error!");
}

// Adds a strip's curves and the dialog's entries to the report fixture. The entries are texts
// because the report itself reads and checks them.
class StripReportTest : public MillReportsTest {
protected:
    void fillStrip(const std::string& coilId, const std::string& alloy = "AA5052") {
        std::vector<float> length(600, 0.0f), deviation, width(600, 1250.0f);
        // The length goes from 0.1 to 99.9 in steps of 0.2 over samples 0 to 499 and is 0 for the
        // last 100, so the strip ends before the data does.
        for (int i = 0; i < 500; ++i) length[static_cast<size_t>(i)] = static_cast<float>(i) * 0.2f + 0.1f;
        // The amplitude of 60 is twice the tolerance of 30.0 that input() enters, so the deviation
        // leaves the band on both sides.
        for (int i = 0; i < 600; ++i) deviation.push_back(60 * std::sin(static_cast<float>(i) / 30));
        addTestCurve(1, numberCurve(length));
        addTestCurve(1, numberCurve(deviation));
        addTestCurve(1, numberCurve(width));
        addTestCurve(1, numberCurve(std::vector<float>(600, 2.5f)));
        addTestCurve(1, numberCurve(std::vector<float>(600, 1250.0f)));
        addTestCurve(1, qortest::textCurve(std::vector<std::string>(600, coilId)));
        addTestCurve(1, qortest::textCurve(std::vector<std::string>(600, alloy)));
        SelectedArea = 1;
    }
    TStripReportInput input() const {
        TStripReportInput in;
        // Blanks around the number, as a masked field holds them, are accepted. The digit is what
        // counts: the same field with a lone point is refused in RefusalsWriteNothing.
        in.ThresholdText = "      0.   ";
        in.HeadText = "10.0";
        in.TailText = "10.0";
        in.ToleranceText = "30.0";
        return in;
    }
};

// The window that recorded itself as the report's owner has gone (a report window closed and freed): the next
// report, started where no window records itself, is written with its progress shown without an owner.
TEST_F(StripReportTest, AReportAfterItsOwnerWindowWentHasNoOwner) {
    fillStrip("4006381333931");
    auto gone = std::make_unique<QWidget>();
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(gone.get());
    EXPECT_EQ(ReportOwnerWindow.widget(), gone.get());
    gone.reset();
    // The holder has to notice the widget's deletion by itself. A plain handle would still carry
    // the old address into the report started below.
    EXPECT_EQ(static_cast<TOwnerWindow>(ReportOwnerWindow), TOwnerWindow{0});
    TStripRun run;
    EXPECT_EQ(StripQualityReport(1, input(), run), TReportOutcome::Written);
}

TEST_F(StripReportTest, DocumentWithReadableBarcode) {
    // A complete EAN-13: the first twelve digits, weighted 1 and 3 in turn, add up to 89, which
    // makes the check digit 1. The scanner can therefore give back the coil id unchanged.
    fillStrip("4006381333931");
    TStripRun run;
    ASSERT_EQ(StripQualityReport(1, input(), run), TReportOutcome::Written);
    ASSERT_EQ(defaultNames_.size(), 1u);
    // Coil id, alloy, thickness with two decimals and "_" for the point, width, and the data's
    // begin time.
    EXPECT_EQ(defaultNames_[0], "4006381333931 AA5052 2_50x1250 20240301_100000.docx");
    // The length is 0.3 at sample 1 and 99.9 at sample 499, the last one of the strip; the
    // difference is the 99.6 looked for below.
    EXPECT_EQ(run.Start, 0 + 1);
    const std::string path = written("report");
    const std::string text = documentText(path);
    expectAllFilled(text);
    EXPECT_NE(text.find("Coil No: 4006381333931"), std::string::npos) << text;
    EXPECT_NE(text.find("Strip length: 99.6"), std::string::npos) << text;
    EXPECT_EQ(text.find("Picture"), std::string::npos) << "barcode and deviation in frames 1 and 2";
    convertWithLibreOffice(path, "strip-report");

    // Stands last because the skip ends the test; the document's text and conversion have been
    // checked by then.
    if (!qortest::haveProgram("zbarimg"))
        GTEST_SKIP() << "zbar-tools is not installed: the barcode is not read";
    // The barcode as it lies in the document (the first picture of the package), read by zbar.
    qortest::ScratchDir media;
    int code = 0;
    // A docx file is a zip archive with its pictures under word/media/. They are unpacked side by
    // side under their bare file names.
    qortest::runCommand(
        "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "[open(sys.argv[2]+'/'+n.split('/')[-1],'wb').write(z.read(n)) for n in z.namelist() "
        "if n.startswith('word/media/')]\" '" +
            path + "' '" + media.path().string() + "'",
        &code);
    ASSERT_EQ(code, 0);
    // The order of a directory listing is not fixed, so the output for all pictures is joined and
    // searched. With --raw zbarimg prints the digits without the "EAN-13:" in front.
    std::string decoded;
    for (const auto& entry : std::filesystem::directory_iterator(media.path()))
        decoded += qortest::runCommand("zbarimg --quiet --raw '" + entry.path().string() + "' 2>/dev/null");
    EXPECT_NE(decoded.find("4006381333931"), std::string::npos) << decoded;
}

// A strip without a coil id or alloy code: the name offered begins with what the strip has, and the
// barcode's frame stays empty (a code of zeros would be read as a coil number).
TEST_F(StripReportTest, WithoutACoilIdTheNameHasNoBlankAheadAndTheBarcodeFrameIsEmpty) {
    fillStrip("", "");
    TStripRun run;
    ASSERT_EQ(StripQualityReport(1, input(), run), TReportOutcome::Written);
    ASSERT_EQ(defaultNames_.size(), 1u);
    EXPECT_EQ(defaultNames_[0], "2_50x1250 20240301_100000.docx");
    // Counts the dark pixels, with mid-grey as the border, so the edges' shading does not matter.
    const auto blackPixels = [](const QImage& picture) {
        int black = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) black += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        return black;
    };
    EXPECT_EQ(blackPixels(StripBarcodePicture("")), 0);
    // The counterpart with a real coil id shows that the count of 0 above comes from the empty
    // picture and not from the way of counting.
    EXPECT_GT(blackPixels(StripBarcodePicture("4006381333931")), 100);
}

// "Print to create pdf report" where the print system knows no printer: the report is written and the
// user is told that it was not printed and where it lies (the office suite would end well and print nothing).
TEST_F(StripReportTest, APrintWithNoPrinterSaysSoAndWhereTheReportIs) {
    // An empty name means that there is no printer. TearDown replaces the hooks, so this does not
    // reach the next test.
    WordReportHooks.PrinterName = [] { return std::string(); };  // whatever printers the machine has
    fillStrip("4006381333931");
    TStripReportInput printed = input();
    printed.Print = true;
    TStripRun run;
    // The outcome speaks of the document alone: a report that could not be printed still counts as
    // written.
    ASSERT_EQ(StripQualityReport(1, printed, run), TReportOutcome::Written);
    EXPECT_TRUE(std::filesystem::exists(written("report")));
    ASSERT_EQ(boxes_.Texts.size(), 1u);
    EXPECT_EQ(boxes_.Texts[0],
              "No printer is set up on this computer: the report was not printed. It was written to \"" +
                  written("report") + "\".");
}

TEST_F(StripReportTest, RefusalsWriteNothing) {
    fillStrip("12345678901234");  // 14 digits: no EAN-13 holds them
    TStripRun run;
    EXPECT_EQ(StripQualityReport(1, input(), run), TReportOutcome::Failed);
    // The coil id still has 14 digits, yet the threshold is what gets named: the entered texts are
    // read before the coil id is checked.
    TStripReportInput noNumber = input();
    noNumber.ThresholdText = "       .   ";
    EXPECT_EQ(StripQualityReport(1, noNumber, run), TReportOutcome::Failed);
    ASSERT_EQ(boxes_.Texts.size(), 2u);
    EXPECT_EQ(boxes_.Texts[0], "The coil id has more than 13 digits: the barcode cannot hold it!");
    // The threshold is read by the number rule as the other fields: its refusal names the text and the range.
    EXPECT_EQ(boxes_.Texts[1],
              "Threshold: \".\" is not accepted. Enter a number from -3.40282e+38 to 3.40282e+38.");
    // Lengths and the tolerance go through the number rule: a text it refuses is named, nothing is kept.
    fillStrip("4006381333931");
    // Kept for comparison. In the tail and tolerance cases the header text is valid, so an
    // unchanged value shows that a field is not stored before the others have passed.
    const float head = StripSettings.HeadLength;
    // The member pointer spoils one field per round while the others keep input()'s valid texts.
    // "0,5" has a comma for the point, and "1e40" lies beyond the largest float, about 3.4e38.
    for (const auto& [member, text, named] :
         {std::tuple{&TStripReportInput::HeadText, "abc", "Header length: \"abc\" is not accepted"},
          std::tuple{&TStripReportInput::TailText, "0,5", "Tail length: \"0,5\" is not accepted"},
          std::tuple{&TStripReportInput::ToleranceText, "1e40", "Tolerance: \"1e40\" is not accepted"}}) {
        TStripReportInput bad = input();
        bad.*member = text;
        // Emptied so that the count of 1 below belongs to this round.
        boxes_.Texts.clear();
        EXPECT_EQ(StripQualityReport(1, bad, run), TReportOutcome::Failed) << text;
        ASSERT_EQ(boxes_.Texts.size(), 1u) << text;
        EXPECT_NE(boxes_.Texts[0].find(named), std::string::npos) << boxes_.Texts[0];
        EXPECT_EQ(StripSettings.HeadLength, head) << text;
    }
    // None of the refused runs got as far as asking for a name, and the scratch directory has
    // stayed empty.
    EXPECT_TRUE(defaultNames_.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
