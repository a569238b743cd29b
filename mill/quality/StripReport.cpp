#include "mill/quality/StripReport.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "mill/BarcodeSymbologies.h"
#include "mill/ReportProgress.h"
#include "mill/ReportTemplates.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr int kStripReportCurves = 5;
constexpr int kStripThresholdNotNumber = 979;  // Label
constexpr int kStripCoilTooLong = 980;         // Label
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

std::string trimmedText(const std::string& text) {
    const size_t b = text.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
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
    StripSettings.HeadLength = SafeStrToFloat(trimmedText(input.HeadText));
    StripSettings.TailLength = SafeStrToFloat(trimmedText(input.TailText));
    StripSettings.DeviationTolerance = SafeStrToFloat(trimmedText(input.ToleranceText));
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
