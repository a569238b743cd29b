#pragma once
// What the text-header and compressed sample readers share: the opened file a request names, the curve
// buffer they append to, and the widening of its data range.
//
// A buffer's sample array always ends at its SampleCount once a reader has touched it: a reader first cuts
// the array to the count it was given, so that samples left from an earlier load can never show up behind
// the samples of this one, even when this file gives fewer of them.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"

namespace qor {

// The opened row, or null for a row outside 0..OpenedDataFileCount-1 or a row without an open file.
TOpenedDataFile* OpenedReaderRow(int row);

// The curve buffer a reader appends to.
struct TSampleTarget {
    TCurveBufferInfo* Info = nullptr;
    std::vector<float>* Values = nullptr;         // number and bit samples
    std::vector<std::string>* Strings = nullptr;  // text samples (text channels only)
    size_t Count = 0;                             // samples held before this read
};

// A curve buffer that belongs to no curve of the panel: the data export reads channels into one of these, so
// that no curve on view is ever overwritten. While a TScratchSampleRedirect is alive on a thread, every
// reader called on that thread appends to its buffer, whatever buffer index the request names.
struct TScratchSampleBuffer {
    TCurveBufferInfo Info;
    std::vector<float> Values;
    std::vector<std::string> Strings;
    // Empties the samples and resets the count (the memory is kept for the next channel).
    void clear() {
        Info = TCurveBufferInfo{};
        Values.clear();
        Strings.clear();
    }
};

class TScratchSampleRedirect {
public:
    explicit TScratchSampleRedirect(TScratchSampleBuffer& buffer);
    ~TScratchSampleRedirect();
    TScratchSampleRedirect(const TScratchSampleRedirect&) = delete;
    TScratchSampleRedirect& operator=(const TScratchSampleRedirect&) = delete;

private:
    TScratchSampleBuffer* previous_;
};

// The buffer a reader on this thread appends to for `index`: the active scratch buffer, else the curve
// buffer of that index (the caller has checked the index and grown the arrays).
TCurveBufferInfo& SampleBufferInfo(int32_t index);
std::vector<float>& SampleBufferValues(int32_t index);
std::vector<std::string>& SampleBufferStrings(int32_t index);
// True when the readers may use `index`: always while a scratch buffer is active, else
// EnsureCurveBufferIndex.
bool EnsureSampleBuffer(int32_t index);

// Prepares buffer `index` for appending (text: CurveStrings, else CurveValues): grows the sample arrays to
// hold the index and cuts the array to SampleCount (a negative count, or a count beyond the array, is
// taken as what the array really holds). False for an index outside 0..3713.
bool PrepareSampleTarget(int32_t index, bool text, TSampleTarget& target);

// Sets the new sample count after samples were appended (array and count agree).
void FinishSampleTarget(TSampleTarget& target);

// Runs a reader's work; when memory runs out on the way, writes one log line (tag: the reader) and brings
// the buffer's SampleCount back in line with its arrays, so that a file too large for the machine costs its
// samples, not the program.
template <typename Work>
auto GuardSampleRead(const char* reader, int32_t bufferIndex, Work&& work) -> decltype(work());

// DataMax/DataMin := the "no data" sentinels when the buffer held no samples before this read.
void StartDataRangeIfEmpty(TSampleTarget& target);

// Widens DataMax/DataMin by one value (a NaN changes nothing).
inline void WidenDataRange(TCurveBufferInfo& info, double value) {
    if (value > info.DataMax) info.DataMax = value;
    if (value < info.DataMin) info.DataMin = value;
}

// Widens DataMax/DataMin by the values [first, last) of an array; NaN samples are passed over.
void WidenDataRange(TCurveBufferInfo& info, const float* first, const float* last);

// The text of one stored text sample: at most the 48 characters a curve text holds.
std::string CurveTextSample(const uint8_t* bytes, size_t length);

// The out-of-memory side of GuardSampleRead.
void ReportSampleReadOutOfMemory(const char* reader, int32_t bufferIndex);

template <typename Work>
auto GuardSampleRead(const char* reader, int32_t bufferIndex, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        ReportSampleReadOutOfMemory(reader, bufferIndex);
        return decltype(work())();
    }
}

}  // namespace qor
