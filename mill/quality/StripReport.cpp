#include "mill/quality/StripReport.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "mill/BarcodeSymbologies.h"
#include "mill/ReportProgress.h"
#include "mill/ReportTemplates.h"
#include "model/CurveModel.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr int kStripReportCurves = 5;
constexpr int kStripThresholdNotNumber = 979;  // Label
constexpr int kStripCoilTooLong = 980;         // Label
constexpr int kStripHeadLengthLabel = 133;
constexpr int kStripTailLengthLabel = 134;
constexpr int kStripToleranceLabel = 135;
constexpr int kStripPictureWidth = 600;
constexpr int kStripPictureHeight = 200;
constexpr double kStripDeviationTop = 150;

void refuseStrip(const std::string& text) {
    ShowMessageBox(ReportOwnerWindow, MessageBoxText(LangSection::Message, 0), text);
}

std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

}  // namespace

bool StripAreaFits(int area) {
    if (!IsValidArea(area) || CountedSlots(area) < kStripReportCurves) return false;
    for (int slot = 1; slot <= kStripReportCurves; ++slot)
        if (CurveSlots[area][slot].ValueKind == kValueKindText) return false;
    return true;
}

TReportOutcome StripQualityReport(int16_t area, const TStripReportInput& input, TStripRun& run) {
    const std::string templatePath = ReportTemplatePath("StripDOV.doc");
    if (!CheckTemplateExists(templatePath)) return TReportOutcome::Failed;
    // Head and tail length and the tolerance through the number rule: a text it refuses is named (its
    // caption, the text, the range) and nothing is written.
    const TNumberRule single = SingleRule();
    const std::vector<TTypedNumber> typed = {
        {MessageBoxText(LangSection::Label, kStripHeadLengthLabel), input.HeadText, single},
        {MessageBoxText(LangSection::Label, kStripTailLengthLabel), input.TailText, single},
        {MessageBoxText(LangSection::Label, kStripToleranceLabel), input.ToleranceText, single}};
    if (const TTypedRefusal refusal = FirstNumberRefusal(typed)) {
        refuseStrip(refusal.Message);
        return TReportOutcome::Failed;
    }
    StripSettings.HeadLength = static_cast<float>(AcceptedNumber(input.HeadText, single));
    StripSettings.TailLength = static_cast<float>(AcceptedNumber(input.TailText, single));
    StripSettings.DeviationTolerance = static_cast<float>(AcceptedNumber(input.ToleranceText, single));
    double threshold = 0;
    if (!StrictStrToDouble(withoutBlanks(input.ThresholdText), threshold)) {
        refuseStrip(MessageBoxText(LangSection::Label, kStripThresholdNotNumber));
        return TReportOutcome::Failed;
    }
    StripSettings.Threshold = static_cast<float>(threshold);

    TWordReport report;
    report.TemplatePath = templatePath;
    TStripTexts texts;
    {
        TReportBusyCursor busy;
        QImage deviation(kStripPictureWidth, kStripPictureHeight, QImage::Format_RGB32);
        deviation.fill(Qt::white);
        FindStrip(area, input.Criterion, StripSettings.Threshold, run);
        {
            QPainter dc(&deviation);
            DrawStripDeviation(area, dc, kStripDeviationTop, -kStripDeviationTop, kStripPictureWidth,
                               kStripPictureHeight, run, StripSettings);
        }
        const TStripStatistics statistics = StripBodyStatistics(area, run, StripSettings);
        texts = StripStartTexts(area, run);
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
