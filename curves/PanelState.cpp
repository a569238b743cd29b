/*
 * Defines the globals that the panel's layout, drawing and cursor code share, and puts them back
 * to their start values on request. Layout results hold no usable geometry until LayoutAreas has
 * written them. Each start value is given twice, in its definition and in ResetPanelState, and the
 * two have to stay alike. The colour helpers keep no state: they turn a scheme number or a packed
 * colour into a QColor.
 */
#include "curves/PanelState.h"

namespace qor {

namespace {

constexpr float kPanelDefaultYFactor = 0.96f;

std::array<float, kAreaCount + 1> defaultYFactors() {
    // Declared without values, so the fill is what gives every element, the unused 0 included, its
    // 0.96.
    std::array<float, kAreaCount + 1> factors;
    factors.fill(kPanelDefaultYFactor);
    return factors;
}

}  // namespace

int32_t FrameBorder = 30;
int32_t PanelWidth = 0;
int32_t PanelHeight = 0;
int32_t PanelDrawWidth = 0;
int32_t PanelDrawHeight = 0;
int32_t LeftStripWidth = 16;
int32_t YScaleWidth = 60;
int32_t RightStripWidth = 0;
int32_t PlotWidth = kMinPlotWidth;
int32_t PlotWidthSixth = 0;
int32_t AreaColumnWidth = 0;
std::array<int32_t, kAreaCount + 1> AreaYScaleModes{};
int32_t MaxYScaleCount = 0;
int32_t MaxAreaCurveCount = 0;
int16_t ColumnCount = 1;
int16_t RowsPerColumn = 1;
std::array<uint8_t, kMaxColumns + 1> ColumnAreaCounts{};
std::array<int32_t, kMaxColumns + 1> ColumnPlotLefts{};
std::array<int32_t, kMaxColumns + 1> ColumnLefts{};
std::array<int32_t, kAreaCount + 1> AreaPlotLefts{};
std::array<int32_t, kAreaCount + 1> AreaColumnLefts{};
std::array<int32_t, kAreaCount + 1> AreaTops{};
std::array<int32_t, kAreaCount + 1> AreaBottoms{};
std::array<TPixelRect, kAreaCount + 1> AreaPlotRects{};
std::array<int32_t, kAreaCount + 1> CursorLineTops{};
std::array<int32_t, kAreaCount + 1> CursorLineBottoms{};
int16_t VScrollBarWidth = 17;

uint8_t ShowYCoordinate = 1;
uint8_t ShowVariableName = 1;
uint8_t ShowX1X2 = 0;
uint8_t ShowY1Y2 = 0;
uint8_t ValueDisplayOn = 0;
uint8_t YMarkOn = 0;
int32_t BarGraphOn = 0;
int16_t BarGraphStyle = 3;
int32_t ColorScheme = 4;
std::array<float, kAreaCount + 1> AreaYFactors = defaultYFactors();
uint8_t ShowMicroseconds = 0;
int32_t ReciprocalFrequency = 0;
uint8_t BitCurveHeight = 6;
uint8_t BitCurveInterval = 3;
uint8_t EnableUPA = 0;
uint8_t LegendRowPitch = 16;
uint8_t LargeNameFont = 0;
bool LegendFixedWidth = false;
uint8_t UiCharset = 1;
uint8_t DrawAllXCurves = 0;

double AutoScaleTimeLimit = 600000.0;
std::array<uint8_t, kAreaCount + 1> AreaRescaleRequests{};

// 2000 ms over 100 pixels would be 20 ms per pixel, but ViewMsPerPixel still starts at 0, so a
// division by it must wait until a view has set it.
double GridStepMs = 2000.0;
double ViewMsPerPixel = 0;
double GridPhaseMs = 0;
double XRangeLow = 0;
double XRangeHigh = 0;

std::array<TSlotInts, kAreaCount + 1> LastCurveY{};
std::array<TSlotInts, kAreaCount + 1> CurveTopMargin{};
std::array<TSlotFloats, kAreaCount + 1> LastDrawnValue{};
std::array<TSlotFloats, kAreaCount + 1> CursorY1Values{};
std::array<TSlotFloats, kAreaCount + 1> CursorY2Values{};
std::array<std::array<TLegendRowRect, kSlotsPerArea + 1>, kAreaCount + 1> LegendRowRects{};

int32_t CursorX1Pos = 0;
int32_t CursorX2Pos = 0;
int32_t SelectedArea = 0;

// Atomic flags can be set and read from different threads without a data race; the plain variables
// after them, such as DragButtonDown and StatGridDirty, give no such guarantee.
std::atomic<bool> ProgramClosing{false};
std::atomic<bool> ComposeBusy{false};
std::atomic<bool> AreaRemoveBusy{false};
std::atomic<bool> ViewResetBusy{false};
std::atomic<bool> ColumnSwitchBusy{false};
std::atomic<bool> AreaMoveBusy{false};
std::atomic<bool> RubberBandActive{false};
bool DragButtonDown = false;
int32_t X1Grabbed = 0;
int32_t X2Grabbed = 0;
uint8_t StatGridDirty = 0;
float MoldWidthOffset = 0;
float MoldMaxWidth = 0;

namespace {

// Scheme 1 and 4 draw on black, 2 and 3 on white; the grid is a shade away from the background.
bool schemeIsDark(int scheme) {
    // Every number other than 2 and 3 counts as dark, so 0 or 5 also gives a black background
    // instead of an error.
    return scheme != 2 && scheme != 3;
}

}  // namespace

QColor BackgroundColor() {
    return QColor::fromRgb(kPanelGrey);
}

QColor SchemeBackgroundColor(int scheme) {
    return schemeIsDark(scheme) ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QColor SchemeGridColor(int scheme) {
    return schemeIsDark(scheme) ? QColor(26, 26, 26) : QColor(230, 230, 230);
}

// Red sits in the lowest byte, the reverse of QRgb, so the bytes are taken apart one by one:
// 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
QColor ColorFromColorRef(int32_t colorRef) {
    const auto value = static_cast<uint32_t>(colorRef);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void ResetPanelState() {
    FrameBorder = 30;
    // The old geometry is gone from here on; LayoutAreas has to run before positions are read
    // again.
    PanelWidth = PanelHeight = PanelDrawWidth = PanelDrawHeight = 0;
    LeftStripWidth = 16;
    YScaleWidth = 60;
    RightStripWidth = 0;
    PlotWidth = kMinPlotWidth;
    PlotWidthSixth = 0;
    AreaColumnWidth = 0;
    AreaYScaleModes.fill(0);
    MaxYScaleCount = MaxAreaCurveCount = 0;
    ColumnCount = 1;
    RowsPerColumn = 1;
    ColumnAreaCounts.fill(0);
    ColumnPlotLefts.fill(0);
    ColumnLefts.fill(0);
    AreaPlotLefts.fill(0);
    AreaColumnLefts.fill(0);
    AreaTops.fill(0);
    AreaBottoms.fill(0);
    AreaPlotRects.fill(TPixelRect{});
    CursorLineTops.fill(0);
    CursorLineBottoms.fill(0);
    VScrollBarWidth = 17;

    ShowYCoordinate = 1;
    ShowVariableName = 1;
    ShowX1X2 = ShowY1Y2 = ValueDisplayOn = YMarkOn = 0;
    BarGraphOn = 0;
    BarGraphStyle = 3;
    ColorScheme = 4;
    AreaYFactors.fill(kPanelDefaultYFactor);
    ShowMicroseconds = 0;
    ReciprocalFrequency = 0;
    BitCurveHeight = 6;
    BitCurveInterval = 3;
    EnableUPA = 0;
    LegendRowPitch = 16;
    LargeNameFont = 0;
    LegendFixedWidth = false;
    UiCharset = 1;
    DrawAllXCurves = 0;
    AutoScaleTimeLimit = 600000.0;
    AreaRescaleRequests.fill(0);

    GridStepMs = 2000.0;
    ViewMsPerPixel = GridPhaseMs = 0;
    XRangeLow = XRangeHigh = 0;

    // The reference matters: without it a copy of each row would be cleared and the global left as
    // it was.
    for (auto& area : LastCurveY) area.fill(0);
    for (auto& area : CurveTopMargin) area.fill(0);
    for (auto& area : LastDrawnValue) area.fill(0);
    for (auto& area : CursorY1Values) area.fill(0);
    for (auto& area : CursorY2Values) area.fill(0);
    for (auto& area : LegendRowRects) area.fill(TLegendRowRect{});

    CursorX1Pos = CursorX2Pos = SelectedArea = 0;
    // Each flag is stored on its own, so another thread can see some cleared and others not yet.
    // An operation still running loses its busy mark here.
    ProgramClosing = false;
    ComposeBusy = false;
    AreaRemoveBusy = false;
    ViewResetBusy = false;
    ColumnSwitchBusy = false;
    AreaMoveBusy = false;
    RubberBandActive = false;
    DragButtonDown = false;
    X1Grabbed = X2Grabbed = 0;
    StatGridDirty = 0;
    // Zero is the start value, not the kDefault constants of the header.
    MoldWidthOffset = MoldMaxWidth = 0;
}

}  // namespace qor
