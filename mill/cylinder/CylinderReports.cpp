/*
 * Turns the curves of one area into the filled-in documents of the hydraulic-cylinder tests. The
 * report functions check the area, the template and what their test needs, then draw the picture,
 * collect placeholder texts and hand a TWordReport to RunReportWithProgress. Samples are read with
 * the curve data held and the results copied out, so message boxes and the report run come after
 * the hold. The hysteresis test takes two calls: EvaluateHysteresis fills a THysteresisRun, which
 * HysteresisReport then puts into its document. Cursor times, curve slots, area settings and
 * StepEventTimes are shared program state, not arguments.
 */
#include "mill/cylinder/CylinderReports.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "curves/PanelState.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "mill/AreaPicture.h"
#include "mill/ReportProgress.h"
#include "mill/ReportTemplates.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"

namespace qor {

namespace {

// Row numbers up to this one that have no curve still get empty texts, so that their placeholders
// do not stay visible in the document.
constexpr int kCylinderReportRows = 8;
constexpr float kCylinderStatisticsLimit = 1e12f;
// Message texts.
constexpr int kCylinderSystemInformation = 0;
constexpr int kCylinderSwitchCursorsOn = 34;
// Goes to a message box after the hold has ended, in addition to the data-error line that
// hysteresisFigures adds for the same failure.
constexpr int kCylinderTooFewToFit = 7;
// Label texts.
constexpr int kCylinderPressureFirst = 316;
constexpr int kCylinderFewerThanTwoCurves = 341;
constexpr int kCylinderFirstTwoNotAnalog = 342;
// This key, the three hysteresis keys below and the no-step key are shown behind the area number
// through cylinderAreaText; the two Label keys above are shown on their own.
constexpr int kCylinderFewerThanThreeCurves = 349;
constexpr int kCylinderNotTimeView = 307;
constexpr int kCylinderHysteresisCurveTypes = 350;
constexpr int kCylinderDataError = 351;
constexpr int kCylinderNoStep = 981;

void cylinderRefuse(const std::string& text) {
    ShowMessageBox(ReportOwnerWindow, MessageBoxText(LangSection::Message, kCylinderSystemInformation), text);
}

void cylinderRefuseLabel(int key) {
    cylinderRefuse(MessageBoxText(LangSection::Label, key));
}

// Curves count from 1 within an area. There is no range check here, so the area must have passed
// IsValidArea first. The result refers to the live slot and is not a copy.
const TCurveSlot& cylinderSlotOf(int area, int n) {
    return CurveSlots[area][n];
}

// Refuses text and bit curves and lets any other kind pass. The hysteresis test is stricter: it
// compares with kValueKindNumber directly.
bool cylinderNonAnalog(int area, int n) {
    const uint8_t kind = cylinderSlotOf(area, n).ValueKind;
    return kind == kValueKindText || kind == kValueKindBit;
}

// The tests read the curves' samples with the curve data held (TakenWithCurveData).
const std::vector<float>& cylinderValuesOf(int area, int n) {
    // The returned reference points into the shared sample buffers, so it may be used only as long
    // as the caller holds the curve data.
    ExpectCurveDataHeld("a curve's samples read for a cylinder test");
    static const std::vector<float> none;
    const int index = cylinderSlotOf(area, n).BufferIndex;
    // A slot without a valid buffer yields an empty array rather than a failure. FindStepResponse
    // then finds no step, and hysteresisFigures stops at its check for zero length.
    if (index < 0 || static_cast<size_t>(index) >= CurveValues.size()) return none;
    return CurveValues[static_cast<size_t>(index)];
}

std::string cylinderTitleOf(const std::string& caption) {
    return DataFileSuffix + " - " + caption;
}

// Draws the time span currently in view, so the picture in the document follows the user's zoom at
// the moment of the call.
QImage cylinderViewPicture(int16_t area, int width, int height, bool stepLines) {
    TReportBusyCursor busy;
    return AreaPicture(area, width, height, ViewBeginTime, ViewEndTime, stepLines);
}

// The report of a test form whose runs collect in one document.
TWordReport cylinderCollectingReport(const std::string& templateName, const std::string& caption, int frame,
                                     QImage picture) {
    // `frame` is the number of the picture place in the template, counted from 1. Callers with a
    // test item counted from 0 pass item + 1, so that successive runs fill different places.
    TWordReport report;
    report.TemplatePath = ReportTemplatePath(templateName);
    report.DefaultName = cylinderTitleOf(caption);
    report.Pictures.push_back({frame, std::move(picture)});
    report.Replacements = {{"<Title>", cylinderTitleOf(caption)},
                           {"<Date>", ReportTimeText(CursorX1Time, "yyyy-MM-dd")}};
    // Set for the tests that add run after run to one document. CylinderReport builds its
    // TWordReport itself and leaves this at the default.
    report.CopyOnlyWhenMissing = true;
    return report;
}

// The label follows the number without a space: area 2 gives "2" and then the text.
std::string cylinderAreaText(int area, int key) {
    return std::to_string(area) + MessageBoxText(LangSection::Label, key);
}

// The time of a sample of the slot: its own stamp for time-stamped data, else on the fixed-period grid.
double cylinderSampleTime(int area, int n, int64_t index, double gridStart) {
    ExpectCurveDataHeld("a sample's stamp read for a cylinder test");
    const TCurveSlot& slot = cylinderSlotOf(area, n);
    // Time-stamped data ignores gridStart. The index is clamped to the stamps present, so one past
    // the end gives the last stamp, and an empty set gives 0.
    if (RealtimeDataMode) {
        const std::vector<double>& stamps =
            CurveTimes[static_cast<size_t>(std::max<int16_t>(slot.BufferIndex, 0))];
        if (stamps.empty()) return 0;
        return stamps[static_cast<size_t>(
            std::clamp<int64_t>(index, 0, static_cast<int64_t>(stamps.size()) - 1))];
    }
    // Times are in days, hence the division: sample 150 at a period of 20 ms lies 3000 ms after
    // gridStart.
    return gridStart + index * slot.SamplePeriodMs / kMsPerDay;
}

std::string cylinderValueWithUnit(double value, const TCurveSlot& slot) {
    return FormatFixed(value, 3) + " " + slot.Unit.str();
}

}  // namespace

std::string CursorSpanText(double x1Time, double x2Time) {
    // Only the part of a day is shown, whole days are dropped: 1.5 days give 12:00:00.000. Because
    // floor rounds down, a second cursor one hour before the first gives 23:00:00.000 and not a
    // negative time.
    const double span = x2Time - x1Time;
    const double ms = std::round((span - std::floor(span)) * kMsPerDay);
    // A fraction just below a full day can round up to 86400000 ms. The remainder turns that into
    // 00:00:00.000 instead of 24:00:00.000.
    const int64_t total = static_cast<int64_t>(ms) % static_cast<int64_t>(kMsPerDay);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(total / 3600000),
                  static_cast<int>(total / 60000 % 60), static_cast<int>(total / 1000 % 60),
                  static_cast<int>(total % 1000));
    return text;
}

