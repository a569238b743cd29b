// The client settings that run-time layers hold themselves travel there at start and back at close; the
// panel's run-time defaults come with the first showing.
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "curves/statistics/CursorBroadcast.h"
#include "curves/statistics/Cursors.h"
#include "datasources/DataFileWriter.h"
#include "datasources/FormulaHooks.h"
#include "model/DateTime.h"
#include "platform/SystemReason.h"
#include "platform/WindowMessages.h"

#include <cstdlib>

namespace qortest::app {
namespace {

// The set-up and tear-down of AppTest name neither the application hooks nor the formula hooks, so
// tests that wire them take them back at their own end.
class AppStartup : public AppTest {};

TEST_F(AppStartup, RuntimeSettingsGoOutAndComeBack) {
    qor::ClientSettings.OnlineRefreshPausing = false;
    qor::ClientSettings.BarGraphOn = true;
    qor::ClientSettings.UiCharset = 134;
    qor::ClientSettings.YAutoScaleTimeMs = 1234;
    qor::ApplyClientSettingsToRuntime();
    EXPECT_FALSE(qor::OnlineRefreshPausing);
    // The run-time flag is a number: true goes out as -1, and 0 comes back as false.
    EXPECT_EQ(qor::BarGraphOn, -1);
    EXPECT_EQ(qor::UiCharset, 134);
    EXPECT_EQ(qor::AutoScaleTimeLimit, 1234);

    // Each run-time value now differs from what was sent out, so a collection that copied nothing
    // would leave the old settings and fail.
    qor::OnlineRefreshPausing = true;
    qor::BarGraphOn = 0;
    qor::UiCharset = 1;
    qor::AutoScaleTimeLimit = 5000;
    qor::CollectRuntimeSettings();
    EXPECT_TRUE(qor::ClientSettings.OnlineRefreshPausing);
    EXPECT_FALSE(qor::ClientSettings.BarGraphOn);
    EXPECT_EQ(qor::ClientSettings.UiCharset, 1);
    EXPECT_EQ(qor::ClientSettings.YAutoScaleTimeMs, 5000);
}

TEST_F(AppStartup, FirstShowingSetsThePanelAndWriterDefaults) {
    qor::WireApplicationHooks();
    // The globals are first set to values other than the expected ones, so the results below can
    // only come from InitAppGlobals: the scheme goes from 4 to 2, the bar style from 1 to 3.
    qor::ColorScheme = 4;
    qor::BarGraphStyle = 1;
    qor::NoTimeValue = 0;
    qor::WriterFrameTime = 0;
    qor::WriterHeaderBuffer = {};
    qor::InitAppGlobals("");
    EXPECT_EQ(qor::NoTimeValue, qor::NullTime);
    EXPECT_EQ(qor::WriterFrameTime, qor::NullTime);
    EXPECT_EQ(qor::WriterHeaderBuffer[0], 0xFE);
    EXPECT_EQ(qor::WriterHeaderBuffer[1], 0xFD);
    EXPECT_EQ(qor::ColorScheme, 2);
    EXPECT_EQ(qor::BarGraphStyle, 3);
    EXPECT_EQ(qor::DataBeginTime, qor::FarFutureTime);
    qor::SetAppGlobalsHooks({});
}

TEST_F(AppStartup, LogicalCurvesAreComputedByTheFormulaEngine) {
    qor::WireApplicationHooks();
    // The engine checks an expansion's syntax; the stand-in would hand the text back unchanged.
    EXPECT_EQ(qor::FormulaHooksInUse().expandLogicalRefs("[1:1]^"), "");
    // The expression names two channels, [1:1] and [2:ai3], so two references are collected.
    EXPECT_EQ(qor::FormulaHooksInUse().collectExprRefs("[1:1]*[2:ai3]", 1).size(), 2u);
    qor::SetFormulaHooks(nullptr);
    qor::SetAppGlobalsHooks({});
}

TEST_F(AppStartup, SystemReasonsAreShownInTheChosenLanguage) {
    qor::WireApplicationHooks();
    EXPECT_NE(qor::SystemReasonHooks().TableText, nullptr);
    EXPECT_NE(qor::SystemReasonHooks().ToShownText, nullptr);
    qor::SetSystemReasonHooks({});
    qor::SetFormulaHooks(nullptr);
    qor::SetAppGlobalsHooks({});
}

// The cursor time reaches the windows of other programs through the platform's message sockets.
TEST_F(AppStartup, CursorTimeIsBroadcastToOtherWindows) {
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because a later setenv may invalidate the pointer getenv returned;
    // afterwards the pointer is only tested for null.
    const std::string keptRuntime = oldRuntime ? oldRuntime : "";
    qortest::ScratchDir runtime;
    // Set before the endpoint opens, so that its socket belongs to the scratch folder and not to
    // the user's session. The inner block closes the endpoint before the variable is restored.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    {
        qor::TWindowEndpoint player("TPlayerForm", nullptr, false);
        ASSERT_TRUE(player.isOpen());
        qor::WireApplicationHooks();
        qor::ShowX1X2 = 1;
        qor::CursorX1Time = qor::EncodeDateTime(2024, 5, 6, 7, 8, 9, 123);
        qor::BroadcastCursorTime();
        const std::optional<qor::TWindowMessage> received = player.receive(1000);
        ASSERT_TRUE(received.has_value());
        EXPECT_EQ(received->name, qor::kPlayerSyncMessageName);
        // One byte each from the lowest up: year without its century, month, day, hour. 2024-05-06
        // 07h gives 24 + 1280 + 393216 + 117440512 = 117835032.
        EXPECT_EQ(received->wParam, 24 | 5 << 8 | 6 << 16 | 7 << 24);
        // Minute and second take a byte each; the milliseconds come last, from bit 16, because
        // values up to 999 do not fit in one byte.
        EXPECT_EQ(received->lParam, 8 | 9 << 8 | 123 << 16);
    }
    qor::ShowX1X2 = 0;
    // Taken back so that a later test moving the cursor time sends nothing through it.
    qor::SendPlayerSync = nullptr;
    qor::SetFormulaHooks(nullptr);
    qor::SetAppGlobalsHooks({});
    if (oldRuntime != nullptr)
        setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace qortest::app
