// The configuration and channel commands of the signal tree window without the window: the save
// sequence, the logicals connection, copy and paste of records, "Delete All", and the clipboard texts.
#include <filesystem>

#include "SignalTreeTestSupport.h"
#include "datasources/LogicalSignalList.h"
#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "signals/ChannelPropertyLines.h"
#include "signals/SignalTreeBuild.h"
#include "signals/TreeCommandHooks.h"
#include "signals/TreeCommands.h"
#include "signals/config/ConfigCommands.h"
#include "signals/config/ConfigSaveSequence.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

class TreeCommands : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        qor::InitLanguageTexts();
        qor::CurrentLang = 0;
        // The fake endpoint: it records every switch (the server ended, the file read again).
        qor::TreeCommandHooks.SwitchConfigFile = [this](const std::string& file) {
            switched.push_back(file);
            return true;
        };
        qor::TreeCommandHooks.RecordingServerRunning = [this] { return serverRunning; };
        calls.AskEndServer = [this](const std::string& question) {
            questions.push_back(question);
            return endServer;
        };
        calls.Report = [this](const std::string& text, qor::TMessageIcon) { reports.push_back(text); };
        savedServerDir_ = qor::ServerDir;
        savedExeDir_ = qor::ExeDir;
    }
    void TearDown() override {
        qor::TreeCommandHooks = {};
        qor::LogicalSignals.assign(1, qor::TLogical{});
        qor::LogicalSignalCount = 0;
        qor::ServerDir = savedServerDir_;
        qor::ExeDir = savedExeDir_;
        SignalTreeTest::TearDown();
    }
    qor::TConfigSaveOutcome save(const std::string& file, double now = qor::NowDateTime()) {
        return qor::SaveConfigurationSequence(file, now, calls);
    }
    std::vector<std::string> switched, questions, reports;
    bool serverRunning = false;
    bool endServer = true;
    qor::TConfigSaveCalls calls;
    ScratchDir scratch;

private:
    std::string savedServerDir_, savedExeDir_;
};

TEST_F(TreeCommands, SaveKeepsTheOlderBackupOfOneSecondAndSwitchesToTheFile) {
    setConfiguration({makeConnection(3, "Line", {{"Speed"}})});
    const std::string file = scratch.file("Config.csv");
    writeText(file, "old\r\n");
    const double now = qor::EncodeDateTime(2026, 3, 4, 5, 6, 7, 0);
    ASSERT_EQ(save(file, now), qor::TConfigSaveOutcome::Reloaded);
    ASSERT_EQ(save(file, now), qor::TConfigSaveOutcome::Reloaded);
    EXPECT_EQ(readText(file + ".20260304050607"), "old\r\n");
    EXPECT_EQ(switched, (std::vector<std::string>{file, file}));
    EXPECT_TRUE(questions.empty()) << "no server runs: nothing to ask";
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "The configuration was saved to " + file + " and read again from that file. " +
                              "The previous file is kept as " + file + ".20260304050607.");
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "Speed");
}

TEST_F(TreeCommands, AFailedWriteNeitherSwitchesNorReloads) {
    setConfiguration({numberedConnection(1, "a", 1)});
    serverRunning = true;
    EXPECT_EQ(save(scratch.file("missing/folder/Config.csv")), qor::TConfigSaveOutcome::WriteFailed);
    EXPECT_TRUE(switched.empty());
    EXPECT_TRUE(questions.empty()) << "nothing was saved: nothing to ask";
    EXPECT_EQ(reports.size(), 1u) << "the failure is said";
}

