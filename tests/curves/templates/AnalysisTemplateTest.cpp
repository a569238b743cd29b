// Analysis templates: the saved bytes and the three readable layouts checked against Python's struct
// module, the version check's messages, and the refusal of damaged files.
#include "curves/templates/AnalysisTemplate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "curves/PanelState.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/AnalysisSaveDialog.h"
#include "curves/templates/TemplateViewSettings.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"

namespace qor {
namespace {

// RecordedBoxes drops the owner argument, so no real window has to exist behind this handle.
constexpr TOwnerWindow kOwner = 0x77;
constexpr size_t kOptionsAt = 2'672'628;
constexpr size_t kHeadersAt = 2'672'894;

// Registers itself as the message box sink for its own lifetime and keeps the text of each box, so
// a test can count the messages and compare them word for word. Owner, caption and icon are
// ignored. Tests that expect several messages clear `texts` before each step, because the counts
// they assert are per step.
class RecordedBoxes : public MessageBoxSink {
public:
    RecordedBoxes() { SetMessageBoxSink(this); }
    ~RecordedBoxes() override { SetMessageBoxSink(nullptr); }
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

// Python lays out a template of the given size with the fields the script sets; `b` is the bytearray,
// `slot(area, s, slotsPerArea)` the offset of a slot record and `pack` struct.pack_into.
const char* const kPythonPrelude = R"(import struct, sys
pack = struct.pack_into
def slot(area, s, per=116):
    return 20 + ((area - 1) * per + (s - 1)) * 714
def used(o, port, channel, buffer, curve=1, kind=5):
    pack('<i', b, o + 261, port); b[o + 265] = kind; pack('<hhh', b, o + 266, channel, buffer, curve)
def narrow(o, count, dmax, dmin, colour, width):
    pack('<di4f', b, o, 45000.5, count, dmax, dmin, dmax, dmin)
    pack('<i', b, o + 76, colour); pack('<II', b, o + 80, 0xAAAA, 0xBBBB); b[o + 88] = width
)";

// The model, the panel state, the open template's name and the connections are globals, so they
// are reset both before and after each test. The tests either fill the globals and write them out,
// or build a file in Python and load it, which keeps the expected byte offsets independent of the
// C++ structures.
class AnalysisTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitLanguageTexts();
        ResetCurveModel();
        ResetPanelState();
        CloseAnalysisFile();
        // Connections 1 and 2 get different periods, so a test can tell from a slot's
        // SamplePeriodMs which connection its ConnectionIndex led to after a load.
        Connections.assign(3, TConnection{});
        Connections[1].PeriodMs = 2.5;
        Connections[2].PeriodMs = 40;
    }
    void TearDown() override {
        ResetCurveModel();
        ResetPanelState();
        CloseAnalysisFile();
        Connections.clear();
    }

    // Runs the prelude, makes `b` of the size, runs the body and writes b to the file.
    void pythonTemplate(const std::string& file, size_t size, const std::string& body) {
        if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
        // The bytearray starts as zeros, so whatever the body leaves out is read as 0. The slice
        // assignment replaces 20 bytes by 20 and so keeps the size. The size matters: all layouts
        // built here carry the same signature, and only the length of the file sets them apart.
        const std::string script = std::string(kPythonPrelude) + "b = bytearray(" + std::to_string(size) +
                                   ")\nb[0:20] = b'ovmkreoiu58y5ggbw8C!'\n" + body +
                                   "\nopen(sys.argv[1], 'wb').write(b)\n";
        qortest::writeText(dir_.file("make.py"), script);
        int code = -1;
        const std::string output = qortest::runCommand("python3 " + dir_.file("make.py") + " " + file, &code);
        ASSERT_EQ(code, 0) << output;
    }

