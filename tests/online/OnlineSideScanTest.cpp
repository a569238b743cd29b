// A scan of the sources, the tests' among them: the online side runs as the program starts it. The ring copy
// thread is made by the online side alone (online/OnlineSide.h), and the program's poll thread is started,
// released and held by the monitoring switch alone (online/MonitoringSwitch.cpp), so that a test of a road
// starts both threads through them, as the main window does, and never a road the program does not run.
// Tests of the copy itself keep using it alone, with no poll thread beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

const TScanPattern kPollThreadMove({"OnlinePollThread"},
                                   R"(\bOnlinePollThread\(\)\s*\.\s*(Start|Release|Hold)\s*\()");
const TScanPattern kRingCopyObject({"TRamOnlineCopy"}, R"(\bTRamOnlineCopy\s+\w+\s*[;({])");

// Where the program's poll thread may be moved, each with why.
const std::map<std::string, std::string> kPollThreadPlaces = {
    {"online/MonitoringSwitch.cpp", "the switch"},
};

// Where a ring copy may be made, each with why.
const std::map<std::string, std::string> kRingCopyPlaces = {
    {"online/OnlineSide.h", "the online side"},
    {"tests/online/SimulatorRun.h", "the copy packing a simulator's blocks, no read cycle"},
};

std::vector<std::string> ScannedFolders() {
    std::vector<std::string> folders = ProgramSourceFolders();
    folders.push_back("tests");
    return folders;
}

TEST(OnlineSideScan, BothThreadsStartOnlyAsTheProgramStartsThem) {
    std::vector<std::string> found;
    size_t filesScanned = 0;
    for (const TScannedSource* source : ScannedSourcesIn(ScannedFolders())) {
        const std::string& relative = source->Relative;
        if (relative == "tests/online/OnlineSideScanTest.cpp") continue;
        ASSERT_TRUE(source->Read()) << relative;
        ++filesScanned;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i) {
            const std::string place = relative + ":" + std::to_string(i + 1) + ": " + code[i];
            if (kPollThreadMove.Search(code[i]) && kPollThreadPlaces.count(relative) == 0)
                found.push_back("the poll thread moved past the switch: " + place);
            if (kRingCopyObject.Search(code[i]) && kRingCopyPlaces.count(relative) == 0)
                found.push_back("a ring copy made past the online side: " + place);
        }
    }
    EXPECT_GT(filesScanned, 100u);
    for (const std::string& place : found) ADD_FAILURE() << place;
}

// The patterns find what they are meant to find (a scan that matches nothing passes on anything).
TEST(OnlineSideScan, ThePatternsFindEveryFormOfTheCalls) {
    for (const char* line : {"OnlinePollThread().Start();", "    OnlinePollThread() . Release ();",
                             "if (x) OnlinePollThread().Hold();"})
        EXPECT_TRUE(kPollThreadMove.Search(line)) << line;
    EXPECT_FALSE(kPollThreadMove.Search("OnlinePollThread().Stop();"));
    for (const char* line :
         {"TRamOnlineCopy copy;", "    qor::TRamOnlineCopy ringCopy_;", "TRamOnlineCopy c{};"})
        EXPECT_TRUE(kRingCopyObject.Search(line)) << line;
    EXPECT_FALSE(kRingCopyObject.Search("TRamOnlineCopy::~TRamOnlineCopy() {"));
}

// The live road (the ring copy's list, the read cycle, the monitor file's request) finds a shown curve's
// connection by its number in the configuration in force: the place a curve noted when it was shown
// (TCurveSlot::ConnectionIndex) names another connection once one was inserted or deleted before it, and the
// curves would be fed no more. The live road's own records (a listed channel, a block's item key) are made
// from the number and may be read. Where the curves' places are set anew by number after a load is named.
const TScanPattern kNotedPlace({"ConnectionIndex"}, R"((\w+(\[[^\[\]]*\])?)\s*(\.|->)\s*ConnectionIndex\b)");
const std::regex kLiveRecord(R"(^(signal|key|RamOnlineSignals\[[^\]]*\])$)");
const std::map<std::string, std::string> kPlacesSetAnew = {
    {"online/ServerOnlineConfig.cpp", "the curves' places set anew by number after the server's load"},
};