// While a recording server runs, the save asks once before ending it: No keeps it recording (the file is
// written), Yes runs the whole sequence; what happened is said afterwards either way.
TEST_F(TreeCommands, TheSaveAsksOnceBeforeItEndsTheRunningServer) {
    setConfiguration({makeConnection(3, "Line", {{"Speed"}})});
    const std::string file = scratch.file("Config.csv");
    serverRunning = true;
    endServer = false;
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::ServerKept);
    EXPECT_TRUE(switched.empty()) << "the server keeps recording";
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind(
                  "The configuration was saved to " + file + ".\r\rThe recording server is running", 0),
              0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              "The configuration was saved to " + file +
                  ". The recording server keeps recording with its old configuration until its next "
                  "start.");
    ASSERT_TRUE(qor::LoadConfigCsv(file)) << "the file is written all the same";

    endServer = true;
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(switched, std::vector<std::string>{file});
    EXPECT_EQ(reports.back().rfind("The configuration was saved to " + file +
                                       ". The recording server was ended, monitoring is off",
                                   0),
              0u);

    qor::TreeCommandHooks.SwitchConfigFile = [](const std::string&) { return false; };
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::ReloadFailed);
    EXPECT_NE(reports.back().find("reading it again failed"), std::string::npos);
}

// The save writes the Config.csv the configuration was read from: the server folder's, or the program
// folder's when it came from there; a configuration read from online.cfg goes to the server folder.
TEST_F(TreeCommands, TheSaveTargetIsTheFileTheConfigurationCameFrom) {
    qor::ExeDir = scratch.file("program");
    qor::ServerDir = scratch.file("server") + "/";
    qor::DataSourceMode = qor::kDataSourceConfigCsv;
    qor::OnlineConfigFileName = qor::ServerDir + "Config.csv";
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), scratch.file("server") + "/Config.csv");
    qor::OnlineConfigFileName = qor::ExeDir + "/Config.csv";
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), scratch.file("program") + "/Config.csv");
    qor::DataSourceMode = qor::kDataSourceOnlineCfg;
    qor::OnlineConfigFileName = qor::ServerDir + "online.cfg";
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), scratch.file("server") + "/Config.csv");
    qor::ServerDir.clear();
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), qor::ProgramConfigCsvPath());
}

