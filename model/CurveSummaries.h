#pragma once
// The min/max summaries (model/SampleSummary.h) of the curve buffers' samples (CurveValues[i]) and of the
// graph modes' series (DerivedCurveValues[i]), kept in step with them.
//
// A summary follows samples appended at the end of its array by itself, when it is next asked for or when
// a reader has appended (SummarizeCurveSamples). Every other change of samples (loaded anew, cut, shifted,
// computed again, edited) is marked with MarkCurveSamplesRewritten; a mark of the buffer's own time stamps
// (model/TimeStampRevisions.h) counts too, as the live view trims and copies samples and stamps together.
// As a safeguard against a change nobody marked, a summary is taken anew as well when its array moved in
// memory, became shorter than what was summarised, or holds another first or last summarised sample.
//
// Each summary has a lock of its own, held while it is brought in step and read (a leaf lock: nothing is
// called under it but the summary's own reads; it is recursive, so that a thread may read a buffer it
// already reads).
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/SampleSummary.h"

namespace qor {

// Reads one array with its summary, the summary locked for as long as the lease lives.
class TCurveSummaryLease {
public:
    TCurveSummaryLease() = default;
    TCurveSummaryLease(std::unique_lock<std::recursive_mutex> lock, const TSampleSummary* summary,
                       const float* values)
        : lock_(std::move(lock)), summary_(summary), values_(values) {}
    // The summary, or null for an array that is no curve buffer (then every range is read sample by sample).
    const TSampleSummary* summary() const { return summary_; }
    // Smallest and largest of values[from..to) (TSampleSummary::extent); `numbers`, where given, is raised by
    // the numbers among them.
    TSampleExtent extent(int64_t from, int64_t to, int64_t* numbers = nullptr) const {
        return summary_ != nullptr ? summary_->extent(values_, from, to, numbers)
                                   : ScanSampleExtent(values_, from, to, numbers);
    }

private:
    std::unique_lock<std::recursive_mutex> lock_;
    const TSampleSummary* summary_ = nullptr;
    const float* values_ = nullptr;
};

// The summary of `values` brought in step with all its samples; the lease reads sample by sample when the
// array is no curve buffer.
TCurveSummaryLease CurveSummaryOf(const std::vector<float>& values);

// Brings the summary of a curve buffer in step after samples were appended to it (nothing for another array).
void SummarizeCurveSamples(const std::vector<float>& values);

// The array's samples were changed other than by appending: its summary is taken anew.
void MarkCurveSamplesRewritten(const std::vector<float>& values);
// Only the samples from `from` on were changed (the array kept its place in memory): the summary keeps what
// lies before them and takes the rest anew.
void MarkCurveSamplesRewrittenFrom(const std::vector<float>& values, int64_t from);
// A number that moves on with every mark of the array's samples (above, and ReleaseCurveSummaries) and never
// comes back: a picture drawn from the samples and their stamps holds while it and the stamps' revision stay
// (0 for an array that is no curve buffer).
uint64_t CurveSamplesRevision(const std::vector<float>& values);
// The same for every array; the memory of the summaries is released.
void ReleaseCurveSummaries();

// False sends every range through the samples, as if no array had a summary: the road the summaries are
// compared with.
void SetCurveSummariesUsed(bool used);

// Bytes held by the summary of `values` (0 for none).
size_t CurveSummaryBytes(const std::vector<float>& values);

}  // namespace qor
