#include "mill/quality/StripReport.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "datasources/OnlineState.h"
#include "mill/BarcodeSymbologies.h"
#include "mill/ReportProgress.h"
#include "mill/ReportTemplates.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/TextFields.h"

namespace qor {

namespace {

constexpr int kStripReportCurves = 5;
constexpr int kStripCoilTooLong = 980;         // Label
constexpr int kStripThresholdLabel = 1201;
constexpr int kStripNotFound = 1202;  // %1 the criterion, %2 the threshold
constexpr int kStripNoBody = 1203;    // %1 head, %2 tail, %3 the strip's length
constexpr int kStripHeadLengthLabel = 133;
constexpr int kStripTailLengthLabel = 134;
constexpr int kStripToleranceLabel = 135;
constexpr int kStripPictureWidth = 600;
constexpr int kStripPictureHeight = 200;
constexpr double kStripDeviationTop = 150;
constexpr double kStripEndLengthMax = 100000;
constexpr double kStripToleranceMin = 0.001;
constexpr double kStripToleranceMax = 10000;

void refuseStrip(const std::string& text) {
    ShowMessageBox(ReportOwnerWindow, MessageBoxText(LangSection::Message, 0), text);
}

std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string metres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

TNumberRule StripEndLengthRule() {
    return SingleRule(0, kStripEndLengthMax);
}

TNumberRule StripToleranceRule() {
    return SingleRule(kStripToleranceMin, kStripToleranceMax);
}

bool StripAreaFits(int area) {
    if (!IsValidArea(area) || CountedSlots(area) < kStripReportCurves) return false;
    for (int slot = 1; slot <= kStripReportCurves; ++slot)
        if (CurveSlots[area][slot].ValueKind == kValueKindText) return false;
    return true;
}

TReportOutcome StripQualityReport(int16_t area, const TStripReportInput& input, TStripRun& run) {
    const std::string templatePath = ReportTemplatePath("StripDOV.doc");
    if (!CheckTemplateExists(templatePath)) return TReportOutcome::Failed;
    // The threshold, head and tail length and the tolerance through the number rule: a text it refuses is
    // named (its caption, the text, the range) and nothing is written. The threshold's mask fills its
    // empty places with blanks.
    const TNumberRule endLength = StripEndLengthRule();
    const TNumberRule tolerance = StripToleranceRule();
    const std::string thresholdText = withoutBlanks(input.ThresholdText);
    const std::vector<TTypedNumber> typed = {
        {MessageBoxText(LangSection::Label, kStripThresholdLabel), thresholdText, SingleRule()},
        {MessageBoxText(LangSection::Label, kStripHeadLengthLabel), input.HeadText, endLength},
        {MessageBoxText(LangSection::Label, kStripTailLengthLabel), input.TailText, endLength},
        {MessageBoxText(LangSection::Label, kStripToleranceLabel), input.ToleranceText, tolerance}};
    if (const TTypedRefusal refusal = FirstNumberRefusal(typed)) {
        refuseStrip(refusal.Message);
        return TReportOutcome::Failed;
    }
    StripSettings.Threshold = static_cast<float>(AcceptedNumber(thresholdText, SingleRule()));
    StripSettings.HeadLength = static_cast<float>(AcceptedNumber(input.HeadText, endLength));
    StripSettings.TailLength = static_cast<float>(AcceptedNumber(input.TailText, endLength));
    StripSettings.DeviationTolerance = static_cast<float>(AcceptedNumber(input.ToleranceText, tolerance));

    TWordReport report;
    report.TemplatePath = templatePath;
    TStripTexts texts;
    {
        TReportBusyCursor busy;
        QImage deviation(kStripPictureWidth, kStripPictureHeight, QImage::Format_RGB32);
        deviation.fill(Qt::white);
        // The strip, its picture, figures and texts from one cycle of the live curves; a refusal is told
        // after the lock is let go.
        TStripStatistics statistics;
        TakenWithCurveData([&] {
            FindStrip(area, input.Criterion, StripSettings.Threshold, run);
            if (run.Start > run.End) return;
            {
                QPainter dc(&deviation);
                DrawStripDeviation(area, dc, kStripDeviationTop, -kStripDeviationTop, kStripPictureWidth,
                                   kStripPictureHeight, run, StripSettings);
            }
            statistics = StripBodyStatistics(area, run, StripSettings);
            texts = StripStartTexts(area, run);
        });
        // No length sample passes the threshold: the run ends before it starts, and every figure would
        // be read at one end of the data.
        if (run.Start > run.End) {
            refuseStrip(FillTextArgs(MessageBoxText(LangSection::Label, kStripNotFound),
                                     {input.Criterion, thresholdText}));
            return TReportOutcome::Failed;
        }
        // Head and tail that cover the whole strip leave no sample to measure: a report of zeros.
        if (!(statistics.BodyLength > 0)) {
            refuseStrip(FillTextArgs(MessageBoxText(LangSection::Label, kStripNoBody),
                                     {metres(StripSettings.HeadLength), metres(StripSettings.TailLength),
                                      metres(static_cast<double>(StripSettings.LengthMax) - StripSettings.LengthMin)}));
            return TReportOutcome::Failed;
        }
        report.Replacements = StripPlaceholders(texts, statistics, StripSettings, run);
        report.Pictures.push_back({2, deviation});
    }
    // An EAN-13 barcode holds 13 digits: a longer coil id is refused before anything is written.
    if (texts.CoilId.size() > kCoilIdDigitsMax) {
        refuseStrip(MessageBoxText(LangSection::Label, kStripCoilTooLong));
        return TReportOutcome::Failed;
    }
    try {
        report.Pictures.push_back({1, StripBarcodePicture(texts.CoilId)});
    } catch (const BarcodeError& error) {
        refuseStrip(error.what());
        return TReportOutcome::Failed;
    }
    report.DefaultName = StripReportName(texts, run.StartTime, ReportExtension);
    report.Print = input.Print;
    return RunReportWithProgress(report);
}

}  // namespace qor
