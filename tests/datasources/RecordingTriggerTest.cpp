/*
 * Checks how recorded frames drive the recording trigger and refresh the parts of the file name,
 * and how a channel's value is turned into text. The trigger tests fill a RingFrame, pass its
 * bytes to EvaluateTriggerAndNames and then look at the globals it leaves, such as TriggerNewFile
 * and TriggerHold. Connections, clock and trigger settings are global too, so the fixture saves or
 * resets them around each test. Time stands still unless a test moves TriggerNow.
 */
#include "datasources/RecordingTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WriterFixtures.h"
#include "model/DateTime.h"
#include "model/SystemSettings.h"

namespace qor {
namespace {

using qortest::MakeConnection;
using qortest::RingFrame;

double TriggerNow = 0;
// RecordingClock is a plain function pointer, so the time to report is kept in TriggerNow.
double TriggerFakeClock() {
    return TriggerNow;
}

// Connection row 1 (number 3000): a number, four bits, a text of 48 and one of 5 characters.
// Row 2 (number 3001): one number.
class RecordingTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before InstallConnections replaces the table.
        savedConnections_ = Connections;
        savedCount_ = ConnectionCount;
        savedClock_ = RecordingClock;
        ResetSystemSettings();
        ResetTriggerState();
        qortest::InstallConnections(
            {MakeConnection(3000, 1, 10,
                            {{"REAL"}, {"BIT"}, {"BIT"}, {"BIT"}, {"BIT"}, {"CHAR", 48}, {"CHAR", 5}}),
             MakeConnection(3001, 1, 10, {{"REAL"}})});
        TriggerNow = EncodeDateTime(2024, 3, 5, 14, 0, 0);
        RecordingClock = &TriggerFakeClock;
    }
    void TearDown() override {
        Connections = savedConnections_;
        ConnectionCount = savedCount_;
        RecordingClock = savedClock_;
        ResetSystemSettings();
        ResetTriggerState();
    }
    // Sets the trigger by both number and row, which must name the same connection. The last state
    // of the condition is left alone; a test that needs a fresh edge calls ResetTriggerState
    // first.
    void SetTrigger(int16_t channel, int16_t mode, float value) {
        TriggerConnection = 3000;
        TriggerConnectionIndex = 1;
        TriggerChannel = channel;
        TriggerMode = mode;
        TriggerValue = value;
    }
    void Evaluate(RingFrame& frame, int32_t row = 1, int32_t kind = kDataFrameKind) {
        EvaluateTriggerAndNames(row, kind, frame.data(), frame.size());
    }

private:
    std::vector<TConnection> savedConnections_;
    int32_t savedCount_ = 0;
    double (*savedClock_)() = nullptr;
};

TEST_F(RecordingTriggerTest, FiresOnceForEveryRisingEdge) {
    struct Case {
        int16_t mode;
        float setValue;
        std::vector<float> values;
        std::vector<int> firing;  // frames counted from 1
    };
    // Greater than 2.5 holds for frames 2, 3 and 5, but frame 3 only continues what frame 2 began,
    // so 2 and 5 fire. Without a trigger mode nothing fires.
    const std::vector<Case> cases = {
        {kTriggerGreater, 2.5f, {2, 3, 3.5f, 1, 3}, {2, 5}},
        {kTriggerEqual, 5, {4, 5, 5, 4, 5}, {2, 5}},
        {kTriggerLess, 0, {1, -1, -2, 1, -1}, {2, 5}},
        {kTriggerNone, 0, {1, -1, -2, 1, -1}, {}},
    };
    for (const Case& c : cases) {
        // A condition still true from the case before would hide a rising edge in the first frame.
        ResetTriggerState();
        SetTrigger(1, c.mode, c.setValue);
        std::vector<int> fired;
        for (size_t i = 0; i < c.values.size(); ++i) {
            RingFrame frame(1, TriggerNow);
            frame.number(1, c.values[i]);
            Evaluate(frame);
            if (TriggerNewFile) fired.push_back(static_cast<int>(i) + 1);
            TriggerNewFile = false;  // as the writer does when it starts the file
        }
        EXPECT_EQ(fired, c.firing) << "mode " << c.mode;
    }
}

TEST_F(RecordingTriggerTest, ABitTriggerSeesTheValueOfItsBit) {
    ASSERT_EQ(Connections[1].Channels[5].BitNumber, 3);
    // A bit is compared by its weight in the byte, 1 << 3 = 8, and not as 0 or 1.
    SetTrigger(5, kTriggerEqual, 8);
    RingFrame frame(1, TriggerNow);
    frame.byte(5, 0x08);
    Evaluate(frame);
    EXPECT_TRUE(TriggerNewFile);
    EXPECT_FALSE(TriggerHold);
}

TEST_F(RecordingTriggerTest, HoldLastsOneFileDurationAfterTheCondition) {
    // Ten minutes in milliseconds.
    DataFileDurationMs = 600000;
    SetTrigger(1, kTriggerGreater, 0);
    const double start = TriggerNow;
    const auto at = [&](double minutes, float value) {
        // Converts minutes to the clock's unit, days.
        TriggerNow = start + minutes * 60000 / kMsPerDay;
        RingFrame frame(1, TriggerNow);
        frame.number(1, value);
        Evaluate(frame);
        return TriggerHold;
    };
    EXPECT_FALSE(at(0, 1)) << "the condition holds";
    EXPECT_TRUE(at(1, -1));
    EXPECT_TRUE(at(9.9, -1));
    // Counted from minute 0, the last frame where the condition held, and not from minute 1, where
    // it was first seen false: 10.01 minutes are over the limit, 9.9 were not.
    EXPECT_FALSE(at(10.01, -1)) << "ten minutes after the condition ended";
    EXPECT_FALSE(at(10.5, 1));
}

