// The configuration and channel commands of the signal tree window without the window: the save
// sequence, the logicals connection, copy and paste of records, "Delete All", and the clipboard texts.
#include <cstdio>
#include <filesystem>

#include "SignalTreeTestSupport.h"
#include "datasources/LogicalSignalList.h"
#include "main/TestSupport.h"
#include "model/AlarmStartTimes.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigCsvWriter.h"
#include "model/DateTime.h"
#include "model/FieldCuts.h"
#include "model/ProgramFolders.h"
#include "signals/ChannelPropertyLines.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeBuild.h"
#include "signals/TreeCommandHooks.h"
#include "signals/TreeCommands.h"
#include "signals/config/ConfigCommands.h"
#include "signals/config/ConfigCsvFile.h"
#include "signals/config/ConfigSaveSequence.h"
#include "signals/search/TreeSearch.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

// Drives the configuration and channel commands on the global configuration, with the dialogs, the
// recording server and the re-read of a saved file replaced by lambdas that note what they are
// given and return a preset answer. A save test builds a configuration, sets answers such as
// endServer or replace, calls save() and compares the outcome, the noted texts and the bytes in
// the scratch folder. The channel tests build or fill a tree and compare its nodes with the
// records behind them. Folders, hooks and logicals are globals, so SetUp keeps or sets them and
// TearDown puts them back.
class TreeCommands : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        qor::InitLanguageTexts();
        // The tests compare whole sentences in English, so the language is fixed before a command
        // builds a text.
        qor::CurrentLang = 0;
        // The fake endpoint: it records every switch (the server ended, the file read again).
        qor::TreeCommandHooks.SwitchConfigFile = [this](const std::string& file) {
            switched.push_back(file);
            // True stands for a file that was read again, which turns a save into Reloaded; a test
            // that needs ReloadFailed puts in a hook returning false.
            return true;
        };
        // The lambda reads the field when it is called, so a test can start or stop the pretended
        // server between two saves.
        qor::TreeCommandHooks.RecordingServerRunning = [this] { return serverRunning; };
        calls.AskEndServer = [this](const std::string& question) {
            questions.push_back(question);
            return endServer;
        };
        calls.Report = [this](const std::string& text, qor::TMessageIcon) { reports.push_back(text); };
        calls.AskReplace = [this](const std::string& question) {
            replaceQuestions.push_back(question);
            return replace;
        };
        calls.AskChangedOnDisk = [this](const std::string& question) {
            changedQuestions.push_back(question);
            return changedChoice;
        };
        calls.ReadAgain = [this](const std::string& file) {
            readAgain.push_back(file);
            return true;
        };
        // Done before and after each test, so that a file read in one test does not count as the
        // source of the configuration in the next.
        qor::ForgetConfigurationAsLoaded();
        savedServerDir_ = qor::ServerDir;
        savedExeDir_ = qor::ExeDir;
    }
    // The hooks hold a pointer to this fixture and must be cleared before it is destroyed. The
    // base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        qor::ForgetConfigurationAsLoaded();
        qor::TreeCommandHooks = {};
        // One unused element stays in the list because logicals are counted from index 1; with the
        // count at 0 there are none.
        qor::LogicalSignals.assign(1, qor::TLogical{});
        qor::LogicalSignalCount = 0;
        qor::ServerDir = savedServerDir_;
        qor::ExeDir = savedExeDir_;
        SignalTreeTest::TearDown();
    }
    // A test passes a fixed time when it needs to know the name of the dated copy; otherwise the
    // current time does.
    qor::TConfigSaveOutcome save(const std::string& file, double now = qor::NowDateTime()) {
        return qor::SaveConfigurationSequence(file, now, calls);
    }
    std::vector<std::string> switched, questions, reports, replaceQuestions, changedQuestions, readAgain;
    bool serverRunning = false;
    // The yes/no answers default to yes, so a test that is not about a question gets through the
    // whole sequence.
    bool endServer = true;
    bool replace = true;
    // Cancel is the default here, so a save that unexpectedly finds its file changed on disk
    // writes nothing and the test fails on the outcome.
    qor::TChangedFileChoice changedChoice = qor::TChangedFileChoice::Cancel;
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
    // Same time, same name for the copy: both saves would use Config.csv.20260304050607. The file
    // already holds the new configuration by now, so a second copy over the first would lose the
    // text "old".
    ASSERT_EQ(save(file, now), qor::TConfigSaveOutcome::Reloaded);
    EXPECT_EQ(readText(file + ".20260304050607"), "old\r\n");
    EXPECT_EQ(switched, (std::vector<std::string>{file, file}));
    EXPECT_TRUE(questions.empty()) << "no server runs: nothing to ask";
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "The configuration was saved to " + file + " and read again from that file. " +
                              "The previous file is kept as " + file + ".20260304050607.");
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    // Index and number differ: connection number 3 is the only one, so it sits at Connections[1].
    // Channels are counted from 1 as well.
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "Speed");
}

