#include "model/Descramble.h"

#include <algorithm>
#include <cstddef>

namespace qor {

void XorDescramble(uint8_t* buffer, int32_t length) {
    if (buffer == nullptr || length <= 0) return;
    const uint8_t* __restrict key = DescrambleKeyTable.data();
    // Whole blocks first, then the short tail; each stride is a plain loop the compiler vectorises.
    // The block start is counted in 64 bits so that the last stride near 2^31 cannot overflow.
    const int64_t total = length;
    for (int64_t blockStart = 0; blockStart < total; blockStart += DescrambleBlockSize) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(DescrambleBlockSize, total - blockStart));
        uint8_t* __restrict block = buffer + blockStart;  // never the table: the table is constant
        for (size_t j = 0; j < count; ++j) block[j] ^= key[j];
    }
}

}  // namespace qor
