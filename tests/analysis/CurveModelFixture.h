#pragma once
// Curves put straight into the curve model, with the range the panel's last drawing showed.
#include <string>
#include <vector>

#include "model/CurveModel.h"
#include "model/SafeParse.h"

namespace qortest {

// Buffer `area * 10 + slot` holds the values; the panel showed samples first .. last of it.
inline void putCurve(int area, int slot, const std::vector<float>& values, int first, int last,
                     const std::string& name = "curve") {
    const int buffer = area * 10 + slot;
    qor::EnsureCurveBufferIndex(buffer);
    qor::CurveValues[buffer] = values;
    qor::TCurveSlot& s = qor::CurveSlots[area][slot];
    s.ConnectionNumber = 1;
    s.ChannelNumber = static_cast<int16_t>(buffer);
    s.ValueKind = qor::kValueKindNumber;
    s.BufferIndex = static_cast<int16_t>(buffer);
    s.Name.assign(name);
    qor::TCurveBufferInfo& info = qor::CurveBufferInfos[buffer];
    info.SampleCount = static_cast<int32_t>(values.size());
    info.FirstDrawnIndex = first;
    info.LastDrawnIndex = last;
    qor::CountAreaCurves();
    qor::AreaCount = qor::CountUsedAreas();
}

}  // namespace qortest
