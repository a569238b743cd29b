#pragma once
// A stiffness calibration put straight into the curve model: Os force, Os position, Ds force, Ds position
// of one area, both forces above 2500 kN on samples 100..180 and 100 kN elsewhere.
#include <cmath>
#include <vector>

#include "model/CurveModel.h"
#include "model/SafeParse.h"

namespace qortest {

using namespace qor;

inline constexpr int kStiffnessSamples = 300;

// Area 1: Os force, Os position, Ds force, Ds position; both forces above 2500 kN on samples 100..180.
inline void putStiffnessArea(int area, double dsOffset = 0.05) {
    for (int slot = 1; slot <= 4; ++slot) {
        const int buffer = area * 20 + slot;
        EnsureCurveBufferIndex(buffer);
        std::vector<float> v(kStiffnessSamples);
        for (int i = 0; i < kStiffnessSamples; ++i) {
            const bool loaded = i >= 100 && i <= 180;
            const double force = loaded ? 3000 + 40.0 * (i - 100) + 7 * std::sin(i) : 100;
            const double position = 1.5 + force / 5000 + (slot > 2 ? dsOffset : 0) + 0.002 * std::cos(3 * i);
            v[i] = static_cast<float>(slot % 2 == 1 ? force * (slot == 3 ? 1.02 : 1.0) : position);
        }
        CurveValues[buffer] = v;
        TCurveSlot& s = CurveSlots[area][slot];
        s.ConnectionNumber = 1;
        s.ChannelNumber = static_cast<int16_t>(buffer);
        s.ValueKind = kValueKindNumber;
        s.BufferIndex = static_cast<int16_t>(buffer);
        s.SamplePeriodMs = 1000;
        s.Name.assign(slot == 1   ? "F3[PI]FcyOs"
                      : slot == 2 ? "F3[PI]PosOs"
                      : slot == 3 ? "F3[PI]FcyDs"
                                  : "F3[PI]PosDs");
        s.Unit.assign(slot % 2 == 1 ? "kN" : "mm");
        TCurveBufferInfo& info = CurveBufferInfos[buffer];
        info.SampleCount = kStiffnessSamples;
        info.FirstDrawnIndex = 0;
        info.LastDrawnIndex = kStiffnessSamples - 1;
        info.StartTime = 45000;
    }
    AreaSettings[area].StandardTimeView = 1;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
}

}  // namespace qortest
