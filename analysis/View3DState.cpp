/*
 * Keeps the 3D view's settings and prepares its frames without touching a window. The camera
 * angles, shifts, style and colour range live in shared globals: the track bar and drag functions
 * write to them, and CurrentCamera copies them for a drawing. Draw3D and ViewMoved take the curve
 * data lock themselves, while DataMarkOf leaves that to its caller. ViewMoved compares the view
 * window and a data mark with what it saw before, so that a timer can ask for a redraw when
 * something has changed.
 */
#include "analysis/View3DState.h"

#include <algorithm>

#include "curves/PanelState.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"

namespace qor {

int32_t View3DReady = 0;
double LastViewBeginTime = 0;
double LastViewEndTime = 0;

namespace view3d {

namespace {

constexpr int kRotationKeys[] = {210, 211, 212, 213};  // "x Rotate" .. "xyz Rotate"

int32_t* angleOf(int bar) {
    switch (bar) {
        case 1:
            return &View3DRotX;
        case 2:
            return &View3DRotY;
        case 3:
            return &View3DRotZ;
        case 4:
            return &View3DRotXYZ;
        default:
            return nullptr;
    }
}

}  // namespace

void ApplyStandView() {
    View3DRotX = 30;
    View3DRotY = -30;
    View3DRotZ = 0;
    View3DRotXYZ = 45;
    View3DPanX = -0.5;
    View3DPanY = -0.2;
    View3DPanZ = 0;
}

bool ApplyRotation(int bar, int position) {
    int32_t* angle = angleOf(bar);
    if (View3DReady == 0 || angle == nullptr) return false;
    *angle = std::clamp(position, -kRotationLimit, kRotationLimit);
    View3DAxisMode = bar == 4 ? 1 : 0;
    return true;
}

int RotationOf(int bar) {
    const int32_t* angle = angleOf(bar);
    return angle != nullptr ? *angle : 0;
}

std::string RotationCaption(int bar, int angle, int language) {
    if (bar < 1 || bar > 4) return {};
    return LangText(language, LangSection::Label, kRotationKeys[bar - 1]) + " " + std::to_string(angle);
}

TCamera3D CurrentCamera() {
    TCamera3D camera;
    camera.ShiftX = View3DPanX;
    camera.ShiftY = View3DPanY;
    camera.RotateX = View3DRotX;
    camera.RotateY = View3DRotY;
    camera.RotateZ = View3DRotZ;
    camera.RotateXYZ = View3DRotXYZ;
    camera.XYZMode = View3DAxisMode != 0;
    return camera;
}

TDrag StartDrag(double x, double y) {
    return {true, x, y, View3DPanX, View3DPanY};
}

void DragTo(const TDrag& drag, double x, double y, int windowWidth, int windowHeight) {
    if (!drag.Active || windowWidth <= 0 || windowHeight <= 0) return;
    // Works from the shifts at the start of the drag, not from the last move, so rounding does not
    // add up: 50 pixels right in a window 400 wide adds 0.25 to the starting shift.
    View3DPanX = drag.ShiftX + (x - drag.X) * 2 / windowWidth;
    // Window y grows downwards and the picture's y upwards, hence the minus.
    View3DPanY = drag.ShiftY - (y - drag.Y) * 2 / windowHeight;
}

int AreaOfEntry(int entry) {
    const int area = entry + 1;
    return area >= 1 && area <= AreaCount && IsValidArea(area) ? area : 0;
}

int AreaToShow() {
    const int selected = std::min<int>(SelectedArea, AreaCount);
    return selected >= 1 && IsValidArea(selected) ? selected : 1;
}

TLegendLabel LegendLabelOf(int area, int slot) {
    TLegendLabel label;
    // Labels stand 16 pixels apart: slot 1 at 6, slot 2 at 22.
    label.Top = 16 * slot - 10;
    const TCurveSlot* s = CurveSlotAt(area, slot);
    if (s == nullptr) return label;
    const std::string name = TrimText(s->Name.str());
    label.Text = "- " + name + "[" + TrimText(s->Unit.str()) + "]";
    label.Width = 6 * static_cast<int>(TrimText(label.Text).size());
    if (const TCurveBufferInfo* info = CurveBufferOf(*s)) label.Color = info->Color;
    return label;
}

int64_t DataMarkOf(int area) {
    // Slot order counts because of the factor 31, and the drawn index goes above the low 32 bits:
    // one curve with 100 samples and drawn index 2 gives 8589934692.
    int64_t mark = 0;
    if (!IsValidArea(area)) return mark;
    for (int slot = 1; slot <= CountedSlots(area); ++slot)
        if (const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]))
            mark = mark * 31 + info->SampleCount + (static_cast<int64_t>(info->LastDrawnIndex) << 32);
    return mark;
}

bool ViewMoved(int area, int64_t& dataMark) {
    // Returns before anything is stored, so a change made while curves load or draw is still
    // reported by a later call.
    if (CurveLoadBusy || CurveDrawBusy) return false;
    const TCurveDataLock lock = LockCurveData();
    const int64_t mark = DataMarkOf(area);
    const bool moved =
        ViewEndTime != LastViewEndTime || ViewBeginTime != LastViewBeginTime || mark != dataMark;
    LastViewBeginTime = ViewBeginTime;
    LastViewEndTime = ViewEndTime;
    dataMark = mark;
    return moved;
}

namespace {

// Marks a time-stamped drawing busy for its lifetime, so that every way out clears the mark.
class TTimeStampedDrawing {
public:
    explicit TTimeStampedDrawing(bool active) : active_(active) {
        if (active_) View3DBusy = true;
    }
    ~TTimeStampedDrawing() {
        if (active_) View3DBusy = false;
    }
    // A copy would clear the mark when it ends, while the drawing still runs.
    TTimeStampedDrawing(const TTimeStampedDrawing&) = delete;
    TTimeStampedDrawing& operator=(const TTimeStampedDrawing&) = delete;

private:
    bool active_;
};

}  // namespace

TFrame3D Draw3D(int area) {
    const bool timeStamped = RealtimeDataMode;
    if (timeStamped && MonitoringOn && OnlineReadBusy) {
        TFrame3D skipped;
        skipped.Presented = false;
        return skipped;
    }
    const TTimeStampedDrawing busy(timeStamped);
    // Declared after the busy mark, so the lock is released first and the mark cleared last; the
    // colour range and the frame are read under this one hold.
    const TCurveDataLock lock = LockCurveData();
    TFrameRequest request;
    request.Area = area;
    request.Style = View3DMode;
    request.Depth = kDepth;
    request.TimeStamped = timeStamped;
    request.Colors = MaxMinCalc3D(area);
    TFrame3D frame;
    try {
        frame = PrepareFrame3D(request);
    } catch (const std::exception&) {
        // A drawing that fails leaves the previous picture; the window stays usable.
        frame = {};
        frame.Presented = false;
        return frame;
    }
    // An area that is not drawn leaves the template's colour range as it was.
    if (frame.Drawn) {
        View3DColorMax = frame.Colors.Max;
        View3DColorMin = frame.Colors.Min;
    }
    return frame;
}

}  // namespace view3d
}  // namespace qor
