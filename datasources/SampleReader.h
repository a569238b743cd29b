#pragma once
// The per-format sample readers behind one table: the curve loader calls the reader of a file's format
// code once per opened file for one channel; the reader appends the channel's samples of that file to the
// curve buffer (CurveValues, or CurveStrings for text) and updates SampleCount, DataMax and DataMin.
#include <cstdint>
#include <string>

namespace qor {

// Everything a reader is given for one channel and one file row.
struct TSampleReadRequest {
    void* Owner = nullptr;       // window that owns message boxes (may be null)
    int16_t FileRow = 0;         // row of OpenedDataFiles
    int32_t ConnectionNumber = 0;
    int16_t ChannelNumber = 0;
    int32_t BufferIndex = 0;     // curve buffer to append to
    uint8_t ValueKind = 5;       // 5 number, 7 text, 9 bit
    int16_t ConnectionIndex = 0; // index in the connection table of the source (the compressed readers look it up)
    uint16_t Len = 0;            // string length of text channels
    float Offset = 0;            // value = (raw - Offset) x Gain
    float Gain = 1;
    uint8_t TypeCode = 0;        // the connection's current type code of the channel
    double PeriodMs = 0;         // sample period of the connection
    double StartOffsetMs = 0;    // the slot's start offset (compressed formats)
};

using SampleReaderFn = void (*)(const TSampleReadRequest& request);

// The reader of a format code, or nullptr for a format without one (such a file adds no samples).
SampleReaderFn SampleReaderForFormat(int formatCode);

// Readers may keep what they parsed of a file (for example its block index) for the rest of one load, so
// that the index is read once per load instead of once per channel. The loader starts a new load
// generation before it reads; the opening of data files does too, since rows then name other files.
uint64_t CurrentSampleLoadGeneration();
void BeginSampleLoadGeneration();

}  // namespace qor
