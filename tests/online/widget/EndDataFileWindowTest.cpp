/*
 * Checks how four address entries become one UDP datagram that asks a server to end its current
 * data file. One test calls SendServerRequest directly with refused and accepted entries, the
 * other works the window through its fields and buttons. In both, a socket on the loopback address
 * plays the server, so what was sent can be seen. The window takes its address from the global
 * Connections, which the second test fills before creating it and resets at the end.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QUdpSocket>

#include "main/WaitFor.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/EndDataFileWindow.h"
#include "online/ServerCommands.h"

namespace qor {
namespace {

// An entry that is no octet is named and nothing is sent: "1e40" never becomes another address.
TEST(EndDataFileWindow, AnEntryThatIsNoOctetIsNamedAndNothingIsSent) {
    InitLanguageTexts();
    CurrentLang = 0;
    QUdpSocket receiver;
    // Port 0 lets the system pick a free port, which localPort() then reports.
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));
    for (const auto& [entries, refused] :
         {std::pair<std::array<std::string, 4>, int>{{"127", "0", "0", "1e40"}, 3},
          {{"300", "0", "0", "1"}, 0},
          {{"127", "-1", "0", "1"}, 1},
          {{"127", "0", "0,5", "1"}, 2},
          {{"127", "0", "", "1"}, 2}}) {
        const TServerRequestResult result = SendServerRequest(entries, false, receiver.localPort());
        EXPECT_FALSE(result.Sent);
        EXPECT_EQ(result.RefusedEntry, refused);
        // The refused entry is an index from 0 but the message counts from 1, so index 3 is named
        // as IP 4.
        EXPECT_EQ(result.Refusal.rfind("QORServer IP " + std::to_string(refused + 1) + ": \"", 0), 0u)
            << result.Refusal;
        EXPECT_EQ(result.Octets, entries) << "the entries stay as typed";
    }
    EXPECT_TRUE(qortest::HoldsFor([&] { return !receiver.hasPendingDatagrams(); }, 200))
        << "no datagram went anywhere";
    // Accepted entries come back normalised: blanks around them are dropped and "00" becomes "0".
    const TServerRequestResult sent = SendServerRequest({" 127", "0", "00", "1 "}, false, receiver.localPort());
    EXPECT_TRUE(sent.Sent);
    EXPECT_EQ(sent.Octets, (std::array<std::string, 4>{"127", "0", "0", "1"}));
}

TEST(EndDataFileWindow, AddressFromTheConfigurationAndOneDatagramPerRequest) {
    InitLanguageTexts();
    // Connections are numbered from 1, so one connection needs two elements.
    Connections.assign(2, TConnection{});
    ConnectionCount = 1;
    Connections[1].ServerAddress = "127.0.0.1";
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(QHostAddress::LocalHost, 0));

    TFormEndthecurrentdatafile window;
    window.setTarget(receiver.localPort(), std::chrono::milliseconds(50));
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.Edit(3)->text(), "1");
    EXPECT_EQ(window.BitBtn1()->text(), "Request QORServer\nEnd the current data file");

    window.activateWindow();
    window.Edit(0)->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.Edit(0), &enter);
    EXPECT_TRUE(qortest::WaitFor([&] { return window.Edit(1)->hasFocus(); }));

    window.BitBtn2()->click();
    EXPECT_FALSE(window.BitBtn1()->isEnabled());
    // Fatal, because without a datagram pendingDatagramSize() is -1, which the cast below would
    // turn into a huge size.
    ASSERT_TRUE(receiver.waitForReadyRead(qortest::kWaitBoundMs));
    std::vector<uint8_t> datagram(static_cast<size_t>(receiver.pendingDatagramSize()));
    receiver.readDatagram(reinterpret_cast<char*>(datagram.data()), static_cast<qint64>(datagram.size()));
    EXPECT_EQ(datagram.size(), kCloseServerBytes);
    EXPECT_TRUE(IsServerCommand(datagram));
    EXPECT_TRUE(qortest::WaitFor([&] { return window.BitBtn1()->isEnabled(); }));
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;
}

}  // namespace
}  // namespace qor