// Must be called with the curve data held. Besides returning the texts it reads the curves at both
// cursors and overwrites the shared cursor texts of text curves.
TPlaceholders CylinderCurvePlaceholders(int area) {
    ExpectCurveDataHeld("the curves' readouts at the cursors read for a cylinder report");
    TPlaceholders out;
    const int count = CountedSlots(area);
    // The curve number comes first and the column, a single digit from 0 to 8, last: curve 3,
    // column 7 is "<F37>".
    const auto name = [](int n, int k) { return "<F" + std::to_string(n) + std::to_string(k) + ">"; };
    for (int n = 1; n <= count; ++n) {
        const TCurveSlot& slot = cylinderSlotOf(area, n);
        if (slot.ValueKind == kValueKindText) {
            CursorY1Texts[area][n] =
                TextValueAtCursor(area, n, kAtCursor1, CursorX1PlotX - kCursorReadOffset);
            CursorY2Texts[area][n] =
                TextValueAtCursor(area, n, kAtCursor2, CursorX2PlotX - kCursorReadOffset);
        } else {
            CurveValueAtCursor(area, n, kAtCursor1, CursorX1PlotX - kCursorReadOffset);
            CurveValueAtCursor(area, n, kAtCursor2, CursorX2PlotX - kCursorReadOffset);
        }
        // Maximum, minimum and mean are filled for number curves alone. Other kinds get empty
        // strings, which still replace their placeholders.
        const bool number = slot.ValueKind == kValueKindNumber;
        const auto statistic = [&](double v) {
            return number ? FormatByMagnitude(static_cast<float>(v), kCylinderStatisticsLimit, slot.Decimals)
                          : std::string();
        };
        out.insert(out.end(), {{name(n, 0), std::to_string(n)},
                               {name(n, 1), slot.Name.str()},
                               {name(n, 2), ReportTimeText(CursorX1Time, "yyyy-MM-dd hh:mm:ss")},
                               {name(n, 3), ReportTimeText(CursorX2Time, "yyyy-MM-dd hh:mm:ss")},
                               {name(n, 4), CursorSpanText(CursorX1Time, CursorX2Time)},
                               {name(n, 5), statistic(slot.StatMax)},
                               {name(n, 6), statistic(slot.StatMin)},
                               {name(n, 7), statistic(slot.StatMean)},
                               {name(n, 8), slot.Unit.str()}});
    }
    // With 5 curves, rows 6 to 8 are blanked, 27 entries in all. With 8 or more curves the loop
    // does not run, and the rows beyond 8 were already added above.
    for (int n = std::min(kCylinderReportRows, count) + 1; n <= kCylinderReportRows; ++n)
        for (int k = 0; k <= 8; ++k) out.emplace_back(name(n, k), std::string());
    return out;
}

