#include "datasources/SeriesInflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <new>

#if defined(QOR_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

namespace qor {

namespace {

constexpr double kFirstRatioGuess = 4.0;

// Inflated bytes per stream byte of the last series inflated on this thread: the first room of a series of
// unknown size, which zlib grows as the stream goes on.
thread_local double RatioGuess = kFirstRatioGuess;

size_t GuessBytes(size_t length, size_t cap) {
    return static_cast<size_t>(
        std::min(static_cast<double>(length) * RatioGuess + 64, static_cast<double>(cap)));
}

// Sizes `out` to `elements`, taking exactly that memory when it must grow (a vector grown by resize alone
// may take twice what it holds).
template <typename Element>
void SizeExactly(std::vector<Element>& out, size_t elements) {
    if (elements > out.capacity()) out.reserve(elements);
    out.resize(elements);
}

// The room of one inflation: the bytes of `out` from element `first` on, grown as the stream needs, up to
// one byte beyond the limit (an inflation that fills that byte is too large).
template <typename Element>
class TOutputRoom {
public:
    TOutputRoom(std::vector<Element>& out, size_t first, size_t bytes, size_t limit)
        : out_(out), first_(first), cap_(limit + 1) {
        setBytes(std::min(bytes, cap_));
    }

    // Where the bytes after the first `produced` go, and how many fit there.
    uint8_t* at(size_t produced) { return reinterpret_cast<uint8_t*>(out_.data() + first_) + produced; }
    size_t after(size_t produced) const { return bytes_ - produced; }
    // Grows the room by a quarter (at most to the cap).
    void grow() { setBytes(std::min(cap_, bytes_ + bytes_ / 4 + 64)); }
    // Keeps the whole elements of `produced` bytes.
    void keep(size_t produced) { out_.resize(first_ + produced / sizeof(Element)); }

private:
    void setBytes(size_t bytes) {
        bytes = std::max<size_t>(bytes, sizeof(Element));
        const size_t elements = (bytes + sizeof(Element) - 1) / sizeof(Element);
        SizeExactly(out_, first_ + elements);
        bytes_ = elements * sizeof(Element);
    }

    std::vector<Element>& out_;
    const size_t first_;
    const size_t cap_;
    size_t bytes_ = 0;
};

TInflateOutcome Failed(TInflateResult result, std::string problem) {
    TInflateOutcome outcome;
    outcome.Result = result;
    outcome.Problem = std::move(problem);
    return outcome;
}

TInflateOutcome Inflated(size_t produced) {
    TInflateOutcome outcome;
    outcome.Result = TInflateResult::Inflated;
    outcome.Bytes = produced;
    return outcome;
}

// A room that keeps nothing: every part of the output goes over the one before, in a small window.
class TCountingRoom {
public:
    uint8_t* at(size_t) { return window_.data(); }
    size_t after(size_t) const { return window_.size(); }
    void grow() {}

private:
    std::array<uint8_t, size_t{1} << 16> window_{};
};

// zlib, streaming into the room and growing it while the stream goes on.
template <typename TRoom>
TInflateOutcome InflateWithZlib(const uint8_t* stream, size_t length, TRoom& room, size_t limit) {
    z_stream zs{};
    zs.next_in = const_cast<Bytef*>(stream);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(length, UINT_MAX));
    if (inflateInit(&zs) != Z_OK) return Failed(TInflateResult::OutOfMemory, "inflateInit");
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, inflateEnd);
    size_t produced = 0;
    for (;;) {
        zs.next_out = room.at(produced);
        zs.avail_out = static_cast<uInt>(std::min<size_t>(room.after(produced), UINT_MAX));
        const uInt before = zs.avail_out;
        const int result = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (produced > limit)
            return Failed(TInflateResult::TooLarge, "beyond " + std::to_string(limit) + " bytes");
        if (result == Z_STREAM_END) break;
        if (result == Z_MEM_ERROR)
            return Failed(TInflateResult::OutOfMemory, zs.msg != nullptr ? zs.msg : "");
        const bool roomFull = zs.avail_out == 0;
        if ((result == Z_OK || result == Z_BUF_ERROR) && roomFull) {
            room.grow();
            continue;
        }
        if (result == Z_OK) continue;
        // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR, or Z_BUF_ERROR with output room: the input ended
        // before the stream did.
        return Failed(TInflateResult::Corrupt, zs.msg != nullptr ? zs.msg : "");
    }
    return Inflated(produced);
}

