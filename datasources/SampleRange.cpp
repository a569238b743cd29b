#include "datasources/SampleRange.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor {

void TSampleRange::widen(const float* values, size_t count) {
    size_t k = 0;
#if defined(__SSE2__)
    // maxps and minps give their second operand when either is a NaN: the range then stays as it was,
    // as with the single comparisons below.
    __m128 high[2] = {_mm_set1_ps(High), _mm_set1_ps(High)};
    __m128 low[2] = {_mm_set1_ps(Low), _mm_set1_ps(Low)};
    for (; k + 8 <= count; k += 8) {
        const __m128 a = _mm_loadu_ps(values + k);
        const __m128 b = _mm_loadu_ps(values + k + 4);
        high[0] = _mm_max_ps(a, high[0]);
        high[1] = _mm_max_ps(b, high[1]);
        low[0] = _mm_min_ps(a, low[0]);
        low[1] = _mm_min_ps(b, low[1]);
    }
    alignas(16) float lanes[2][8];
    _mm_store_ps(lanes[0], high[0]);
    _mm_store_ps(lanes[0] + 4, high[1]);
    _mm_store_ps(lanes[1], low[0]);
    _mm_store_ps(lanes[1] + 4, low[1]);
    for (int lane = 0; lane < 8; ++lane) {
        High = std::max(High, lanes[0][lane]);
        Low = std::min(Low, lanes[1][lane]);
    }
#endif
    for (; k < count; ++k) widen(values[k]);
}

}  // namespace qor