// All refusals come before the picture is drawn. Missing cursors and an unsuitable first curve are
// told in a box, while an invalid area fails without one.
TReportOutcome CylinderReport(int16_t area, const std::string& testName) {
    if (!IsValidArea(area)) return TReportOutcome::Failed;
    if (ShowX1X2 == 0) {
        cylinderRefuse(MessageBoxText(LangSection::Message, kCylinderSwitchCursorsOn));
        return TReportOutcome::Failed;
    }
    if (cylinderNonAnalog(area, 1)) {
        cylinderRefuseLabel(kCylinderPressureFirst);
        return TReportOutcome::Failed;
    }
    TWordReport report;
    report.TemplatePath = ReportTemplatePath("Cylinder.doc");
    if (!CheckTemplateExists(report.TemplatePath)) return TReportOutcome::Failed;
    report.DefaultName = cylinderTitleOf(testName);
    report.Pictures.push_back({1, cylinderViewPicture(area, 1050, 336, false)});
    report.Replacements.emplace_back("<Title>", cylinderTitleOf(testName));
    // The rows are copies of the readouts, so the hold ends here and the report runs without it.
    const TPlaceholders rows = TakenWithCurveData([area] { return CylinderCurvePlaceholders(area); });
    report.Replacements.insert(report.Replacements.end(), rows.begin(), rows.end());
    return RunReportWithProgress(report);
}

