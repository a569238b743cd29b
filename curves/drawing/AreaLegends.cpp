/*
 * Builds the caption texts of an area's curves, paints them into the area's picture and records in
 * LegendRowRects where the rows lie. DrawAreaCaption and ComputeLegendRows go through the slots
 * alike: LegendRowApplies decides, LegendRowGeometry places a fixed-width rectangle and
 * SetLegendRowWidth fits it to the text; the first also paints. Slots count from 1. The graph-mode
 * title is separate: its text comes from the area's flags and is painted at the lower right.
 */
#include "curves/drawing/AreaLegends.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "curves/CurveHoldsSamples.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaGraphMode.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/GraphModeCaptions.h"
#include "curves/drawing/PanelSurfaces.h"
#include "datasources/DataFileInfo.h"
#include "datasources/LogicalCurveBinding.h"
#include "datasources/OpenedDataFiles.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr float kValueLimit = 1e12f;
constexpr int32_t kFixedLegendWidth = 50;
// The group mark is painted inside this indent, from 16 to 4 pixels left of the text, so a value
// below 16 would push the mark out of the plot on the left.
constexpr int kLegendTextIndent = 23;
// The legend's word for a logical curve that computes nothing, by the reason (Label keys).
int LogicalProblemKey(TLogicalCurveProblem problem) {
    switch (problem) {
        case TLogicalCurveProblem::Missing: return 990;           // "(logical signal missing)"
        case TLogicalCurveProblem::SharedName: return 875;        // several logicals carry the name
        case TLogicalCurveProblem::DeletedReference: return 874;  // refers to a logical that does not exist
        default: return 0;
    }
}

// Joins the pieces into one text (appending piece by piece, which also keeps GCC 12's -Wrestrict quiet
// about chains of operator+).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

std::string reference(const TCurveSlot& curve, char separator) {
    // The view points at the by-value parameter, and the temporaries of to_string live until the
    // whole expression ends, so joined has copied the pieces before they go away.
    return joined({"[", std::to_string(curve.ConnectionNumber), std::string_view(&separator, 1),
                   std::to_string(curve.ChannelNumber), "]"});
}

// The curve's name, and for a logical curve that computes nothing the words that say why.
std::string curveName(const TCurveSlot& curve) {
    std::string name = curve.Name.str();
    if (const int key = LogicalProblemKey(LogicalCurveProblem(curve)); key != 0)
        name.append(" ").append(LangText(LangSection::Label, key));
    return name;
}

std::string valueText(float value, uint8_t decimals) {
    return FormatByMagnitude(value, kValueLimit, decimals);
}

std::string bitText(float value) {
    return value > 0 ? "1" : "0";
}

// Nearest earlier used slot of the area with the same curve number; 0 when the slot is the first.
int earlierSlotWithNumber(int area, int slot) {
    const int number = CurveSlots[area][slot].CurveNumber;
    // Walking down from the slot finds the nearest match first, so three curves of one number are
    // linked as a chain, 1 to 2 and 2 to 3, and not all to the first.
    for (int s = slot - 1; s >= 1; --s) {
        const TCurveSlot& curve = CurveSlots[area][s];
        if (IsCurveSlotUsed(curve) && curve.CurveNumber == number) return s;
    }
    return 0;
}

// The caption's y in the area picture, and whether it is written at all.
int captionY(int slot) {
    return (slot - 1) * LegendRowPitch + 5;
}

bool captionWritten(int area, int slot) {
    // With a pitch of 12 and a height of 50 the limit is 38: slots 1 to 3 (y 5, 17, 29) are
    // written and slot 4 (y 41) is not. LegendRowApplies still accepts slot 4, as 48 < 50, so it
    // gets a rectangle without a caption.
    return ShowVariableName != 0 && captionY(slot) < AreaSettings[area].AreaHeight - LegendRowPitch;
}

// The first curve of a number gets a short dash; a later one gets an elbow that comes down from
// the earlier row and turns towards its own text. The dash lies at 12 below the row's start and
// the elbow begins at 13, so the two join at x - 10.
void drawGroupMark(int area, int slot, QPainter& dc, int x, int y) {
    const int earlier = earlierSlotWithNumber(area, slot);
    if (earlier == 0) {
        dc.drawLine(x - 16, y + 7, x - 4, y + 7);
        return;
    }
    const int top = LegendRowPitch * (earlier - 1) + 13;
    const int bottom = LegendRowPitch * (slot - 1) + 13;
    dc.drawLine(x - 10, top, x - 10, bottom);
    dc.drawLine(x - 10, bottom, x - 5, bottom);
}

}  // namespace

int32_t LegendTextWidth(const std::string& text) {
    if (LegendFixedWidth) return kFixedLegendWidth;
    // The width is estimated from the byte count and no font is measured: 8 bytes give 40, raised
    // to 50, and 24 bytes give 120.
    return std::max<int32_t>(kFixedLegendWidth, 5 * static_cast<int32_t>(text.size()));
}

bool LegendRowApplies(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    return curve != nullptr && IsCurveSlotUsed(*curve) && curve->BufferIndex > 0 &&
           12 * slot < AreaSettings[area].AreaHeight;
}

