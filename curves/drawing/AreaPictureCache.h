#pragma once
// Reuse of area pictures. An area is not drawn again when nothing its picture depends on changed since the
// last refresh (the view-state snapshot), or when it shows the whole loaded range and a picture of that
// range was kept earlier (the kept whole-range picture). Both tests compare keys: the view options, the
// layout widths, the area's mode and size, and per curve its identity and look.
#include <QImage>

#include <array>
#include <cstdint>

#include "model/CurveModel.h"

namespace qor {

// Graph-mode code of an area: 0 without view flags, otherwise the code of the last set flag in the order
// TimeView 1, ReservedView 2, StandardTimeView 3, TimeAlign 4, Acceleration 5, IntegralFirstCurve 29,
// LengthAlign 6, XYView 7, FftAmplitude 8, FftPhase 9, FftDb 10, SmoothingView 11, DerivationView 12,
// SmoothingDerivationView 13, FftLowPass 14 .. FftBandStop 17, the reserved view flags 18..25, MapView 26,
// XYMapView 27, MultiPositionWidth 28.
int AreaViewCode(int area);

// Identity and look of one drawn curve.
struct TCurveDrawKey {
    int32_t Port = 0;
    uint8_t SlotType = 0;
    int16_t SlotNumber = 0;
    int16_t BufferIndex = 0;
    int16_t CurveNumber = 0;
    int32_t Color = 0;
    uint8_t LineWidth = 0;
    double DataMax = 0;
    double DataMin = 0;
    int32_t VerticalOffset = 0;
    int32_t FirstDrawnIndex = 0;
    int32_t LastDrawnIndex = 0;

    bool sameCurve(const TCurveDrawKey& other) const;  // everything but the drawn index range
};
TCurveDrawKey CurveDrawKeyOf(int area, int slot);

// ---- View-state snapshot of the last refresh ----
struct TAreaSnapshot {
    int ViewCode = 0;
    float YFactor = 0;
    int32_t CurveCount = 0;
    int16_t Height = 0;
    bool GridShown = false;
    std::array<TCurveDrawKey, kSlotsPerArea + 1> Curves{};
};
struct TViewStateSnapshot {
    uint8_t BitCurveHeight = 0;
    uint8_t BitCurveInterval = 0;
    int32_t YScaleWidth = 0;
    int32_t RightStripWidth = 0;
    int16_t BarGraphStyle = 0;
    int32_t PlotWidth = 0;
    int32_t ColorScheme = 0;
    uint8_t ShowYCoordinate = 0;
    uint8_t ShowVariableName = 0;
    uint8_t EnableUPA = 0;
    int16_t ColumnCount = 0;
    int32_t ZoomHistoryCount = 0;
    double ViewBeginTime = 0;
    double ViewEndTime = 0;
    double GridPhaseMs = 0;  // where the time grid and its labels start
    double TimeBase = 0;     // ms per pixel of a view without a time window of its own
    std::array<TAreaSnapshot, kAreaCount + 1> Areas{};
    bool Taken = false;  // false until the first refresh ended
};
extern TViewStateSnapshot ViewStateSnapshot;
// One byte per area: a set byte makes the next AreaViewUnchanged fail once.
extern std::array<uint8_t, kAreaCount + 1> AreaForceRedraw;

void TakeViewSnapshot();
// True when the picture in the area surface is still valid. Clears AreaDirty of the area when it fails.
bool AreaViewUnchanged(int area);
// Everything the area's picture is laid out by is as at the last refresh: the panel's options, the area's
// mode and size, its curves and their look, and a surface of its size. Its samples and window may differ.
bool AreaLayoutUnchanged(int area);

// ---- Kept whole-range pictures ----
struct TAreaCacheKey {
    int ViewCode = 0;
    int32_t RightStripWidth = 0;
    int16_t BarGraphStyle = 0;
    int32_t PlotWidth = 0;
    int32_t ColorScheme = 0;
    uint8_t ShowYCoordinate = 0;
    uint8_t ShowVariableName = 0;
    bool GridShown = false;
    uint8_t EnableUPA = 0;
    uint8_t LimitLinesOn = 0;
    double DataBeginTime = 0;
    double DataEndTime = 0;
    double ViewBeginTime = 0;
    double ViewEndTime = 0;
    double GridPhaseMs = 0;  // where the time grid and its labels start
    double TimeBase = 0;     // ms per pixel of a view without a time window of its own
    int32_t CurveCount = 0;
    float YFactor = 0;
    int16_t Height = 0;
    uint8_t BitCurveHeight = 0;
    uint8_t BitCurveInterval = 0;
    bool operator==(const TAreaCacheKey&) const = default;
};
TAreaCacheKey CurrentAreaCacheKey(int area);

struct TKeptAreaPicture {
    bool HasKey = false;
    TAreaCacheKey Key;
    std::array<TCurveDrawKey, kSlotsPerArea + 1> Curves{};
    QImage Picture;
};
extern std::array<TKeptAreaPicture, kAreaCount + 1> KeptAreaPictures;
// One byte per area: a set byte makes the next RestoreAreaCache fail once.
extern std::array<uint8_t, kAreaCount + 1> AreaCacheInvalid;

// True when the kept whole-range picture was copied into the area surface; begin/end are the area's window.
bool RestoreAreaCache(int area, double begin, double end);
class TSurfaceWrites;
// Keeps one curve's key (slot 1..116) or the area key and picture (slot 0) when the window is the whole
// loaded range. With `copies`, the picture's copy is added to them (made with the other areas').
void SaveAreaCache(int area, int slot, double begin, double end, TSurfaceWrites* copies = nullptr);

// Forgets what the area has drawn and kept: its kept picture and area key, its snapshot entries and the
// keys of its first `slotCount` curves.
void ResetAreaCache(int area, int slotCount = kSlotsPerArea);
// Area `to` takes over the kept picture, keys, snapshot and picture of area `from`.
void CopyAreaDrawState(int from, int to);
// Forgets every kept picture and the snapshot.
void ClearAllAreaCaches();

}  // namespace qor
