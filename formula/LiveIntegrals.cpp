#include "formula/LiveIntegrals.h"

#include <algorithm>
#include <cmath>

namespace qor {

void TLiveIntegrals::integrate(int32_t targetBuffer, int32_t row, const float* x, const double* times,
                               float* out, size_t n, double periodMs) {
    TState& state = states_[{targetBuffer, row}];
    // The stamps rise: the samples newer than the last one added are those from the first newer one on.
    const auto firstNew = static_cast<size_t>(std::upper_bound(times, times + n, state.Time) - times);
    // With no new sample the same window is shown again when it ends at the last sample added (it is
    // rebuilt from the sum, as the older samples are); otherwise nothing is written.
    if (firstNew == n && (n == 0 || times[n - 1] != state.Time)) return;
    const auto sumAtFirstNew = static_cast<float>(state.Sum);
    for (size_t t = firstNew; t < n; ++t) {
        const double sum = static_cast<double>(x[t]) * periodMs + state.Sum;
        const auto stored = static_cast<float>(sum);
        // A sum beyond single precision from finite values is an overflow: the sample is skipped.
        if (std::isfinite(sum) && !std::isfinite(stored)) continue;
        out[t] = stored;
        state.Sum = stored;
    }
    state.Time = times[n - 1];
    float sum = sumAtFirstNew;
    for (size_t t = firstNew; t-- > 0;) {
        out[t] = sum;
        sum = static_cast<float>(static_cast<double>(out[t]) - static_cast<double>(x[t]) * periodMs);
    }
}

}  // namespace qor
