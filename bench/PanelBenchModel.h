#pragma once
// The curve model of the panel benchmarks: 32 areas of 4 curves with 1,000,000 samples each (random walks
// with some fast noise, ranges set as loaded), drawn on a 1920 x 1080 frame.
//
// Header only: every bench/*.cpp is a program of its own.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelRefresh.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor::bench {

inline constexpr int kAreas = 32;
inline constexpr int kCurvesPerArea = 4;
inline constexpr int64_t kSamples = 1'000'000;
inline constexpr double kPeriodMs = 1.0;
inline const TFrameSize kFrame{1920, 1080, 1080};

// The model, built once: random walks with some fast noise, ranges set as loaded.
inline void buildModel() {
    static bool built = false;
    if (built) return;
    built = true;
    ResetCurveModel();
    ResetPanelState();
    ClearAllAreaCaches();
    ViewPaused = true;
    DataBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    DataEndTime = DataBeginTime + kSamples * kPeriodMs / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    std::mt19937 random(5);
    std::normal_distribution<float> step(0, 1);
    for (int area = 1; area <= kAreas; ++area) {
        for (int slot = 1; slot <= kCurvesPerArea; ++slot) {
            const int buffer = (area - 1) * kCurvesPerArea + slot;
            EnsureCurveBufferIndex(buffer);
            std::vector<float>& values = CurveValues[buffer];
            values.resize(kSamples);
            float level = 0;
            float max = -std::numeric_limits<float>::infinity();
            float min = std::numeric_limits<float>::infinity();
            for (float& v : values) {
                level += step(random) * 0.05f;
                v = level + step(random);
                max = std::max(max, v);
                min = std::min(min, v);
            }
            TCurveSlot& s = CurveSlots[area][slot];
            s.ConnectionNumber = 1;
            s.ChannelNumber = static_cast<int16_t>(buffer);
            s.ValueKind = kValueKindNumber;
            s.BufferIndex = static_cast<int16_t>(buffer);
            s.CurveNumber = 1;
            s.SamplePeriodMs = kPeriodMs;
            s.Name.assign("curve " + std::to_string(buffer));
            TCurveBufferInfo& info = CurveBufferInfos[buffer];
            info.StartTime = DataBeginTime;
            info.SampleCount = static_cast<int32_t>(kSamples);
            info.DisplayMax = info.DataMax = max;
            info.DisplayMin = info.DataMin = min;
            info.Color = CurveColors[slot];
            info.LineWidth = 1;
        }
        AreaSettings[area].TimeView = 1;
    }
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    InitPanelDrawing();
}

}  // namespace qor::bench
