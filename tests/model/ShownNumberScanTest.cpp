// A scan of the program's sources: a number a window shows in a field, to be read and typed over, is shown
// through the one shown form (SingleFixedText, and FormatDialogNumber for the dialogs' printf patterns),
// which keeps the usual number of decimals wherever they read back as the value held and otherwise shows
// the shortest form that does; a number the program computes for a field without a form of its own goes
// through ShortestFieldText, the shortest text of the value as the field holds it. A fixed number of
// decimals written by hand ("%.3f", QString::number(v, 'f', 3), arg(v, 0, 'f', 3)) shows 0.0001234 as
// 0.000: the user reads, and OK may store, another value than the one in force. A shortest or general form
// written by hand (std::to_chars, "%g", QString::number(v, 'g', 17)) writes a double's digits into a field
// that keeps a single's, which its rule refuses (a span button's time base 44.54342984409799 that the
// button's own OK refused), or too few digits for the value held. Each file that still formats so is
// listed below with what it formats; a file added later that does is found.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace {

// A fixed number of decimals: a printf pattern in a literal, Qt's 'f' format with its precision, or the
// standard library's fixed form.
const qortest::TScanPattern kFixedDecimals(
    {"%", "'f'", "chars_format::fixed"},
    R"re("[^"\n]*%[-+ 0#]*[0-9]*\.([0-9]+|\*)f|'f'\s*,|chars_format::fixed)re");
// A shortest or general form: the standard library's conversion, a printf "%g" pattern, Qt's 'g' format.
const qortest::TScanPattern kGeneralForms(
    {"to_chars", "%", "'g'"}, R"re(\bto_chars\s*\(|"[^"\n]*%[-+ 0#]*[0-9]*(\.[0-9]+|\.\*)?g|'g'\s*,)re");
// A pattern handed to the shown form itself (or to an Enter that reformats only where the value stays).
const std::regex kHandedToTheShownForm(R"(\b(FormatDialogNumber|ReformatNumberEdit|chainReformatted)\s*\()");

bool FormatsFixed(const std::string& line) {
    return kGeneralForms.Search(line) ||
           (kFixedDecimals.Search(line) && !std::regex_search(line, kHandedToTheShownForm));
}

// The files that format fixed decimals, each with why what it formats is no field's value.
const std::map<std::string, const char*> kAllowed = {
    {"model/SingleFixedText.cpp", "the shown form and the shortest form themselves"},
    {"mill/profile/ProfileViewSettings.cpp", "the flatness patterns, handed to the shown form"},
    {"curves/dialogs/AreaSettingDialogs.cpp", "the limit fields' pattern, handed to the Enter reformat"},
    // Texts that are drawn, captions, hints and reports: read, never typed over nor read back.
    {"analysis/FirScheme.cpp", "the caption of a filter point (Hz, dB)"},
    {"analysis/FirDesignWindow.cpp", "the chart's axis labels"},
    {"app/pickers/DatePickers.cpp", "a label telling the span in minutes"},
    {"app/LanguageSwitch.cpp", "menu captions that tell the time base and the FFT mask"},
    {"curves/statistics/Cursors.cpp", "the cursor readouts"},
    {"curves/statistics/ValueReadouts.cpp", "the value readouts drawn on the panel"},
    {"curves/drawing/MoldWidthDrawing.cpp", "the mold width drawn on the panel"},
    {"curves/drawing/CurveScaling.cpp", "the Y axis labels"},
    {"model/FormatNumber.cpp", "a curve's values in the form its readout was given"},
    {"datasources/RecordingTrigger.cpp", "the parts of a recorded file's name taken from channels"},
    {"formula/FormulaEngine.cpp", "a number written into a formula's text"},
    {"curves/commands/PanelScaleCommands.cpp", "the time base hints of the scale commands"},
    {"datasources/FermentationImport.cpp", "the recovery line of an import's summary"},
    {"datasources/LongTermBuilder.cpp", "the long-term span told in months and years"},
    {"datasources/CurveDataHolds.cpp", "a log line"},
    {"curves/statistics/StatGridText.cpp", "a duration copied to the clipboard"},
    {"mill/quality/StripReport.cpp", "the strip report's text"},
    {"signals/config/ConnectionEditChecks.cpp", "the periods a refusal tells"},
    {"tools/recording_server_simulator.cpp", "the simulator's log lines"},
    {"mill/cylinder/CylinderReports.cpp", "the cylinder reports' text"},
    {"mill/quality/StripQuality.cpp", "the quality chart's axis labels"},
    {"mill/profile/ProfileBars.cpp", "the profile bars' labels"},
    {"mimic/TrackingRefresh.cpp", "a value a screen element shows while tracking"},
    {"model/ConfigCsv.cpp", "the period in a connection's caption"},
    {"model/NumberFieldChecks.cpp", "the range a refusal tells"},
    {"online/ClockSteps.cpp", "a clock step's log line"},
    {"online/RingCopy.cpp", "a log line"},
    {"online/OnlineCycle.cpp", "an excursion's span in a message"},
    {"signals/ChannelPropertyLines.cpp", "the channel's property list, read only"},
    {"signals/AmountStatistics.cpp", "the amount statistics' text"},
    {"signals/SignalTreeBuild.cpp", "a file's clock in the tree's caption"},
    // Files written in their own form (each reader of the file reads it so).
    {"curves/commands/AreaDataExport.cpp", "the period in an export file's header"},
    {"datasources/CsvExportTable.cpp", "whole values in an export file"},
    {"datasources/DataExport.cpp", "the period in an export file's header"},
    {"mimic/ScreenFileWriter.cpp", "a zone's width in the screen file"},
    {"model/ConfigCsvWriter.cpp", "Config.csv's decimals, checked to read back as the value held"},
    {"model/SystemIniWriter.cpp", "System.ini's decimals"},
    {"platform/IniFile.cpp", "an ini file's numbers"},
    {"mill/oilfilm/OilFilmTable.cpp",
     "the oil film table's numbers as its file holds them, and the stretch fit's computed coefficients"},
    // Fields whose form holds every value the rule takes.
    {"curves/statistics/StatisticsSettingsDialog.cpp",
     "the time edits: whole seconds, the only values their rule takes"},
    {"analysis/FftDialogs.cpp", "a spin step's new value, shown as what OK then reads"},
};

TEST(ShownNumberScan, NoFieldShowsAHeldNumberWithDecimalsWrittenByHand) {
    std::string found;
    size_t files = 0;
    for (const qortest::TScannedSource* source : qortest::ScannedProgramSources()) {
        ++files;
        if (kAllowed.count(source->Relative)) continue;
        const std::vector<std::string> lines = qortest::LinesOf(source->Code());
        for (size_t i = 0; i < lines.size(); ++i)
            if (FormatsFixed(lines[i]))
                found += source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i] + "\n";
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
    EXPECT_TRUE(found.empty()) << "held numbers shown with decimals written by hand, not the shown form:\n"
                               << found;
}

// The scan finds the forms it is made for, and passes over a pattern handed to the shown form.
TEST(ShownNumberScan, FindsTheFormsItIsMadeFor) {
    for (const char* line : {R"(    std::snprintf(text, sizeof text, "%.3f", value);)",
                             R"(    edit->setText(QString::asprintf("%9.3f", s.AlignLevel));)",
                             R"(    Edit1->setText(QString::number(value, 'f', 6));)",
                             R"(    cell->setText(QString("%1").arg(gain, 0, 'f', 9));)",
                             R"(    return formatted("%.*f", decimals, value);)",
                             R"(    edit->setText(QString::number(value, 'g', 9));)",
                             R"(    std::snprintf(text, sizeof text, "%.17g", timeBase);)",
                             R"(    const auto result = std::to_chars(buffer, buffer + sizeof buffer, timeBase);)"})
        EXPECT_TRUE(FormatsFixed(line)) << line;
    for (const char* line : {R"(    Edit1->setText(LatinText(FormatDialogNumber("%.3f", low)));)",
                             R"(    ReformatNumberEdit(Edit1, "%.0f", *numbers_.ruleOf(Edit1));)",
                             R"(    const std::string text = SingleFixedText(value, 3);)",
                             R"(    Edit1->setText(LatinText(ShortestFieldText(timeBase, TNumberKind::Single)));)",
                             R"(    edit->setText(QString::number(count));)"})
        EXPECT_FALSE(FormatsFixed(line)) << line;
}

}  // namespace