// Serves two tests that differ in their template and curve needs. The frequency test wants two
// analog curves and adds a result line; the other wants an analog first curve and delivers just
// the picture.
TReportOutcome RunFramedTest(TFramedTest test, int16_t area, const std::string& caption, int item) {
    if (!IsValidArea(area)) return TReportOutcome::Failed;
    if (ShowX1X2 == 0) {
        cylinderRefuse(MessageBoxText(LangSection::Message, kCylinderSwitchCursorsOn));
        return TReportOutcome::Failed;
    }
    const bool frequency = test == TFramedTest::Frequency;
    if (!frequency && cylinderNonAnalog(area, 1)) {
        cylinderRefuseLabel(kCylinderPressureFirst);
        return TReportOutcome::Failed;
    }
    // The count is checked before the kinds, since the kind of slot 2 has no meaning until the
    // area counts two curves.
    if (frequency && CountedSlots(area) < 2) {
        cylinderRefuseLabel(kCylinderFewerThanTwoCurves);
        return TReportOutcome::Failed;
    }
    if (frequency && (cylinderNonAnalog(area, 1) || cylinderNonAnalog(area, 2))) {
        cylinderRefuseLabel(kCylinderFirstTwoNotAnalog);
        return TReportOutcome::Failed;
    }
    const std::string templateName =
        frequency ? "Cylinder frequency band.doc" : "Cylinder startup frictional.doc";
    if (!CheckTemplateExists(ReportTemplatePath(templateName))) return TReportOutcome::Failed;
    // The item selects the picture place counted from 1 but the text placeholder counted from 0:
    // item 1 fills frame 2 and "<f1>". Clamping keeps both within the same three places.
    item = std::clamp(item, 0, 2);
    TWordReport report =
        cylinderCollectingReport(templateName, caption, item + 1, cylinderViewPicture(area, 672, 273, false));
    if (frequency) {
        const TCurveSlot& reference = cylinderSlotOf(area, 1);
        const TCurveSlot& actual = cylinderSlotOf(area, 2);
        report.Replacements.emplace_back(
            "<f" + std::to_string(item) + ">",
            FrequencyResultLine(CursorX1Time, CursorX2Time, reference.StatMax, reference.Unit.str(),
                                actual.StatMax, actual.Unit.str()));
    }
    return RunReportWithProgress(report);
}

