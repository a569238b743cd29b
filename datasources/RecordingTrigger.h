#pragma once
// What the data-file writer brings up to date for every frame before it stores the frame's values: the
// recording trigger (System.ini "Trigger" with the file duration "LastTime"), which lets the writer start a
// new data file when the condition becomes true or a file has run long enough, and the present values of
// the signals that name data files (System.ini "DOV_Filename").
//
// A frame is the connection's ring frame: a 14-byte head (bytes 6..13 the frame's time stamp), then each
// channel's value at 14 + its RingOffset: 4 bytes (a single) for numbers, the byte holding the bit for BIT
// channels, Len characters for texts.
#include <cstdint>
#include <string>

namespace qor {

// Frame kind of a frame that carries only a time stamp (a double at byte 14); every other kind is data.
inline constexpr int32_t kTimeStampFrameKind = 100;
// Frame kind that the builders of this program pass for data frames.
inline constexpr int32_t kDataFrameKind = 8;
// Text values are kept and compared as this many characters.
inline constexpr int32_t kFrameTextLength = 48;

// Trigger state; lives for the whole run, written and read on the writer's thread only.
extern bool TriggerNewFile;         // the condition became true; the writer clears it when it starts a file
extern bool TriggerHold;            // the condition is false and held true less than a file duration ago
extern bool TriggerLastState;       // the condition at the previous evaluation
extern double TriggerLastTrueTime;  // date-time of the last frame at which the condition held

// The clock of the writer and the trigger (local date-time); NowDateTime unless a test replaces it.
extern double (*RecordingClock)();

// The present value of channel `channel` of connection row `connectionIndex` in the frame, as text:
//  - text channels: their characters (at most 48) up to the first NUL, blanks trimmed;
//  - BIT channels: "1" or "0";
//  - numbers: mode 0 rounded to a whole number, right-aligned in 5 characters with "0" for every blank
//    (42 gives "00042", -3 gives "000-3"); any other mode two decimals without ".00" (2.5 gives "2.50",
//    3 gives "3").
// Empty for an index or channel of 0 or less, one outside the writer's recorded table, or a value beyond
// the frame.
std::string FormatChannelValue(int32_t connectionIndex, int32_t channel, int32_t mode, const uint8_t* frame,
                               int32_t length);

// For one frame of connection row `connectionIndex`: refreshes the current value texts of the DOVFilename
// parts of that connection, then, for a data frame of the trigger's connection, the trigger state.
void EvaluateTriggerAndNames(int32_t connectionIndex, int32_t frameKind, const uint8_t* frame,
                             int32_t length);

// Puts the trigger state back to its start (all false, 0).
void ResetTriggerState();

}  // namespace qor