#if defined(QOR_HAVE_LIBDEFLATE)
struct TDecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

libdeflate_decompressor* ThreadDecompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

// libdeflate inflates a stream whole, and only into a room that holds all of it: `out` is sized to the
// series' known size (`bytes`) and the stream inflated into it once. False when the stream holds more
// than that (the caller then lets zlib grow the room; `out` is cut back to `first`).
template <typename Element>
bool InflateIntoKnownRoom(const uint8_t* stream, size_t length, std::vector<Element>& out, size_t first,
                          size_t bytes, TInflateOutcome& outcome) {
    libdeflate_decompressor* decompressor = ThreadDecompressor();
    if (decompressor == nullptr) {
        outcome = Failed(TInflateResult::OutOfMemory, "libdeflate_alloc_decompressor");
        return true;
    }
    const size_t elements = bytes / sizeof(Element);
    SizeExactly(out, first + elements);
    size_t used = 0;
    size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor, stream, length, out.data() + first, elements * sizeof(Element), &used, &produced);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        out.resize(first);
        return false;
    }
    if (result != LIBDEFLATE_SUCCESS) {
        out.resize(first);
        outcome = Failed(TInflateResult::Corrupt, "invalid stream");
        return true;
    }
    out.resize(first + produced / sizeof(Element));
    outcome = Inflated(produced);
    return true;
}
#endif

template <typename Element>
TInflateOutcome InflateInto(const uint8_t* stream, size_t length, std::vector<Element>& out, size_t first,
                            size_t expected, TInflater inflater) {
    const size_t limit = InflateLimit(length);
    // A known size the stream could not honestly reach is only a first room (never above the limit).
    const size_t knownBytes = std::min(expected, limit / sizeof(Element)) * sizeof(Element);
    TInflateOutcome outcome;
    try {
        // A room that `out` holds already beyond `first` (PrepareSeriesRoom) is written over, not zeroed
        // anew.
        bool done = false;
#if defined(QOR_HAVE_LIBDEFLATE)
        if (inflater == TInflater::Fastest && knownBytes > 0)
            done = InflateIntoKnownRoom(stream, length, out, first, knownBytes, outcome);
#endif
        (void)inflater;
        if (!done) {
            // zlib grows the room as the stream goes on: from the known size (a series that holds more than
            // said is taken whole all the same), else from what `out` holds already or the ratio of the last
            // series on this thread.
            const size_t held = (out.capacity() - std::min(out.capacity(), first)) * sizeof(Element);
            const size_t room =
                knownBytes > 0 ? knownBytes + sizeof(Element) : std::max(held, GuessBytes(length, limit + 1));
            TOutputRoom<Element> output(out, first, room, limit);
            outcome = InflateWithZlib(stream, length, output, limit);
            if (outcome.Result == TInflateResult::Inflated) output.keep(outcome.Bytes);
        }
        if (outcome.Result != TInflateResult::Inflated) {
            out.resize(first);
            return outcome;
        }
    } catch (const std::bad_alloc&) {
        out.resize(std::min(out.size(), first));
        return Failed(TInflateResult::OutOfMemory, "out of memory");
    }
    if (length > 0 && outcome.Bytes > 0)
        RatioGuess = static_cast<double>(outcome.Bytes) / static_cast<double>(length);
    return outcome;
}

}  // namespace