    // The C++ counterpart of `used` in the Python prelude: the same connection number, value kind
    // and curve number, with the slot's own number as its channel. SamplePeriodMs is left alone,
    // which the round trip test relies on.
    static void useSlot(int area, int s, int16_t buffer, int16_t connectionIndex = 0) {
        TCurveSlot& slot = CurveSlots[area][s];
        slot.ConnectionNumber = 1;
        slot.ValueKind = 5;
        slot.ChannelNumber = static_cast<int16_t>(s);
        slot.BufferIndex = buffer;
        slot.CurveNumber = 1;
        slot.ConnectionIndex = connectionIndex;
    }

    // As members, the folder and the recorder exist before SetUp and outlive TearDown, so boxes
    // raised during either are recorded too.
    qortest::ScratchDir dir_;
    RecordedBoxes boxes_;
};

// Each field gets a value of its own, so a field written at a wrong offset shows up as a wrong
// number in the output. The reader uses plain offsets and shares no code with the writer.
TEST_F(AnalysisTemplateTest, SavedTemplateHasTheCurrentLayoutAsPythonReadsIt) {
    if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    useSlot(3, 2, 9);
    CurveSlots[3][2].Name.assign("Force_A");
    AreaSettings[3].AreaHeight = 123;
    AreaSettings[3].AreaComment.assign("stand 3");
    CurveBufferInfos[9].Color = 0x00336699;
    CurveBufferInfos[9].LineWidth = 3;
    CurveBufferInfos[9].DisplayMax = 12.5;
    ColumnCount = 2;
    ColorScheme = 3;
    TimeBase = 7.25;
    BitCurveHeight = 20;
    BitCurveInterval = 5;
    AreaCount = 3;
    SavedGridVisible = 0;
    View3DPanY = -0.2;
    // The last area's request; the script finds it as the 32nd byte of the array at options offset
    // 234, which is o + 234 + 31.
    AreaRescaleRequests[32] = 1;
    const std::string file = dir_.file("saved.qor");
    std::string error;
    ASSERT_TRUE(WriteAnalysisFile(file, 1, &error)) << error;

    // Offsets follow from the record sizes. Slots start after the 20-byte signature, 116 per area
    // at 714 bytes, so an area takes 82,824 bytes. 32 areas end at 2,650,388, where the 695-byte
    // area records begin. 32 of those end at 2,672,628, the options; 266 bytes later, at
    // 2,672,894, come the 121-byte curve headers. Area, slot and buffer here are 3, 2 and 9; areas
    // and slots count from 1, buffers from 0. Names and comments are stored as a length byte
    // followed by the text.
    const std::string script = R"(import struct, sys
b = open(sys.argv[1], 'rb').read()
u = lambda f, o: struct.unpack_from(f, b, o)[0]
s = 20 + (3 - 1) * 82824 + (2 - 1) * 714
a = 2650388 + 2 * 695
o = 2672628
h = 2672894 + 9 * 121
print(len(b), b[0:20].decode(), b[2672700:2672704].hex())
print(b[s + 1:s + 1 + b[s]].decode(), u('<h', s + 268), u('<h', a + 612), b[a + 663:a + 663 + b[a + 662]].decode())
print(u('<h', o), u('<i', o + 4), u('<d', o + 8), u('<i', o + 68), u('<d', o + 110), u('<i', o + 150), b[o + 154], b[o + 155])
print(b[o + 234 + 31], u('<i', h + 108), b[h + 120], u('<d', h + 12))
)";
    qortest::writeText(dir_.file("read.py"), script);
    int code = -1;
    const std::string output = qortest::runCommand("python3 " + dir_.file("read.py") + " " + file, &code);
    ASSERT_EQ(code, 0) << output;
    // The size is 2,672,894 + 3714 headers of 121 bytes = 3,122,288. The colour prints in decimal:
    // 0x336699 is 3368601.
    EXPECT_EQ(output,
              "3122288 ovmkreoiu58y5ggbw8C! 01000000\n"
              "Force_A 9 123 stand 3\n"
              "2 3 7.25 0 -0.2 3 20 5\n"
              "1 3368601 3 12.5\n");
}

