/*
 * Checks the datagrams and window messages that ask the server to stop, and the switch to another
 * device configuration built around them. The datagram tests need no fixture: they undo the XOR
 * between the two halves of a command, then send one over loopback UDP. The later tests open
 * window endpoints that play the server or the I/O service, and pass callbacks in place of real
 * pauses and program steps. These callbacks count or record their calls, so the tests see the
 * order of steps without waiting.
 */
#include <gtest/gtest.h>

#include <QUdpSocket>

#include <memory>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "model/LastErrorText.h"
#include "model/UnitLang.h"
#include "online/ServerCommands.h"
#include "platform/WindowMessages.h"

namespace qor {
namespace {

// Takes the random half back out of the check half: byte k of the result is byte half + k XOR byte
// k. What remains depends only on the command, so two datagrams with different random bytes can be
// compared.
std::vector<uint8_t> SecondHalfXorFirst(const std::vector<uint8_t>& datagram) {
    const size_t half = datagram.size() / 2;
    std::vector<uint8_t> result(half);
    for (size_t k = 0; k < half; ++k) result[k] = datagram[half + k] ^ datagram[k];
    return result;
}

TEST(ServerCommandDatagrams, RandomHalfAndFixedCheckPattern) {
    std::mt19937 random(5);
    const std::vector<uint8_t> end1 = BuildEndDataFileCommand(random);
    // The same generator goes on from where the first build left it, so the random halves differ
    // while the check pattern must not.
    const std::vector<uint8_t> end2 = BuildEndDataFileCommand(random);
    ASSERT_EQ(end1.size(), 100u);
    EXPECT_NE(std::vector<uint8_t>(end1.begin(), end1.begin() + 50),
              std::vector<uint8_t>(end2.begin(), end2.begin() + 50));
    EXPECT_EQ(SecondHalfXorFirst(end1), SecondHalfXorFirst(end2));
    // ((h + k) x 2 + C) mod 256 with h = 50, C = 0x4D: k = 0 gives 177, k = 49 gives 19.
    EXPECT_EQ(SecondHalfXorFirst(end1).front(), 177);
    EXPECT_EQ(SecondHalfXorFirst(end1).back(), 19);

    const std::vector<uint8_t> close = BuildCloseServerCommand(random);
    ASSERT_EQ(close.size(), 200u);
    // (h + k + C) mod 256 with h = 100: k = 0 gives 177, k = 99 gives 20.
    EXPECT_EQ(SecondHalfXorFirst(close).front(), 177);
    EXPECT_EQ(SecondHalfXorFirst(close).back(), 20);
    // The sequence is asked for by the whole datagram's length, 200, and is compared with the 100
    // bytes of one half.
    EXPECT_EQ(SecondHalfXorFirst(close), CommandCheckSequence(200));

    EXPECT_TRUE(IsServerCommand(end1));
    EXPECT_TRUE(IsServerCommand(close));
    std::vector<uint8_t> damaged = close;
    // Byte 150 is check byte 50, paired with random byte 50; a single flipped bit is enough for
    // the command to be refused.
    damaged[150] ^= 1;
    EXPECT_FALSE(IsServerCommand(damaged));
    EXPECT_FALSE(IsServerCommand(std::vector<uint8_t>(150)));
}

TEST(ServerCommandDatagrams, OctetEntriesAreClamped) {
    // Numbers outside 0 to 255 go to the nearer bound, text without a number becomes 0, and blanks
    // around a number are dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"300", "255"}, {"-1", "0"}, {"x", "0"}, {"7", "7"}, {"", "0"}, {" 12 ", "12"}};
    for (const auto& [entry, sent] : cases) EXPECT_EQ(ClampOctetText(entry), sent) << entry;
}

TEST(ServerCommandDatagrams, ADatagramArrivesWhole) {
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port, which localPort() then gives to the sender.
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    std::mt19937 random(1);
    const std::vector<uint8_t> command = BuildEndDataFileCommand(random);
    std::string error;
    ASSERT_TRUE(SendServerCommand("127.0.0.1", command, receiver.localPort(), &error)) << error;
    ASSERT_TRUE(receiver.waitForReadyRead(qortest::kWaitBoundMs));
    // Sized from the waiting datagram, since a shorter buffer would cut it; the comparison then
    // covers the length too.
    std::vector<uint8_t> got(static_cast<size_t>(receiver.pendingDatagramSize()));
    receiver.readDatagram(reinterpret_cast<char*>(got.data()), static_cast<qint64>(got.size()));
    EXPECT_EQ(got, command);
    // A host name, an IPv6 address, trailing text and an empty entry are each refused, and the
    // error names the entry as given.
    for (const char* refused : {"not.an.address", "::1", "127.0.0.1 x", ""}) {
        EXPECT_FALSE(SendServerCommand(refused, command, receiver.localPort(), &error)) << refused;
        EXPECT_EQ(error, std::string("not an IPv4 address: ") + refused);
    }
}

class ServerCommands : public qortest::OnlineTest {};

TEST_F(ServerCommands, EndServerAsksTheIoServiceFourTimesThenLeavesIt) {
    TWindowEndpoint ioService(kIoServiceWindowClass, nullptr, false);
    ASSERT_TRUE(ioService.isOpen());
    std::vector<int> waits;
    // No server window: no datagram, but the I/O service is still asked to close.
    EXPECT_EQ(EndQORServer([&](int ms) { waits.push_back(ms); }), 4);
    // The pauses are handed to the callback, which only notes them, so four seconds of waiting
    // cost the test nothing.
    EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 1000, 1000}));
    int closes = 0;
    while (auto message = ioService.receive(0)) closes += message->kind == TWindowMessage::Close ? 1 : 0;
    EXPECT_EQ(closes, 4);
}

