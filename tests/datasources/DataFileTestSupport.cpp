/*
 * Gives each data-file test an empty program state and takes it away again afterwards. The tables,
 * counters and sinks are program-wide, so whatever one test left would reach the next; that is why
 * the same reset runs in SetUp and in TearDown. The log and the message boxes are led into the
 * fixture's own folder and recorder, where the helpers can read them back.
 */
#include "datasources/DataFileTestSupport.h"

#include <filesystem>
#include <sstream>

#include "datasources/DataFileInfo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SignalGroupHooks.h"
#include "model/CurveModel.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "model/UnitLang.h"

namespace qortest::datafile {

namespace {

void resetTables() {
    qor::CloseOpenedDataFiles();
    // The count is set to the table's full size before the candidates are closed, and the tables
    // are emptied only after both closings.
    qor::CandidateDataFileCount = static_cast<int32_t>(qor::CandidateDataFiles.size());
    qor::CloseCandidateDataFiles();
    qor::OpenedDataFiles.clear();
    qor::CandidateDataFiles.clear();
    qor::DataFileHeaderTexts.clear();
    // Row 0 is a placeholder: one default entry goes with a count of 0.
    qor::Connections.assign(1, qor::TConnection{});
    qor::ConnectionCount = 0;
    qor::DataSourceMode = qor::kDataSourceNone;
    qor::FileStartTime = 0;
    qor::ResetCurveModel();
}

}  // namespace

void DataFileTest::SetUp() {
    // A static initializer runs once per process, so the texts are loaded by the first test alone.
    static const bool textsLoaded = [] {
        qor::InitLanguageTexts();
        return true;
    }();
    (void)textsLoaded;
    // A system's reason is told as the program tells it, whatever an earlier test of the run installed.
    qor::InstallSystemReasonTexts(nullptr);
    qor::CurrentLang = 0;
    qor::SystemDefaultLanguageId = 1033;
    std::filesystem::create_directory(scratch_.path() / "log");
    qor::SetLogFolder((scratch_.path() / "log").string());
    qor::SetMessageBoxSink(&boxes_);
    qor::SetSignalGroupHooks(nullptr);
    resetTables();
}

void DataFileTest::TearDown() {
    // The tables are reset while the recorder is still installed; the sink must then be cleared,
    // as it points into this fixture object.
    resetTables();
    qor::SetMessageBoxSink(nullptr);
    qor::SetLogFolder("");
}

std::string DataFileTest::writeFile(const std::string& name, const Bytes& bytes) const {
    const std::string path = scratch_.file(name);
    writeBytes(path, bytes);
    return path;
}

std::string DataFileTest::logText() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path() / "log"))
        text += readText(entry.path().string());
    return text;
}

int DataFileTest::logLinesWith(const std::string& text) const {
    std::istringstream lines(logText());
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

bool DataFileTest::markerExists(const std::string& path) const {
    return std::filesystem::exists(path + ".bad");
}

}  // namespace qortest::datafile