// Curve 1 is the reference that steps and curve 2 the actual value that answers. Unlike the framed
// tests this one does not ask for the cursors to be on, because the events are searched in the
// drawn sample range.
TReportOutcome RunStepTest(int16_t area, const std::string& caption, int item, const std::string& itemText) {
    if (!IsValidArea(area)) return TReportOutcome::Failed;
    if (CountedSlots(area) < 2) {
        cylinderRefuseLabel(kCylinderFewerThanTwoCurves);
        return TReportOutcome::Failed;
    }
    if (cylinderNonAnalog(area, 1) || cylinderNonAnalog(area, 2)) {
        cylinderRefuseLabel(kCylinderFirstTwoNotAnalog);
        return TReportOutcome::Failed;
    }
    // The step and the times of its events, from one cycle of the live curves.
    const std::optional<TStepResponse> found = TakenWithCurveData([area]() -> std::optional<TStepResponse> {
        const TCurveBufferInfo* buffer = CurveBufferOf(cylinderSlotOf(area, 1));
        // No buffer gives an empty optional and a failure without a box. A step that was searched
        // for but not fully found comes back as a value, so that the user can be told.
        if (buffer == nullptr) return std::nullopt;
        const TStepResponse step = FindStepResponse(cylinderValuesOf(area, 1), cylinderValuesOf(area, 2),
                                                    buffer->FirstDrawnIndex, buffer->LastDrawnIndex);
        // Events that were not found hold -1 and have no time, so StepEventTimes is left untouched
        // unless all four exist.
        if (!step.Complete()) return step;
        const int32_t events[4] = {step.Start, step.Rise10, step.Rise90, step.Peak};
        // The times are kept in shared state in the order start, 10 %, 90 %, peak. The labels t1
        // to t3 below are the differences of neighbours, so the order must stay.
        for (int k = 0; k < 4; ++k)
            StepEventTimes[static_cast<size_t>(k)] = cylinderSampleTime(area, 2, events[k], DataBeginTime);
        return step;
    });
    if (!found) return TReportOutcome::Failed;
    const TStepResponse& step = *found;
    if (!step.Complete()) {
        cylinderRefuse(cylinderAreaText(area, kCylinderNoStep));
        return TReportOutcome::Failed;
    }
    const std::string templateName = "Cylinder step response.doc";
    if (!CheckTemplateExists(ReportTemplatePath(templateName))) return TReportOutcome::Failed;

    QImage picture = cylinderViewPicture(area, 630, 273, true);
    {
        // The painter has to be finished with the image before the image is copied into the
        // report; the end of this block sees to that.
        QPainter dc(&picture);
        dc.setFont(PanelFonts().Label);
        // The figures stand on the plot: black on a light scheme, white on a dark one.
        dc.setPen(SchemeBackgroundColor(ColorScheme).lightness() < 128 ? Qt::white : Qt::black);
        const int x = LeftStripWidth + YScaleWidth + 10;
        const auto ms = [](double a, double b) { return QString::asprintf("%.0f ms", (b - a) * kMsPerDay); };
        // The overshoot is relative to the signed step. From 10 by +20 with a peak of 33 it is (33
        // - 10 - 20) x 100 / 20 = 15 %, and from 50 by -20 with a peak of 27 it is also 15 %. The
        // step height itself is printed with its sign.
        const QString lines[6] = {
            PanelText(itemText),
            QStringLiteral("t1=") + ms(StepEventTimes[0], StepEventTimes[1]),
            QStringLiteral("t2=") + ms(StepEventTimes[1], StepEventTimes[2]),
            QStringLiteral("t3=") + ms(StepEventTimes[2], StepEventTimes[3]),
            QString::fromUtf8("超调=") + QString::asprintf("%.0f ", step.OvershootPercent()) +
                QStringLiteral("%"),
            QString::fromUtf8("阶跃=") + QString::asprintf("%.3f ", step.D) +
                PanelText(cylinderSlotOf(area, 2).Unit.str()),
        };
        for (int i = 0; i < 6; ++i) DrawTextAt(dc, x, 90 + 15 * i, lines[i]);
    }
    // Six runs fit into the document: items 0 to 5 go to frames 1 to 6, and a larger item lands in
    // frame 6.
    return RunReportWithProgress(
        cylinderCollectingReport(templateName, caption, std::clamp(item, 0, 5) + 1, picture));
}

