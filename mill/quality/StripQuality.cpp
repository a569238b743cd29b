/*
 * Finds the samples of one strip in an area's curves and turns them into statistics, texts, a
 * report name, placeholder values, a deviation chart and a barcode picture. FindStrip fills the
 * TStripRun whose index range and times the other steps read. DrawStripDeviation writes the length
 * range into the settings, and StripBodyStatistics and StripPlaceholders read it from there, so
 * the range must be set before they run. Curve samples are reached through helpers that expect the
 * curve data to be held and give null for what is absent, which callers skip or show as empty
 * text.
 */
#include "mill/quality/StripQuality.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/PanelState.h"
#include "curves/dialogs/DataFind.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelSurfaces.h"
#include "mill/BarcodeControl.h"
#include "mill/WordReport.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

// The functions below take their settings as a parameter and do not read this object themselves.
TStripSettings StripSettings;

namespace {

// Curves are found by position alone, so the area has to carry its curves in exactly these slots.
constexpr int kStripLengthSlot = 1;
constexpr int kStripDeviationSlot = 2;
constexpr int kStripWidthSlot = 3;
constexpr int kStripThicknessSlot = 4;
constexpr int kStripWidthSetSlot = 5;
constexpr int kStripCoilSlot = 6;
constexpr int kStripAlloySlot = 7;
// Start value for the searches of maximum and minimum. If the minimum is still above the maximum
// afterwards, no sample was taken.
constexpr float kStripFloatMax = 3.4e38f;

// The report reads the strip's samples with the curve data held (TakenWithCurveData).
const std::vector<float>* stripSlotValues(int area, int slot) {
    ExpectCurveDataHeld("a curve's samples read for a strip report");
    // Presence is tested before CurveSlots is indexed with the same numbers.
    if (!StripSlotPresent(area, slot)) return nullptr;
    const int index = CurveSlots[area][slot].BufferIndex;
    if (index < 0 || static_cast<size_t>(index) >= CurveValues.size()) return nullptr;
    // The pointer leads into the shared buffer, not to a copy, so it may be used only while the
    // curve data stays held.
    return &CurveValues[static_cast<size_t>(index)];
}

const std::vector<std::string>* stripSlotTexts(int area, int slot) {
    ExpectCurveDataHeld("a curve's texts read for a strip report");
    // For a text slot the buffer index counts into CurveStrings instead of CurveValues, so the
    // kind must be checked before the index is used.
    if (!StripSlotPresent(area, slot) || CurveSlots[area][slot].ValueKind != kValueKindText) return nullptr;
    const int index = CurveSlots[area][slot].BufferIndex;
    if (index < 0 || static_cast<size_t>(index) >= CurveStrings.size()) return nullptr;
    return &CurveStrings[static_cast<size_t>(index)];
}

// The index of a slot's sample at the strip start: the start index on slot 1's sample grid, else by time.
int64_t stripStartIndexOf(int area, int slot, const TStripRun& run) {
    // Slots with equal sample periods share indexes. Otherwise run.StartTime is needed, so
    // FindStrip must have set it. The area must already be known to be valid, as CurveSlots is
    // indexed unchecked.
    if (CurveSlots[area][slot].SamplePeriodMs == CurveSlots[area][kStripLengthSlot].SamplePeriodMs)
        return run.Start;
    return TimeToSampleIndex(area, slot, run.StartTime);
}

// Takes a wide signed index so that callers can ask for a neighbour without a check of their own:
// with 100 samples, index 100 and index -1 both give null.
template <typename T>
const T* stripSampleAt(const std::vector<T>* samples, int64_t index) {
    if (samples == nullptr || index < 0 || index >= static_cast<int64_t>(samples->size())) return nullptr;
    return &(*samples)[static_cast<size_t>(index)];
}

// A text of blanks only becomes empty, which StripReportName then treats as a missing part.
std::string stripTrimmed(const std::string& text) {
    const size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

bool StripSlotPresent(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    return curve != nullptr && curve->ConnectionNumber > 0 && curve->ChannelNumber > 0 &&
           slot <= CountedSlots(area);
}

// Sets the run to the samples around the view that meet the criterion on the length curve. With
// ">" 10 and lengths 0, 0, 12, 15, 20, 0, a view from index 3 to 4 walks out to 1 and 5 and gives
// 2 to 4; a view from 0 to 5 walks inwards and gives the same. Without length samples the run
// stays untouched.
void FindStrip(int area, const std::string& criterion, float threshold, TStripRun& run) {
    const std::vector<float>* v = stripSlotValues(area, kStripLengthSlot);
    const TCurveBufferInfo* buffer =
        IsValidArea(area) ? CurveBufferOf(CurveSlots[area][kStripLengthSlot]) : nullptr;
    if (v == nullptr || buffer == nullptr) return;
    // The smaller of the vector's size and the recorded count limits the search, so no index
    // passes either; a negative count is taken as 0.
    const int64_t n = std::min<int64_t>(static_cast<int64_t>(v->size()), std::max(buffer->SampleCount, 0));
    if (n < 1) return;
    const bool above = criterion == ">";
    // For any other criterion the caller's Start and End are kept, and just their times are worked
    // out below.
    if (above || criterion == "<") {
        // Both comparisons are strict, so a sample equal to the threshold lies outside the strip.
        const auto inside = [&](int64_t i) {
            const float x = (*v)[static_cast<size_t>(i)];
            return above ? x > threshold : x < threshold;
        };
        int64_t i = std::clamp<int64_t>(TimeToSampleIndex(area, kStripLengthSlot, ViewBeginTime), 0, n - 1);
        if (inside(i)) {
            while (inside(i) && i > 0) --i;
            run.Start = static_cast<int32_t>(i + 1);
        } else {
            while (!inside(i) && i < n - 1) ++i;
            run.Start = static_cast<int32_t>(i);
        }
        // The end is searched separately from the view's end. If no sample meets the criterion,
        // Start runs to the last index and End to 0, which for more than one sample is an empty
        // run that the loops below pass over.
        i = std::clamp<int64_t>(TimeToSampleIndex(area, kStripLengthSlot, ViewEndTime), 0, n - 1);
        if (inside(i)) {
            while (inside(i) && i < n - 1) ++i;
            run.End = static_cast<int32_t>(i - 1);
        } else {
            while (!inside(i) && i > 0) --i;
            run.End = static_cast<int32_t>(i);
        }
    }
    // Taken from the final indexes, since the start texts and the reported duration depend on
    // these times.
    run.StartTime = SampleOwnTime(area, kStripLengthSlot, run.Start);
    run.EndTime = SampleOwnTime(area, kStripLengthSlot, run.End);
}

// The maximum comes first in the pair, an order DrawStripDeviation relies on when it unpacks it. A
// run without samples gives 0 and 0.
std::pair<float, float> StripLengthRange(int area, const TStripRun& run) {
    float max = -kStripFloatMax;
    float min = kStripFloatMax;
    const std::vector<float>* len = stripSlotValues(area, kStripLengthSlot);
    for (int64_t i = run.Start; i <= run.End; ++i) {
        const float* x = stripSampleAt(len, i);
        if (x == nullptr) continue;
        max = std::max(max, *x);
        min = std::min(min, *x);
    }
    if (min > max) return {0.0f, 0.0f};
    return {max, min};
}

// Means and the tolerance share are weighted by the length each sample covers, not by sample
// count. A deviation of 2 over a length of 1 and of 5 over a length of 3 give a mean of 17 / 4 =
// 4.25; with a tolerance of 3 the share is 25 percent.
TStripStatistics StripBodyStatistics(int area, const TStripRun& run, const TStripSettings& settings) {
    TStripStatistics s;
    const std::vector<float>* len = stripSlotValues(area, kStripLengthSlot);
    const std::vector<float>* dev = stripSlotValues(area, kStripDeviationSlot);
    const std::vector<float>* wid = stripSlotValues(area, kStripWidthSlot);
    double max = -kStripFloatMax;
    double min = kStripFloatMax;
    double sumDeviation = 0;
    double sumWidth = 0;
    double inTolerance = 0;
    if (dev != nullptr) {
        // Needs LengthMax from the settings: with 500 and a tail of 20 the body ends at 480.
        const float bodyEnd = settings.LengthMax - settings.TailLength;
        for (int64_t i = run.Start; i <= run.End; ++i) {
            const float* x = stripSampleAt(len, i);
            const float* d = stripSampleAt(dev, i);
            const float* w = stripSampleAt(wid, i);
            // All three curves are read at the same index with no conversion by time, so they must
            // share one sample grid. If the width curve is absent, every sample is skipped and the
            // results stay 0.
            if (x == nullptr || d == nullptr || w == nullptr) continue;
            // Samples exactly on the head or tail limit are left out.
            if (!(settings.HeadLength < *x && *x < bodyEnd)) continue;
            const float* next = stripSampleAt(len, i + 1);
            // The absolute value keeps the weight positive when the length counts down. The last
            // sample of the buffer has no successor and weighs 0, so it can move the extremes but
            // not the means.
            const double step = next != nullptr ? std::fabs(static_cast<double>(*next) - *x) : 0.0;
            max = std::max<double>(max, *d);
            min = std::min<double>(min, *d);
            sumDeviation += step * *d;
            sumWidth += step * *w;
            s.BodyLength += step;
            if (std::fabs(*d) <= settings.DeviationTolerance) inTolerance += step;
        }
    }
    if (min > max) max = min = 0;
    s.DeviationMax = max;
    s.DeviationMin = min;
    // With no length covered, the means and the share keep their initial values instead of being
    // divided by zero.
    if (s.BodyLength > 0) {
        s.MeanDeviation = sumDeviation / s.BodyLength;
        s.InTolerancePercent = 100 * inTolerance / s.BodyLength;
        s.MeanWidth = sumWidth / s.BodyLength;
    }
    return s;
}

TStripTexts StripStartTexts(int area, const TStripRun& run) {
    TStripTexts t;
    const auto number = [&](int slot, int decimals) {
        const float* v = stripSampleAt(stripSlotValues(area, slot), stripStartIndexOf(area, slot, run));
        return v != nullptr ? FormatFixed(*v, decimals) : std::string();
    };
    const auto text = [&](int slot) {
        // Slots beyond those the area counts give an empty text before any index is worked out.
        if (CountedSlots(area) < slot) return std::string();
        const std::string* s = stripSampleAt(stripSlotTexts(area, slot), stripStartIndexOf(area, slot, run));
        return s != nullptr ? stripTrimmed(*s) : std::string();
    };
    // Must stand before the first use of the two lambdas, which index CurveSlots by area directly.
    if (!IsValidArea(area)) return t;
    t.Thickness = number(kStripThicknessSlot, 2);
    t.Width = number(kStripWidthSetSlot, 0);
    t.CoilId = text(kStripCoilSlot);
    t.Alloy = text(kStripAlloySlot);
    return t;
}

std::string StripReportName(const TStripTexts& texts, double startTime, const std::string& extension) {
    std::string thickness = texts.Thickness;
    // Works on a copy, so "2.50" becomes "2_50" in the name while the placeholder keeps its point.
    std::replace(thickness.begin(), thickness.end(), '.', '_');
    // The parts the strip has, one blank apart: a missing coil id or alloy code leaves no blank, and the
    // "x" stands only between a thickness and a width.
    const std::string size =
        thickness.empty() || texts.Width.empty() ? thickness + texts.Width : thickness + "x" + texts.Width;
    std::string name;
    // Each part brings its own trailing blank, so the time can follow directly. Coil "C123", no
    // alloy, "2.50" and "1250" give "C123 2_50x1250 " and then the time.
    for (const std::string* part : {&texts.CoilId, &texts.Alloy, &size})
        if (!part->empty()) name += *part + " ";
    return name + ReportTimeText(startTime, "yyyyMMdd_hhmmss") + extension;
}

// Other characters are replaced, not removed, so the length and the places of the digits stay:
// "A12-7" becomes "01207".
std::string DigitsOnly(const std::string& text) {
    std::string digits = text;
    for (char& c : digits)
        if (c < '0' || c > '9') c = '0';
    return digits;
}

std::vector<std::pair<std::string, std::string>> StripPlaceholders(const TStripTexts& texts,
                                                                   const TStripStatistics& statistics,
                                                                   const TStripSettings& settings,
                                                                   const TStripRun& run) {
    // The span of the length curve. The body length below is this span less head and tail, so 500
    // with 10 and 20 gives 470.0; it is not the summed BodyLength of the statistics.
    const double stripLength = static_cast<double>(settings.LengthMax) - settings.LengthMin;
    // Run times are in days, hence the factor 86400 for the duration: 0.002 days are written as
    // 173 seconds.
    return {
        {"<User>", texts.CoilId},
        {"<Coil No>", texts.CoilId},
        {"<Kind>", texts.Alloy},
        {"<Thickness>", texts.Thickness},
        {"<Width>", texts.Width},
        {"<Average thickness Deviation>", FormatFixed(statistics.MeanDeviation, 1)},
        {"<Min thickness Deviation>", FormatFixed(statistics.DeviationMin, 1)},
        {"<Max thickness Deviation>", FormatFixed(statistics.DeviationMax, 1)},
        {"<Strip length>", FormatFixed(stripLength, 1)},
        {"<Strip width>", FormatFixed(statistics.MeanWidth, 1)},
        {"<HL>", FormatFixed(settings.HeadLength, 1)},
        {"<TL>", FormatFixed(settings.TailLength, 1)},
        {"<BL>", FormatFixed(stripLength - settings.HeadLength - settings.TailLength, 1)},
        {"<Tolerance>", FormatFixed(settings.DeviationTolerance, 1)},
        {"<Percent>", FormatFixed(statistics.InTolerancePercent, 2)},
        {"<Start time of recording>", ReportTimeText(run.StartTime, "yyyy-MM-dd  hh:mm:ss")},
        {"<Duration>", FormatFixed((run.EndTime - run.StartTime) * 86400, 0)},
    };
}

void DrawStripDeviation(int area, QPainter& dc, double ymax, double ymin, int W, int H, const TStripRun& run,
                        TStripSettings& settings) {
    // The range is stored in the caller's settings even when no curve can be drawn afterwards.
    std::tie(settings.LengthMax, settings.LengthMin) = StripLengthRange(area, run);
    const double lengthMax = settings.LengthMax;
    const double lengthMin = settings.LengthMin;
    dc.save();
    dc.fillRect(QRect(0, 0, W - 1, H - 1), Qt::white);
    dc.setPen(Qt::black);
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(QRect(QPoint(30, 0), QPoint(W - 2, H - 21)));
    dc.setFont(CellHeightFont(QStringLiteral("Arial"), 14));
    dc.setPen(SchemeGridColor(ColorScheme));
    // The plot leaves 30 pixels at the left and 20 at the bottom for the scale texts.
    const int plotH = H - 20;
    const int sy = plotH / 10;
    const int sx = (W - 30) / 10;
    DrawTextAt(dc, 0, 0, QStringLiteral("(um)"));
    DrawTextAt(dc, W - 16, H - 16, QStringLiteral("(m)"));
    for (int k = 1; k <= 10; ++k) {
        dc.drawLine(31, k * sy, W - 2, k * sy);
        // Only every second line is labelled, with the value of the line above it: from 50 down to
        // -50, k = 2 writes 40 at the first grid line.
        if (k % 2 == 0)
            DrawTextAt(dc, 0, (k - 1) * sy - 7,
                       QString::asprintf("%4.0f", ymax - (ymax - ymin) / 10 * (k - 1)));
        dc.drawLine(30 + k * sx, 1, 30 + k * sx, H - 21);
        // Labels start at the left border with the smallest length and stop one step short of the
        // right end, where the unit stands.
        DrawTextAt(dc, (k - 1) * sx + 20, H - 16,
                   QString::asprintf("%4.0f", lengthMin + (lengthMax - lengthMin) / 10 * (k - 1)));
    }
    const std::vector<float>* len = stripSlotValues(area, kStripLengthSlot);
    const std::vector<float>* dev = stripSlotValues(area, kStripDeviationSlot);
    const TCurveBufferInfo* buffer =
        IsValidArea(area) ? CurveBufferOf(CurveSlots[area][kStripLengthSlot]) : nullptr;
    // A strip without a length scale (all lengths equal) has no curve to draw.
    if (dev != nullptr && buffer != nullptr && run.End > run.Start && lengthMax > lengthMin && ymax > ymin) {
        dc.setPen(CurvePen(*buffer));
        int previousX = -100;
        int lo = 100000, hi = -100000;
        QPoint at;
        bool moved = false;
        for (int64_t j = run.Start; j <= run.End; ++j) {
            const float* x = stripSampleAt(len, j);
            const float* d = stripSampleAt(dev, j);
            if (x == nullptr || d == nullptr) continue;
            // Scales the length to the plot's width and adds the left margin: with W = 330 and
            // lengths from 0 to 600, a length of 300 falls on column 180.
            const int px =
                static_cast<int>(std::lround((*x - lengthMin) * (W - 30) / (lengthMax - lengthMin))) + 30;
            // Values outside the scale are drawn along the border instead of leaving the plot. A
            // value equal to ymin would land on H - 20 and is moved up one pixel onto the frame.
            const int py = std::clamp(
                plotH - static_cast<int>(std::lround((*d - ymin) * plotH / (ymax - ymin))), 0, H - 21);
            const QPoint p(px, py);
            // The first usable sample just sets the starting point; a line needs two.
            if (!moved) {
                at = p;
                moved = true;
            } else if (px == previousX) {
                // Within one pixel column only what widens the column's span is drawn.
                if (py < lo || py > hi) {
                    dc.drawLine(at, p);
                    // Skipped samples do not move this point, so the line into the next column
                    // starts at the last point drawn.
                    at = p;
                    lo = std::min(lo, py);
                    hi = std::max(hi, py);
                }
            } else {
                // Resets the span so that the next sample in this column is drawn whatever its
                // height. After a column entered at 40, a 45 is drawn and sets the span, 42 and 50
                // widen it and are drawn, and a following 44 is skipped.
                lo = 10000;
                hi = -10000;
                dc.drawLine(at, p);
                at = p;
            }
            previousX = px;
        }
    }
    dc.restore();
}

QImage StripBarcodePicture(const std::string& coilId) {
    QImage picture(70, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // No coil id, no code: a code of zeros would be read by a scanner as a coil number.
    if (coilId.empty()) return picture;
    TBarCode barcode;
    barcode.SetBarType(bcCodeEAN13);
    // EAN-13 encodes digits only, so letters and signs in the coil id go in as zeros.
    barcode.SetBarCode(DigitsOnly(coilId));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(9);
    barcode.CodeFont.Font = font;
    barcode.CodeFont.Color = Qt::black;
    barcode.SetTextShow(tsBarCode);
    barcode.SetAutoWidth(true);
    barcode.Alignment = Qt::AlignHCenter;
    barcode.Paint();
    QPainter canvas(&picture);
    // The code takes the upper 90 of the 100 rows, leaving a white strip below.
    barcode.DrawBarcode(canvas, 0, 0, 70, 90);
    return picture;
}

}  // namespace qor