// The strongest check is the last one: the image built after loading must equal the one taken
// before saving, byte for byte, which also covers the fields that have no expectation of their
// own.
TEST_F(AnalysisTemplateTest, SavedTemplateLoadsBackToTheSameArrangement) {
    // Connection index 2 here and 1 in the next slot: the periods expected after loading are
    // therefore 40 and 2.5.
    useSlot(1, 1, 4, 2);
    useSlot(2, 5, 6, 1);
    CurveSlots[2][5].Reserved476[10] = 0x5A;  // a byte the program does not interpret
    AreaSettings[2].Reserved77[100] = 0xC3;
    AreaSettings[1].AlignLevel = 1.5f;
    CurveBufferInfos[4].Color = 0x112233;
    // Both buffers in use need a width of at least 1: a load turns a stored 0 into 1, and the
    // second image would then differ from the first.
    CurveBufferInfos[4].LineWidth = 2;
    CurveBufferInfos[6].LineWidth = 1;
    ColumnCount = 3;
    OnlineTimeSpan = 120000;
    FftMaxComputingTime = 30;
    MoldMaxWidth = 1700;
    View3DRotXYZ = 45;
    SelectedArea = 2;
    const std::vector<uint8_t> saved = AnalysisTemplateImage(0);
    const std::string file = dir_.file("round.qor");
    ASSERT_TRUE(WriteAnalysisFile(file, 0));

    // Everything saved is wiped or set to another value first; otherwise the expectations below
    // could pass on values left over from before the save.
    ResetCurveModel();
    ResetPanelState();
    OnlineTimeSpan = 600000;
    FftMaxComputingTime = 600;
    View3DRotXYZ = 0;
    ASSERT_TRUE(LoadAnalysisFile(file, kOwner, "test"));
    EXPECT_TRUE(boxes_.texts.empty());
    EXPECT_EQ(AnalysisFileName, file);
    EXPECT_EQ(CurveSlots[2][5].Reserved476[10], 0x5A);
    EXPECT_EQ(AreaSettings[2].Reserved77[100], 0xC3);
    EXPECT_EQ(ColumnCount, 3);
    EXPECT_EQ(OnlineTimeSpan, 120000);
    EXPECT_EQ(FftMaxComputingTime, 30);
    EXPECT_EQ(MoldMaxWidth, 1700);
    EXPECT_EQ(View3DRotXYZ, 45);
    EXPECT_EQ(SelectedArea, 2);
    // The connection's period replaces the stored one; the rest is as saved, so a second save is identical.
    EXPECT_EQ(CurveSlots[1][1].SamplePeriodMs, 40);
    EXPECT_EQ(CurveSlots[2][5].SamplePeriodMs, 2.5);
    // The slots were saved with no period set, so the two that the load filled in go back to 0
    // before the images are compared.
    CurveSlots[1][1].SamplePeriodMs = CurveSlots[2][5].SamplePeriodMs = 0;
    EXPECT_EQ(AnalysisTemplateImage(0), saved);
}

// This layout differs from the current one only in its headers, 89 bytes instead of 121: 2,672,894
// + 3714 * 89 = 3,003,440. The test values 12.5 and -3.25 are exact in single precision, so they
// can be compared for equality after widening.
TEST_F(AnalysisTemplateTest, NarrowHeadersWidenTheirSinglePrecisionValues) {
    const std::string file = dir_.file("narrow.qor");
    pythonTemplate(
        file, 3'003'440,
        "used(slot(1, 1), 1, 1, 5)\n"
        "narrow(2672894 + 5 * 89, 777, 12.5, -3.25, 0x0000FF, 4)\n"
        "pack('<h', b, 2672628, 1); pack('<i', b, 2672628 + 4, 2); pack('<d', b, 2672628 + 8, 20.0)\n");
    CurveBufferInfos[3713].Color = 0x0ABCDE;  // all 3714 headers are converted: this one too
    ASSERT_TRUE(LoadAnalysisFile(file, kOwner, "test"));
    const TCurveBufferInfo& info = CurveBufferInfos[5];
    EXPECT_EQ(info.DisplayMax, 12.5);
    EXPECT_EQ(info.DisplayMin, -3.25);
    EXPECT_EQ(info.DataMax, 12.5);
    EXPECT_EQ(info.StartTime, 45000.5);
    EXPECT_EQ(info.Color, 0x0000FF);
    EXPECT_EQ(info.LineWidth, 4);
    // The file says 777 samples, but a template carries no sample data, so the stored count must
    // not survive.
    EXPECT_EQ(info.SampleCount, 0);  // a used slot's buffer starts empty
    // The file holds 0xAAAA and 0xBBBB here. Handles saved by an earlier run mean nothing in this
    // process and must be dropped.
    EXPECT_EQ(info.Pen, 0u);
    EXPECT_EQ(info.Brush, 0u);
    EXPECT_EQ(CurveBufferInfos[3713].Color, 0);
    EXPECT_EQ(TimeBase, 20.0);
    EXPECT_EQ(ColorScheme, 2);
}

