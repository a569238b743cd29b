/*
 * Checks that the three global tables of the curve model turn into byte images and back without
 * losing or moving a byte. Pseudo-random images go through the Read functions into CurveSlots,
 * AreaSettings and CurveBufferInfos and must come out of the Image functions unchanged, while
 * images of a wrong size must leave the tables alone. Another test sets known values and has a
 * Python script unpack them at hard-coded offsets, so the layout is confirmed by code independent
 * of the C++ writer.
 */
#include "model/CurveModelImage.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "main/TestSupport.h"

namespace qor {
namespace {

// The tables are globals shared by the whole process. SetUp shields a test from whatever ran
// before it, and TearDown keeps the random bytes loaded here from reaching other tests.
class CurveModelImageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCurveModel(); }
    void TearDown() override { ResetCurveModel(); }
};

// Fills the bytes from a linear congruential sequence modulo 2^32, so a seed gives the same image
// on each run. The top byte of the state is taken because the low bits of such a sequence repeat
// quickly: the lowest byte would recur after at most 256 steps.
std::vector<uint8_t> patternedImage(size_t size, unsigned seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Record count times record size: 32 areas of 116 slots at 714 bytes, 32 areas at 695 bytes and
// 3714 buffers at 121 bytes. With literals here, a changed size constant cannot shift both sides
// of the comparison.
TEST_F(CurveModelImageTest, ImagesHaveTheStoredSizes) {
    EXPECT_EQ(CurveSlotsImage().size(), 2650368u);
    EXPECT_EQ(AreaSettingsImage().size(), 22240u);
    EXPECT_EQ(CurveBufferInfosImage().size(), 449394u);
}

TEST_F(CurveModelImageTest, PatternedImagesReadAndWrittenAgainAreIdentical) {
    // Random bytes everywhere: every position, interpreted or not, must survive the round trip.
    const auto slots = patternedImage(kCurveSlotsImageBytes, 1);
    const auto areas = patternedImage(kAreaSettingsImageBytes, 2);
    const auto buffers = patternedImage(kCurveBufferInfosImageBytes, 3);
    // All three images are loaded before the first is written back, so a reader that spilled into
    // another table shows up as a difference below.
    ASSERT_TRUE(ReadCurveSlotsImage(slots));
    ASSERT_TRUE(ReadAreaSettingsImage(areas));
    ASSERT_TRUE(ReadCurveBufferInfosImage(buffers));
    EXPECT_TRUE(CurveSlotsImage() == slots);
    EXPECT_TRUE(AreaSettingsImage() == areas);
    EXPECT_TRUE(CurveBufferInfosImage() == buffers);
}

TEST_F(CurveModelImageTest, ImageOfTheWrongSizeIsRefusedAndChangesNothing) {
    // One marker in the first record of each table, where a reader that copied bytes before
    // checking the size would overwrite it first.
    CurveSlots[1][1].BufferIndex = 5;
    AreaSettings[1].AreaHeight = 77;
    CurveBufferInfos[0].SampleCount = 3;
    const auto slots = patternedImage(kCurveSlotsImageBytes - 1, 4);
    const auto areas = patternedImage(kAreaSettingsImageBytes + 1, 5);
    const auto buffers = patternedImage(0, 6);
    EXPECT_FALSE(ReadCurveSlotsImage(slots));
    EXPECT_FALSE(ReadAreaSettingsImage(areas));
    EXPECT_FALSE(ReadCurveBufferInfosImage(buffers));
    EXPECT_EQ(CurveSlots[1][1].BufferIndex, 5);
    EXPECT_EQ(AreaSettings[1].AreaHeight, 77);
    EXPECT_EQ(CurveBufferInfos[0].SampleCount, 3);

    // The functions for a single record check the size too: one byte short is refused both as
    // target and as source.
    std::vector<uint8_t> shortRecord(kCurveSlotBytes - 1);
    EXPECT_FALSE(WriteCurveSlot(TCurveSlot{}, shortRecord));
    TCurveSlot slot;
    EXPECT_FALSE(ReadCurveSlot(shortRecord, slot));
}

TEST_F(CurveModelImageTest, ATextShorterThanItsFieldKeepsTheOldCharactersBehindIt) {
    // With seed 9 the first byte comes out as 61, so the record starts with a Name length of 61,
    // which the new text cuts to 2.
    auto record = patternedImage(kCurveSlotBytes, 9);
    TCurveSlot slot;
    ASSERT_TRUE(ReadCurveSlot(record, slot));
    slot.Name.assign("ab");
    std::vector<uint8_t> written(kCurveSlotBytes);
    WriteCurveSlot(slot, written);
    EXPECT_EQ(written[0], 2);
    EXPECT_EQ(written[1], 'a');
    EXPECT_EQ(written[2], 'b');
    // Only the length byte and two letters may change; the tail of the old name and the other
    // fields must still equal the source record.
    EXPECT_TRUE(std::equal(written.begin() + 3, written.end(), record.begin() + 3));
}

// Writes known values into a few records, saves the three images and lets Python's struct module read the
// fields at their stored positions.
TEST_F(CurveModelImageTest, PythonFindsTheFieldsAtTheirStoredPositions) {
    if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";

    // Area and slot count from 1 here but from 0 in the image, so the record starts at 1 * 82824 +
    // 2 * 714 = 84252. Different area and slot numbers expose swapped indexes.
    TCurveSlot& s = CurveSlots[2][3];  // area 2, slot 3
    s.Name.assign("Speed_1");
    s.Comment.assign("DB10.DBD4");
    s.GroupFlags = 0x8002;
    s.Unit.assign("m/s");
    s.ConnectionChannelCount = 64;
    s.ConnectionNumber = -1;
    s.ValueKind = 5;
    s.ChannelNumber = 12;
    s.BufferIndex = 3713;
    s.CurveNumber = 116;
    s.TextLength = 4;
    s.Offset = 1.5f;
    s.Gain = -2.25f;
    s.SamplePeriodMs = 0.125;
    s.StartOffsetMs = 250.5;
    s.TypeCode = 5;
    s.SlotAttribute = -3;
    s.SourceKind = 1000;
    s.SlotExtraValue = 123456789;
    s.ConnectionIndex = 99;
    s.StatMax = 9.5;
    s.StatStdDev = 0.75;
    s.StatQ3 = -1.5;
    s.StatCount = 700000;
    s.StatLOtoLL = 42;
    s.VerticalOffset = -2500;
    s.CursorSample2 = 31;
    s.LimitRangeMax = 100;
    s.LimitRangeMin = -100;
    s.TargetValue = 3.5f;
    s.AlarmText.assign("15");
    s.LimitLine1 = 90;
    s.LimitLine4 = -90;
    s.RescaleRequest = 1;
    s.Decimals = 3;
    s.FileRow = -2;

    // The last area starts at 31 * 695 = 21545, so a record size wrong by one byte would shift its
    // fields by 31 bytes.
    TAreaSettings& a = AreaSettings[32];
    a.TimeView = 1;
    a.FftBandStop = 1;
    a.RescaleOnce = 1;
    a.AlignCondition = 3;
    a.AlignLevel = 0.5f;
    a.ModeParam3 = 4;
    a.AreaViewEnd = 45123.5;
    a.LastAlignEnd = 45124.25;
    a.EnergyChart = 1;
    a.AreaHeight = 240;
    a.AreaColumn = 4;
    a.FlatnessMax = 150;
    a.FftPointsShown = 512;
    a.LimitValues = {2, 1, -1, -2};
    a.CrownLimitByValue = 1;
    a.AreaComment.assign("Stand 5");

    // Buffers count from 0 in memory as well. Index 3713 starts at 3713 * 121 = 449273, and
    // LineWidth at offset 120 is the very last byte of the image.
    TCurveBufferInfo& b = CurveBufferInfos[3713];
    b.StartTime = 45000.5;
    b.SampleCount = 1234567;
    b.DisplayMin = -7.5;
    // Prints as -3.4e+38 only when stored as a double; a value that had passed through a float
    // would show extra digits.
    b.DataMax = -3.4e38;
    b.LastDrawnIndex = 99;
    b.DrawnMsPerPixel = 20;
    b.SpectrumLength = 1024;
    b.SpectrumMin = -0.5;
    b.SpectrumSpan = 500;
    b.Color = 0x00FF8040;
    b.Brush = 0xDEADBEEF;
    b.LineWidth = 8;

    qortest::ScratchDir dir;
    qortest::writeBytes(dir.file("slots.bin"), CurveSlotsImage());
    qortest::writeBytes(dir.file("areas.bin"), AreaSettingsImage());
    qortest::writeBytes(dir.file("buffers.bin"), CurveBufferInfosImage());
    // The '<' in the formats fixes little-endian order and standard sizes without padding,
    // whatever machine runs Python. A text is a length byte followed by its characters, hence the
    // at + 1 in txt. OtherSlotsZero is 1 only if each byte of the slot image outside the one
    // 714-byte record is zero, which shows that the writes stayed in their slot.
    const std::string script = R"(
import struct, sys
d = sys.argv[1] + '/'
s = open(d + 'slots.bin', 'rb').read()
a = open(d + 'areas.bin', 'rb').read()
b = open(d + 'buffers.bin', 'rb').read()
o = 1 * 82824 + 2 * 714
def txt(buf, at): return buf[at + 1:at + 1 + buf[at]].decode()
def f(fmt, buf, at): return struct.unpack_from('<' + fmt, buf, at)[0]
out = {
 'Name': txt(s, o), 'Comment': txt(s, o + 161), 'GroupFlags': f('H', s, o + 243), 'Unit': txt(s, o + 246),
 'ConnectionChannelCount': f('h', s, o + 259), 'ConnectionNumber': f('i', s, o + 261), 'ValueKind': s[o + 265],
 'ChannelNumber': f('h', s, o + 266), 'BufferIndex': f('h', s, o + 268), 'CurveNumber': f('h', s, o + 270),
 'TextLength': f('h', s, o + 272), 'Offset': f('f', s, o + 274), 'Gain': f('f', s, o + 278),
 'SamplePeriodMs': f('d', s, o + 282), 'StartOffsetMs': f('d', s, o + 290), 'TypeCode': f('h', s, o + 298),
 'SlotAttribute': f('h', s, o + 300), 'SourceKind': f('h', s, o + 302), 'SlotExtraValue': f('i', s, o + 304),
 'ConnectionIndex': f('h', s, o + 308), 'StatMax': f('d', s, o + 360), 'StatStdDev': f('d', s, o + 408),
 'StatQ3': f('d', s, o + 448), 'StatCount': f('i', s, o + 456), 'StatLOtoLL': f('i', s, o + 472),
 'VerticalOffset': f('i', s, o + 521), 'CursorSample2': f('i', s, o + 533), 'LimitRangeMax': f('f', s, o + 586),
 'LimitRangeMin': f('f', s, o + 590), 'TargetValue': f('f', s, o + 616), 'AlarmText': txt(s, o + 622),
 'LimitLine1': f('f', s, o + 626), 'LimitLine4': f('f', s, o + 638), 'RescaleRequest': s[o + 710],
 'Decimals': s[o + 711], 'FileRow': f('h', s, o + 712),
 'OtherSlotsZero': int(not any(s[:o]) and not any(s[o + 714:])),
}
p = 31 * 695
out.update({
 'TimeView': a[p], 'FftBandStop': a[p + 16], 'RescaleOnce': a[p + 28], 'AlignCondition': f('i', a, p + 29),
 'AlignLevel': f('f', a, p + 33), 'ModeParam3': f('f', a, p + 41), 'AreaViewEnd': f('d', a, p + 53),
 'LastAlignEnd': f('d', a, p + 69), 'EnergyChart': a[p + 611], 'AreaHeight': f('h', a, p + 612),
 'AreaColumn': a[p + 616], 'FlatnessMax': f('f', a, p + 623), 'FftPointsShown': f('i', a, p + 631),
 'LimitValues': ' '.join(str(v) for v in struct.unpack_from('<4f', a, p + 643)),
 'CrownLimitByValue': a[p + 661], 'AreaComment': txt(a, p + 662),
})
q = 3713 * 121
out.update({
 'StartTime': f('d', b, q), 'SampleCount': f('i', b, q + 8), 'DisplayMin': f('d', b, q + 20),
 'DataMax': f('d', b, q + 28), 'LastDrawnIndex': f('i', b, q + 48), 'DrawnMsPerPixel': f('d', b, q + 52),
 'SpectrumLength': f('i', b, q + 64), 'SpectrumMin': f('d', b, q + 76), 'SpectrumSpan': f('d', b, q + 100),
 'Color': f('i', b, q + 108), 'Brush': f('I', b, q + 116), 'LineWidth': b[q + 120],
})
for k, v in out.items(): print(f'{k}={v}')
)";
    qortest::writeText(dir.file("read.py"), script);
    // Starting at -1 means that a code left unset cannot pass for success.
    int code = -1;
    const std::string output =
        qortest::runCommand("python3 " + dir.file("read.py") + " " + dir.path().string(), &code);
    ASSERT_EQ(code, 0) << output;

    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // The comparison is on printed text, so the stored type shows: LimitRangeMax is a float and
    // reads 100.0, StatCount is an integer and reads 700000. Color 0x00FF8040 appears in decimal
    // as 16744512.
    const std::map<std::string, std::string> expected = {
        {"Name", "Speed_1"},
        {"Comment", "DB10.DBD4"},
        {"GroupFlags", "32770"},
        {"Unit", "m/s"},
        {"ConnectionChannelCount", "64"},
        {"ConnectionNumber", "-1"},
        {"ValueKind", "5"},
        {"ChannelNumber", "12"},
        {"BufferIndex", "3713"},
        {"CurveNumber", "116"},
        {"TextLength", "4"},
        {"Offset", "1.5"},
        {"Gain", "-2.25"},
        {"SamplePeriodMs", "0.125"},
        {"StartOffsetMs", "250.5"},
        {"TypeCode", "5"},
        {"SlotAttribute", "-3"},
        {"SourceKind", "1000"},
        {"SlotExtraValue", "123456789"},
        {"ConnectionIndex", "99"},
        {"StatMax", "9.5"},
        {"StatStdDev", "0.75"},
        {"StatQ3", "-1.5"},
        {"StatCount", "700000"},
        {"StatLOtoLL", "42"},
        {"VerticalOffset", "-2500"},
        {"CursorSample2", "31"},
        {"LimitRangeMax", "100.0"},
        {"LimitRangeMin", "-100.0"},
        {"TargetValue", "3.5"},
        {"AlarmText", "15"},
        {"LimitLine1", "90.0"},
        {"LimitLine4", "-90.0"},
        {"RescaleRequest", "1"},
        {"Decimals", "3"},
        {"FileRow", "-2"},
        {"OtherSlotsZero", "1"},
        {"TimeView", "1"},
        {"FftBandStop", "1"},
        {"RescaleOnce", "1"},
        {"AlignCondition", "3"},
        {"AlignLevel", "0.5"},
        {"ModeParam3", "4.0"},
        {"AreaViewEnd", "45123.5"},
        {"LastAlignEnd", "45124.25"},
        {"EnergyChart", "1"},
        {"AreaHeight", "240"},
        {"AreaColumn", "4"},
        {"FlatnessMax", "150.0"},
        {"FftPointsShown", "512"},
        {"LimitValues", "2.0 1.0 -1.0 -2.0"},
        {"CrownLimitByValue", "1"},
        {"AreaComment", "Stand 5"},
        {"StartTime", "45000.5"},
        {"SampleCount", "1234567"},
        {"DisplayMin", "-7.5"},
        {"DataMax", "-3.4e+38"},
        {"LastDrawnIndex", "99"},
        {"DrawnMsPerPixel", "20.0"},
        {"SpectrumLength", "1024"},
        {"SpectrumMin", "-0.5"},
        {"SpectrumSpan", "500.0"},
        {"Color", "16744512"},
        {"Brush", "3735928559"},
        {"LineWidth", "8"},
    };
    // A field the script did not print is looked up as an empty string, which equals none of the
    // expected values, so it fails under its own name.
    for (const auto& [name, value] : expected) EXPECT_EQ(fields[name], value) << name;
}

}  // namespace
}  // namespace qor
