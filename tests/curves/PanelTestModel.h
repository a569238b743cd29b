/*
 * Builds the global curve model that panel tests run on, without any data source. A test calls
 * resetPanelModel first, describes curves with numberCurve, bitCurve or textCurve and the chained
 * modifiers, and hands them to addTestCurve. That fills a slot and its buffer and brings the area
 * counts up to date, so a layout can follow at once. The slot number it returns leads back to the
 * buffer through bufferOf.
 */
#pragma once
// Small curve models for the panel tests: areas filled slot by slot with buffers of known samples.
#include <string>
#include <vector>

#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qortest {

// A fresh model and panel state; the data and view range is one minute from 2024-03-01 10:00.
inline void resetPanelModel() {
    // The resets come first, since the flags, times and border below are test values that must
    // stand after them.
    qor::ResetCurveModel();
    qor::ResetPanelState();
    qor::ClearAllAreaCaches();
    qor::AreaDrawCounts = {};
    qor::ViewPaused = true;
    qor::RealtimeDataMode = false;
    qor::CurveDrawBusy = false;
    qor::CurveLoadBusy = false;
    qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
    // Times count in days, so a minute is 60000 ms divided by the milliseconds of a day. At the
    // default period of 100 ms, 600 samples span it.
    qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
    qor::ViewBeginTime = qor::DataBeginTime;
    qor::ViewEndTime = qor::DataEndTime;
    // The bare 2 in expected sizes is this border counted on both sides.
    qor::FrameBorder = 1;
}

struct TTestCurve {
    int Kind = qor::kValueKindNumber;
    int CurveNumber = 1;  // ignored for bit and text curves
    double PeriodMs = 100;
    std::vector<float> Values;
    std::vector<std::string> Texts;
    double Max = 1;  // display range
    double Min = 0;
    int32_t Color = 0x0000FF;  // red (0x00BBGGRR)
    std::string Name = "signal";

    // Like the other modifiers this changes a copy, so calls can be chained and a base curve used
    // again.
    TTestCurve numbered(int number) const {
        TTestCurve c = *this;
        c.CurveNumber = number;
        return c;
    }
    TTestCurve named(std::string name) const {
        TTestCurve c = *this;
        c.Name = std::move(name);
        return c;
    }
    TTestCurve coloured(int32_t color) const {
        TTestCurve c = *this;
        c.Color = color;
        return c;
    }
    // The maximum comes first.
    TTestCurve ranged(double max, double min) const {
        TTestCurve c = *this;
        c.Max = max;
        c.Min = min;
        return c;
    }
    TTestCurve period(double ms) const {
        TTestCurve c = *this;
        c.PeriodMs = ms;
        return c;
    }
};

inline TTestCurve numberCurve(std::vector<float> values) {
    TTestCurve c;
    c.Values = std::move(values);
    return c;
}
inline TTestCurve bitCurve(std::vector<float> values) {
    TTestCurve c = numberCurve(std::move(values));
    c.Kind = qor::kValueKindBit;
    return c;
}
inline TTestCurve textCurve(std::vector<std::string> texts) {
    TTestCurve c;
    c.Kind = qor::kValueKindText;
    c.Texts = std::move(texts);
    return c;
}

// Puts the curve into the next free slot of the area, with buffer index = area x 10 + slot.
inline int addTestCurve(int area, const TTestCurve& c) {
    int slot = 1;
    while (qor::IsCurveSlotUsed(qor::CurveSlots[area][slot])) ++slot;
    // Area 2, slot 3 gets buffer 23. Indexes stay distinct for up to ten curves in an area; an
    // eleventh in area 1 would share 21 with area 2.
    const int buffer = area * 10 + slot;
    // Must come before the writes below, which index the buffer arrays directly.
    qor::EnsureCurveBufferIndex(buffer);
    qor::TCurveSlot& s = qor::CurveSlots[area][slot];
    s.ConnectionNumber = 1;
    s.ChannelNumber = static_cast<int16_t>(slot);
    s.ValueKind = static_cast<uint8_t>(c.Kind);
    s.BufferIndex = static_cast<int16_t>(buffer);
    s.CurveNumber = static_cast<int16_t>(c.Kind == qor::kValueKindNumber ? c.CurveNumber : 0);
    s.TextLength = 8;
    s.SamplePeriodMs = c.PeriodMs;
    s.Name.assign(c.Name);
    qor::TCurveBufferInfo& b = qor::CurveBufferInfos[buffer];
    b.StartTime = qor::DataBeginTime;
    b.DisplayMax = c.Max;
    b.DisplayMin = c.Min;
    // The data range is copied from the display range and not measured, so a curve holding only 0
    // still reports a maximum of 1.
    b.DataMax = c.Max;
    b.DataMin = c.Min;
    b.Color = c.Color;
    b.LineWidth = 1;
    if (c.Kind == qor::kValueKindText) {
        qor::CurveStrings[buffer] = c.Texts;
        b.SampleCount = static_cast<int32_t>(c.Texts.size());
    } else {
        qor::CurveValues[buffer] = c.Values;
        b.SampleCount = static_cast<int32_t>(c.Values.size());
    }
    // Each added curve turns its area back to the time axis, so a test that wants another view
    // sets it after adding.
    qor::AreaSettings[area].TimeView = 1;
    qor::AreaSettings[area].StandardTimeView = 1;
    // The counts depend on the used slots, so they are taken once the new slot is filled.
    qor::CountAreaCurves();
    qor::AreaCount = qor::CountUsedAreas();
    return slot;
}

inline qor::TCurveBufferInfo& bufferOf(int area, int slot) {
    return qor::CurveBufferInfos[qor::CurveSlots[area][slot].BufferIndex];
}

}  // namespace qortest
