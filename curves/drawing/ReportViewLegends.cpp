/*
 * Works out where the legend, the graph-mode caption and the rows of non-numeric curves go in an
 * area, and paints the first two. Texts and legend rows come from the global slot and settings
 * tables without a painter; the Draw functions then paint them and restore the painter's pen and
 * font. Slots count from 1, and each legend line carries its slot number, by which the painting
 * finds the curve's buffer and so its colours.
 */
#include "curves/drawing/ReportViewLegends.h"

#include <algorithm>

#include "curves/CurveHoldsSamples.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaGraphMode.h"
#include "curves/drawing/GraphModeCaptions.h"
#include "curves/drawing/PanelSurfaces.h"
#include "model/CurveModel.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr int kReportRowPitch = 10;
constexpr int kReportTimeStrip = 13;
constexpr float kReportValueLimit = 1e12f;
const QColor kReportCaptionRed(255, 0, 0);

// Strips spaces only. Text of nothing but spaces is caught first, as substr throws when it starts
// at npos.
std::string reportLegendTrimmed(const std::string& text) {
    const size_t b = text.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// A bit curve of connection 2, channel 5 reads [2.5]Name; other kinds read [2:5]Name:Comment, with
// the value and unit in brackets after a number curve that has samples.
std::string reportLegendText(int area, int slot) {
    const TCurveSlot& curve = CurveSlots[area][slot];
    const std::string head = "[" + std::to_string(curve.ConnectionNumber);
    const std::string number = std::to_string(curve.ChannelNumber);
    if (curve.ValueKind == kValueKindBit)
        return head + "." + number + "]" + reportLegendTrimmed(curve.Name.str());
    std::string text = head + ":" + number + "]" + curve.Name.str();
    if (!curve.Comment.str().empty()) text += ":" + curve.Comment.str();
    if (curve.ValueKind == kValueKindNumber && CurveHoldsSamples(curve))
        text += "[" + FormatByMagnitude(LastDrawnValue[area][slot], kReportValueLimit, curve.Decimals) +
                curve.Unit.str() + "]";
    return text;
}

}  // namespace

// Counts all non-numeric slots and notes this one's rank on the way. With three of them, bottom
// 200 and no extra rows, the tops are 167, 177 and 187.
int32_t LegendRowTop(int area, int slot, int bottom, int extraRows) {
    int nonNumeric = 0;
    int rank = 0;
    for (int s = 1; s <= CountedSlots(area); ++s) {
        if (CurveSlots[area][s].ValueKind == kValueKindNumber) continue;
        ++nonNumeric;
        if (s == slot) rank = nonNumeric;
    }
    return bottom - (nonNumeric + extraRows - rank) * kReportRowPitch - kReportTimeStrip;
}

std::string GraphModeCaptionText(int area) {
    if (!IsValidArea(area)) return {};
    const std::optional<TGraphMode> mode = AreaGraphMode(AreaSettings[area]);
    return mode ? GraphModeCaption(*mode) : std::string();
}

void DrawGraphModeCaption(int area, QPainter& dc, int left, int, int plotWidth, int scale) {
    if (!IsValidArea(area)) return;
    const QString caption = QString::fromStdString(GraphModeCaptionText(area));
    // The caption ends inside the plot: a long one starts 120 pixels from its right edge, a short one 80,
    // or as far as the whole caption needs.
    const int room =
        std::max(caption.size() >= 21 ? 120 : 80, dc.fontMetrics().horizontalAdvance(caption) + 4);
    // With left 40, scale 50 and plot width 600, a short caption 60 pixels wide starts at 610; one
    // 100 wide needs 104 and starts at 586.
    const int x = left + scale + plotWidth - room;
    dc.save();
    dc.setPen(kReportCaptionRed);
    DrawTextAt(dc, x, AreaSettings[area].AreaHeight - 15, caption);
    dc.restore();
}

std::vector<TLegendLine> CurveLegendLines(int area, int left, int H, int plotWidth, int scale) {
    std::vector<TLegendLine> lines;
    if (!IsValidArea(area) || ShowVariableName == 0) return lines;
    const int pitch = LegendRowPitch;
    const int x = left + scale + 23;
    const int count = CountedSlots(area);
    for (int i = 1; i <= count; ++i) {
        const TCurveSlot& curve = CurveSlots[area][i];
        if (curve.ConnectionNumber < -1 || curve.ChannelNumber <= 0 || curve.BufferIndex <= 0 || 12 * i >= H)
            continue;
        // The row follows the slot number, not the lines added so far, so a skipped slot leaves a
        // gap and the bracket below can compute an earlier slot's row from its number.
        const int y = (i - 1) * pitch + 5;
        if (y >= H - pitch) continue;
        TLegendLine line{i, x, y, reportLegendText(area, i), {}};
        // The clamp matters for a negative width: converted to size_t it would become huge and
        // leave the text uncut.
        line.Text = line.Text.substr(0, static_cast<size_t>(std::max(plotWidth / 6, 0)));
        if (curve.ValueKind == kValueKindNumber) {
            int k = 0;  // the nearest earlier slot with the same curve number
            for (int j = i - 1; j >= 1 && k == 0; --j)
                if (CurveSlots[area][j].ValueKind == kValueKindNumber &&
                    CurveSlots[area][j].CurveNumber == curve.CurveNumber)
                    k = j;
            if (k == 0) {
                line.Mark.emplace_back(x - 16, y + 7, x - 4, y + 7);
            } else {
                const int y1 = pitch * (i - 1) + 13;
                // At pitch 12, slot 4 sharing with slot 2 gets a vertical from y 25 to 49.
                line.Mark.emplace_back(x - 10, pitch * (k - 1) + 13, x - 10, y1);
                line.Mark.emplace_back(x - 10, y1, x - 5, y1);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void DrawCurveLegend(int area, QPainter& dc, int left, int H, int plotWidth, int scale) {
    dc.save();
    dc.setFont(PanelFonts().Scale);
    for (const TLegendLine& line : CurveLegendLines(area, left, H, plotWidth, scale)) {
        const TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[area][line.Slot]);
        if (buffer == nullptr) continue;
        dc.setPen(CurvePen(*buffer));
        for (const QLine& mark : line.Mark) dc.drawLine(mark);
        dc.setPen(CurveColor(*buffer));
        DrawTextAt(dc, line.X, line.Y, PanelText(line.Text));
    }
    dc.restore();
}

}  // namespace qor
