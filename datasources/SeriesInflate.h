#pragma once
// Inflation of one zlib series of a compressed data file straight into a curve sample array, bounded so
// that a damaged or hostile stream cannot take more memory than the file can honestly describe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// No series of one file holds more than 64 M samples (256 MiB of singles; a data file holds ten minutes
// by default, and 64 M samples are 18 hours at 1 ms). The text-header readers keep the same bound.
inline constexpr size_t kMaxSeriesSamples = size_t{64} << 20;
inline constexpr size_t kMaxInflatedSeriesBytes = kMaxSeriesSamples * sizeof(float);
// Text samples each take a string of their own: a text series holds at most 8 M of them.
inline constexpr size_t kMaxTextSeriesSamples = size_t{8} << 20;
// Deflate cannot compress better than about 1032 to 1; a stream claiming more is damaged.
inline constexpr size_t kMaxDeflateRatio = 1032;

enum class TInflateResult : uint8_t {
    Inflated,     // the stream ended properly
    Corrupt,      // not a valid zlib stream, or cut off before its end
    TooLarge,     // it would inflate beyond the bound of its length (or beyond kMaxInflatedSeriesBytes)
    OutOfMemory,  // the output could not be allocated
};

struct TInflateOutcome {
    TInflateResult Result = TInflateResult::Corrupt;
    size_t Bytes = 0;     // inflated bytes (Inflated only)
    std::string Problem;  // zlib's own words for a failure, when it has any
};

// The most bytes a stream of that length may inflate to.
size_t InflateLimit(size_t streamLength);

// The inflater of a series: libdeflate where the build has it (it inflates a stream whole, several times
// faster than zlib, with the same results), else zlib; or zlib in any case.
enum class TInflater : uint8_t { Fastest, Zlib };

// Whether the build inflates with libdeflate.
bool FastInflaterBuiltIn();

// Inflates the stream straight into `out` from element `first` on: on success `out` ends after the last
// whole element inflated (bytes that do not fill a whole element are dropped); on failure it is cut back to
// `first` elements. `expected` is the number of elements the series is known to hold (0: not known): the
// stream is then inflated once, whole, into exactly that room of `out`, with no other copy. A stream that
// holds fewer leaves `out` cut to what it held; one that holds more, or a series of unknown size, is
// inflated by zlib into a room of `out` that grows as the stream goes on, so that no sample is lost and
// nothing is written past the array.
TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<float>& out, size_t first,
                              size_t expected = 0, TInflater inflater = TInflater::Fastest);
TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<uint8_t>& out, size_t first,
                              size_t expected = 0, TInflater inflater = TInflater::Fastest);

// Inflates a series of a known size (`expected` elements) in its own room, with no memory beside it: `read`
// puts the stream's `length` bytes at the pointer it is given, which lies at the end of the room in `out`
// (a little beyond the samples, PrepareSeriesRoom), and the stream is inflated from there to the room's
// start. True when the series was taken so (`outcome` as InflateSeries tells it, `out` ending after its
// samples). False, with `out` cut back to `first` elements, when the build has no libdeflate, the stream is
// shorter than kInPlaceStreamBytes, the size is not known or takes fewer bytes than the stream, the read
// fails, or the stream did not inflate to exactly what its checksum says (a damaged one, or one whose
// inflation overtook the bytes not yet read): the caller then takes the stream the usual way, which tells its
// failure.
template <typename TRead>
bool InflateSeriesInPlace(size_t length, const TRead& read, std::vector<float>& out, size_t first,
                          size_t expected, TInflateOutcome& outcome);

// Sizes `out` ahead to the room InflateSeries takes in it for a series expected to hold `expected` elements
// from a stream of `length` bytes: a new room's zeros are written then, by a caller that does not yet hold
// the stream in memory. A room that cannot be had is left for InflateSeries to report.
void PrepareSeriesRoom(std::vector<float>& out, size_t first, size_t expected, size_t length);

// The bytes the stream inflates to, found by inflating it through a small window that keeps nothing (zlib,
// whatever the build): the size of a series that nothing else tells, measured so that the series can then be
// inflated once, straight into a room of exactly that size. Fails as InflateSeries fails.
TInflateOutcome MeasureInflatedBytes(const uint8_t* stream, size_t length);

// Streams from this length on are inflated in place: below it the stream's room costs little, and the series
// keeps exactly its memory.
inline constexpr size_t kInPlaceStreamBytes = size_t{1} << 20;

// Bytes a room for a series inflated in place holds beyond its samples: the inflation's write ahead, the
// stored blocks' heads of an honest stream (5 bytes in 64 kB) many times over, and a part of a block that
// compresses worse than the rest. It is written (the stream lies at the room's end), so it is kept small:
// a stream that needs more is read again the usual way.
inline size_t InPlaceSlackBytes(size_t length) {
    return (size_t{16} << 10) + length / 256;
}

// The room in `out` from element `first` for a stream of `length` bytes inflating to `expected` elements,
// the stream lying at its end; null when the series cannot be inflated in place (see above).
uint8_t* InPlaceStreamRoom(std::vector<float>& out, size_t first, size_t expected, size_t length);
// Inflates the stream lying at the end of that room; false as InflateSeriesInPlace tells.
bool InflateInPlaceRoom(size_t length, std::vector<float>& out, size_t first, size_t expected,
                        TInflateOutcome& outcome);

template <typename TRead>
bool InflateSeriesInPlace(size_t length, const TRead& read, std::vector<float>& out, size_t first,
                          size_t expected, TInflateOutcome& outcome) {
    uint8_t* room = InPlaceStreamRoom(out, first, expected, length);
    if (room == nullptr) return false;
    if (!read(room)) {
        out.resize(first);
        return false;
    }
    return InflateInPlaceRoom(length, out, first, expected, outcome);
}

}  // namespace qor
