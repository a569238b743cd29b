#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QUdpSocket>

#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/EndDataFileWindow.h"
#include "online/ServerCommands.h"

namespace qor {
namespace {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(EndDataFileWindow, OctetEntriesAreClampedBeforeSending) {
    const TServerRequestResult result = SendServerRequest({"300", "-1", "x", "7"}, false, 9);
    EXPECT_EQ(result.Octets, (std::array<std::string, 4>{"255", "0", "0", "7"}));
}

TEST(EndDataFileWindow, AddressFromTheConfigurationAndOneDatagramPerRequest) {
    InitLanguageTexts();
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
    EXPECT_TRUE(WaitFor([&] { return window.Edit(1)->hasFocus(); }, 1000));

    window.BitBtn2()->click();
    EXPECT_FALSE(window.BitBtn1()->isEnabled());
    ASSERT_TRUE(receiver.waitForReadyRead(2000));
    std::vector<uint8_t> datagram(static_cast<size_t>(receiver.pendingDatagramSize()));
    receiver.readDatagram(reinterpret_cast<char*>(datagram.data()), static_cast<qint64>(datagram.size()));
    EXPECT_EQ(datagram.size(), kCloseServerBytes);
    EXPECT_TRUE(IsServerCommand(datagram));
    EXPECT_TRUE(WaitFor([&] { return window.BitBtn1()->isEnabled(); }, 2000));
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;
}

}  // namespace
}  // namespace qor