TEST_F(TreeCommands, AFailedWriteNeitherSwitchesNorReloads) {
    setConfiguration({numberedConnection(1, "a", 1)});
    // With a server running, a save that went on after the failure would ask its question, so the
    // empty list of questions below proves that it stopped.
    serverRunning = true;
    // The folders in this path do not exist, so the file cannot be created and there is no earlier
    // file to copy.
    const std::string missing = scratch.file("missing/folder/Config.csv");
    EXPECT_EQ(save(missing), qor::TConfigSaveOutcome::WriteFailed);
    EXPECT_TRUE(switched.empty());
    EXPECT_TRUE(questions.empty()) << "nothing was saved: nothing to ask";
    ASSERT_EQ(reports.size(), 1u) << "the failure is said";
    // No file had the name: none was made, and no old file is said to be kept.
    const auto saysNoFileMade = [&](const std::string& report) {
        // Only the start and the end are compared; the reason between the brackets is left open.
        return report.starts_with("Nothing was saved: " + missing + " cannot be written (") &&
               report.ends_with("). No file was made.");
    };
    EXPECT_TRUE(saysNoFileMade(reports[0])) << reports[0];
    // "Save config as" to such a name says the same.
    reports.clear();
    EXPECT_EQ(qor::SaveConfigurationFile(missing, qor::WorkingConfiguration, qor::NowDateTime(), calls),
              qor::TConfigSaveOutcome::WriteFailed);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(saysNoFileMade(reports[0])) << reports[0];
}

// While a recording server runs, the save asks once before ending it: No keeps it recording (the file is
// written), Yes runs the whole sequence; what happened is said afterwards either way.
TEST_F(TreeCommands, TheSaveAsksOnceBeforeItEndsTheRunningServer) {
    setConfiguration({makeConnection(3, "Line", {{"Speed"}})});
    // The server reads Config.csv in its own folder. Pointing ServerDir at the scratch folder
    // makes the saved file that very one, without which the save would ask nothing.
    qor::ServerDir = scratch.file("");
    const std::string file = scratch.file("Config.csv");
    serverRunning = true;
    endServer = false;
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::ServerKept);
    EXPECT_TRUE(switched.empty()) << "the server keeps recording";
    ASSERT_EQ(questions.size(), 1u);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "begins with" and the rest of the question stays free.
    EXPECT_EQ(questions[0].rfind(
                  "The configuration was saved to " + file + ".\r\rThe recording server is running", 0),
              0u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              "The configuration was saved to " + file +
                  ". The recording server keeps recording with its old configuration until its next "
                  "start.");
    // The write comes before the question, so a No only leaves out the switch to the file.
    ASSERT_TRUE(qor::LoadConfigCsv(file)) << "the file is written all the same";

    endServer = true;
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    // One question for each of the two saves, not one for the whole session: the earlier No is not
    // remembered.
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(switched, std::vector<std::string>{file});
    EXPECT_EQ(reports.back().rfind("The configuration was saved to " + file +
                                       ". The recording server was ended, monitoring is off",
                                   0),
              0u);

    // The file can be written and the reading still fail. That is an outcome of its own, and the
    // report has to say so instead of claiming success.
    qor::TreeCommandHooks.SwitchConfigFile = [](const std::string&) { return false; };
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::ReloadFailed);
    EXPECT_NE(reports.back().find("reading it again failed"), std::string::npos);
}