bool ReadsANotedPlace(const std::string& line) {
    for (std::sregex_iterator match = kNotedPlace.Matches(line), end; match != end; ++match)
        if (!std::regex_search((*match)[1].str(), kLiveRecord)) return true;
    return false;
}

TEST(OnlineSideScan, TheLiveRoadFindsAShownCurvesConnectionByItsNumber) {
    for (const char* line : {"    const int32_t index = slot.ConnectionIndex;", "f(curve->ConnectionIndex);",
                             "    AddUnique(items, {slot.ConnectionNumber, slot.ConnectionIndex, kind});"})
        EXPECT_TRUE(ReadsANotedPlace(line)) << line;
    for (const char* line : {"    ConfiguredChannel(configuration, signal.ConnectionIndex, signal.Channel);",
                             "    putLE<int16_t>(head, 4, key.ConnectionIndex);",
                             "    Connections[RamOnlineSignals[i].ConnectionIndex].PeriodMs;",
                             "    const int16_t index = FindConnectionIndex(configuration, slot.ConnectionNumber);"})
        EXPECT_FALSE(ReadsANotedPlace(line)) << line;
    size_t filesScanned = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        const std::string& relative = source->Relative;
        if ((relative.rfind("online/", 0) != 0 && relative.rfind("curves/online/", 0) != 0) ||
            kPlacesSetAnew.count(relative) != 0)
            continue;
        ASSERT_TRUE(source->Read()) << relative;
        ++filesScanned;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (ReadsANotedPlace(code[i]))
                ADD_FAILURE() << "a shown curve's connection taken by its noted place, not its number: "
                              << relative << ":" << i + 1 << ": " << code[i];
    }
    EXPECT_GT(filesScanned, 20u);
}

// The mimic screens find a value by its connection's number too (mimic/FrameValues.h): the place a value
// noted when it was bound or read (ConnectionNo, TraceIdConnectionNo, CoilIdConnectionNo) names another
// connection once one was inserted or deleted before it. Where the place is noted, shown, written or used for
// the operator's output frames is named.
const TScanPattern kMimicNotedPlace({"ConnectionNo"}, R"(\b\w*ConnectionNo\b)");
const std::map<std::string, std::string> kMimicPlacesNoted = {
    {"mimic/MimicElements.h", "the elements' fields"},
    {"mimic/ScreenFileReader.cpp", "noted when the screen is read"},
    {"mimic/ScreenSection.cpp", "noted when the screen is read"},
    {"mimic/TrackingSections.cpp", "noted when the screen is read"},
    {"mimic/ScreenFileWriter.cpp", "written to the screen file"},
    {"mimic/editor/ElementCommands.cpp", "noted when an element is bound to a channel of the tree"},
    {"mimic/editor/PropertyFields.cpp", "shown and typed in the property editor"},
    {"mimic/editor/PropertyWindow.cpp", "shown in the property editor"},
    {"mimic/OperatorActions.cpp", "the operator's output frame, laid out by the table the user edits"},
};

TEST(OnlineSideScan, AMimicValueIsFoundByItsConnectionsNumber) {
    for (const char* line : {"    Value(f, e.Bound.ConnectionNo, e.Bound.Channel, 0);",
                             "t.TraceIdConnectionNo[j]", "const auto c = t.CoilIdConnectionNo[j];"})
        EXPECT_TRUE(kMimicNotedPlace.Search(line)) << line;
    for (const char* line :
         {"    Value(f, e.Bound.Port, e.Bound.Channel, 0);", "ConnectionNumber", "    t.TraceIdPort[j]"})
        EXPECT_FALSE(kMimicNotedPlace.Search(line)) << line;
    size_t filesScanned = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        const std::string& relative = source->Relative;
        if (relative.rfind("mimic/", 0) != 0 || kMimicPlacesNoted.count(relative) != 0) continue;
        ASSERT_TRUE(source->Read()) << relative;
        ++filesScanned;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (kMimicNotedPlace.Search(code[i]))
                ADD_FAILURE() << "a mimic value taken by its noted place, not its number: " << relative << ":"
                              << i + 1 << ": " << code[i];
    }
    EXPECT_GT(filesScanned, 20u);
}

