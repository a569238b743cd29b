#pragma once
// The largest and smallest of a run of samples, as the readers gather them for DataMax and DataMin: a NaN
// never wins a comparison, so it is passed over. The array form takes four samples at a time.
#include <cstddef>
#include <limits>

namespace qor {

struct TSampleRange {
    float High = -std::numeric_limits<float>::infinity();
    float Low = std::numeric_limits<float>::infinity();

    void widen(float value) {
        if (High < value) High = value;
        if (value < Low) Low = value;
    }
    void widen(const float* values, size_t count);
    // Whether any sample that is not a NaN was seen.
    bool any() const { return !(High < Low); }
};

}  // namespace qor
