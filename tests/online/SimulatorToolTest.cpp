// The project's tools as programs: the simulator answers --help and refuses what it does not know, writes a
// Config.csv whose periods are those it records at; the plain-argument check the fixture writers share.
#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "SimulatorRun.h"
#include "model/ConfigCsv.h"
#include "model/Systems.h"
#include "tools/ToolArguments.h"

namespace qor {
namespace {

struct TToolRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

TToolRun runSimulator(const QStringList& arguments) {
    QProcess process;
    process.start(QOR_SIMULATOR_PATH, arguments);
    TToolRun run;
    if (!process.waitForFinished(qortest::kWaitBoundMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

TEST(SimulatorTool, HelpIsAnsweredAndUnknownOptionsAreRefused) {
    for (const char* help : {"--help", "-h"}) {
        const TToolRun run = runSimulator({help});
        EXPECT_EQ(run.ExitCode, 0) << help;
        EXPECT_NE(run.Out.find("usage:"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find("--folder DIR"), std::string::npos) << run.Out;
    }
    const TToolRun unknown = runSimulator({"--folder", "/nonexistent-never-made", "--bogus"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_NE(unknown.Err.find("--bogus"), std::string::npos) << unknown.Err;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-never-made"));
}

class SimulatorFiles : public qortest::OnlineTest {};

TEST_F(SimulatorFiles, ConfigCsvStatesThePeriodsTheRingsAreFilledAt) {
    // Two connections of enabled kinds asked for at 10 ms and 0.05 ms both run at the common base period;
    // a self-timed kind (0) keeps its own. Config.csv says so: read and written again, nothing changes.
    const std::string folder = scratch.file("server");
    qortest::SimulatorRun simulator;
    ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder,
                                {"--connection", "1:8:10", "--connection", "2:4:0.05:55", "--connection",
                                 "3:4:20:0", "--seconds", "0.2"}))
        << simulator.Output;
    simulator.Stop();
    EXPECT_NE(simulator.Output.find("a frame every 0.05 ms"), std::string::npos) << simulator.Output;
    const std::string text = qortest::readText(folder + "/Config.csv");
    ASSERT_TRUE(LoadConfigCsv(folder + "/Config.csv"));
    ASSERT_EQ(ConnectionCount, 3);
    EXPECT_EQ(Connections[1].PeriodMs, 0.05);
    EXPECT_EQ(Connections[2].PeriodMs, 0.05);
    EXPECT_EQ(Connections[3].PeriodMs, 20.0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(text.find("[" + FormatConnectionLine(Connections[i]) + "]"), std::string::npos)
            << FormatConnectionLine(Connections[i]) << "\n"
            << text;
}

TEST_F(SimulatorFiles, SelfTimedConnectionsAloneAreFedAtTheShortestOfTheirPeriods) {
    // Without a connection of an enabled kind the configuration's base period is a day; the frames (and so
    // the monitor data files) still come at the connections' own pace.
    qortest::SimulatorRun simulator;
    ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, scratch.file("server"),
                                {"--connection", "1:8:5:0", "--connection", "2:4:1:50", "--seconds", "0.6"}))
        << simulator.Output;
    ASSERT_TRUE(simulator.WaitForOutput(" frames\n")) << simulator.Output;  // it ends after 0.6 s by itself
    simulator.Stop();
    EXPECT_NE(simulator.Output.find("a frame every 1 ms"), std::string::npos) << simulator.Output;
    const size_t stopped = simulator.Output.find("stopped after ");
    ASSERT_NE(stopped, std::string::npos) << simulator.Output;
    EXPECT_GE(std::atoi(simulator.Output.c_str() + stopped + 14), 100)
        << simulator.Output;  // one block at least
}

TEST(ToolArguments, HelpUnknownOptionsAndCounts) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> exit;
    };
    const Case cases[] = {
        {{"--help"}, 0}, {{"out.dat", "-h"}, 0},      {{"--help-me"}, 2},    {{"-x"}, 2}, {{}, 2},
        {{"a", "b"}, 2}, {{"out.dat"}, std::nullopt}, {{"-"}, std::nullopt},  // a lone "-" is a name
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {"tool"};
        all.insert(all.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::optional<int> exit =
            qortool::CheckPlainArguments(static_cast<int>(argv.size()), argv.data(), 1, "<output.dat>");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exit, c.exit) << all.size();
        if (exit == 0) {
            EXPECT_EQ(out, "usage: tool <output.dat>\n");
        } else if (exit == 2) {
            EXPECT_NE(err.find("usage: tool <output.dat>"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace qor