// Every live reader reads the table the server runs with: the published snapshot, which the server's load
// holds while monitoring runs (model/ConfigurationSnapshot.h), never the working table, which the user edits
// meanwhile (before, the request file listed a channel under its connection's place in the edited table,
// which the server took for another connection, and a mimic screen read a value at its connection's place in
// the edited table from an image laid out by the server's). The live readers are the online side, the ring
// mapping, the live view's refresh and the drawing it runs on the online threads, the mimic screens (their
// readers fill the frame image from the rings, the refresh reads the values out of it) and the live
// logicals' evaluation. Where one of them reads the working table is named, with why.
const std::vector<std::string> kLiveReaders = {
    "online/", "model/ServerFileMaps.cpp",     "curves/online/",       "curves/drawing/",
    "mimic/",  "formula/OnlineEvaluation.cpp", "formula/LiveCarry.cpp"};
const TScanPattern kWorkingTable(
    {"WorkingConfiguration", "Connections", "ConnectionCount", "BasePeriodMs", "SamplesPerMap",
     "HighRatePacketMode", "AllFramesSize"},
    R"(((^|[^\w.>:\s])\s*|\bqor::)(WorkingConfiguration|Connections|ConnectionCount|BasePeriodMs|SamplesPerMap|)"
    R"(HighRatePacketMode|AllFramesSize)\b)");
const TScanPattern kWorkingTableCall(
    {"FindConnectionIndex", "HasHighRatePacketConnection", "ComputeBlockCount", "FinishConnectionSetup",
     "FinishConnectionEdit", "GetConnectionByNumber", "GetChannelFrameOffset", "GetConnectionFrameOffset",
     "ComputeRawFrameBytes", "ComputeFrameBytes", "ComputeConnectionFrameSize", "GetChannelRecord",
     "FindChannelByName"},
    R"(\bFindConnectionIndex\s*\(\s*[\w.]*(\([^()]*\))?\s*\)|)"
    R"(\b(HasHighRatePacketConnection|ComputeBlockCount|FinishConnectionSetup|FinishConnectionEdit)\s*\(\s*\)|)"
    R"(\b(GetConnectionByNumber|GetChannelFrameOffset|GetConnectionFrameOffset|ComputeRawFrameBytes|)"
    R"(ComputeFrameBytes|ComputeConnectionFrameSize|GetChannelRecord|FindChannelByName)\s*\()");
const std::map<std::string, std::string> kWorkingTablePlaces = {
    {"online/OnlineCfg.cpp", "the loader of online.cfg, which puts the server's table in place"},
    {"online/ServerOnlineConfig.cpp",
     "the server's load, and the shown curves' places noted in the table it loaded"},
    {"online/EndDataFileWindow.cpp",
     "the server address the window offers, as the table the user edits has it"},
    {"online/MonitorFeeder.cpp", "the data-file writer's feed of other clients, by the table it writes with"},
    {"mimic/DigitalMetersForm.cpp",
     "the layout of the table the user edits derived when the screen is made and shown (an edit: the "
     "server's table stays held)"},
    {"mimic/ScreenFileReader.cpp", "the place a value notes when the screen is read; no value is read by it"},
    {"mimic/ScreenSection.cpp", "the place a value notes when the screen is read; no value is read by it"},
    {"mimic/TrackingSections.cpp",
     "the places the tracking values note when the screen is read, and the trace table's channels checked "
     "against the table then in force; no value is read by a place"},
    {"mimic/editor/ElementCommands.cpp",
     "an element bound to a channel of the signal tree, which lists the table the user edits"},
    {"mimic/editor/PropertyFields.cpp", "the place noted when the operator types an element's connection"},
    {"mimic/OutputFrames.cpp",
     "the operator's output frames, laid out by the table the user edits; nothing sends them"},
};

