/*
 * Exercises the global curve model: areas 1 to 32 hold slots 1 to 116, and a slot points through
 * BufferIndex to a buffer header and its samples. The tests fill these tables directly or with
 * putCurve, call one model function and compare the tables or its result, with much attention to
 * indexes just outside the valid range. Range merging works from the counts in AreaCurveCounts, so
 * CountAreaCurves has to run after the slots are set and before ResetAreaCurveRanges. The fixture
 * resets the globals around each of its tests.
 */
#include "model/CurveModel.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/DateTime.h"
#include "model/Systems.h"
#include "model/TimeStampRevisions.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

class CurveModelTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCurveModel(); }
    void TearDown() override { ResetCurveModel(); }

    // Puts a used curve into the slot with the given buffer, kind and curve number.
    static TCurveSlot& putCurve(int area, int slot, int buffer, int kind = 5, int curveNumber = 1) {
        TCurveSlot& s = CurveSlots[area][slot];
        // Connection 1 with a positive channel makes the slot count as used; taking the slot
        // number as channel guarantees that for slots 1 to 116.
        s.ConnectionNumber = 1;
        s.ChannelNumber = static_cast<int16_t>(slot);
        s.BufferIndex = static_cast<int16_t>(buffer);
        s.ValueKind = static_cast<uint8_t>(kind);
        s.CurveNumber = static_cast<int16_t>(curveNumber);
        return s;
    }
};

TEST_F(CurveModelTest, SlotIsUsedOnlyFromConnectionMinusOneWithAPositiveChannel) {
    struct Case {
        int32_t connection;
        int16_t channel;
        bool used;
    } cases[] = {{-1, 3, true}, {0, 1, true}, {7, 116, true}, {-2, 3, false}, {5, 0, false}, {5, -4, false}};
    // The cases sit on both sides of each limit: connection -1 passes and -2 fails, while channel
    // 1 passes and 0 fails even with a valid connection.
    for (const Case& c : cases) {
        TCurveSlot slot;
        slot.ConnectionNumber = c.connection;
        slot.ChannelNumber = c.channel;
        EXPECT_EQ(IsCurveSlotUsed(slot), c.used) << c.connection << ":" << c.channel;
    }
}

TEST_F(CurveModelTest, CountsUsedAreasAndTheUsedSlotsOfEachArea) {
    putCurve(1, 1, 1);
    putCurve(1, 5, 2);  // a gap among the slots still counts the used ones
    putCurve(3, 116, 3);
    CurveSlots[4][1].ChannelNumber = 9;  // connection -2 is no signal
    CurveSlots[4][1].ConnectionNumber = -2;

    // Areas 1 and 3 count. Area 4 has a channel, but its connection of -2 leaves it without a used
    // slot.
    EXPECT_EQ(CountUsedAreas(), 2);
    EXPECT_EQ(AreaCount, 0) << "CountUsedAreas writes nothing";
    CountAreaCurves();
    EXPECT_EQ(AreaCurveCounts[1], 2);
    EXPECT_EQ(AreaCurveCounts[2], 0);
    EXPECT_EQ(AreaCurveCounts[3], 1);
    EXPECT_EQ(AreaCurveCounts[4], 0);
}

TEST_F(CurveModelTest, FirstFreeCurveNumberLooksAtAllSlotsOfTheArea) {
    EXPECT_EQ(FirstFreeCurveNumber(1), 1) << "a new area";
    // Only the numbers are set, the slots stay unused. With 1 to 115 taken, 116 is the last one to
    // give out.
    for (int s = 1; s <= 115; ++s) CurveSlots[2][s].CurveNumber = static_cast<int16_t>(s);
    EXPECT_EQ(FirstFreeCurveNumber(2), 116);
    CurveSlots[2][116].CurveNumber = 116;
    EXPECT_EQ(FirstFreeCurveNumber(2), 0) << "no number left";

    CurveSlots[3][40].CurveNumber = 1;  // an unused slot's number is taken as well
    CurveSlots[3][41].CurveNumber = 3;
    CurveSlots[3][42].CurveNumber = 500;
    // 1 and 3 are taken, so the gap at 2 is found; 500 lies beyond the 116 possible numbers and
    // blocks nothing.
    EXPECT_EQ(FirstFreeCurveNumber(3), 2);

    // An invalid area gives 0, the same answer as a full area, so a caller cannot tell the two
    // apart by the result.
    for (int area : {0, -1, 33, 1000}) EXPECT_EQ(FirstFreeCurveNumber(area), 0) << area;
}