// With 32 slots per area the sections move forward: 20 + 32 * 32 * 714 = 731,156 for the area
// records, + 32 * 695 = 753,396 for the options, + 266 = 753,662 for the headers. 1026 headers of
// 89 bytes then end at 844,976. The file uses the last slot of area 2 and the last header, 1025,
// so an off-by-one in either loop would show. What lies outside the old layout must keep its value
// in memory.
TEST_F(AnalysisTemplateTest, ThirtyTwoSlotLayoutReplacesSlotsUpTo32AndHeadersUpTo1025) {
    const std::string file = dir_.file("old.qor");
    pythonTemplate(file, 844'976,
                   "used(slot(2, 32, 32), 1, 7, 1025)\n"
                   "narrow(753662 + 1025 * 89, 0, 8.0, 1.0, 0x00FF00, 2)\n"
                   "b[753630 + 1] = 1\n"
                   "pack('<h', b, 753396, 1); pack('<i', b, 753396 + 4, 1); b[753396 + 154] = 10\n");
    useSlot(2, 33, 40);  // beyond the old layout's 32 slots: kept
    useSlot(1, 1, 41);   // within them: replaced by the file's empty slot
    CurveBufferInfos[1026].Color = 0x0ABCDE;
    CurveBufferInfos[0].Color = 0x0ABCDE;
    ASSERT_TRUE(LoadAnalysisFile(file, kOwner, "test"));
    EXPECT_EQ(CurveSlots[2][32].BufferIndex, 1025);
    EXPECT_EQ(CurveSlots[2][32].ChannelNumber, 7);
    EXPECT_EQ(CurveSlots[2][33].BufferIndex, 40);
    EXPECT_FALSE(IsCurveSlotUsed(CurveSlots[1][1]));
    EXPECT_EQ(CurveBufferInfos[1025].DisplayMax, 8.0);
    EXPECT_EQ(CurveBufferInfos[1025].Color, 0x00FF00);
    EXPECT_EQ(CurveBufferInfos[0].Color, 0);            // header 0 replaced
    EXPECT_EQ(CurveBufferInfos[1026].Color, 0x0ABCDE);  // header 1026 kept
    // Set by the byte at 753,630 + 1, that is options offset 234 plus the zero-based index of area
    // 2.
    EXPECT_EQ(AreaRescaleRequests[2], 1);
    EXPECT_EQ(BitCurveHeight, 10);
    EXPECT_GE(CurveValues.size(), 1026u);  // every used slot's buffer index is valid in the sample arrays
}