namespace {

// The hysteresis figures of the area's curves, read with the curve data held; `tooFew` says a stroke held too
// few points to fit (told in a box once the lock is let go).
bool hysteresisFigures(int16_t area, THysteresisRun& run, std::vector<std::string>& lines, bool& tooFew) {
    // Failures are collected as text lines, not shown in a box, because this function runs with
    // the curve data held.
    const auto fail = [&](int key) {
        lines.push_back(cylinderAreaText(area, key));
        return false;
    };
    // The slots have fixed roles: 1 is the position reference that the strokes are searched in, 2
    // the position and 3 the force that are fitted, 4 and 5 the optional base stroke and base
    // load, and 6 an optional text curve with the cylinder id.
    const int count = CountedSlots(area);
    if (count < 3) return fail(kCylinderFewerThanThreeCurves);
    if (AreaSettings[area].TimeView == 0) return fail(kCylinderNotTimeView);
    bool typesOk = true;
    for (int n = 1; n <= std::min(count, 5); ++n)
        typesOk = typesOk && cylinderSlotOf(area, n).ValueKind == kValueKindNumber;
    // Curve 6 may be missing, but if present it must be text. Curves from 7 on are not looked at.
    if (count >= 6 && cylinderSlotOf(area, 6).ValueKind != kValueKindText) typesOk = false;
    if (!typesOk) return fail(kCylinderHysteresisCurveTypes);
    // Every number curve the test reads must hold as many samples as the reference.
    const size_t length = cylinderValuesOf(area, 1).size();
    if (length == 0) return fail(kCylinderDataError);
    for (int n = 2; n <= std::min(count, 5); ++n)
        if (cylinderValuesOf(area, n).size() != length) return fail(kCylinderDataError);

    const TCurveBufferInfo* buffer = CurveBufferOf(cylinderSlotOf(area, 1));
    if (buffer == nullptr) return fail(kCylinderDataError);
    TReportBusyCursor busy;
    run.Strokes = FindStrokes(cylinderValuesOf(area, 1), buffer->FirstDrawnIndex, buffer->LastDrawnIndex);
    // Past this point the four indexes are positive and strictly ascending, which the fits and the
    // duration rely on.
    if (!run.Strokes.Valid()) return fail(kCylinderDataError);

    const std::vector<float>& x = cylinderValuesOf(area, 2);
    const std::vector<float>& y = cylinderValuesOf(area, 3);
    TStrokeFit up, down;
    const TStrokeFitResult upFit = FitStroke(x, y, run.Strokes.UpStart, run.Strokes.UpEnd, up);
    // The falling stroke is fitted only after the rising one succeeded. Otherwise it takes over
    // the first result, so the tests below see one consistent reason.
    const TStrokeFitResult downFit = upFit == TStrokeFitResult::Fitted
                                         ? FitStroke(x, y, run.Strokes.DownStart, run.Strokes.DownEnd, down)
                                         : upFit;
    // Set before the function fails, so the caller can open its box later. A stroke from sample 40
    // to 64 holds 25 points and is too short for 25 terms; one up to 65 is long enough.
    tooFew = upFit == TStrokeFitResult::TooFewPoints || downFit == TStrokeFitResult::TooFewPoints;
    if (upFit != TStrokeFitResult::Fitted || downFit != TStrokeFitResult::Fitted)
        return fail(kCylinderDataError);

    const TStrokes& s = run.Strokes;
    const auto at = [&](int32_t i) { return static_cast<double>(x[static_cast<size_t>(i)]); };
    // The rising stroke starts and the falling one ends at the low side, so the outermost position
    // of each pair bounds the comparison. With lo = 1.5 and hi = 101.5, the 101 positions lie 1.0
    // apart, which is also the resolution of the reported position.
    const double lo = std::min(at(s.UpStart), at(s.DownEnd));
    const double hi = std::max(at(s.UpEnd), at(s.DownStart));
    run.Result = CompareStrokeFits(up, down, lo, hi);
    lines.push_back("Hysteresis: Pos=" + FormatFixed(run.Result.Position, 6) +
                    "  Pressure=" + FormatFixed(run.Result.Value, 6));
    const double periodMs = cylinderSlotOf(area, 1).SamplePeriodMs;
    // Stamps are in days, so their difference times 86400 gives seconds. The grid start passed is
    // 0 because stamped data does not use it.
    if (RealtimeDataMode) {
        run.StartTime = cylinderSampleTime(area, 1, s.UpStart, 0);
        run.DurationS = (cylinderSampleTime(area, 1, s.DownEnd, 0) - run.StartTime) * 86400;
    } else {
        run.StartTime = buffer->StartTime + (s.UpStart + 1) * periodMs / kMsPerDay;
        // On the fixed grid the duration follows from the index distance: samples 220 to 1220 at
        // 10 ms give 10 s.
        run.DurationS = (s.DownEnd - s.UpStart) * periodMs / 1000;
    }
    return true;
}

}  // namespace

// `run` is complete only when this returns true; after a failure it may already hold strokes.
// Result or failure texts are appended to `lines`, which is not cleared first.
bool EvaluateHysteresis(int16_t area, THysteresisRun& run, std::vector<std::string>& lines) {
    if (!IsValidArea(area)) return false;
    bool tooFew = false;
    const bool evaluated = TakenWithCurveData([&] { return hysteresisFigures(area, run, lines, tooFew); });
    // The box waits until the hold has ended, so the curve data is not kept locked while the user
    // reads it.
    if (tooFew) cylinderRefuse(MessageBoxText(LangSection::Message, kCylinderTooFewToFit));
    return evaluated;
}