TEST_F(CurveModelTest, TimeToSampleIndexTruncatesAndGivesZeroOutsideTheBuffer) {
    const double start = 45000.25;
    TCurveSlot& slot = putCurve(1, 1, 7);
    slot.SamplePeriodMs = 10;
    CurveBufferInfos[7].StartTime = start;
    // Times are in days, so the period of 10 ms is converted to a fraction of a day. Near 45000 a
    // double resolves under a microsecond, so offsets such as 2.9 or 1000.5 periods stay clear of
    // rounding at a sample border, and 2.9 giving 2 shows truncation.
    const double period = 10 / kMsPerDay;

    EXPECT_EQ(TimeToSampleIndex(1, 1, start + 2.9 * period), 2);
    EXPECT_EQ(TimeToSampleIndex(1, 1, start + 1000.5 * period), 1000);
    EXPECT_EQ(TimeToSampleIndex(1, 1, start), 0);
    EXPECT_EQ(TimeToSampleIndex(1, 1, start - period), 0);
    EXPECT_EQ(TimeToSampleIndex(1, 1, std::numeric_limits<double>::quiet_NaN()), 0);
    // A million days at 10 ms per sample is about 8.64e12 samples, far above the 32-bit maximum,
    // so the index is held at that maximum.
    EXPECT_EQ(TimeToSampleIndex(1, 1, start + 1e6), std::numeric_limits<int32_t>::max()) << "no overflow";

    slot.SamplePeriodMs = -10;
    EXPECT_EQ(TimeToSampleIndex(1, 1, start + 5 * period), 0);
    slot.SamplePeriodMs = 0;
    EXPECT_EQ(TimeToSampleIndex(1, 1, start + 5 * period), 0);

    // The period is valid again, so the zeros below can only come from the bad area, slot or
    // buffer number.
    slot.SamplePeriodMs = 10;
    for (auto [area, s] : {std::pair{0, 1}, {33, 1}, {1, 0}, {1, 117}, {-5, -5}})
        EXPECT_EQ(TimeToSampleIndex(area, s, start + 5 * period), 0) << area << "/" << s;
    // 3714 is the first index past the table, whose last buffer is 3713.
    for (int16_t badBuffer : {int16_t(-1), int16_t(3714), int16_t(32767)}) {
        slot.BufferIndex = badBuffer;
        EXPECT_EQ(TimeToSampleIndex(1, 1, start + 5 * period), 0) << badBuffer;
    }
}

TEST_F(CurveModelTest, InterpolateByIndex) {
    // The first index pair is equal and the next one reversed. Both return the first value, which
    // also avoids a division by zero.
    EXPECT_DOUBLE_EQ(InterpolateByIndex(5, 4, 4, 7.5, 100), 7.5);
    EXPECT_DOUBLE_EQ(InterpolateByIndex(5, 6, 4, 7.5, 100), 7.5);
    // One of two steps from 10 to 20 gives 15. Index 8 lies past the end and is extrapolated: 10 +
    // 4 / 2 * 10 = 30.
    EXPECT_DOUBLE_EQ(InterpolateByIndex(5, 4, 6, 10, 20), 15);
    EXPECT_DOUBLE_EQ(InterpolateByIndex(8, 4, 6, 10, 20), 30);
}

TEST_F(CurveModelTest, IsNumericCurveSlotRefusesBadNumbers) {
    putCurve(2, 3, 1, 5);
    putCurve(2, 4, 2, 9);
    EXPECT_TRUE(IsNumericCurveSlot(2, 3));
    EXPECT_FALSE(IsNumericCurveSlot(2, 4));
    EXPECT_FALSE(IsNumericCurveSlot(0, 3));
    EXPECT_FALSE(IsNumericCurveSlot(2, 117));
}

