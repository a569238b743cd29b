#pragma once
// A min/max summary of a float sample array, so that the smallest and largest value of a long range can be
// had without reading every sample: blocks of kSummaryBlock samples keep their smallest and largest value
// and whether a NaN is among them, and every coarser level keeps the same of kSummaryFanOut blocks of the
// level below. Only whole blocks are summarised; a range is answered from the blocks that lie wholly inside
// it and from the samples at its two ends, of which only the quarters of a block whose coarse bounds could
// change the answer are read. The answer is exactly what a pass over every sample gives (NaN
// never wins a comparison; an infinity is a value like any other).
//
// The summary grows with its array: samples appended at the end are summarised when asked for. Anything
// else that changes samples needs the summary taken anew (model/CurveSummaries.h keeps it in step with the
// curve buffers).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

inline constexpr int64_t kSummaryBlock = 128;    // samples of a block of the finest level
inline constexpr int64_t kSummaryFanOut = 16;    // blocks of a level in one block of the next
inline constexpr int64_t kSummaryMinBlocks = 2;  // whole blocks a range holds at least to be summarised
inline constexpr int64_t kSummaryQuarters = 4;   // parts of a finest block with bounds of their own
inline constexpr int64_t kQuarterSamples = kSummaryBlock / kSummaryQuarters;

// True when samples [from, to) hold enough whole blocks that their summary spares more reading than its
// scattered reads cost; shorter ranges are read sample by sample.
inline bool SummaryPaysOff(int64_t from, int64_t to) {
    return (from + kSummaryBlock - 1) / kSummaryBlock + kSummaryMinBlocks <= to / kSummaryBlock;
}

// Smallest and largest value of some samples; Low > High when none of them is a number.
struct TSampleExtent {
    float Low;
    float High;
    bool empty() const { return !(Low <= High); }
};
TSampleExtent EmptySampleExtent();
inline void Widen(TSampleExtent& extent, const TSampleExtent& other) {
    extent.Low = other.Low < extent.Low ? other.Low : extent.Low;
    extent.High = other.High > extent.High ? other.High : extent.High;
}

// Smallest and largest sample of every column: column k holds values[starts[k]] up to the next start (the
// last column up to `end`, excluded). Low > High for a column of NaN alone, as NaN never wins a comparison.
// `numbers`, where given, receives how many of the samples are not NaN.
void ColumnExtents(const float* values, const int64_t* starts, size_t count, int64_t end,
                   TSampleExtent* extents, int64_t* numbers = nullptr);

// Smallest and largest of values[from..to), read sample by sample (one column of ColumnExtents);
// `numbers`, where given, is raised by the samples that are not NaN.
TSampleExtent ScanSampleExtent(const float* values, int64_t from, int64_t to, int64_t* numbers = nullptr);

// Whether the samples of a part of a range can change what is known of the range's extent, seen from the
// part's own extent (a block's). The plain test asks for the values; a drawing may ask for its pixels only.
class TExtentCover {
public:
    virtual ~TExtentCover() = default;
    // True when every value within `part` leaves `known` as it is.
    virtual bool covers(const TSampleExtent& known, const TSampleExtent& part) const {
        return holds(known, part);
    }
    // The plain test, for the callers that ask it without a cover of their own (no virtual call).
    static bool holds(const TSampleExtent& known, const TSampleExtent& part) {
        return part.Low >= known.Low && part.High <= known.High;
    }
};

// The instruction sets a summary's finest blocks can be taken with: sixteen samples a step (AVX-512), eight
// (AVX2) or four. A summary takes the widest the processor has; all give the same blocks.
enum class TSummaryWidth : uint8_t { Avx512, Avx2, Sse };
bool CanSummarizeWith(TSummaryWidth width);
// The finest level of the summary of values[0 .. blocks x kSummaryBlock): each block's extent, the steps of
// its quarters and whether a sample of it is NaN, taken with the given width (which the processor must have).
void SummarizeBlocksWith(TSummaryWidth width, const float* values, int64_t blocks, TSampleExtent* extents,
                         uint32_t* steps, bool* nans);

class TSampleSummary {
public:
    // Forgets every block (the memory is kept).
    void clear();
    // Releases the memory too.
    void release();
    // Room for the blocks of `samples` samples (a buffer's capacity), so that a summary that grows with its
    // buffer takes no more memory than it needs nor moves on the way.
    void reserve(int64_t samples);
    // Summarises the whole blocks of values[0..count) not yet summarised. The caller makes sure that the
    // samples summarised before are still the same.
    void extend(const float* values, int64_t count);
    // Samples covered by whole blocks.
    int64_t covered() const {
        return static_cast<int64_t>(levels_.empty() ? 0 : levels_[0].Extents.size()) * kSummaryBlock;
    }
    // Smallest and largest of values[from..to), `values` being the array summarised (to may lie beyond the
    // covered samples). `numbers`, where given, is raised by the samples that are not NaN. The samples of
    // the blocks cut by the range's ends are read only where `cover` (the plain value test when null) says
    // that they could change the extent of the rest.
    TSampleExtent extent(const float* values, int64_t from, int64_t to, int64_t* numbers = nullptr,
                         const TExtentCover* cover = nullptr) const;
    // Bytes held for the summary.
    size_t memoryBytes() const;

private:
    struct TLevel {
        std::vector<TSampleExtent> Extents;
        std::vector<bool> HasNaN;  // a sample of the block is NaN
        // Finest level only: bounds of the block's quarters, a byte each, in steps between the block's
        // smallest and largest value rounded outward (SampleSummary.cpp); they spare reading a quarter
        // that cannot change a range's extent.
        std::vector<uint32_t> Quarters;
    };
    // Extent of blocks [from, to) of `level`, through the coarser levels where whole blocks of them fit.
    TSampleExtent blocks(size_t level, int64_t from, int64_t to, int64_t* numbers, const float* values) const;
    int64_t blockSamples(size_t level) const;
    // The samples of block `block` of `level` that are not NaN.
    int64_t numbersIn(size_t level, int64_t block, const float* values) const;
    std::vector<TLevel> levels_;
};

}  // namespace qor
