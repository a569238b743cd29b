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
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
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
inline TSampleExtent EmptySampleExtent() {
    return {__builtin_inff(), -__builtin_inff()};
}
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
// part's own extent (a block's): the plain test, in value. A drawing may ask for its pixels only, with a
// test of its own of the same shape (TSampleSummary::extentWith).
struct TValueCover {
    static bool covers(const TSampleExtent& known, const TSampleExtent& part) {
        return part.Low >= known.Low && part.High <= known.High;
    }
};

// A quarter of a finest block keeps its extent as two steps of kQuarterSteps between its block's smallest
// and largest value, rounded outward: step q stands for QuarterBound(block, q). Low step > high step marks a
// quarter of NaN alone. The steps only ever spare reading the samples, never give a value.
inline constexpr int kQuarterSteps = 15;
// step / kQuarterSteps for every step.
inline constexpr std::array<float, kQuarterSteps + 1> kQuarterStepFractions = [] {
    std::array<float, kQuarterSteps + 1> fractions{};
    for (int step = 0; step <= kQuarterSteps; ++step)
        fractions[static_cast<size_t>(step)] = static_cast<float>(step) / kQuarterSteps;
    return fractions;
}();
// Evaluated alike where the steps are taken and where they are read: this one expression.
inline float QuarterBound(TSampleExtent block, int step) {
    if (step <= 0) return block.Low;
    if (step >= kQuarterSteps) return block.High;
    return block.Low + (block.High - block.Low) * kQuarterStepFractions[static_cast<size_t>(step)];
}
// What the steps of quarter `quarter` of a block say of its samples: an extent that holds them all.
inline TSampleExtent QuarterBounds(TSampleExtent block, uint32_t steps, int64_t quarter) {
    const uint32_t both = steps >> (8 * quarter) & 0xFF;
    const int low = static_cast<int>(both & 0x0F);
    const int high = static_cast<int>(both >> 4);
    if (low > high) return EmptySampleExtent();
    return {QuarterBound(block, low), QuarterBound(block, high)};
}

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
    // Forgets the blocks that reach sample `from` or beyond, at every level: the samples from there on
    // changed, and the next extend summarises them anew.
    void forgetFrom(int64_t from);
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
    // the blocks cut by the range's ends are read only where their quarters' bounds could change the
    // extent of the rest (decided for all quarters of a cut part at once).
    TSampleExtent extent(const float* values, int64_t from, int64_t to, int64_t* numbers = nullptr) const;
    // The same where `cover.covers(known, part)` (TValueCover's shape) decides whether a part's samples
    // could change what is known, e.g. in pixels: the extent then gives the same pixels, not always the
    // same values. A cut part's quarters are asked one at a time, as one read often settles the next.
    template <typename TCover>
    TSampleExtent extentWith(const float* values, int64_t from, int64_t to, int64_t* numbers,
                             TCover& cover) const;
    // Asks the memory for the finest entries of the blocks under samples [from, to) that are summarised.
    void prefetchFinest(int64_t from, int64_t to) const {
        const TLevel& finest = levels_[0];
        const int64_t blocks = static_cast<int64_t>(finest.Extents.size());
        const int64_t first = std::min(std::max<int64_t>(from / kSummaryBlock - 1, 0), blocks);
        const int64_t last = std::min(to / kSummaryBlock + 1, blocks);
        constexpr int64_t kLine = 64;
        constexpr int64_t kExtentBytes = sizeof(TSampleExtent);
        constexpr int64_t kStepBytes = sizeof(uint32_t);
        for (int64_t byte = first * kExtentBytes; byte < last * kExtentBytes; byte += kLine)
            __builtin_prefetch(reinterpret_cast<const char*>(finest.Extents.data()) + byte);
        for (int64_t byte = first * kStepBytes; byte < last * kStepBytes; byte += kLine)
            __builtin_prefetch(reinterpret_cast<const char*>(finest.Quarters.data()) + byte);
    }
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
    // The finest blocks [from, to): those short of a whole group of the next level inline.
    TSampleExtent finestBlocks(int64_t from, int64_t to, int64_t* numbers, const float* values) const {
        if (numbers != nullptr || to - from >= kSummaryFanOut) return blocks(0, from, to, numbers, values);
        TSampleExtent extent = EmptySampleExtent();
        const TSampleExtent* extents = levels_[0].Extents.data();
        for (int64_t k = from; k < to; ++k) Widen(extent, extents[k]);
        return extent;
    }
    // Samples [first, last) of finest block `block` (a cut part of a range) widen `extent` where their
    // values could change it (TValueCover), reading only the quarters whose bounds say so.
    void takePartInValue(TSampleExtent& extent, const float* values, int64_t first, int64_t last,
                         int64_t block) const;
    int64_t blockSamples(size_t level) const;
    // The samples of block `block` of `level` that are not NaN.
    int64_t numbersIn(size_t level, int64_t block, const float* values) const;
    std::vector<TLevel> levels_;
};