TLegendRowRect LegendRowGeometry(int area, int slot) {
    TLegendRowRect rect{};
    const int left = AreaPlotLefts[area] + kLegendTextIndent;
    const int top = AreaTops[area] + (slot - 1) * LegendRowPitch + 7;
    // The eight numbers are two boxes, each as left, top, right, bottom: the upper half of the row
    // in 0 to 3, the lower in 4 to 7, starting one pixel below. With a pitch of 12 and an area top
    // of 0, slot 1 spans 7 to 13 and 14 to 20.
    rect[0] = left;
    rect[1] = top;
    rect[2] = left + kFixedLegendWidth;
    rect[3] = top + LegendRowPitch / 2;
    rect[4] = left;
    rect[5] = rect[3] + 1;
    rect[6] = left + kFixedLegendWidth;
    rect[7] = rect[5] + LegendRowPitch / 2;
    return rect;
}

void SetLegendRowWidth(TLegendRowRect& rect, const std::string& text) {
    // Needs the left edge that LegendRowGeometry has set. A left edge below 1 counts as a row that
    // is not placed, and its right edges become 0. Both halves always get the same right edge.
    rect[6] = rect[4] < 1 ? 0 : rect[4] + LegendTextWidth(text);
    rect[2] = rect[6];
}

std::string PlainCaption(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr) return {};
    std::string caption = reference(*curve, ':');
    const int row = curve->FileRow;
    // The row is checked against the count and against the vector's own size, because the two are
    // separate variables and the index below has to hold for the vector.
    if (DataSourceMode == kDataSourceSideBySide && row >= 0 && row < OpenedDataFileCount &&
        static_cast<size_t>(row) < OpenedDataFiles.size())
        caption.append(ExtractFileNumber(OpenedDataFiles[row].FileName)).append(".");
    caption += curveName(*curve);
    if (!curve->Comment.empty()) caption.append(":").append(curve->Comment.str());
    return caption;
}

std::string LegendUnit(int area, int slot) {
    const TAreaSettings& s = AreaSettings[area];
    std::string unit = CurveSlots[area][slot].Unit.str();
    // The tests overwrite one another, so the last that applies wins: with FftAmplitude in mode 5
    // and FftDb both set, "Hz" is replaced by "DB". The slot is indexed without a check, so
    // callers test it first, as FullCaption does.
    if (s.FftAmplitude && s.SpectrumMode == 5) unit = "Hz";
    if ((s.FftAmplitude && s.SpectrumMode == 4) || s.FftPhase) unit = "Degree";
    if (s.FftDb) unit = "DB";
    return unit;
}

std::string FullCaption(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr) return {};
    std::string caption = PlainCaption(area, slot);
    const float atX1 = CursorY1Values[area][slot];
    const float atX2 = CursorY2Values[area][slot];
    const float last = LastDrawnValue[area][slot];
    if (!CurveHoldsSamples(*curve)) return caption;
    if (curve->ValueKind == kValueKindNumber) {
        const uint8_t decimals = curve->Decimals;
        // The order is the value at x1, at x2, x2 minus x1, then the last drawn value with the
        // unit directly behind it; 1.5 and 4.0 at the cursors give a difference of 2.5.
        caption += joined({"[", valueText(atX1, decimals), "  ", valueText(atX2, decimals), "  ",
                           valueText(atX2 - atX1, decimals), "  ", valueText(last, decimals),
                           LegendUnit(area, slot), "]"});
    } else if (curve->ValueKind == kValueKindBit) {
        // The difference is taken from the raw values, not from the bit texts, so a bit that falls
        // from 1 to 0 between the cursors shows a negative difference.
        caption += joined({"[", bitText(atX1), "  ", bitText(atX2), "  ", FormatFixed(atX2 - atX1, 0), "  ",
                           bitText(last), "]"});
    }
    return caption;
}

std::string LegendRowText(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr) return {};
    // A bit curve leaves early: its reference has a dot, as in "[2.5]", and neither comment nor
    // value is added.
    if (curve->ValueKind == kValueKindBit) return reference(*curve, '.') + TrimText(curveName(*curve));
    std::string text = reference(*curve, ':') + curveName(*curve);
    if (!curve->Comment.empty()) text.append(":").append(curve->Comment.str());
    if (curve->ValueKind == kValueKindNumber && CurveHoldsSamples(*curve))
        text += joined({"[", valueText(LastDrawnValue[area][slot], curve->Decimals), curve->Unit.str(), "]"});
    return text;
}

void ComputeLegendRows(int area) {
    if (!IsValidArea(area)) return;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        if (!LegendRowApplies(area, slot)) continue;
        TLegendRowRect rect = LegendRowGeometry(area, slot);
        // A row whose caption is not written keeps the fixed width that LegendRowGeometry gave it.
        if (captionWritten(area, slot)) SetLegendRowWidth(rect, LegendRowText(area, slot));
        LegendRowRects[area][slot] = rect;
    }
}