bool ReadsTheWorkingTable(const std::string& line) {
    return kWorkingTable.Search(line) || kWorkingTableCall.Search(line);
}

bool IsLiveReader(const std::string& relative) {
    return std::any_of(kLiveReaders.begin(), kLiveReaders.end(),
                       [&relative](const std::string& place) { return relative.rfind(place, 0) == 0; });
}

TEST(OnlineSideScan, TheOnlineSideReadsTheServersTableNotTheWorkingOne) {
    for (const char* line : {"    if (ConnectionCount == 0) return;", "f(qor::Connections[1]);",
                             "    const int16_t index = FindConnectionIndex(slot.ConnectionNumber);",
                             "FindConnectionIndex(GetRefConnectionNumber(reference));",
                             "if (HasHighRatePacketConnection()) span = 1;",
                             "    ConfiguredChannel(WorkingConfiguration, index, channel);",
                             "    return c.SpanMs < std::max(AutoScaleTimeLimit, 4 * BasePeriodMs);",
                             "    if (GetChannelRecord(row, index, channel, &record, &connection)) {",
                             "    const int16_t channel = FindChannelByName(row, number, name);"})
        EXPECT_TRUE(ReadsTheWorkingTable(line)) << line;
    for (const char* line : {"    configuration->ConnectionCount", "configuration.Connections[index].Number",
                             "    std::set<int32_t> Connections;",
                             "    FindConnectionIndex(configuration, slot.ConnectionNumber);",
                             "    FindConnectionIndex(*configuration, connectionNumber);",
                             "    ComputeBlockCount(loaded);", "    const int32_t samplesPerMap = 1;"})
        EXPECT_FALSE(ReadsTheWorkingTable(line)) << line;
    for (const char* relative :
         {"online/RingCopy.cpp", "model/ServerFileMaps.cpp", "curves/online/PanelOnline.cpp",
          "curves/drawing/ProfileMapDrawing.cpp", "mimic/FrameValues.cpp", "mimic/editor/ElementCommands.cpp",
          "formula/OnlineEvaluation.cpp"})
        EXPECT_TRUE(IsLiveReader(relative)) << relative;
    for (const char* relative : {"formula/OfflineEvaluation.cpp", "curves/panel/PanelDrop.cpp",
                                 "model/Systems.cpp", "onlinex/A.cpp"})
        EXPECT_FALSE(IsLiveReader(relative)) << relative;
    std::set<std::string> folders;
    size_t filesScanned = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        const std::string& relative = source->Relative;
        if (!IsLiveReader(relative)) continue;
        folders.insert(relative.substr(0, relative.find('/')));
        if (kWorkingTablePlaces.count(relative) != 0) continue;
        ASSERT_TRUE(source->Read()) << relative;
        ++filesScanned;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (ReadsTheWorkingTable(code[i]))
                ADD_FAILURE() << "a live reader reads the working table: " << relative << ":" << i + 1 << ": "
                              << code[i];
    }
    EXPECT_GT(filesScanned, 60u);
    EXPECT_EQ(folders, (std::set<std::string>{"curves", "formula", "mimic", "model", "online"}))
        << "the scan found them";
}

// The switch-on takes the server's table before anything of the live road reads a ring, notes a stamp or
// takes a block (docs/online-cycle.md, "The switch-on's order"): what the switch notes, and monitoring set
// on, which lets the ring copy and the read cycle go, are the switch's alone, each after its load of the
// server's table (before, the stamps were noted and the copy let go with the table the user edited, whose
// places were not the server's).
const TScanPattern kSwitchOnStep(
    {"NoteAnnouncementAtSwitchOn", "NoteMonitoringSwitchedOn", "ClockStepsSwitchedOn", "MonitoringOn",
     "startOnline", "OnlinePollThread"},
    R"(\b(NoteAnnouncementAtSwitchOn|NoteMonitoringSwitchedOn|ClockStepsSwitchedOn|startOnline)\s*\(|)"
    R"(\bMonitoringOn\s*=\s*true\b|\bOnlinePollThread\(\)\s*\.\s*Release\s*\()");