size_t InflateLimit(size_t streamLength) {
    if (streamLength >= kMaxInflatedSeriesBytes / kMaxDeflateRatio) return kMaxInflatedSeriesBytes;
    return std::min(kMaxInflatedSeriesBytes, streamLength * kMaxDeflateRatio + 1024);
}

bool FastInflaterBuiltIn() {
#if defined(QOR_HAVE_LIBDEFLATE)
    return true;
#else
    return false;
#endif
}

void PrepareSeriesRoom(std::vector<float>& out, size_t first, size_t expected, size_t length) {
    const size_t elements = std::min(expected, InflateLimit(length) / sizeof(float));
    if (elements == 0 || first > kMaxSeriesSamples) return;
    try {
        // With the slack of an inflation in place, so that the room never moves for it.
        if (FastInflaterBuiltIn() && length >= kInPlaceStreamBytes)
            out.reserve(
                std::max(out.capacity(),
                         first + elements + (InPlaceSlackBytes(length) + sizeof(float) - 1) / sizeof(float)));
        SizeExactly(out, first + elements);
    } catch (const std::bad_alloc&) {
        out.resize(std::min(out.size(), first));
    }
}

uint8_t* InPlaceStreamRoom(std::vector<float>& out, size_t first, size_t expected, size_t length) {
#if defined(QOR_HAVE_LIBDEFLATE)
    const size_t limit = InflateLimit(length);
    if (expected == 0 || length < kInPlaceStreamBytes || expected > limit / sizeof(float) ||
        first > kMaxSeriesSamples || expected * sizeof(float) < length)
        return nullptr;
    const size_t slack = (InPlaceSlackBytes(length) + sizeof(float) - 1) / sizeof(float);
    try {
        if (out.capacity() < first + expected + slack) out.reserve(first + expected + slack);
        out.resize(first + expected + slack);
    } catch (const std::bad_alloc&) {
        out.resize(std::min(out.size(), first));
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(out.data() + first) + (expected + slack) * sizeof(float) - length;
#else
    (void)out, (void)first, (void)expected, (void)length;
    return nullptr;
#endif
}

bool InflateInPlaceRoom(size_t length, std::vector<float>& out, size_t first, size_t expected,
                        TInflateOutcome& outcome) {
#if defined(QOR_HAVE_LIBDEFLATE)
    libdeflate_decompressor* decompressor = ThreadDecompressor();
    const size_t slack = (InPlaceSlackBytes(length) + sizeof(float) - 1) / sizeof(float);
    if (decompressor == nullptr || out.size() != first + expected + slack) {
        out.resize(std::min(out.size(), first));
        return false;
    }
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(out.data() + out.size()) - length;
    size_t used = 0;
    size_t produced = 0;
    // The samples are written from the room's start while the stream is read from its end: each write lands
    // on stream bytes read already as long as the stream left to read is no longer than the samples left to
    // write plus the slack. A stream for which that fails is taken for damaged by its checksum and read
    // again.
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor, stream, length, out.data() + first, expected * sizeof(float), &used, &produced);
    if (result != LIBDEFLATE_SUCCESS || produced == 0) {
        out.resize(first);
        return false;
    }
    out.resize(first + produced / sizeof(float));
    outcome = Inflated(produced);
    return true;
#else
    (void)length, (void)expected, (void)outcome;
    out.resize(std::min(out.size(), first));
    return false;
#endif
}

TInflateOutcome MeasureInflatedBytes(const uint8_t* stream, size_t length) {
    try {
        const auto room = std::make_unique<TCountingRoom>();
        return InflateWithZlib(stream, length, *room, InflateLimit(length));
    } catch (const std::bad_alloc&) {
        return Failed(TInflateResult::OutOfMemory, "out of memory");
    }
}

TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<float>& out, size_t first,
                              size_t expected, TInflater inflater) {
    return InflateInto(stream, length, out, first, expected, inflater);
}

TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<uint8_t>& out, size_t first,
                              size_t expected, TInflater inflater) {
    return InflateInto(stream, length, out, first, expected, inflater);
}

}  // namespace qor