// A configuration read from a Config.csv of another folder is saved there; the running recording server
// reads its own folder's file, so it is neither asked about nor ended, and the user hears that it goes on.
TEST_F(TreeCommands, ASaveOfAFileTheRunningServerDoesNotReadLeavesTheServerAlone) {
    setConfiguration({makeConnection(3, "Line", {{"Speed"}})});
    // The server's folder and the folder of the saved file are siblings, so both files are called
    // Config.csv and only the path tells them apart.
    qor::ServerDir = scratch.file("server") + "/";
    std::filesystem::create_directories(scratch.file("elsewhere"));
    const std::string file = scratch.file("elsewhere/Config.csv");
    serverRunning = true;
    // Written, not Reloaded: without a switch to the file the sequence ends after the write.
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Written);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(switched.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "The configuration was saved to " + file +
                              ". The running recording server does not read that file and keeps recording.");
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "Speed");
}

// The save writes the Config.csv the configuration was read from: the server folder's, or the program
// folder's when it came from there; a configuration read from online.cfg goes to the server folder.
TEST_F(TreeCommands, TheSaveTargetIsTheFileTheConfigurationCameFrom) {
    qor::ExeDir = scratch.file("program");
    qor::ServerDir = scratch.file("server") + "/";
    qor::DataSourceMode = qor::kDataSourceConfigCsv;
    // In Config.csv mode the name of the file that was read is itself the target, so the same mode
    // gives two different answers for the two folders tried here.
    qor::OnlineConfigFileName = qor::ServerDir + "Config.csv";
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), scratch.file("server") + "/Config.csv");
    qor::OnlineConfigFileName = qor::ExeDir + "/Config.csv";
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), scratch.file("program") + "/Config.csv");
    qor::DataSourceMode = qor::kDataSourceOnlineCfg;
    // The file name is not taken over in this mode: online.cfg was read, but the save goes to
    // Config.csv beside it.
    qor::OnlineConfigFileName = qor::ServerDir + "online.cfg";
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), scratch.file("server") + "/Config.csv");
    // Without a server folder there is no place beside the server, and the target falls back to
    // the program folder's file.
    qor::ServerDir.clear();
    EXPECT_EQ(qor::ConfigCsvSaveTarget(), qor::ProgramConfigCsvPath());
}

// A configuration that was not read from the file it is saved to (a data file's, an import) is written
// over it only when the user agrees, and the question says which file and how many connections it holds
// before and after; No, the default, writes nothing.
TEST_F(TreeCommands, ASaveOverAFileTheConfigurationDidNotComeFromAsksFirst) {
    const std::string file = scratch.file("Config.csv");
    setConfiguration({numberedConnection(1, "a", 1), numberedConnection(2, "b", 1)});
    ASSERT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    EXPECT_TRUE(replaceQuestions.empty()) << "a new file replaces nothing";
    // Reading the file makes it the source of the configuration, which the next step then breaks
    // by setting another table.
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    // The bytes are kept so that the refused save can be shown to have changed nothing at all.
    const std::string written = readText(file);

    // A data file is opened: its table is a load of its own.
    setConfiguration({numberedConnection(7, "from the data file", 3)});
    qor::ClearAlarmStartTimes();
    replace = false;
    switched.clear();
    reports.clear();
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Cancelled);
    ASSERT_EQ(replaceQuestions.size(), 1u);
    // The question counts connections, not channels: the file holds numbers 1 and 2, thus 2, and
    // the shown table holds number 7 with three channels, thus 1.
    EXPECT_EQ(
        replaceQuestions[0].rfind("The configuration shown was not read from " + file +
                                      ".\r\rThat file holds 2 connection(s) now; after the save it will hold "
                                      "the 1 connection(s) shown here",
                                  0),
        0u)
        << replaceQuestions[0];
    EXPECT_EQ(readText(file), written);
    EXPECT_TRUE(switched.empty());
    EXPECT_EQ(reports, std::vector<std::string>{"Nothing was saved; " + file + " is as it was."});

    replace = true;
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    // The agreed save replaces the file as a whole. Connections 1 and 2 are gone and number 7 is
    // the only one left, at index 1.
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    EXPECT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Number, 7);

    // One connection exported over the file the configuration was read from: the question says so, and
    // what the export leaves of the file.
    qor::DataSourceMode = qor::kDataSourceConfigCsv;
    qor::OnlineConfigFileName = file;
    replaceQuestions.clear();
    replace = false;
    // Configuration and file agree here, yet the export asks all the same, because the file would
    // afterwards hold the exported part alone.
    EXPECT_EQ(qor::ExportConfigCsvConnection(file, 0, 1, qor::NowDateTime(), calls),
              qor::TConfigSaveOutcome::Cancelled);
    // Cleared before the checks, so that the file no longer counts as the source when the next
    // export onto it is tried.
    qor::OnlineConfigFileName.clear();
    ASSERT_EQ(replaceQuestions.size(), 1u);
    EXPECT_EQ(replaceQuestions[0].rfind("The configuration shown was read from " + file +
                                            ", which holds 1 connection(s).\r\rAfter this save it will hold "
                                            "only the 1 connection(s) exported here",
                                        0),
              0u)
        << replaceQuestions[0];

    // "Save config as..." and "Export Connection..." onto the served file go the same way; any other file
    // is written as it is.
    qor::ServerDir = scratch.file("");
    // In this mode the save target is Config.csv in ServerDir, which is now the scratch folder.
    // That makes the file the served one although the configuration was not read from it.
    qor::DataSourceMode = qor::kDataSourceOnlineCfg;
    replaceQuestions.clear();
    replace = false;
    EXPECT_EQ(qor::ExportConfigCsvConnection(file, 0, 1, qor::NowDateTime(), calls),
              qor::TConfigSaveOutcome::Cancelled);
    EXPECT_EQ(replaceQuestions.size(), 1u);
    const std::string other = scratch.file("copy.csv");
    EXPECT_EQ(qor::SaveConfigCsvAs(other, 0, qor::NowDateTime(), calls), qor::TConfigSaveOutcome::Written);
    // The count is still 1: the write to copy.csv asked nothing.
    EXPECT_EQ(replaceQuestions.size(), 1u);
    EXPECT_EQ(readText(other), qor::BuildConfigCsvText(qor::Connections, qor::ConnectionCount));
}

