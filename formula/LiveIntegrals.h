#pragma once
// The running integrals of the evaluation over the live window. Over a recording "integral" starts at 0
// at the first sample; live, every refresh sees only the newest window, so an integral carries its sum
// from one refresh to the next and adds only the samples newer than the last one it added. The samples
// of the window that earlier refreshes already added are rebuilt backwards from the sum at the first new
// sample, so the window shows one continuous integral.
//
// One state per logical curve buffer and intermediate number, starting at 0; it lives while the program
// runs, across pauses of monitoring and across changes of the expression that keep the buffer and the
// intermediate number. Not thread-safe: the live evaluation serialises its callers.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace qor {

class TLiveIntegrals {
public:
    // Integrates the window x[0..n-1] with time stamps times[0..n-1] into out[0..n-1] at periodMs per
    // sample (the result in value times milliseconds). A sample whose sum overflows single precision is
    // skipped. A window without a newer sample is rebuilt from the sum when it ends at the last sample
    // added, and left unwritten otherwise.
    void integrate(int32_t targetBuffer, int32_t row, const float* x, const double* times, float* out,
                   size_t n, double periodMs);
    // The states held (for tests).
    size_t size() const { return states_.size(); }

private:
    struct TState {
        double Sum = 0;   // the integral up to the last sample added
        double Time = 0;  // the time stamp of that sample (days); 0 before the first
    };
    std::map<std::pair<int32_t, int32_t>, TState> states_;
};

}  // namespace qor
