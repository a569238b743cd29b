#pragma once
// What several benchmarks share about their samples: the day of 1 ms samples they draw, and the reference
// pass over samples (the smallest and largest value, about the cost of reading them once).
//
// Header only: every bench/*.cpp is a program of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "model/CurveModel.h"
#include "model/SafeParse.h"

namespace qor::bench {

// A slow wave with fast noise on it, different for every slot; `state` carries the noise from curve to
// curve.
inline void FillDayCurve(std::vector<float>& values, int slot, uint32_t& state) {
    for (size_t i = 0; i < values.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        values[i] = static_cast<float>(std::sin(static_cast<double>(i) * 1e-6 * slot)) +
                    static_cast<float>(state >> 8) * 1e-8f;
    }
}

// Curve `slot` of area 1 over a buffer of its own (index `slot`): `samples` samples of FillDayCurve at 1 ms
// from `start`, ranged -1.2..1.2 and drawn with a one-pixel pen. Returns the slot for what a caller adds.
inline TCurveSlot& AddDayCurve(int slot, int samples, double start, uint32_t& state) {
    EnsureCurveBufferIndex(slot);
    std::vector<float>& values = CurveValues[static_cast<size_t>(slot)];
    values.resize(static_cast<size_t>(samples));
    FillDayCurve(values, slot, state);
    TCurveSlot& s = CurveSlots[1][slot];
    s.ConnectionNumber = 1;
    s.ChannelNumber = static_cast<int16_t>(slot);
    s.ValueKind = kValueKindNumber;
    s.BufferIndex = static_cast<int16_t>(slot);
    s.CurveNumber = static_cast<int16_t>(slot);
    s.SamplePeriodMs = 1;
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(slot)];
    info.StartTime = start;
    info.SampleCount = samples;
    info.DataMax = info.DisplayMax = 1.2;
    info.DataMin = info.DisplayMin = -1.2;
    info.Color = CurveColors[static_cast<size_t>(slot)];
    info.LineWidth = 1;
    return s;
}

// The vectorised one-thread min/max pass: four samples at a time in two pairs of accumulators. Returns the
// sum of max - min over the lanes, for the caller to keep.
inline float VectorMinMaxPass(const float* values, int64_t count) {
    using TFloat4 = float __attribute__((vector_size(16)));
    constexpr float kInf = std::numeric_limits<float>::infinity();
    TFloat4 low0 = {kInf, kInf, kInf, kInf}, low1 = low0, high0 = -low0, high1 = high0;
    for (int64_t i = 0; i + 8 <= count; i += 8) {
        TFloat4 a, b;
        std::memcpy(&a, values + i, sizeof a);
        std::memcpy(&b, values + i + 4, sizeof b);
        low0 = a < low0 ? a : low0;
        high0 = a > high0 ? a : high0;
        low1 = b < low1 ? b : low1;
        high1 = b > high1 ? b : high1;
    }
    float sum = 0;
    for (int k = 0; k < 4; ++k) sum += std::max(high0[k], high1[k]) - std::min(low0[k], low1[k]);
    return sum;
}

}  // namespace qor::bench