TEST_F(ServerCommands, ConfigurationSwitch) {
    int ended = 0, monitoringOff = 0, afterLoad = 0;
    TDeviceConfigSwitchCalls calls;
    calls.EndServer = [&] {
        ++ended;
        return 0;
    };
    calls.MonitoringOff = [&] {
        ++monitoringOff;
        MonitoringOn = false;
    };
    calls.AfterLoad = [&] { ++afterLoad; };
    std::vector<std::string> reported;
    calls.Report = [&](const std::string&, const std::string& text) { reported.push_back(text); };

    // A missing file is found before anything is stopped: the server is not ended and, as the
    // later check of the reports shows, nothing is reported.
    EXPECT_EQ(SwitchDeviceConfig(scratch.file("absent.csv"), calls), TConfigSwitchResult::FileMissing);
    EXPECT_EQ(ended, 0);

    // A file that does not load: the server is closed, monitoring off and the rings released all the same,
    // and the failure is there to report.
    qortest::writeText(scratch.file("bad.csv"), "nothing to read\r\n");
    MonitoringOn = true;
    EXPECT_EQ(SwitchDeviceConfig(scratch.file("bad.csv"), calls), TConfigSwitchResult::LoadFailed);
    // The counters run on over all three switches; here they show one end and one monitoring stop,
    // but no step after a load.
    EXPECT_EQ(std::tie(ended, monitoringOff, afterLoad), std::make_tuple(1, 1, 0));
    EXPECT_EQ(LastErrorText, "\"" + scratch.file("bad.csv") +
                                 "\" is not a file of this kind: its lines 1 could not be read. Nothing was changed.");
    EXPECT_EQ(reported, std::vector<std::string>{LastErrorText});

    qortest::writeText(scratch.file("Config.csv"), "[4,2CH,10ms,,21,Hall]\r\nCH1=,a\r\nCH2=,b\r\n");
    EXPECT_EQ(SwitchDeviceConfig(scratch.file("Config.csv"), calls), TConfigSwitchResult::Loaded);
    EXPECT_EQ(afterLoad, 1);
    EXPECT_EQ(ConnectionCount, 1);
    // Connections and channels count from 1, so the CH2 line fills Channels[2].
    EXPECT_EQ(Connections[1].Channels[2].Name, "b");
    EXPECT_EQ(OnlineConfigFileName, scratch.file("Config.csv"));
}

TEST_F(ServerCommands, CloseRequestsThatDoNotArriveAreCountedAndTheSwitchSaysSo) {
    TWindowEndpoint server(kServerWindowClass, nullptr, false);  // a server that does not read
    ASSERT_TRUE(server.isOpen());
    // Fills the endpoint's queue until a droppable message is refused; as nobody reads it, later
    // requests find no room.
    while (SendWindowMessage(server.path(), TWindowMessage{}, TSendMode::Droppable)) {
    }
    int undelivered = 0;
    EXPECT_EQ(EndQORServer([](int) {}, &undelivered), 0);
    EXPECT_EQ(undelivered, 2);  // the close request and the close command

    // The switch goes on, and the user hears that the server may still run.
    InitLanguageTexts();
    TDeviceConfigSwitchCalls calls;
    // A result other than 0 brings the report below, yet the load still goes through.
    calls.EndServer = [] { return 1; };
    calls.AfterLoad = [] {};
    std::vector<std::string> reported;
    calls.Report = [&](const std::string&, const std::string& text) { reported.push_back(text); };
    qortest::writeText(scratch.file("Config.csv"), "[4,2CH,10ms,,21,Hall]\r\nCH1=,a\r\nCH2=,b\r\n");
    EXPECT_EQ(SwitchDeviceConfig(scratch.file("Config.csv"), calls), TConfigSwitchResult::Loaded);
    EXPECT_EQ(reported, std::vector<std::string>{
                            "QORServer did not take the request in time: it may be busy or stopped."});
}

TEST_F(ServerCommands, AServerThatEndsOnTheCloseDatagramLeavesNothingUndelivered) {
    // The server obeys the datagram during the pause: its window is gone when the close requests follow.
    auto server = std::make_unique<TWindowEndpoint>(kServerWindowClass, nullptr, false);
    ASSERT_TRUE(server->isOpen());
    // Starts at -1, so the 0 below must have been written by the call.
    int undelivered = -1;
    EXPECT_EQ(EndQORServer([&](int) { server.reset(); }, &undelivered), 0);
    EXPECT_EQ(undelivered, 0);
}

}  // namespace
}  // namespace qor