// A file of the right size may still hold values the program can't use. The load accepts it
// without refusing and corrects them: two slots sharing a buffer are separated, and options
// outside their range move to the nearest limit.
TEST_F(AnalysisTemplateTest, LoadRepairsDuplicatesAndBringsOptionsIntoTheirRanges) {
    const std::string file = dir_.file("repair.qor");
    pythonTemplate(file, 3'122'288,
                   "used(slot(1, 3), 1, 1, 7)\n"
                   "used(slot(4, 1), 1, 2, 7)\n"
                   "used(slot(9, 9), 1, 3, 20)\n"
                   "b[2672894 + 7 * 121 + 120] = 0\n"
                   "o = 2672628\n"
                   "pack('<h', b, o, 9); pack('<i', b, o + 4, 0); pack('<d', b, o + 8, 0.05)\n"
                   "pack('<h', b, o + 48, 77); pack('<i', b, o + 130, 99); pack('<i', b, o + 150, -4)\n"
                   "b[o + 154] = 60; b[o + 155] = 1\n");
    ASSERT_TRUE(LoadAnalysisFile(file, kOwner, "test"));
    EXPECT_EQ(CurveSlots[1][3].BufferIndex, 7);
    // Buffer 7 was already taken by area 1, slot 3, so the later slot is moved. It gets 21, one
    // above the highest buffer in use (20, in area 9), and not the first gap, so it can't collide
    // with a slot that comes later.
    EXPECT_EQ(CurveSlots[4][1].BufferIndex, 21);
    EXPECT_EQ(CurveSlots[9][9].BufferIndex, 20);
    EXPECT_EQ(CurveBufferInfos[7].LineWidth, 1);
    // 60 is cut to the upper limit 50; the 1 stored for the interval is raised to 3.
    EXPECT_EQ(BitCurveHeight, 50);
    EXPECT_EQ(BitCurveInterval, 3);
    EXPECT_EQ(ColumnCount, 4);
    EXPECT_EQ(ColorScheme, 1);
    EXPECT_EQ(TimeBase, kMinTemplateTimeBase);
    EXPECT_EQ(BarGraphStyle, 5);
    EXPECT_EQ(SelectedArea, kAreaCount);
    EXPECT_EQ(AreaCount, 0);

    // The lower limit of the same option: 2 is raised to 6. The file is written anew, so nothing
    // of the first template remains in it.
    pythonTemplate(file, 3'122'288, "b[2672628 + 154] = 2\n");
    ASSERT_TRUE(LoadAnalysisFile(file, kOwner, "test"));
    EXPECT_EQ(BitCurveHeight, 6);
}

// The check tells three cases apart by the start of the file: the signature of another program
// version, which yields the name of the program to use; no known signature; and the current
// signature, which passes without a box.
TEST_F(AnalysisTemplateTest, VersionCheckNamesTheProgramVersionOrRefusesTheFile) {
    const std::string other = dir_.file("v70.qor");
    qortest::writeText(other, std::string("kDd663dfgfgfgggbw8C!") + std::string(100, 'x'));
    EXPECT_FALSE(CheckAnalysisFileVersion(other, kOwner, {}));
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0], other + "\n\nPlease use QORClient.exe V7.0 to open this analysis file!");

    const std::string empty = dir_.file("empty.qor");
    const std::string text = dir_.file("notes.qor");
    qortest::writeText(empty, "");
    qortest::writeText(text, "just some notes\n");
    // Each refusal names the file and its true reason: one that is no analysis file, one that is empty, one
    // that is missing.
    const std::string missing = dir_.file("missing.qor");
    const std::pair<std::string, std::string> refusals[] = {
        {text, text + "\n\n is not a QOR analysis file!"},
        {empty, "\"" + empty + "\" is empty."},
        {missing, "\"" + missing + "\" does not exist."},
    };
    for (const auto& [file, message] : refusals) {
        boxes_.texts.clear();
        EXPECT_FALSE(CheckAnalysisFileVersion(file, kOwner, {})) << file;
        ASSERT_EQ(boxes_.texts.size(), 1u);
        EXPECT_EQ(boxes_.texts[0], message);
    }

    boxes_.texts.clear();
    const std::string current = dir_.file("current.qor");
    // The signature alone is enough to pass. This check doesn't look at the length; an incomplete
    // template is refused by LoadAnalysisFile.
    qortest::writeText(current, kAnalysisFileSignature);
    EXPECT_TRUE(CheckAnalysisFileVersion(current, kOwner, {}));
    EXPECT_TRUE(boxes_.texts.empty());
}

