/*
 * Gives the sample readers the buffer they append to and keeps its array, count and data range in
 * step. A reader prepares a target, appends straight to the target's array and then finishes it,
 * which takes the new count from the array's size. Buffer access goes through a per-thread scratch
 * pointer, so the same reader can fill either a curve or a scratch buffer. When memory runs out
 * between these steps, the count is brought back within what the arrays hold.
 */
#include "datasources/SampleTarget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "datasources/DataFileIo.h"
#include "datasources/LoadEffects.h"
#include "model/CurveSummaries.h"
#include "model/LogWriter.h"

namespace qor {

TOpenedDataFile* OpenedReaderRow(int row) {
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return nullptr;
    TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
    return IsOpenDataFileHandle(file.Handle) ? &file : nullptr;
}

namespace {
// Per thread, so a redirect does not reach work handed to another thread.
thread_local TScratchSampleBuffer* ActiveScratch = nullptr;
}  // namespace

// Remembering the outer redirect lets them nest; the buffer must outlive this object.
TScratchSampleRedirect::TScratchSampleRedirect(TScratchSampleBuffer& buffer) : previous_(ActiveScratch) {
    ActiveScratch = &buffer;
}

TScratchSampleRedirect::~TScratchSampleRedirect() {
    ActiveScratch = previous_;
}

TCurveBufferInfo& SampleBufferInfo(int32_t index) {
    return ActiveScratch != nullptr ? ActiveScratch->Info : CurveBufferInfos[static_cast<size_t>(index)];
}

std::vector<float>& SampleBufferValues(int32_t index) {
    return ActiveScratch != nullptr ? ActiveScratch->Values : CurveValues[static_cast<size_t>(index)];
}

std::vector<std::string>& SampleBufferStrings(int32_t index) {
    return ActiveScratch != nullptr ? ActiveScratch->Strings : CurveStrings[static_cast<size_t>(index)];
}

bool EnsureSampleBuffer(int32_t index) {
    return ActiveScratch != nullptr || EnsureCurveBufferIndex(index);
}

bool PrepareSampleTarget(int32_t index, bool text, TSampleTarget& target) {
    target = TSampleTarget{};
    // The index is checked even when a scratch buffer will be used instead. The pointers below are
    // taken after the growth, which may move the arrays.
    if (!IsValidBufferIndex(index) || !EnsureSampleBuffer(index)) return false;
    target.Info = &SampleBufferInfo(index);
    target.Values = &SampleBufferValues(index);
    if (text) target.Strings = &SampleBufferStrings(index);
    const size_t held = text ? target.Strings->size() : target.Values->size();
    const int32_t count = target.Info->SampleCount;
    // With SampleCount 40 and 60 samples held, the array is cut to 40; with SampleCount 100 and 60
    // held, the count drops to 60.
    target.Count = count <= 0 ? 0 : std::min(static_cast<size_t>(count), held);
    if (text) {
        target.Strings->resize(target.Count);
    } else {
        if (target.Values->size() > target.Count) MarkCurveSamplesRewritten(*target.Values);
        target.Values->resize(target.Count);
    }
    target.Info->SampleCount = static_cast<int32_t>(target.Count);
    return true;
}

void FinishSampleTarget(TSampleTarget& target) {
    constexpr size_t kMaxCount = INT32_MAX;  // SampleCount is 32 bits wide
    if (target.Strings != nullptr) {
        if (target.Strings->size() > kMaxCount) target.Strings->resize(kMaxCount);
        target.Info->SampleCount = static_cast<int32_t>(target.Strings->size());
    } else {
        if (target.Values->size() > kMaxCount) target.Values->resize(kMaxCount);
        target.Info->SampleCount = static_cast<int32_t>(target.Values->size());
        SummarizeCurveSamples(*target.Values);
    }
}

void StartDataRangeIfEmpty(TSampleTarget& target) {
    // Count is still the number from before this read, so appending to a filled buffer keeps the
    // range gathered so far.
    if (target.Count != 0) return;
    target.Info->DataMax = kNoDataMax;
    target.Info->DataMin = kNoDataMin;
}

void WidenDataRange(TCurveBufferInfo& info, const float* first, const float* last) {
    // NaN never wins a comparison, so it is passed over; the range stays that of the real samples.
    float high = -std::numeric_limits<float>::infinity();
    float low = std::numeric_limits<float>::infinity();
    bool any = false;
    for (const float* at = first; at != last; ++at) {
        if (*at > high) high = *at;
        if (*at < low) low = *at;
        any |= *at == *at;
    }
    // Without a real sample, high is still minus infinity and low plus infinity, and passing them
    // on would stretch the range to both infinities.
    if (!any) return;
    WidenDataRange(info, high);
    WidenDataRange(info, low);
}

std::string CurveTextSample(const uint8_t* bytes, size_t length) {
    return std::string(reinterpret_cast<const char*>(bytes),
                       std::min<size_t>(length, static_cast<size_t>(kMaxCurveTextLength)));
}

void ReportSampleReadOutOfMemory(const char* reader, int32_t bufferIndex) {
    // The tag is copied into the closure because the line may be written after this call has
    // returned.
    MakeOrDeferLoadEffect([tag = std::string(reader), bufferIndex] {
        WriteLogLine(true, tag, 1000, "out of memory, buffer " + std::to_string(bufferIndex));
    });
    if (ActiveScratch != nullptr || !IsValidBufferIndex(bufferIndex) ||
        static_cast<size_t>(bufferIndex) >= CurveValues.size())
        return;
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(bufferIndex)];
    // Whether the read was for text is not known here, so the longer array sets the bound.
    const size_t held = std::max(CurveValues[static_cast<size_t>(bufferIndex)].size(),
                                 static_cast<size_t>(bufferIndex) < CurveStrings.size()
                                     ? CurveStrings[static_cast<size_t>(bufferIndex)].size()
                                     : size_t{0});
    // A count within the bound stays: if 100 samples grew to 150 before the failure, it remains
    // 100 and the next prepare cuts the other 50.
    if (info.SampleCount < 0 || static_cast<size_t>(info.SampleCount) > held)
        info.SampleCount = static_cast<int32_t>(std::min<size_t>(held, INT32_MAX));
}

}  // namespace qor