TEST_F(RecordingTriggerTest, OnlyDataFramesOfTheTriggerConnectionCount) {
    SetTrigger(1, kTriggerGreater, 2.5f);
    // The product id follows the text channel 7 of row 1 and the spec part the number of row 2, so
    // each can be seen to change only with its own connection's frames.
    DOVFilename.ProductIdParts[0].ConnectionIndex = 1;
    DOVFilename.ProductIdParts[0].Channel = 7;
    DOVFilename.SpecParts[2].ConnectionIndex = 2;
    DOVFilename.SpecParts[2].Channel = 1;

    RingFrame stamp(1, TriggerNow);
    stamp.number(1, 5).text(7, "C0042");
    Evaluate(stamp, 1, kTimeStampFrameKind);
    EXPECT_FALSE(TriggerNewFile);
    // Had the time stamp frame stored a true condition, the next data frame would no longer count
    // as a rising edge.
    EXPECT_FALSE(TriggerLastState);
    EXPECT_EQ(DOVFilename.ProductIdParts[0].CurrentValue, "C0042") << "names are refreshed by every frame";

    RingFrame other(2, TriggerNow);
    other.number(1, 5);
    // The value 5 would meet the condition, but the trigger belongs to row 1.
    Evaluate(other, 2);
    EXPECT_FALSE(TriggerNewFile);
    EXPECT_EQ(DOVFilename.SpecParts[2].CurrentValue, "5");
    EXPECT_EQ(DOVFilename.ProductIdParts[0].CurrentValue, "C0042");

    // A trigger channel that the connection no longer has, or a frame too short for it, changes nothing.
    SetTrigger(40, kTriggerGreater, 2.5f);
    RingFrame frame(1, TriggerNow);
    frame.number(1, 5);
    Evaluate(frame);
    SetTrigger(1, kTriggerGreater, 2.5f);
    // 15 bytes end before the value of channel 1 is complete.
    frame.bytes().resize(15);
    Evaluate(frame);
    EXPECT_FALSE(TriggerNewFile);
    EXPECT_FALSE(TriggerHold);

    SetTrigger(6, kTriggerGreater, 2.5f);  // a text channel is no trigger
    RingFrame text(1, TriggerNow);
    text.text(6, "9");
    Evaluate(text);
    EXPECT_FALSE(TriggerNewFile);
}

TEST_F(RecordingTriggerTest, ChannelValuesAsText) {
    RingFrame frame(1, TriggerNow);
    frame.number(1, 42).byte(5, 0x08).text(6, std::string(48, 'x'));
    // A reference, so that later changes to the frame show up in value() without fetching the
    // bytes again.
    const std::vector<uint8_t>& bytes = frame.bytes();
    const auto value = [&](int channel, int mode) {
        return FormatChannelValue(1, channel, mode, bytes.data(), static_cast<int32_t>(bytes.size()));
    };
    struct Case {
        float number;
        int mode;
        std::string text;
    };
    // Mode 0 rounds to a whole number and fills with zeros on the left to five characters, even in
    // front of a minus sign; longer numbers stay whole. Modes 1 and 2 show two decimals for a
    // fraction, and 3 in mode 2 stays without any.
    for (const Case& c : std::vector<Case>{{42, 0, "00042"},
                                           {-3, 0, "000-3"},
                                           {123456, 0, "123456"},
                                           {41.6f, 0, "00042"},
                                           {2.5f, 2, "2.50"},
                                           {3, 2, "3"},
                                           {-0.5f, 1, "-0.50"}}) {
        frame.number(1, c.number);
        EXPECT_EQ(value(1, c.mode), c.text) << c.number << " mode " << c.mode;
    }
    // A bit is shown as 1 or 0, unlike the weight 8 that the trigger compares. The byte 0x08 sets
    // only the bit of channel 5.
    EXPECT_EQ(value(5, 0), "1");
    EXPECT_EQ(value(4, 0), "0");
    EXPECT_EQ(value(6, 0), std::string(48, 'x')) << "48 visible characters stay whole";
    // The explicit length keeps the zero bytes in the string, so that the frame really holds them;
    // they do not appear in the text.
    frame.text(7, std::string("AB\0\0\0", 5));
    EXPECT_EQ(value(7, 0), "AB");
    frame.text(7, " A B ");
    // Blanks at both ends are dropped, those inside stay.
    EXPECT_EQ(value(7, 0), "A B");

    // Rows and channels count from 1, so 0 names nothing. This and the other unusable arguments
    // below give an empty text.
    EXPECT_EQ(FormatChannelValue(0, 1, 0, bytes.data(), 100), "");
    EXPECT_EQ(FormatChannelValue(1, 0, 0, bytes.data(), 100), "");
    EXPECT_EQ(FormatChannelValue(1, 8, 0, bytes.data(), 100), "") << "no such channel";
    EXPECT_EQ(FormatChannelValue(3, 1, 0, bytes.data(), 100), "") << "no such connection";
    // A frame of 30 bytes cannot hold the 48 characters of channel 6, and no partial text is
    // returned.
    EXPECT_EQ(FormatChannelValue(1, 6, 0, bytes.data(), 30), "") << "beyond the frame";
}

}  // namespace
}  // namespace qor
