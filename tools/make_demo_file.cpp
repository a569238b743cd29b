// Writes the client's simulation data file (ten minutes of a simulated 68-channel connection) to the given
// path, with the client's own data-file writer, and beside it a demonstration analysis template (same name,
// ".qor") that shows its signals in several areas at once: make_demo_file demo/simulation.dat
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "app/SimulationDataFile.h"
#include "curves/PanelState.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "model/CurveModel.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "tools/ToolArguments.h"

namespace fs = std::filesystem;

namespace {

// Area by area: the channels of the simulated connection and the Y scale each number curve takes.
struct TDemoCurve {
    int Area;
    int16_t Channel;
    int16_t CurveNumber;
};
constexpr TDemoCurve kDemoCurves[] = {
    {1, 2, 1},  {1, 3, 1},  {1, 4, 1},               // three sine-like signals on one scale
    {2, 1, 1},  {2, 19, 2},                          // sawtooth and triangle, each on its own scale
    {3, 13, 1}, {3, 65, 2},                          // square wave and a double
    {4, 20, 0}, {4, 21, 0}, {4, 22, 0}, {4, 23, 0},  // bits
    {5, 36, 0}, {5, 40, 0},                          // coil number and order texts
};

// The channel of the simulated connection as the next curve of its area.
bool addDemoCurve(const TDemoCurve& demo) {
    qor::AreaSettings[demo.Area].TimeView = 1;
    qor::AreaSettings[demo.Area].StandardTimeView = 1;
    const bool added =
        qor::AddCurveToArea(0, qor::SimulationChannelCurve(demo.Channel, demo.CurveNumber), demo.Area);
    qor::CountAreaCurves();
    qor::AreaCount = qor::CountUsedAreas();
    return added;
}

bool writeDemoTemplate(const fs::path& dataFile, const fs::path& templateFile) {
    if (!qor::OpenDataFiles(0, dataFile.string(), false)) return false;
    for (const TDemoCurve& curve : kDemoCurves)
        if (!addDemoCurve(curve)) return false;
    qor::ColumnCount = 1;
    qor::SelectedArea = 1;
    qor::SavedTreeVisible = 1;
    qor::SavedGridVisible = 1;
    qor::TimeBase = 1000.0;  // the whole ten minutes fit the plot; the client narrows it to the range
    // The mold width view draws only with a max width above twice the offset: the client's own values.
    qor::MoldWidthOffset = qor::kDefaultMoldWidthOffset;
    qor::MoldMaxWidth = qor::kDefaultMoldMaxWidth;
    std::string error;
    if (!qor::WriteAnalysisFile(templateFile.string(), 0, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", templateFile.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exit = qortool::CheckPlainArguments(argc, argv, 1, "<output.dat>"))
        return *exit;
    const fs::path output = fs::absolute(argv[1]);
    std::error_code error;
    fs::create_directories(output.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "cannot create the folder %s: %s\n", output.parent_path().c_str(),
                     error.message().c_str());
        return 1;
    }
    qor::ExeDir = output.parent_path().string();
    qor::InitLanguageTexts();

    qor::TSimulationOptions options;
    options.DataFolder = output.parent_path().string();
    const qor::TSimulationResult result = qor::WriteSimulationDataFile(options);
    if (!result.Ok) {
        std::fprintf(stderr, "%s\n", result.ErrorText.c_str());
        return 1;
    }
    const fs::path written = result.FileName;
    fs::rename(written, output, error);
    if (error) {
        std::fprintf(stderr, "cannot move %s to %s: %s\n", written.c_str(), output.c_str(),
                     error.message().c_str());
        return 1;
    }
    fs::remove(written.parent_path(), error);  // the date folder the writer made, when it is empty now
    std::printf("%s\n", output.c_str());

    fs::path templateFile = output;
    templateFile.replace_extension(".qor");
    if (!writeDemoTemplate(output, templateFile)) {
        std::fprintf(stderr, "the demonstration template could not be made\n");
        return 1;
    }
    std::printf("%s\n", templateFile.c_str());
    return 0;
}