const TScanPattern kServerTableAtSwitchOn({"LoadServerTableAtSwitchOn"},
                                          R"(\bLoadServerTableAtSwitchOn\s*\()");
// A declaration or a definition of a function, not a call of it.
const std::regex kFunctionHead(R"(^\s*(virtual\s+)?(void|bool)\s+(\w+::)?\w+\s*\()");
const std::string kSwitch = "online/MonitoringSwitch.cpp";
// Where monitoring is set on elsewhere, each with why.
const std::map<std::string, std::string> kMonitoringSetOnElsewhere = {
    {"online/CommandEndpoints.cpp",
     "the switch when no online side is installed: no ring copy or poll thread runs"},
};

bool TakesASwitchOnStep(const std::string& line) {
    return kSwitchOnStep.Search(line) && !std::regex_search(line, kFunctionHead);
}

TEST(OnlineSideScan, TheSwitchOnTakesTheServersTableFirst) {
    for (const char* line : {"    NoteAnnouncementAtSwitchOn();", "qor::NoteMonitoringSwitchedOn( );",
                             "        MonitoringOn = true;", "    CurvePanelHooksInUse().startOnline();",
                             "    OnlinePollThread().Release();", "if (x) ClockStepsSwitchedOn();"})
        EXPECT_TRUE(TakesASwitchOnStep(line)) << line;
    for (const char* line : {"void NoteAnnouncementAtSwitchOn();", "    virtual void startOnline() {}",
                             "void TPanelDataHooks::startOnline() {", "    MonitoringOn = false;",
                             "    OnlinePollThread().Hold();", "    if (MonitoringOn == true) return;"})
        EXPECT_FALSE(TakesASwitchOnStep(line)) << line;
    EXPECT_TRUE(
        kServerTableAtSwitchOn.Search("    if (!LoadServerTableAtSwitchOn(ServerDir, window.Owner)) {"));

    size_t filesScanned = 0;
    size_t loadLine = 0;
    std::vector<size_t> stepLines;
    for (const TScannedSource* source : ScannedProgramSources()) {
        const std::string& relative = source->Relative;
        ASSERT_TRUE(source->Read()) << relative;
        ++filesScanned;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i) {
            const std::string place = relative + ":" + std::to_string(i + 1) + ": " + code[i];
            if (relative == kSwitch) {
                if (kServerTableAtSwitchOn.Search(code[i])) {
                    EXPECT_EQ(loadLine, 0u) << "the switch loads the server's table twice: " << place;
                    loadLine = i + 1;
                }
                if (TakesASwitchOnStep(code[i])) stepLines.push_back(i + 1);
            } else if (TakesASwitchOnStep(code[i]) && !(kMonitoringSetOnElsewhere.count(relative) != 0 &&
                                                        code[i].find("MonitoringOn") != std::string::npos)) {
                ADD_FAILURE() << "a step of the switch-on taken past the switch: " << place;
            } else if (kServerTableAtSwitchOn.Search(code[i]) && !std::regex_search(code[i], kFunctionHead)) {
                ADD_FAILURE()
                    << "the switch-on's load, which holds the server's table, taken past the switch: "
                    << place;
            }
        }
    }
    EXPECT_GT(filesScanned, 300u);
    ASSERT_NE(loadLine, 0u) << "the switch takes no server's table";
    EXPECT_FALSE(stepLines.empty());
    for (const size_t line : stepLines)
        EXPECT_GT(line, loadLine) << kSwitch << ":" << line << " runs before the server's table is loaded";
}

}  // namespace
}  // namespace qortest