template <typename TCover>
TSampleExtent TSampleSummary::extentWith(const float* values, int64_t from, int64_t to, int64_t* numbers,
                                         TCover& cover) const {
    const int64_t summarised = std::min(to, covered());
    if (!SummaryPaysOff(from, summarised)) return ScanSampleExtent(values, from, to, numbers);
    const int64_t blockFrom = (from + kSummaryBlock - 1) / kSummaryBlock;
    const int64_t blockTo = summarised / kSummaryBlock;
    TSampleExtent extent = finestBlocks(blockFrom, blockTo, numbers, values);
    // The range's first and last sample are samples of it like the others (and the drawing reads them
    // anyway): they often settle the extent of a block cut by the range's end.
    const float first = values[from];
    const float last = values[to - 1];
    extent.Low = first < extent.Low ? first : extent.Low;
    extent.High = first > extent.High ? first : extent.High;
    extent.Low = last < extent.Low ? last : extent.Low;
    extent.High = last > extent.High ? last : extent.High;
    const TLevel& finest = levels_[0];
    // Samples [partFrom, partTo) of block `block`, which is summarised when it lies below covered().
    const auto takePart = [&](int64_t partFrom, int64_t partTo, int64_t block) {
        if (partFrom >= partTo) return;
        if (block >= static_cast<int64_t>(finest.Extents.size())) {
            Widen(extent, ScanSampleExtent(values, partFrom, partTo, numbers));
            return;
        }
        const TSampleExtent whole = finest.Extents[static_cast<size_t>(block)];
        // Whether the values within `part` leave the extent known so far as it is.
        const auto coveredPart = [&](const TSampleExtent& part) {
            return !extent.empty() && cover.covers(extent, part);
        };
        if (whole.empty() || coveredPart(whole)) {
            if (numbers == nullptr) return;
            if (!finest.HasNaN[static_cast<size_t>(block)])
                *numbers += partTo - partFrom;
            else
                ScanSampleExtent(values, partFrom, partTo, numbers);
            return;
        }
        if (numbers != nullptr) {
            Widen(extent, ScanSampleExtent(values, partFrom, partTo, numbers));
            return;
        }
        // Only the quarters of the part whose bounds may change the extent are read.
        if constexpr (std::is_same_v<std::remove_const_t<TCover>, TValueCover>) {
            takePartInValue(extent, values, partFrom, partTo, block);
        } else {
            const uint32_t steps = finest.Quarters[static_cast<size_t>(block)];
            const int64_t start = block * kSummaryBlock;
            for (int64_t q = (partFrom - start) / kQuarterSamples; start + q * kQuarterSamples < partTo;
                 ++q) {
                const TSampleExtent bounds = QuarterBounds(whole, steps, q);
                if (bounds.empty() || coveredPart(bounds)) continue;
                Widen(extent, ScanSampleExtent(values, std::max(partFrom, start + q * kQuarterSamples),
                                               std::min(partTo, start + (q + 1) * kQuarterSamples)));
            }
        }
    };
    takePart(from, blockFrom * kSummaryBlock, blockFrom - 1);
    takePart(blockTo * kSummaryBlock, to, blockTo);
    return extent;
}

}  // namespace qor