// A file changed on disk since it was read is not merged without a word: read it again, overwrite it, or
// save nothing.
TEST_F(TreeCommands, AFileChangedOnDiskIsReadAgainOverwrittenOrLeft) {
    const std::string file = scratch.file("Config.csv");
    writeText(file, "[1,1CH,1.000ms,,21,Line]\r\nNo,Name\r\nCH1=,Speed\r\n");
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    // Three versions now exist: "Speed" as it was read, "Edited" in memory and, after the next
    // write, "ChangedOnDisk" in the file. Each answer below is recognised by which of them the
    // file holds.
    qor::Connections[1].Channels[1].Name = "Edited";
    const std::string elsewhere = "[1,1CH,1.000ms,,21,Line]\r\nNo,Name\r\nCH1=,ChangedOnDisk\r\n";
    writeText(file, elsewhere);

    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Cancelled);
    ASSERT_EQ(changedQuestions.size(), 1u);
    EXPECT_EQ(
        changedQuestions[0].rfind(file + " was changed on disk after the configuration was read from it.", 0),
        0u);
    EXPECT_EQ(readText(file), elsewhere);

    changedChoice = qor::TChangedFileChoice::ReadAgain;
    // The test's ReadAgain only notes the file name and loads nothing, so "Edited" is still in
    // memory for the overwrite that follows.
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::ReadAgain);
    EXPECT_EQ(readAgain, std::vector<std::string>{file});
    EXPECT_EQ(readText(file), elsewhere);

    changedChoice = qor::TChangedFileChoice::Overwrite;
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    // Only the channel name differs from the file that was read. Its short "No,Name" heading is
    // kept and no further columns are added.
    EXPECT_EQ(readText(file), "[1,1CH,1.000ms,,21,Line]\r\nNo,Name\r\nCH1=,Edited\r\n");
    // The configuration came from this file, so the question about a foreign file is not put on
    // top of the one about the change.
    EXPECT_TRUE(replaceQuestions.empty());
}