// A load must be all or nothing: comparing the full template image shows that not even a part of
// the model was overwritten before the failure was noticed.
TEST_F(AnalysisTemplateTest, DamagedOrMissingFileChangesNothing) {
    useSlot(1, 1, 3);
    ColumnCount = 2;
    const std::string kept = dir_.file("kept.qor");
    ASSERT_TRUE(WriteAnalysisFile(kept, 0));
    AnalysisFileName = kept;
    const std::vector<uint8_t> before = AnalysisTemplateImage(0);

    std::vector<uint8_t> truncated = before;
    // One byte short matches none of the known layout sizes, although the signature and all the
    // content before it are intact.
    truncated.resize(before.size() - 1);
    const std::string damaged = dir_.file("damaged.qor");
    qortest::writeBytes(damaged, truncated);
    for (const std::string& file : {damaged, dir_.file("missing.qor")}) {
        boxes_.texts.clear();
        EXPECT_FALSE(LoadAnalysisFile(file, kOwner, "test"));
        ASSERT_EQ(boxes_.texts.size(), 1u) << file;
        // rfind with position 0 tests for a prefix: the message must begin with the file's name
        // and a blank line.
        EXPECT_EQ(boxes_.texts[0].rfind(file + "\n\n", 0), 0u) << boxes_.texts[0];
        EXPECT_EQ(AnalysisTemplateImage(0), before);
        EXPECT_EQ(AnalysisFileName, kept);
    }
}

TEST_F(AnalysisTemplateTest, SaveReplacesTheWholeFileAndReportsAFailure) {
    // An older, longer file under the name is replaced by exactly one template.
    const std::string file = dir_.file("long.qor");
    qortest::writeBytes(file, std::vector<uint8_t>(kTemplateBytes + 500, 0xEE));
    ASSERT_TRUE(WriteAnalysisFile(file, 0));
    EXPECT_EQ(std::filesystem::file_size(file), kTemplateBytes);
    EXPECT_TRUE(LoadAnalysisFile(file, kOwner, "test"));

    // A second save through the window road writes to the open template without asking.
    int asked = 0;
    // Replaces the file dialog and counts its calls. It holds `asked` and the fixture by
    // reference, so the chooser has to be taken out again before the test ends.
    SetAnalysisSaveFileChooser([&](QWidget*, const std::string&) {
        ++asked;
        return dir_.file("chosen.qor");
    });
    ColumnCount = 4;
    EXPECT_TRUE(SaveAnalysisFile(nullptr, 0, "Save Analysis"));
    EXPECT_EQ(asked, 0);
    // With no template open there is no name to save under, so the next save has to ask, and the
    // chosen file becomes the open template.
    CloseAnalysisFile();
    EXPECT_TRUE(SaveAnalysisFile(nullptr, 0, "Save Analysis"));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(AnalysisFileName, dir_.file("chosen.qor"));

    // A folder that does not exist: reported, and the open template stays the one it was.
    AnalysisFileName.clear();
    SetAnalysisSaveFileChooser(
        [&](QWidget*, const std::string&) { return dir_.file("no/such/folder/x.qor"); });
    boxes_.texts.clear();
    EXPECT_FALSE(SaveAnalysisFile(nullptr, 0, "Save Analysis"));
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find("\"" + dir_.file("no/such/folder/x.qor") + "\" was not saved: "),
              std::string::npos)
        << boxes_.texts[0];
    EXPECT_NE(boxes_.texts[0].find("No file was made."), std::string::npos) << boxes_.texts[0];
    EXPECT_TRUE(AnalysisFileName.empty());
    // The box speaks the language of the moment, and says of a file that was there that it was kept.
    const std::string kept = dir_.file("kept.qor");
    qortest::writeBytes(kept, std::vector<uint8_t>(7, 0xEE));
    SetAnalysisSaveFileChooser([&](QWidget*, const std::string&) { return kept; });
    CurrentLang = 1;
    boxes_.texts.clear();
    // Makes the first flush fail as if the disk were full. The fault is global, so it is cleared
    // right after the save.
    InjectWriteFault({TWriteStep::Flush, 1, ENOSPC});
    EXPECT_FALSE(SaveAnalysisFile(nullptr, 0, "Save Analysis"));
    InjectWriteFault({});
    ASSERT_EQ(boxes_.texts.size(), 1u);
    const QString told = toQString(boxes_.texts[0], 1);
    EXPECT_TRUE(told.contains(QString::fromUtf8("kept.qor”未能保存：")) &&
                told.contains(QString::fromUtf8("。该文件保持原有内容。")))
        << told.toStdString();
    // Still the 7 bytes written above: a failed save must not leave the old file truncated or half
    // replaced.
    EXPECT_EQ(std::filesystem::file_size(kept), 7u);
    CurrentLang = 0;
    // CurrentLang and the chooser are globals that the fixture doesn't reset, so both are restored
    // here.
    SetAnalysisSaveFileChooser(nullptr);
}

