#pragma once
// Whether a curve holds samples. A slot shows its curve's values in the readouts (legend, report legend,
// value table, statistics grid) and its bar right of the plot; a curve without any sample (a channel the
// opened file or the server does not fill) shows none of them, whatever the slot showed for a curve before.
#include "model/CurveModel.h"

namespace qor {

inline bool CurveHoldsSamples(const TCurveSlot& slot) {
    const TCurveBufferInfo* buffer = CurveBufferOf(slot);
    return buffer != nullptr && slot.BufferIndex > 0 && buffer->SampleCount > 0;
}

}  // namespace qor