TEST_F(CurveModelTest, CurvesOfOneNumberShareTheUnionOfTheirRanges) {
    putCurve(1, 1, 1, 5, 1);
    putCurve(1, 2, 2, 5, 1);
    putCurve(1, 3, 3, 5, 2);
    putCurve(1, 4, 4, 9, 0);  // bit curves (number 0) keep their range
    CurveBufferInfos[1] = {.DisplayMax = 10, .DisplayMin = 2};
    CurveBufferInfos[2] = {.DisplayMax = 4, .DisplayMin = -3};
    CurveBufferInfos[3] = {.DisplayMax = 1, .DisplayMin = 0.5};
    CurveBufferInfos[4] = {.DisplayMax = 1, .DisplayMin = 0};
    // Fills AreaCurveCounts, which limits the slots that ResetAreaCurveRanges visits.
    CountAreaCurves();

    // Buffers 1 and 2 share number 1, so both receive the larger maximum, 10, and the smaller
    // minimum, -3. Buffer 3 is alone under number 2 and keeps its own range.
    ResetAreaCurveRanges(1);
    EXPECT_EQ(CurveBufferInfos[1].DisplayMax, 10);
    EXPECT_EQ(CurveBufferInfos[1].DisplayMin, -3);
    EXPECT_EQ(CurveBufferInfos[2].DisplayMax, 10);
    EXPECT_EQ(CurveBufferInfos[2].DisplayMin, -3);
    EXPECT_EQ(CurveBufferInfos[3].DisplayMax, 1);
    EXPECT_EQ(CurveBufferInfos[3].DisplayMin, 0.5);
    EXPECT_EQ(CurveBufferInfos[4].DisplayMin, 0);
    EXPECT_EQ(CurveScaleRanges[1][1].Max, 10.0f);
    EXPECT_EQ(CurveScaleRanges[1][1].Min, -3.0f);
    EXPECT_EQ(CurveScaleRanges[1][5].Max, -3.4e38f) << "a number without curves keeps the empty range";
}

TEST_F(CurveModelTest, XYAreaLeavesSlotOneOutAndATextCurveForcesItsGroupToZero) {
    putCurve(1, 1, 1, 5, 1);
    putCurve(1, 2, 2, 5, 1);
    putCurve(1, 3, 3, 5, 1);
    putCurve(1, 4, 4, 7, 1);  // a text curve in the group
    CurveBufferInfos[1] = {.DisplayMax = 100, .DisplayMin = -100};
    CurveBufferInfos[2] = {.DisplayMax = 5, .DisplayMin = 1};
    CurveBufferInfos[3] = {.DisplayMax = 6, .DisplayMin = 2};
    CountAreaCurves();
    AreaSettings[1].XYView = 1;

    // Slots 2 and 3 alone would give the range 1 to 6, but the text curve in slot 4 sets the whole
    // group to 0. Slot 1 has the same number and still keeps its 100.
    ResetAreaCurveRanges(1);
    EXPECT_EQ(CurveBufferInfos[1].DisplayMax, 100) << "the X axis is not part of any group";
    for (int b : {2, 3, 4}) {
        EXPECT_EQ(CurveBufferInfos[b].DisplayMax, 0) << b;
        EXPECT_EQ(CurveBufferInfos[b].DisplayMin, 0) << b;
    }
}

TEST_F(CurveModelTest, ResetAreaCurveRangesSkipsBuffersOutsideTheTable) {
    putCurve(1, 1, 1, 5, 1);
    putCurve(1, 2, -7, 5, 1);
    putCurve(1, 3, 9000, 5, 1);
    CurveBufferInfos[1] = {.DisplayMax = 3, .DisplayMin = 1};
    AreaCurveCounts[1] = 500;  // a count beyond the slots of an area is limited to them
    ResetAreaCurveRanges(1);
    EXPECT_EQ(CurveBufferInfos[1].DisplayMax, 3);
    // Nothing is compared after these two calls; they only have to return without touching memory
    // outside the tables.
    ResetAreaCurveRanges(0);
    ResetAreaCurveRanges(33);
}

TEST_F(CurveModelTest, ClearAreaTransformsRestoresCountsAndClearsTheModeFlags) {
    putCurve(2, 1, 1, 5);
    putCurve(2, 2, 2, 7);
    putCurve(2, 3, 3, 5);  // buffer beyond CurveValues: its length counts as 0
    // Valid indexes are now 0 to 2, which leaves buffer 3 without a sample array.
    CurveValues.resize(3);
    CurveValues[1].assign(17, 1.0f);
    CurveBufferInfos[1].SampleCount = 1024;
    CurveBufferInfos[2].SampleCount = 55;
    CurveBufferInfos[3].SampleCount = 9;
    CountAreaCurves();
    TAreaSettings& a = AreaSettings[2];
    a.StandardTimeView = a.TimeAlign = a.FftAmplitude = a.FftBandStop = a.MapView = a.XYMapView = 1;
    a.MultiPositionWidth = a.EnergyChart = a.IntegralFirstCurve = 1;
    a.RescaleOnce = 1;
    a.AlignCondition = 3;
    a.AlignLevel = 2.5f;
    a.SpectrumMode = 4;
    a.TimeView = 1;

    // For numeric curves the count is taken from the length of the sample array again: the header
    // said 1024, the array holds 17.
    ClearAreaTransforms(2);
    EXPECT_EQ(CurveBufferInfos[1].SampleCount, 17);
    EXPECT_EQ(CurveBufferInfos[2].SampleCount, 55) << "text curves keep their count";
    EXPECT_EQ(CurveBufferInfos[3].SampleCount, 0);
    // The nine flags set to 1 above would add up to 9; the settings checked after them must
    // survive the call.
    EXPECT_EQ(a.StandardTimeView + a.TimeAlign + a.FftAmplitude + a.FftBandStop + a.MapView + a.XYMapView +
                  a.MultiPositionWidth + a.EnergyChart + a.IntegralFirstCurve,
              0);
    EXPECT_EQ(a.RescaleOnce, 1);
    EXPECT_EQ(a.AlignCondition, 3);
    EXPECT_EQ(a.AlignLevel, 2.5f);
    EXPECT_EQ(a.SpectrumMode, 4);
    EXPECT_EQ(a.TimeView, 1);
}