void DrawAreaCaption(int area) {
    if (!IsValidArea(area)) return;
    const bool withCursors = ShowX1X2 != 0;
    QImage& picture = AreaImages[area];
    QImage& overlay = AreaOverlays[area];
    const bool drawable = AreaSurfaceReady(area);
    const bool overlayDrawable = drawable && withCursors && overlay.size() == picture.size();
    // The overlay is wiped before the rows are written, or the cursor values of the previous
    // drawing would show through the new ones.
    if (overlayDrawable) overlay.fill(Qt::white);

    // The painters are begun only for surfaces that can be drawn on, and their destructors end
    // them when the function returns. The rectangles are filled even when neither was begun.
    QPainter dc;
    QPainter overlayDc;
    if (drawable) {
        dc.begin(&picture);
        dc.setFont(PanelFonts().Label);
    }
    if (overlayDrawable) {
        overlayDc.begin(&overlay);
        overlayDc.setFont(PanelFonts().Label);
    }
    // This x and captionY are relative to the area's picture, while LegendRowGeometry works in
    // panel coordinates and therefore adds AreaTops.
    const int x = LeftStripWidth + YScaleWidth + kLegendTextIndent;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        if (!LegendRowApplies(area, slot)) continue;
        TLegendRowRect rect = LegendRowGeometry(area, slot);
        if (captionWritten(area, slot)) {
            const TCurveSlot& curve = CurveSlots[area][slot];
            const TCurveBufferInfo* buffer = CurveBufferOf(curve);
            const std::string plain = PlainCaption(area, slot);
            const std::string full = FullCaption(area, slot);
            const int y = captionY(slot);
            if (drawable && buffer != nullptr) {
                dc.setPen(CurvePen(*buffer));
                if (curve.ValueKind == kValueKindNumber) drawGroupMark(area, slot, dc, x, y);
                // The group mark above uses the curve's own pen; setting a plain colour here
                // switches to a solid pen for the text.
                dc.setPen(CurveColor(*buffer));
                DrawTextAt(dc, x, y, PanelText(plain));
                if (overlayDrawable) {
                    overlayDc.setPen(CurveColor(*buffer));
                    DrawTextAt(overlayDc, x, y, PanelText(full));
                }
            }
            SetLegendRowWidth(rect, withCursors ? full : plain);
        }
        LegendRowRects[area][slot] = rect;
    }
}

std::string GraphModeTitleText(int area) {
    if (!IsValidArea(area)) return {};
    const TAreaSettings& s = AreaSettings[area];
    const std::optional<TGraphMode> mode = AreaGraphMode(s);
    if (!mode) return {};
    const auto counted = [&s](TGraphMode shown) {
        return GraphModeCaption(shown) + " " + std::to_string(s.FftPointsShown);
    };
    switch (*mode) {
    case TGraphMode::FftAmplitude: {
        // The amplitude spectrum's mode picks what it shows; the plain spectrum names its count.
        constexpr TGraphMode kSpectrumModes[] = {
            TGraphMode::FftAmplitude,       TGraphMode::PowerSpectralDensity,
            TGraphMode::AverageFluctuation, TGraphMode::FundamentalAmplitude,
            TGraphMode::FundamentalPhase,   TGraphMode::FundamentalFrequency,
            TGraphMode::HalfPeakToPeak};
        // A mode outside 1 to 6 falls back to 0, which keeps the index inside the seven entries.
        // Modes 4 and 5 pick the fundamental phase and frequency, the two for which LegendUnit
        // answers "Degree" and "Hz".
        const int spectrum = s.SpectrumMode >= 1 && s.SpectrumMode <= 6 ? s.SpectrumMode : 0;
        return spectrum == 0 ? counted(TGraphMode::FftAmplitude) : GraphModeCaption(kSpectrumModes[spectrum]);
    }
    case TGraphMode::FftPhase:
    case TGraphMode::FftDb:
    case TGraphMode::FftLowPass:
    case TGraphMode::FftHighPass:
    case TGraphMode::FftBandPass:
    case TGraphMode::FftBandStop:
        return counted(*mode);
    case TGraphMode::Acceleration:
        // The panel calls the acceleration view a derivative.
        return GraphModeCaption(TGraphMode::Derivative);
    default:
        return GraphModeCaption(*mode);
    }
}

void GraphModeTitle(int area, QPainter& dc) {
    const QString title = QString::fromStdString(GraphModeTitleText(area));
    if (title.isEmpty()) return;
    dc.save();
    // The font has to be set before the title is measured, since fontMetrics answers for the
    // painter's current font. The save and restore around it give the caller its own font and pen
    // back.
    dc.setFont(PanelFonts().Label);
    dc.setPen(QColor(255, 0, 0));
    // Right-aligned in the plot, whole whatever the language's characters take.
    const int x = LeftStripWidth + YScaleWidth + PlotWidth - dc.fontMetrics().horizontalAdvance(title) - 4;
    // With no left strip, a scale of 60, a plot of 500 and a title 120 wide, x is 436 and the
    // title ends 4 pixels before the plot's right edge.
    DrawTextAt(dc, x, AreaSettings[area].AreaHeight - 15, title);
    dc.restore();
}

}  // namespace qor