TEST_F(TreeCommands, DeleteAllThenSaveWritesAnEmptyFile) {
    setConfiguration({numberedConnection(1, "a", 2), numberedConnection(2, "b", 1)});
    qor::DeleteAllConnections();
    EXPECT_EQ(qor::ConnectionCount, 0);
    const std::string file = scratch.file("Config.csv");
    ASSERT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(TreeCommands, LogicalsBecomeAConnectionAboveTheHighestNumber) {
    setConfiguration({numberedConnection(1, "a", 1), numberedConnection(2, "b", 1),
                      numberedConnection(4, "c", 1), numberedConnection(3, "d", 1)});
    qor::LogicalSignals.assign(4, qor::TLogical{});
    qor::LogicalSignalCount = 3;
    qor::LogicalSignals[1].Name = "Sum";
    qor::LogicalSignals[1].Expression = "[0:1] + [0:2]";
    qor::LogicalSignals[1].Note = "total";
    qor::LogicalSignals[2].Name = "Twice";
    qor::LogicalSignals[2].Expression = "[1:1]*2";
    qor::LogicalSignals[3].Name = "Bit";
    qor::LogicalSignals[3].Expression = "bit([0:3],2)";
    EXPECT_EQ(qor::AppendLogicalsConnection(), 5);
    ASSERT_EQ(qor::ConnectionCount, 5);
    const qor::TConnection& logicals = qor::Connections[5];
    EXPECT_EQ(logicals.Kind, 37);
    EXPECT_EQ(logicals.Note, "Logicals");
    ASSERT_EQ(logicals.ChannelCount, 3);
    EXPECT_EQ(logicals.Channels[1].Field, "[5:1]+[5:2]");
    EXPECT_EQ(logicals.Channels[1].AdrNote, "total");
    EXPECT_EQ(logicals.Channels[3].Field, "BIT([5:3],2)");
    EXPECT_EQ(logicals.Channels[2].Type, "REAL");

    qor::LogicalSignalCount = 0;
    EXPECT_EQ(qor::AppendLogicalsConnection(), 0);
    EXPECT_EQ(qor::ConnectionCount, 5);
}

TEST_F(TreeCommands, PasteCopiesTheWholeRecordAndNamesTheNode) {
    setConfiguration(
        {makeConnection(2, "Line", {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G", "", "BIT"}})});
    qor::TSignalTree tree;
    TTreeNode* connection = tree.AddChild(tree.Root(), "2:Line", qor::kStateConnection);
    TTreeNode* seventh = tree.AddChild(connection, "7:G", qor::kStateBitChannel);

    EXPECT_FALSE(qor::PasteChannelRecord(tree, seventh, std::nullopt));
    EXPECT_EQ(qor::Connections[1].Channels[7].Name, "G");

    qor::TChannelRecord pump = qor::Connections[1].Channels[1];
    pump.Name = "Pump";
    pump.Type = "REAL";
    ASSERT_TRUE(qor::PasteChannelRecord(tree, seventh, pump));
    EXPECT_EQ(seventh->Text, "7:Pump");
    EXPECT_EQ(seventh->StateIndex, qor::kStateNumberChannel);
    EXPECT_EQ(qor::Connections[1].Channels[7].Name, "Pump");
    EXPECT_EQ(qor::Connections[1].Channels[7].IsBit, 0);

    pump.AdrNote = "DB1.DBD0";
    ASSERT_TRUE(qor::PasteChannelRecord(tree, seventh, pump));
    EXPECT_EQ(seventh->Text, "7:Pump(DB1.DBD0)");
    // The node's lines are those of the pasted record, whole and in their places: the "Adr/note:" line
    // first, then the property lines (a paste opens the node).
    pump.Unit = "bar";
    ASSERT_TRUE(qor::PasteChannelRecord(tree, seventh, pump));
    ASSERT_EQ(seventh->Children.size(), 1u + qor::kChannelPropertyLineCount);
    EXPECT_EQ(seventh->Children[0]->Text, "Adr/note:DB1.DBD0");
    const std::vector<std::string> lines = qor::ChannelPropertyLines(qor::Connections[1].Channels[7]);
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(seventh->Children[k + 1]->Text, lines[k]) << k;
    EXPECT_EQ(seventh->Children[2]->Text, "Unit:bar");
}

TEST_F(TreeCommands, ClipboardTextsOfAChannelNode) {
    setConfiguration({makeConnection(12, "Line A", {{"A"}, {"B"}, {"C"}, {"D"}, {"Speed", "main drive"}})});
    qor::TSignalTree tree;
    TTreeNode* connection = tree.AddChild(tree.Root(), "12:Line A", qor::kStateConnection);
    TTreeNode* speed = tree.AddChild(connection, "5:Speed,main drive", qor::kStateNumberChannel);
    EXPECT_EQ(qor::ChannelCopyText(speed), "12,5,Speed,main drive");
    EXPECT_EQ(qor::ChannelPortNameText(speed, false), "12,Speed");
    EXPECT_EQ(qor::ChannelPortNameText(speed, true), "12,5,Speed");
    EXPECT_FALSE(qor::ChannelCopyText(connection).has_value());
    TTreeNode* stray = tree.AddChild(connection, "9:None", qor::kStateNumberChannel);
    EXPECT_FALSE(qor::ChannelPortNameText(stray, false).has_value());
}

TEST_F(TreeCommands, NodeLogicalsGoThroughTheHookWithTheNodesIdentity) {
    setConfiguration({makeConnection(12, "Line", {{"Speed"}})});
    qor::TSignalTree tree;
    TTreeNode* connection = tree.AddChild(tree.Root(), "12:Line", qor::kStateConnection);
    TTreeNode* speed = tree.AddChild(connection, "1:Speed", qor::kStateNumberChannel);
    std::vector<int> bits;
    qor::TreeCommandHooks.CreateNodeLogical = [&](qor::TOwnerWindow, qor::TNodeLogicalForm form,
                                                  const qor::TNodeLogicalRequest& request, int bit,
                                                  int32_t area) {
        EXPECT_EQ(request.ParentText, "12:Line");
        EXPECT_EQ(request.Level, 2);
        EXPECT_EQ(area, 3);
        if (form == qor::TNodeLogicalForm::Bit) bits.push_back(bit);
        return 1;
    };
    EXPECT_EQ(qor::AddNodeLogicals(0, tree, speed, qor::TNodeLogicalForm::Bit, {0, 1, 2}, 3), 3);
    EXPECT_EQ(qor::AddNodeLogicals(0, tree, speed, qor::TNodeLogicalForm::Negated, {}, 3), 1);
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace qortest::tree