TEST_F(CurveModelTest, FreshBuffersStartAtOneAndStopAtTheLastIndex) {
    // Kind 5 grows CurveValues and kind 7 grows CurveStrings, but both draw from one series of
    // indexes: the text buffer gets 2 because the numeric one took 1. Index 0 is not handed out,
    // so 0 can mean refusal.
    EXPECT_EQ(AllocateCurveBuffer(5), 1);
    EXPECT_EQ(CurveValues.size(), 2u);
    EXPECT_TRUE(CurveStrings.empty());
    EXPECT_EQ(AllocateCurveBuffer(7), 2);
    EXPECT_EQ(CurveStrings.size(), 3u);

    CurveValues.resize(kMaxCurveBufferIndex);  // the next fresh index is 3713, the last one
    EXPECT_EQ(AllocateCurveBuffer(5), kMaxCurveBufferIndex);
    EXPECT_EQ(AllocateCurveBuffer(5), 0) << "no index beyond 3713";
    EXPECT_EQ(AllocateCurveBuffer(7), 0);
    EXPECT_EQ(CurveValues.size(), static_cast<size_t>(kCurveBufferCount)) << "a refusal spends no index";
    EXPECT_EQ(CurveStrings.size(), 3u);
    const std::string english = "The max of area is 32 !\r\rThe curve max of one area is 116 !";
    EXPECT_EQ(CurveLimitMessage(), english);
    // Before this call the message is already the English one; afterwards the argument selects the
    // language.
    InitLanguageTexts();
    EXPECT_EQ(CurveLimitMessage(0), english);
    EXPECT_NE(CurveLimitMessage(1), english) << "the Chinese texts of the table";
}

TEST_F(CurveModelTest, EnsureCurveBufferIndexGrowsBothArraysWithinTheTable) {
    EXPECT_TRUE(EnsureCurveBufferIndex(20));
    EXPECT_EQ(CurveValues.size(), 21u);
    EXPECT_EQ(CurveStrings.size(), 21u);
    EXPECT_TRUE(EnsureCurveBufferIndex(3));
    EXPECT_EQ(CurveValues.size(), 21u) << "never shrinks";
    // kCurveBufferCount is 3714, one past the last index. A refused index must leave the arrays at
    // their size.
    for (int32_t bad : {-1, kCurveBufferCount, 40000}) {
        EXPECT_FALSE(EnsureCurveBufferIndex(bad)) << bad;
        EXPECT_EQ(CurveValues.size(), 21u);
    }
}

TEST_F(CurveModelTest, EmptyCurveBuffersResetsSamplesAndHeadersForAReload) {
    // CurveValues and CurveStrings start empty after the reset, so they must grow to 5 entries
    // before index 4 is written.
    EnsureCurveBufferIndex(4);
    CurveValues[4] = {1, 2, 3};
    CurveStrings[2] = {"a"};
    CurveTimes[4] = {1.0};
    CommonTimeStamps[0] = {2.0};
    CurveBufferInfos[4] = {.StartTime = 45000,
                           .SampleCount = 3,
                           .DisplayMax = 9,
                           .DataMax = 3,
                           .DataMin = 1,
                           .Color = 0x123456,
                           .LineWidth = 2};

    EmptyCurveBuffers();
    EXPECT_EQ(CurveValues.size(), 5u) << "buffer indexes stay valid";
    EXPECT_TRUE(CurveValues[4].empty());
    EXPECT_TRUE(CurveStrings[2].empty());
    EXPECT_TRUE(CurveTimes[4].empty());
    EXPECT_TRUE(CommonTimeStamps[0].empty());
    const TCurveBufferInfo& info = CurveBufferInfos[4];
    // What describes the samples is reset, while display range, color and line width are kept for
    // the curve that is loaded again.
    EXPECT_EQ(info.StartTime, NullTime);
    EXPECT_EQ(info.SampleCount, 0);
    EXPECT_EQ(info.DataMax, kNoDataMax);
    EXPECT_EQ(info.DataMin, kNoDataMin);
    EXPECT_EQ(info.DisplayMax, 9);
    EXPECT_EQ(info.Color, 0x123456);
    EXPECT_EQ(info.LineWidth, 2);
}

