#include "formula/LiveIntegrals.h"

#include <cmath>

namespace qor {

void TLiveIntegrals::integrate(int32_t targetBuffer, int32_t row, const float* x, const double* times,
                               float* out, size_t n, double periodMs) {
    TState& state = states_[{targetBuffer, row}];
    size_t firstNew = n;  // n: none newer than the last sample added
    float sumAtFirstNew = 0;
    for (size_t t = 0; t < n; ++t) {
        if (!(times[t] > state.Time)) continue;
        if (firstNew == n) {
            firstNew = t;
            sumAtFirstNew = static_cast<float>(state.Sum);
        }
        const double sum = static_cast<double>(x[t]) * periodMs + state.Sum;
        const auto stored = static_cast<float>(sum);
        // A sum beyond single precision from finite values is an overflow: the sample is skipped.
        if (std::isfinite(sum) && !std::isfinite(stored)) continue;
        out[t] = stored;
        state.Sum = stored;
    }
    // With no new sample the same window is shown again when it ends at the last sample added: it is
    // rebuilt from the sum, as the older samples are.
    if (firstNew == n && n >= 1 && times[n - 1] == state.Time)
        sumAtFirstNew = static_cast<float>(state.Sum);
    else if (firstNew == n)
        return;
    if (n >= 1) state.Time = times[n - 1];
    float sum = sumAtFirstNew;
    for (size_t t = firstNew; t-- > 0;) {
        out[t] = sum;
        sum = static_cast<float>(static_cast<double>(out[t]) - static_cast<double>(x[t]) * periodMs);
    }
}

}  // namespace qor
