#include "datasources/SeriesInflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace qor {

namespace {

constexpr size_t kChunkBytes = size_t{256} << 10;
constexpr double kFirstRatioGuess = 4.0;

// Inflated bytes per stream byte of the last series: series of one file are alike, so the next output
// array is sized close to its final length and rarely has to grow.
double RatioGuess = kFirstRatioGuess;

class InflateStream {
public:
    explicit InflateStream(const uint8_t* stream, size_t length) {
        zs_.next_in = const_cast<Bytef*>(stream);
        zs_.avail_in = static_cast<uInt>(std::min<size_t>(length, UINT_MAX));
        ready_ = inflateInit(&zs_) == Z_OK;
    }
    ~InflateStream() {
        if (ready_) inflateEnd(&zs_);
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool ready() const { return ready_; }
    // Inflates into [out, out + room); returns zlib's result and adds the bytes written to `written`.
    int step(uint8_t* out, size_t room, size_t& written) {
        zs_.next_out = out;
        zs_.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
        const uInt before = zs_.avail_out;
        const int result = inflate(&zs_, Z_NO_FLUSH);
        written += before - zs_.avail_out;
        return result;
    }
    bool inputLeft() const { return zs_.avail_in > 0; }
    std::string message() const { return zs_.msg != nullptr ? zs_.msg : std::string(); }

private:
    z_stream zs_{};
    bool ready_ = false;
};

// Inflates chunk by chunk into a small buffer that stays in the cache and appends each chunk's whole
// elements to the output: fresh output memory is then touched once, by the copy, instead of being
// zero-filled first and written by inflate afterwards.
template <typename Element>
TInflateOutcome InflateInto(const uint8_t* stream, size_t length, std::vector<Element>& out, size_t first) {
    TInflateOutcome outcome;
    const size_t limit = InflateLimit(length);
    const auto fail = [&](TInflateResult result, std::string problem) {
        out.resize(first);
        outcome.Result = result;
        outcome.Problem = std::move(problem);
        return outcome;
    };
    try {
        static thread_local std::vector<Element> chunk(kChunkBytes / sizeof(Element));
        auto* chunkBytes = reinterpret_cast<uint8_t*>(chunk.data());
        const size_t chunkSize = chunk.size() * sizeof(Element);
        InflateStream zs(stream, length);
        if (!zs.ready()) return fail(TInflateResult::OutOfMemory, "inflateInit");
        out.resize(first);
        const double guess = static_cast<double>(length) * RatioGuess * 1.02 / sizeof(Element);
        out.reserve(first +
                    static_cast<size_t>(std::min(guess, static_cast<double>(limit / sizeof(Element)))) + 1);
        size_t produced = 0;
        size_t carry = 0;  // bytes of an element cut by the end of the last chunk, moved to the chunk's start
        for (;;) {
            size_t got = 0;
            const int result = zs.step(chunkBytes + carry, chunkSize - carry, got);
            produced += got;
            if (produced > limit)
                return fail(TInflateResult::TooLarge, "beyond " + std::to_string(limit) + " bytes");
            const size_t filled = carry + got;
            const size_t whole = filled / sizeof(Element);
            out.insert(out.end(), chunk.data(), chunk.data() + whole);
            carry = filled - whole * sizeof(Element);
            if (carry > 0) std::memmove(chunkBytes, chunkBytes + whole * sizeof(Element), carry);
            if (result == Z_STREAM_END) break;
            if (result == Z_OK) continue;
            if (result == Z_MEM_ERROR) return fail(TInflateResult::OutOfMemory, zs.message());
            // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR, or Z_BUF_ERROR with output room: the input ended
            // before the stream did.
            return fail(TInflateResult::Corrupt, zs.message());
        }
        if (length > 0 && produced > 0)
            RatioGuess = static_cast<double>(produced) / static_cast<double>(length);
        outcome.Result = TInflateResult::Inflated;
        outcome.Bytes = produced;
        return outcome;
    } catch (const std::bad_alloc&) {
        return fail(TInflateResult::OutOfMemory, "out of memory");
    }
}

}  // namespace

size_t InflateLimit(size_t streamLength) {
    if (streamLength >= kMaxInflatedSeriesBytes / kMaxDeflateRatio) return kMaxInflatedSeriesBytes;
    return std::min(kMaxInflatedSeriesBytes, streamLength * kMaxDeflateRatio + 1024);
}

TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<float>& out, size_t first) {
    return InflateInto(stream, length, out, first);
}

TInflateOutcome InflateSeries(const uint8_t* stream, size_t length, std::vector<uint8_t>& out, size_t first) {
    return InflateInto(stream, length, out, first);
}

}  // namespace qor