TEST_F(CurveModelTest, ARewriteMovesTheRevisionOfItsTimeArrayAndEmptyingMovesAll) {
    const int own = TimeStampsId(CurveTimes[7]);
    const int common = TimeStampsId(CommonTimeStamps[0]);
    // The id depends on which array is passed, not on its contents: CurveTimes[7] is 7, the common
    // stamps follow after the 3714 curve buffers, and a foreign vector gives -1.
    EXPECT_EQ(own, 7);
    EXPECT_EQ(common, kCurveBufferCount);
    EXPECT_EQ(TimeStampsId(std::vector<double>{}), -1);
    const uint64_t ownBefore = TimeStampsRevision(own);
    const uint64_t commonBefore = TimeStampsRevision(common);
    MarkTimeStampsRewritten(CurveTimes[7]);
    EXPECT_GT(TimeStampsRevision(own), ownBefore);
    EXPECT_EQ(TimeStampsRevision(common), commonBefore);
    // Read again after the mark; compared with ownBefore, the check below would pass even if
    // EmptyCurveBuffers changed nothing.
    const uint64_t ownMarked = TimeStampsRevision(own);
    EmptyCurveBuffers();
    EXPECT_GT(TimeStampsRevision(own), ownMarked);
    EXPECT_GT(TimeStampsRevision(common), commonBefore);
}

TEST_F(CurveModelTest, CurveColorsRepeatACycleOfThirtyTwo) {
    EXPECT_EQ(CurveColors[1], 0xFF0000) << "blue, as red in the low byte";
    EXPECT_EQ(CurveColors[2], 0x0000FF);
    EXPECT_EQ(CurveColors[3], 0x00CC00);
    EXPECT_EQ(CurveColors[32], 0xC08080);  // (128, 128, 192)
    // Color 33 equals color 1, and 116 leads back over 84 and 52 to 20.
    for (int n = 33; n <= kSlotsPerArea; ++n) EXPECT_EQ(CurveColors[n], CurveColors[n - 32]) << n;
}

TEST_F(CurveModelTest, ZoomHistoryAndDragStateReset) {
    ZoomHistoryCount = 7;
    ZoomHistory[3] = {45000, 45001, 10, 20};
    ResetZoomHistory();
    // The count goes back to 1, not 0, and entry 3 is cleared as well although it lies beyond that
    // count.
    EXPECT_EQ(ZoomHistoryCount, 1);
    EXPECT_EQ(ZoomHistory[3].ViewBegin, 0);
    EXPECT_EQ(ZoomHistory[3].ViewEnd, 0);

    SelectedSignalKind = 2;
    DraggedSignalLabel = "[x][y][z]";
    SignalDragActive = 1;
    DropConnectionNumber = 5;
    DropFileRow = 2;
    DropChannelNumber = 9;
    DropValueKind = 7;
    ClearSignalDragState();
    EXPECT_EQ(SelectedSignalKind, 0);
    EXPECT_TRUE(DraggedSignalLabel.empty());
    EXPECT_EQ(SignalDragActive + DropConnectionNumber + DropFileRow + DropChannelNumber + DropValueKind, 0);
}

TEST(ShortString, KeepsTheBytesAfterTheTextAndCutsToTheCapacity) {
    TShortString<5> text;
    // One length byte and five characters. Assigning "z" writes only the first two bytes, so 'b'
    // stays at position 2 although the text now ends before it.
    text.Bytes = {3, 'a', 'b', 'c', 'X', 'Y'};
    EXPECT_EQ(text.str(), "abc");
    text.assign("z");
    EXPECT_EQ(text.str(), "z");
    EXPECT_EQ(text.Bytes[2], 'b') << "the rest of the field is left as it was";
    text.assign("longer than five");
    EXPECT_EQ(text.str(), "longe");
    text.Bytes[0] = 200;  // a damaged length reads as the capacity
    EXPECT_EQ(text.length(), 5u);
}

}  // namespace
}  // namespace qor