// Expects a run that EvaluateHysteresis has completed. Its figures are used as they are, and the
// curves are read again only for the pictures, the units and the values at the start of the rising
// stroke.
TReportOutcome HysteresisReport(int16_t area, const std::string& caption, const THysteresisRun& run,
                                bool print) {
    const std::string templateName = "Cylinder Hysteresis.doc";
    if (!IsValidArea(area) || !CheckTemplateExists(ReportTemplatePath(templateName)))
        return TReportOutcome::Failed;
    TWordReport report =
        cylinderCollectingReport(templateName, caption, 1, cylinderViewPicture(area, 672, 336, false));
    {
        // The second picture shows force over position: the area drawn once as X-Y. The area's mode is switched
        // and put back with the curve data held, as every command that sets an area's graph mode does: the
        // live drawing reads the mode on its thread each round.
        const TCurveDataLock lock = LockCurveData();
        // The whole settings record is saved, so the single assignment after the drawing restores
        // the three modes together.
        const TAreaSettings saved = AreaSettings[area];
        AreaSettings[area].TimeView = 0;
        AreaSettings[area].StandardTimeView = 0;
        AreaSettings[area].XYView = 1;
        report.Pictures.push_back({2, cylinderViewPicture(area, 672, 336, false)});
        AreaSettings[area] = saved;
    }
    const int count = CountedSlots(area);
    const int32_t upStart = run.Strokes.UpStart;
    const auto numberAtStart = [&](int n) {
        if (count < n || cylinderSlotOf(area, n).ValueKind != kValueKindNumber) return std::string();
        const std::vector<float>& v = cylinderValuesOf(area, n);
        // The index was found during an earlier hold, so it is checked against the samples present
        // now. If it no longer fits, the text stays empty.
        if (upStart < 0 || static_cast<size_t>(upStart) >= v.size()) return std::string();
        return cylinderValueWithUnit(v[static_cast<size_t>(upStart)], cylinderSlotOf(area, n));
    };
    const auto cylinderIdAtStart = [&] {
        if (count < 6 || cylinderSlotOf(area, 6).ValueKind != kValueKindText) return std::string();
        // Text curves keep their samples in CurveStrings, not CurveValues, so the buffer index is
        // checked against that array.
        const int index = cylinderSlotOf(area, 6).BufferIndex;
        if (index < 0 || static_cast<size_t>(index) >= CurveStrings.size()) return std::string();
        const std::vector<std::string>& texts = CurveStrings[static_cast<size_t>(index)];
        return upStart >= 0 && static_cast<size_t>(upStart) < texts.size() ? texts[static_cast<size_t>(upStart)]
                                                                          : std::string();
    };
    // All three texts are taken in one hold, so they come from the same state of the curve data.
    // They are copies and stay valid after it.
    const auto [baseStroke, baseLoad, cylinderId] = TakenWithCurveData(
        [&] { return std::tuple{numberAtStart(4), numberAtStart(5), cylinderIdAtStart()}; });
    // Replaces the list set by cylinderCollectingReport, so the title is given again. The date is
    // now the start of the rising stroke instead of the time of cursor 1.
    report.Replacements = {
        {"<Title>", cylinderTitleOf(caption)},
        {"<Date>", ReportTimeText(run.StartTime, "yyyy-MM-dd hh:mm:ss")},
        {"<Last>", FormatFixed(run.DurationS, 1) + "s"},
        {"<Hysteresis>", cylinderValueWithUnit(run.Result.Value, cylinderSlotOf(area, 3))},
        {"<Position>", cylinderValueWithUnit(run.Result.Position, cylinderSlotOf(area, 2))},
        {"<Base stroke>", baseStroke},
        {"<Base load>", baseLoad},
        {"<Cylinder id>", cylinderId},
    };
    report.Print = print;
    return RunReportWithProgress(report);
}

}  // namespace qor
