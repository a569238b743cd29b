#include "model/CurveSummaries.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/TimeStampRevisions.h"

namespace qor {

namespace {

// What a summary was taken from, to see whether its array is still the one it summarised.
struct TSummarised {
    uint64_t Revision = 0;
    const float* Data = nullptr;
    uint32_t FirstBits = 0;  // the first and the last summarised sample, bit for bit
    uint32_t LastBits = 0;
};

struct TSummaryEntry {
    std::recursive_mutex Lock;
    TSampleSummary Summary;
    TSummarised From;
};

// CurveValues[i] has entry i, DerivedCurveValues[i] entry kCurveBufferCount + i.
std::array<TSummaryEntry, 2 * kCurveBufferCount> entries;

// Marks take the next value of one counter, so that a revision never comes back; marks come from the
// loading threads as well, hence the atomics.
std::atomic<uint64_t> lastSummaryMark{0};
std::atomic<uint64_t> allSummariesMarked{0};
std::array<std::atomic<uint64_t>, 2 * kCurveBufferCount> summaryMarked{};
// Marks counted per array and for all arrays at once (CurveSamplesRevision): a mark of some samples only
// keeps the summary of what lies before them, yet the samples changed.
std::array<std::atomic<uint64_t>, 2 * kCurveBufferCount> samplesMarks{};
std::atomic<uint64_t> allSamplesMarks{0};
std::atomic<bool> summariesUsed{true};

int summaryId(const std::vector<float>& values) {
    if (!CurveValues.empty() && &values >= CurveValues.data() &&
        &values < CurveValues.data() + CurveValues.size())
        return static_cast<int>(&values - CurveValues.data());
    if (&values >= DerivedCurveValues.data() &&
        &values < DerivedCurveValues.data() + DerivedCurveValues.size())
        return kCurveBufferCount + static_cast<int>(&values - DerivedCurveValues.data());
    return -1;
}

uint64_t revisionOf(int id) {
    uint64_t revision = std::max(allSummariesMarked.load(std::memory_order_relaxed),
                                 summaryMarked[static_cast<size_t>(id)].load(std::memory_order_relaxed));
    // The live view trims and copies a buffer's samples together with its own stamps, and marks the stamps.
    if (id < kCurveBufferCount) revision = std::max(revision, TimeStampsRevision(id));
    return revision;
}

uint32_t bitsOf(const float* values, int64_t index) {
    uint32_t bits = 0;
    std::memcpy(&bits, values + index, sizeof bits);
    return bits;
}

// True when the summary still holds for the array's first `count` samples as they are now.
bool stillSummarises(const TSummaryEntry& entry, const float* data, int64_t count, uint64_t revision) {
    const int64_t covered = entry.Summary.covered();
    if (covered == 0) return true;
    return entry.From.Revision == revision && entry.From.Data == data && count >= covered &&
           entry.From.FirstBits == bitsOf(data, 0) && entry.From.LastBits == bitsOf(data, covered - 1);
}

void bringInStep(TSummaryEntry& entry, const std::vector<float>& values, uint64_t revision) {
    const float* data = values.data();
    const int64_t count = static_cast<int64_t>(values.size());
    if (!stillSummarises(entry, data, count, revision)) entry.Summary.clear();
    entry.Summary.reserve(static_cast<int64_t>(values.capacity()));
    entry.Summary.extend(data, count);
    entry.From.Revision = revision;
    entry.From.Data = data;
    if (entry.Summary.covered() > 0) {
        entry.From.FirstBits = bitsOf(data, 0);
        entry.From.LastBits = bitsOf(data, entry.Summary.covered() - 1);
    }
}

void raiseMark(std::atomic<uint64_t>& marked) {
    const uint64_t mark = lastSummaryMark.fetch_add(1, std::memory_order_relaxed) + 1;
    uint64_t seen = marked.load(std::memory_order_relaxed);
    while (seen < mark && !marked.compare_exchange_weak(seen, mark, std::memory_order_relaxed)) {
    }
}

}  // namespace

TCurveSummaryLease CurveSummaryOf(const std::vector<float>& values) {
    const int id = summariesUsed.load(std::memory_order_relaxed) ? summaryId(values) : -1;
    if (id < 0) return TCurveSummaryLease({}, nullptr, values.data());
    TSummaryEntry& entry = entries[static_cast<size_t>(id)];
    std::unique_lock lock(entry.Lock);
    bringInStep(entry, values, revisionOf(id));
    return TCurveSummaryLease(std::move(lock), &entry.Summary, values.data());
}

void SummarizeCurveSamples(const std::vector<float>& values) {
    const int id = summaryId(values);
    if (id < 0) return;
    TSummaryEntry& entry = entries[static_cast<size_t>(id)];
    std::lock_guard lock(entry.Lock);
    bringInStep(entry, values, revisionOf(id));
}

void MarkCurveSamplesRewritten(const std::vector<float>& values) {
    const int id = summaryId(values);
    if (id < 0) return;
    // Whatever way the samples were rewritten (through a reference or a pointer too), they are marked here.
    ExpectCurveDataHeld("a curve's samples marked rewritten");
    samplesMarks[static_cast<size_t>(id)].fetch_add(1, std::memory_order_relaxed);
    raiseMark(summaryMarked[static_cast<size_t>(id)]);
}

void MarkCurveSamplesRewrittenFrom(const std::vector<float>& values, int64_t from) {
    const int id = summaryId(values);
    if (id < 0) return;
    ExpectCurveDataHeld("a curve's later samples marked rewritten");
    samplesMarks[static_cast<size_t>(id)].fetch_add(1, std::memory_order_relaxed);
    TSummaryEntry& entry = entries[static_cast<size_t>(id)];
    std::lock_guard lock(entry.Lock);
    if (from >= entry.Summary.covered()) return;
    if (entry.From.Data != values.data()) {
        entry.Summary.clear();
        return;
    }
    entry.Summary.forgetFrom(from);
    // What is left is checked against the samples as they are now.
    if (entry.Summary.covered() > 0) entry.From.LastBits = bitsOf(values.data(), entry.Summary.covered() - 1);
}

uint64_t CurveSamplesRevision(const std::vector<float>& values) {
    const int id = summaryId(values);
    if (id < 0) return 0;
    return samplesMarks[static_cast<size_t>(id)].load(std::memory_order_relaxed) +
           allSamplesMarks.load(std::memory_order_relaxed);
}

void ReleaseCurveSummaries() {
    allSamplesMarks.fetch_add(1, std::memory_order_relaxed);
    raiseMark(allSummariesMarked);
    for (TSummaryEntry& entry : entries) {
        std::lock_guard lock(entry.Lock);
        entry.Summary.release();
    }
}

void SetCurveSummariesUsed(bool used) {
    summariesUsed.store(used, std::memory_order_relaxed);
}

size_t CurveSummaryBytes(const std::vector<float>& values) {
    const int id = summaryId(values);
    if (id < 0) return 0;
    TSummaryEntry& entry = entries[static_cast<size_t>(id)];
    std::lock_guard lock(entry.Lock);
    return entry.Summary.memoryBytes();
}

}  // namespace qor