// A target that cannot be written says that nothing was saved, whether the dated copy or the file itself
// fails. A user who writes into read-only folders (root) meets the same in /proc.
TEST_F(TreeCommands, AReadOnlyTargetSaysNothingWasSaved) {
    const std::filesystem::path folder = scratch.file("locked");
    std::filesystem::create_directories(folder);
    std::string file = (folder / "Config.csv").string();
    writeText(file, "[1,1CH,1.000ms,,21,Line]\r\nCH1=,Speed\r\n");
    ASSERT_TRUE(qor::LoadConfigCsv(file));
    qor::Connections[1].Channels[1].Name = "Edited";
    // Without write permission no new file can be made in the folder, while the execute bit still
    // lets the existing file be reached.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permissions do not stop every user, so a real attempt to create a file decides which targets
    // the test uses.
    std::FILE* probe = std::fopen((folder / "probe").c_str(), "w");
    const bool writesAnywhere = probe != nullptr;
    if (probe != nullptr) std::fclose(probe);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    // Two targets for two failures: "file" is one whose dated copy cannot be made, "unwritable"
    // one that fails when it is itself written.
    std::string unwritable = file;
    if (writesAnywhere) {
        file = "/proc/version";  // it exists; no copy of it can be made
        unwritable = "/proc/sys/Config.csv";
    } else {
        std::filesystem::permissions(folder,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    EXPECT_EQ(save(file), qor::TConfigSaveOutcome::WriteFailed);
    ASSERT_EQ(reports.size(), 1u);
    // The text after the name and the dot is the time of the save, which is not fixed here, so the
    // comparison ends before it.
    EXPECT_EQ(reports[0].rfind("Nothing was saved: the copy " + file + ".", 0), 0u) << reports[0];
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

    // The folder is writable again and only the file is read-only. The dated copy now succeeds and
    // the failure moves on to the file itself.
    if (!writesAnywhere) std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    reports.clear();
    EXPECT_EQ(save(unwritable), qor::TConfigSaveOutcome::WriteFailed);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Nothing was saved: " + unwritable + " cannot be written (", 0), 0u)
        << reports[0];
    // The ending about an untouched file fits only a target that exists, which the one under
    // /proc/sys does not.
    if (!writesAnywhere) {
        EXPECT_TRUE(reports[0].ends_with("). The file is as it was.")) << reports[0];
    }
    // The file still holds the name that was read, not "Edited", so neither failed save got as far
    // as changing it.
    EXPECT_NE(readText((folder / "Config.csv").string()).find("Speed"), std::string::npos);
    EXPECT_TRUE(switched.empty());
    std::filesystem::permissions(folder / "Config.csv", std::filesystem::perms::owner_all);
}

// Two connections of one number (an older file): the tree lists each one's own channels, and every channel
// command acts on the connection of the clicked node.
TEST_F(TreeCommands, TwoConnectionsOfOneNumberKeepTheirOwnChannels) {
    setConfiguration({makeConnection(4, "first", {{"a1"}, {"a2"}}),
                      makeConnection(4, "second", {{"b1"}, {"b2"}, {"b3"}})});
    qor::TSignalTree tree;
    qor::FillConnectionNodes(&tree, false, 0);
    ASSERT_EQ(tree.Root()->Children.size(), 2u);
    TTreeNode* second = tree.Root()->Children[1].get();
    qor::ExpandConnectionNode(&tree, second, false, 0);
    std::vector<std::string> listed;
    for (const auto& child : second->Children) listed.push_back(child->Text);
    EXPECT_EQ(listed, (std::vector<std::string>{"1:b1", "2:b2", "3:b3"}));
    // Both nodes read "4:", so the text cannot tell them apart; the index kept for the node does.
    EXPECT_EQ(qor::ConnectionIndexOfNode(second), 2);

    TTreeNode* b2 = second->Children[1].get();
    qor::ExpandChannelNode(&tree, b2, false, 0);
    EXPECT_EQ(qor::ChannelRecordOfNode(b2), &qor::Connections[2].Channels[2]);
    // The clipboard text shows the connection number, 4, and not the index, 2. It would read
    // "4,2," for a2 as well, with only the name to tell them apart.
    EXPECT_EQ(qor::ChannelPortNameText(b2, true), "4,2,b2");
    qor::TVarSelect picked;
    qor::NodeToVarSelect(b2, &picked, true, 0, false);
    EXPECT_EQ(picked.ConnectionIndex, 2);
    EXPECT_EQ(picked.Name, "b2");
    // a2 and b2 are both channel 2 of a connection numbered 4. The key of a1 plus one stands for
    // a2, so a key built from the two numbers alone would make b2 equal to it.
    EXPECT_NE(qor::SelectionKey(tree, b2),
              qor::SelectionKey(tree, tree.Root()->Children[0]->Children[0].get()) + 1);

    // Copy from the first connection, paste onto the second's channel: the second changes.
    const qor::TChannelRecord copied = *qor::ChannelRecordOfNode(tree.Root()->Children[0]->Children[0].get());
    ASSERT_TRUE(qor::PasteChannelRecord(tree, b2, copied));
    // The record goes to the place of the clicked node: a1 was channel 1 and now stands in channel
    // 2 of the second connection, while the first keeps its a2.
    EXPECT_EQ(qor::Connections[2].Channels[2].Name, "a1");
    EXPECT_EQ(qor::Connections[1].Channels[2].Name, "a2");

    // The search tree's nodes know their places too.
    qor::TSignalTree results;
    ASSERT_GT(qor::SearchSignals(results, "b3", "", false), 0);
    const TTreeNode* found = results.Root()->Children[0].get();
    EXPECT_EQ(qor::ConnectionIndexOfNode(found), 2);
}

TEST_F(TreeCommands, DeleteAllThenSaveWritesAnEmptyFile) {
    setConfiguration({numberedConnection(1, "a", 2), numberedConnection(2, "b", 1)});
    // A reference into the global table, so it shows what the delete does to the slot, and
    // resetting it at the end cleans the global for later tests.
    qor::TCurveSlot& shown = qor::CurveSlots[1][1];
    shown.ConnectionNumber = 2;
    shown.ConnectionIndex = 2;
    shown.ChannelNumber = 1;
    qor::DeleteAllConnections();
    EXPECT_EQ(qor::ConnectionCount, 0);
    // Index 0 means no connection, as the list starts at 1.
    EXPECT_EQ(shown.ConnectionIndex, 0) << "a shown curve's connection is gone";
    shown = {};
    const std::string file = scratch.file("Config.csv");
    ASSERT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    // No connections gives no bytes, not even a heading line, and an empty configuration is saved
    // like any other.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(TreeCommands, LogicalsBecomeAConnectionAboveTheHighestNumber) {
    // The highest number, 4, is not the last in the list. Last plus one would give 4 a second
    // time; highest plus one gives 5.
    setConfiguration({numberedConnection(1, "a", 1), numberedConnection(2, "b", 1),
                      numberedConnection(4, "c", 1), numberedConnection(3, "d", 1)});
    // Four elements for three logicals, because index 0 is not used.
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
    // A connection number of 0 means the logicals themselves, so [0:1] becomes [5:1] once they
    // live in connection 5. The blanks are dropped, and the function name below is stored in
    // capitals.
    EXPECT_EQ(logicals.Channels[1].Field, "[5:1]+[5:2]");
    EXPECT_EQ(logicals.Channels[1].AdrNote, "total");
    EXPECT_EQ(logicals.Channels[3].Field, "BIT([5:3],2)");
    EXPECT_EQ(logicals.Channels[2].Type, "REAL");

    qor::LogicalSignalCount = 0;
    // With no logicals the result is 0 and no empty connection is added.
    EXPECT_EQ(qor::AppendLogicalsConnection(), 0);
    EXPECT_EQ(qor::ConnectionCount, 5);
}

// "Add Connection from Logicals.ini" then Save all: what had to be cut or blanked to store it is told.
TEST_F(TreeCommands, LogicalsCutToTheirFieldsAndSavedAreTold) {
    setConfiguration({numberedConnection(1, "a", 1)});
    qor::LogicalSignals.assign(2, qor::TLogical{});
    qor::LogicalSignalCount = 1;
    qor::LogicalSignals[1].Name = "Speed, left";
    qor::LogicalSignals[1].Expression = "[0:1]+[0:2]+[0:3]+[0:4]+[0:5]+[0:6]+[0:7]+[0:8]+[0:9]+[0:10]";
    // The log is never handed to a command; it collects changes while it exists, so it has to be
    // made before the append.
    qor::TFieldChangeLog changes;
    ASSERT_EQ(qor::AppendLogicalsConnection(), 2);
    const std::string file = scratch.file("Config.csv");
    ASSERT_EQ(save(file), qor::TConfigSaveOutcome::Reloaded);
    const std::string whole = "[2:1]+[2:2]+[2:3]+[2:4]+[2:5]+[2:6]+[2:7]+[2:8]+[2:9]+[2:10]";
    ASSERT_EQ(whole.size(), 60u);
    // Nine terms of "[2:1]+" with 6 characters and a last "[2:10]" with 6 make 60. The field takes
    // 45, which is seven terms and 3 characters, so the text ends within the eighth term at "[2:".
    EXPECT_EQ(qor::Connections[2].Channels[1].Field, whole.substr(0, 45));
    ASSERT_EQ(changes.Changes().size(), 2u);
    const std::string message = changes.Message();
    EXPECT_NE(message.find("2:CH1, Field: cut to \"" + whole.substr(0, 45) + "\""), std::string::npos)
        << message;
    // A comma separates the fields of a Config.csv, so it is stored as a blank; with the blank
    // already there, the name has two.
    EXPECT_NE(message.find("2:CH1, Name: stored as \"Speed  left\""), std::string::npos) << message;
}

TEST_F(TreeCommands, PasteCopiesTheWholeRecordAndNamesTheNode) {
    setConfiguration(
        {makeConnection(2, "Line", {{"A"}, {"B"}, {"C"}, {"D"}, {"E"}, {"F"}, {"G", "", "BIT"}})});
    qor::TSignalTree tree;
    TTreeNode* connection = tree.AddChild(tree.Root(), "2:Line", qor::kStateConnection);
    // The only child of its connection, yet it stands for channel 7: the record is found by the
    // number in the node's text and not by the node's position.
    TTreeNode* seventh = tree.AddChild(connection, "7:G", qor::kStateBitChannel);

    // An empty clipboard is refused and the record stays as it was.
    EXPECT_FALSE(qor::PasteChannelRecord(tree, seventh, std::nullopt));
    EXPECT_EQ(qor::Connections[1].Channels[7].Name, "G");

    qor::TChannelRecord pump = qor::Connections[1].Channels[1];
    pump.Name = "Pump";
    pump.Type = "REAL";
    ASSERT_TRUE(qor::PasteChannelRecord(tree, seventh, pump));
    EXPECT_EQ(seventh->Text, "7:Pump");
    // The node was made as a bit channel. The pasted type REAL turns it into a number channel, in
    // the tree and in the record.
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
    // This is the third paste onto the node. The count holds only if each paste replaces the
    // earlier lines instead of adding to them.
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
    // The flag adds the channel number between connection and name; without it the text is
    // connection number and name alone.
    EXPECT_EQ(qor::ChannelPortNameText(speed, false), "12,Speed");
    EXPECT_EQ(qor::ChannelPortNameText(speed, true), "12,5,Speed");
    EXPECT_FALSE(qor::ChannelCopyText(connection).has_value());
    // The connection has five channels, so number 9 has no record behind it and gives no text,
    // though the node looks like a channel.
    TTreeNode* stray = tree.AddChild(connection, "9:None", qor::kStateNumberChannel);
    EXPECT_FALSE(qor::ChannelPortNameText(stray, false).has_value());
}

TEST_F(TreeCommands, NodeLogicalsGoThroughTheHookWithTheNodesIdentity) {
    setConfiguration({makeConnection(12, "Line", {{"Speed"}})});
    qor::TSignalTree tree;
    TTreeNode* connection = tree.AddChild(tree.Root(), "12:Line", qor::kStateConnection);
    TTreeNode* speed = tree.AddChild(connection, "1:Speed", qor::kStateNumberChannel);
    std::vector<int> bits;
    // The lambda refers to a local list, so it may be called only while this test runs; TearDown
    // removes it.
    qor::TreeCommandHooks.CreateNodeLogical = [&](qor::TOwnerWindow, qor::TNodeLogicalForm form,
                                                  const qor::TNodeLogicalRequest& request, int bit,
                                                  int32_t area) {
        EXPECT_EQ(request.ParentText, "12:Line");
        EXPECT_EQ(request.Level, 2);
        EXPECT_EQ(area, 3);
        if (form == qor::TNodeLogicalForm::Bit) bits.push_back(bit);
        return 1;
    };
    // The result adds up what the hook returns, one for each bit. The negated form has no bits and
    // still calls the hook once, and that call is kept out of the list.
    EXPECT_EQ(qor::AddNodeLogicals(0, tree, speed, qor::TNodeLogicalForm::Bit, {0, 1, 2}, 3), 3);
    EXPECT_EQ(qor::AddNodeLogicals(0, tree, speed, qor::TNodeLogicalForm::Negated, {}, 3), 1);
    EXPECT_EQ(bits, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace qortest::tree
