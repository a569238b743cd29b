/*
 * Drops a curve's slots as one key range of the ordered map.
 */
#include "formula/LiveCarry.h"

namespace qor {

void TLiveCarry::forget(int32_t targetBuffer) {
    slots_.erase(slots_.lower_bound({targetBuffer, INT32_MIN}),
                 slots_.lower_bound({targetBuffer + 1, INT32_MIN}));
}

}  // namespace qor