// The lister is a plain function that captures nothing, so the test hands it its list through this
// variable.
std::vector<THeldFile> HeldByTheTest;
void ListHeldByTheTest(std::vector<THeldFile>& held) {
    held = HeldByTheTest;
}

// "Save analysis as" onto the shown data file is refused and the data file kept; the template in use is
// still saved over itself.
TEST_F(AnalysisTemplateTest, ASaveNeverReplacesTheShownDataFile) {
    const std::string shown = dir_.file("D.dat");
    // The length is given because the text contains a zero byte, at which the string would
    // otherwise end: 8 characters plus the bytes 0 and 1 make 10.
    const std::string data("QOR data\0\x01", 10);
    qortest::writeText(shown, data);
    const std::string inUse = dir_.file("in use.qor");
    ASSERT_TRUE(WriteAnalysisFile(inUse, 0));
    // Both files are reported as held, but with different kinds. Being held is thus not in itself
    // a reason to refuse: the data file blocks the save, while the template may be written over
    // itself.
    HeldByTheTest = {{shown, THeldKind::DataFile, KindHolder(THeldKind::DataFile)},
                     {inUse, THeldKind::AnalysisTemplate, KindHolder(THeldKind::AnalysisTemplate)}};
    SetHeldFilesLister(ListHeldByTheTest);
    // An empty name makes the save go through the chooser, which answers with the data file.
    AnalysisFileName.clear();
    SetAnalysisSaveFileChooser([&](QWidget*, const std::string&) { return shown; });
    boxes_.texts.clear();
    EXPECT_FALSE(SaveAnalysisFile(nullptr, 0, "Save analysis as"));
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find(shown), std::string::npos) << boxes_.texts[0];
    EXPECT_EQ(qortest::readText(shown), data);
    EXPECT_TRUE(AnalysisFileName.empty());
    EXPECT_TRUE(WriteAnalysisFile(inUse, 0));
    // Later tests must not see these files as held, and the chooser refers to a local variable, so
    // both hooks are removed.
    SetHeldFilesLister(nullptr);
    SetAnalysisSaveFileChooser(nullptr);
}

// The main window's title names the template in use as the user reads it, whatever the shown language's code
// page holds.
TEST(AnalysisCaption, TheTemplatesNameIsShownInTheTitleAsTheUserReadsIt) {
    // Spelled as UTF-8 bytes, so the name doesn't depend on the encoding the compiler assumes for
    // this source.
    const std::string folder = "\xE6\x95\xB0\xE6\x8D\xAE";  // 数据
    const std::string name = "/plant/" + folder + "/D.qor";
    // The prefix is built without being told the language, yet its text must decode to the same
    // folder name under each of the three.
    for (const int lang : {0, 1, 2}) {
        SCOPED_TRACE(lang);
        const QString title = toQString(AnalysisCaptionPrefixOf(name), lang);
        EXPECT_TRUE(title.contains(QString::fromUtf8(folder.c_str()))) << title.toStdString();
    }
}

}  // namespace
}  // namespace qor
