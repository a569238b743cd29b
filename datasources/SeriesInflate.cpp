#include "datasources/SeriesInflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#if defined(QOR_HAVE_LIBDEFLATE)
#include <libdeflate.h>
#endif

namespace qor {

namespace {

constexpr double kFirstRatioGuess = 4.0;
// Inflation room a thread keeps between series beyond this size is given back after the series.
constexpr size_t kKeptScratchBytes = size_t{16} << 20;

// Inflated bytes per stream byte of the last series inflated on this thread.
thread_local double RatioGuess = kFirstRatioGuess;

size_t GuessBytes(size_t length, size_t cap) {
    return static_cast<size_t>(
        std::min(static_cast<double>(length) * RatioGuess + 64, static_cast<double>(cap)));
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

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(out_.data() + first_); }
    size_t size() const { return bytes_; }
    bool full() const { return bytes_ >= cap_; }
    // Grows the room by a quarter (at most to the cap).
    void grow() { setBytes(std::min(cap_, bytes_ + bytes_ / 4 + 64)); }
    // Keeps the whole elements of `produced` bytes.
    void keep(size_t produced) { out_.resize(first_ + produced / sizeof(Element)); }

private:
    void setBytes(size_t bytes) {
        bytes = std::max<size_t>(bytes, sizeof(Element));
        const size_t elements = (bytes + sizeof(Element) - 1) / sizeof(Element);
        out_.resize(first_ + elements);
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

// zlib, streaming into the room and growing it while the stream goes on.
template <typename Element>
TInflateOutcome InflateWithZlib(const uint8_t* stream, size_t length, TOutputRoom<Element>& room,
                                size_t limit) {
    z_stream zs{};
    zs.next_in = const_cast<Bytef*>(stream);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(length, UINT_MAX));
    if (inflateInit(&zs) != Z_OK) return Failed(TInflateResult::OutOfMemory, "inflateInit");
    const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&zs, inflateEnd);
    size_t produced = 0;
    for (;;) {
        zs.next_out = room.bytes() + produced;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(room.size() - produced, UINT_MAX));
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
    TInflateOutcome outcome;
    outcome.Result = TInflateResult::Inflated;
    outcome.Bytes = produced;
    return outcome;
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

// libdeflate inflates a stream whole into a room that must hold all of it: too small a room means starting
// again in a larger one. Room that `out` holds already (a reload) is used as it is; otherwise the series is
// inflated into room the thread keeps and then appended, so that a guess too large never costs the curve
// buffer memory it does not need.
template <typename Room>
libdeflate_result DecompressInto(const uint8_t* stream, size_t length, Room& room, size_t& produced) {
    libdeflate_decompressor* decompressor = ThreadDecompressor();
    if (decompressor == nullptr) return LIBDEFLATE_BAD_DATA;
    size_t used = 0;
    return libdeflate_zlib_decompress_ex(decompressor, stream, length, room.bytes(), room.size(), &used,
                                         &produced);
}

// Room the thread keeps for whole inflations.
struct TScratchRoom {
    std::vector<uint8_t>& Bytes;
    uint8_t* bytes() { return Bytes.data(); }
    size_t size() const { return Bytes.size(); }
};

template <typename Element>
TInflateOutcome InflateWithLibdeflate(const uint8_t* stream, size_t length, std::vector<Element>& out,
                                      size_t first, size_t limit) {
    if (ThreadDecompressor() == nullptr)
        return Failed(TInflateResult::OutOfMemory, "libdeflate_alloc_decompressor");
    const size_t cap = limit + 1;
    const auto inflated = [limit](size_t produced) {
        if (produced > limit)
            return Failed(TInflateResult::TooLarge, "beyond " + std::to_string(limit) + " bytes");
        TInflateOutcome outcome;
        outcome.Result = TInflateResult::Inflated;
        outcome.Bytes = produced;
        return outcome;
    };
    const size_t held = (out.capacity() - std::min(out.capacity(), first)) * sizeof(Element);
    size_t produced = 0;
    if (held >= GuessBytes(length, cap)) {
        TOutputRoom<Element> room(out, first, held, limit);
        const libdeflate_result result = DecompressInto(stream, length, room, produced);
        if (result == LIBDEFLATE_SUCCESS) {
            room.keep(produced);
            return inflated(produced);
        }
        out.resize(first);
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return Failed(TInflateResult::Corrupt, "invalid stream");
    }
    thread_local std::vector<uint8_t> scratch;
    TScratchRoom room{scratch};
    if (scratch.size() < GuessBytes(length, cap)) scratch.resize(GuessBytes(length, cap));
    libdeflate_result result;
    while ((result = DecompressInto(stream, length, room, produced)) == LIBDEFLATE_INSUFFICIENT_SPACE) {
        if (scratch.size() >= cap) break;
        scratch.resize(std::min(cap, scratch.size() + scratch.size() / 2 + 64));
    }
    TInflateOutcome outcome;
    if (result == LIBDEFLATE_SUCCESS) {
        outcome = inflated(produced);
        if (outcome.Result == TInflateResult::Inflated) {
            const auto* whole = reinterpret_cast<const Element*>(scratch.data());
            out.insert(out.end(), whole, whole + produced / sizeof(Element));
        }
    } else if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
        outcome = Failed(TInflateResult::TooLarge, "beyond " + std::to_string(limit) + " bytes");
    } else {
        outcome = Failed(TInflateResult::Corrupt, "invalid stream");
    }
    if (scratch.size() > kKeptScratchBytes) std::vector<uint8_t>().swap(scratch);
    return outcome;
}
#endif

template <typename Element>
TInflateOutcome InflateInto(const uint8_t* stream, size_t length, std::vector<Element>& out, size_t first,
                            TInflater inflater) {
    const size_t limit = InflateLimit(length);
    TInflateOutcome outcome;
    try {
        out.resize(first);
#if defined(QOR_HAVE_LIBDEFLATE)
        if (inflater == TInflater::Fastest) {
            outcome = InflateWithLibdeflate(stream, length, out, first, limit);
        } else
#endif
        {
            (void)inflater;
            const size_t held = (out.capacity() - std::min(out.capacity(), first)) * sizeof(Element);
            TOutputRoom<Element> room(out, first, std::max(held, GuessBytes(length, limit + 1)), limit);
            outcome = InflateWithZlib(stream, length, room, limit);
            if (outcome.Result == TInflateResult::Inflated) room.keep(outcome.Bytes);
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

TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<float>& out, size_t first,
                              TInflater inflater) {
    return InflateInto(stream, length, out, first, inflater);
}

TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<uint8_t>& out, size_t first,
                              TInflater inflater) {
    return InflateInto(stream, length, out, first, inflater);
}

}  // namespace qor
