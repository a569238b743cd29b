#include "curves/drawing/CurveScaling.h"

#include <immintrin.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "curves/PanelState.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr double kMinRange = 1e-10;

// RoundPixel of four values that are numbers: the same clamp, the same shift, the same truncation.
__attribute__((target("avx2"))) inline __m128i roundPixels(__m256d value) {
    const __m256d limit = _mm256_set1_pd(kPixelLimit);
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    const __m256d clamped =
        _mm256_min_pd(_mm256_max_pd(value, _mm256_sub_pd(_mm256_setzero_pd(), limit)), limit);
    return _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(clamped, shift), shift));
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[400];  // wide enough for the largest double in fixed form
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

int32_t ValueToPixel(int32_t low, int32_t high, double max, double min, double value) {
    if (max == min) return 0;
    if (std::isnan(max) || std::isnan(min)) return 0;
    if (std::isnan(value)) return low;
    if (value <= min) return low;
    if (value >= max) return high;
    const double offset = (value - min) * (static_cast<double>(high) - low) / (max - min);
    // Within the range the offset lies between 0 and high - low; rounding error or an infinite range must
    // not carry it past the edges.
    const double bounded = std::isnan(offset)
                               ? 0.0
                               : std::clamp(offset, std::min(0.0, static_cast<double>(high) - low),
                                            std::max(0.0, static_cast<double>(high) - low));
    return low + static_cast<int32_t>(std::trunc(bounded));
}

double AreaTopMargin(int height, double yFactor) {
    return (1.0 - yFactor) / 2.0 * height;
}

TVerticalMap::TVerticalMap(int height, double yFactor, double max, double min, int32_t verticalOffset)
    : height_(height),
      factor_(std::isfinite(yFactor) ? yFactor : 0.0),
      margin_(AreaTopMargin(height, factor_)),
      min_(std::isfinite(min) ? min : 0.0),
      max_(std::isfinite(max) ? max : min_),
      range_(max_ - min_),
      offsetPixels_(TruncPixel(static_cast<double>(verticalOffset) * height / 10000.0)) {
    if (!(range_ >= kMinRange)) range_ = 1.0;  // also a reversed or not-a-number range
}

// Four values at a time, each step the operation of y() in its order (no fused operation), so that every
// pixel is the one y() gives; a group where a value maps to nothing is left to y().
__attribute__((target("avx2"))) size_t TVerticalMap::ysAvx2(const float* values, size_t count,
                                                            int32_t* ys) const {
    const __m256d height = _mm256_set1_pd(height_);
    const __m256d factor = _mm256_set1_pd(factor_);
    const __m256d margin = _mm256_set1_pd(margin_);
    const __m256d min = _mm256_set1_pd(min_);
    const __m256d range = _mm256_set1_pd(range_);
    const __m256d offset = _mm256_set1_pd(static_cast<double>(offsetPixels_));
    // Without an offset the second rounding takes a whole number inside the pixel limits: it gives that
    // number again, and is left out.
    const bool offsetted = offsetPixels_ != 0;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d value = _mm256_cvtps_pd(_mm_loadu_ps(values + i));
        const __m256d scaled =
            _mm256_mul_pd(_mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(value, min), height), range), factor);
        const __m256d exact = _mm256_sub_pd(_mm256_sub_pd(height, scaled), margin);
        if (_mm256_movemask_pd(_mm256_cmp_pd(exact, exact, _CMP_UNORD_Q)) != 0) break;
        __m128i rows = roundPixels(exact);
        if (offsetted) rows = roundPixels(_mm256_sub_pd(_mm256_cvtepi32_pd(rows), offset));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ys + i), rows);
    }
    return i;
}

void TVerticalMap::ys(const float* values, size_t count, int32_t* ys, int32_t unmapped) const {
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    size_t done = 0;
    while (done < count) {
        if (hasAvx2) done += ysAvx2(values + done, count - done, ys + done);
        // The values the wide pass left: a group holding one that maps to nothing, and the last few.
        const size_t groupEnd = std::min(count, done + 4);
        for (; done < groupEnd; ++done)
            if (!y(values[done], ys[done])) ys[done] = unmapped;
    }
}

double TVerticalMap::valueAt(double y) const {
    if (factor_ == 0 || height_ == 0) return std::nan("");
    return max_ + (margin_ - y - offsetPixels_) * (max_ - min_) / factor_ / height_;
}

std::string FormatExponent(double value, int decimals) {
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      std::max(decimals, 0));
    if (error != std::errc()) return {};
    // to_chars writes the exponent with a sign and at least two digits ("1.5e+03"); the pattern keeps its
    // sign but drops leading zeros of the exponent digits.
    std::string text(buffer, end);
    const size_t e = text.find('e');
    if (e == std::string::npos || e + 2 >= text.size()) return text;
    size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
    return text;
}

std::string FormatScaleValue(double value, double magnitude) {
    if (std::isnan(value)) return {};
    if (magnitude <= 100) return FormatFixed(value, 2);
    if (magnitude <= 1000) return FormatFixed(value, 1);
    if (magnitude <= 10000) return FormatFixed(value, 0);
    return FormatExponent(value, 0);
}

std::string FormatLevelValue(double value) {
    if (std::isnan(value)) return {};
    if (std::fabs(value) <= 999999.99) return FormatFixed(value, 3);
    return FormatExponent(value, 3);
}

int32_t BitCurveBaseY(int area, int slot, int extraRows, int height) {
    int nonNumeric = 0;
    int rank = 0;
    for (int s = 1; s <= CountedSlots(area); ++s) {
        const TCurveSlot& curve = CurveSlots[area][s];
        if (!IsCurveSlotUsed(curve) || curve.ValueKind == kValueKindNumber) continue;
        ++nonNumeric;
        if (s <= slot) rank = nonNumeric;
    }
    const int row = BitCurveHeight + BitCurveInterval;
    return height - row * (nonNumeric + extraRows - rank) - kTimeStripHeight;
}

}  // namespace qor
