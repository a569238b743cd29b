// The main window's keys without a window: which rows of the key map fire for a key and shift state, the
// arrow hook's 200 ms debounce, and Space or Pause starting and stopping playback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/KeyMap.h"
#include "curves/PanelCommandHooks.h"
#include "curves/commands/PanelPlayback.h"
#include "model/DateTime.h"
#include "model/Systems.h"

namespace qortest::app {
namespace {

using qor::TKeySpecial;
using Clock = qor::THookDebounce::TClock;

// What the matching rows do, as one readable text per row.
std::vector<std::string> fired(int key, Qt::KeyboardModifiers modifiers, bool playEnabled = true) {
    // The rows keep the order in which MatchingKeyRows returns them, so the expected lists fix the
    // order as well as the content. A key that matches nothing gives an empty list.
    std::vector<std::string> out;
    for (const qor::TKeyRow* row : qor::MatchingKeyRows(key, modifiers, playEnabled)) {
        std::string text;
        // There is no default branch: a kind of row without a case here would show up as an empty
        // text in the comparison.
        switch (row->Special) {
            case TKeySpecial::Button:
                text = row->Button;
                // The second button is optional. F3 has one and reads "ToolButton7|ToolButton4",
                // while F1 has none and reads "ToolButton5".
                if (row->BackwardButton != nullptr) text += std::string("|") + row->BackwardButton;
                if (row->FocusPanel) text += "+focus";
                break;
            case TKeySpecial::Find:
                // The argument is part of the text because several keys share this kind of row:
                // Ctrl+F gives find0 and Ctrl+P gives find2.
                text = "find" + std::to_string(row->Argument);
                break;
            case TKeySpecial::Language:
                text = "lang" + std::to_string(row->Argument);
                break;
            case TKeySpecial::ExportLanguage:
                text = "export";
                break;
            case TKeySpecial::Quit:
                text = "quit";
                break;
            case TKeySpecial::Pause:
                text = "pause";
                break;
            case TKeySpecial::Escape:
                text = "escape";
                break;
        }
        out.push_back(text);
    }
    return out;
}

TEST(KeyMap, KeysFireTheirRowsOnlyWithTheirExactShiftState) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The E rows show the exact match: Ctrl finds, Ctrl+Shift changes the language and Ctrl+Alt
    // does nothing. Space and Pause are the exception and fire under the other shift states tried
    // here too. An empty list means that no row may fire.
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        std::vector<std::string> Expected;
    } cases[] = {
        {Qt::Key_F, ctrl, {"find0"}},
        {Qt::Key_N, ctrl, {"find1"}},
        {Qt::Key_P, ctrl, {"find2"}},
        {Qt::Key_E, ctrl, {"find3"}},
        {Qt::Key_E, ctrlShift, {"lang0"}},
        {Qt::Key_C, ctrlShift, {"lang1"}},
        {Qt::Key_F, ctrlShift, {"lang2"}},
        {Qt::Key_D, ctrlShift, {"lang3"}},
        {Qt::Key_L, ctrlShift, {"export"}},
        {Qt::Key_Q, ctrlShift, {"quit"}},
        {Qt::Key_Q, ctrl, {}},
        {Qt::Key_E, ctrl | Qt::AltModifier, {}},
        {Qt::Key_Space, none, {"pause"}},
        {Qt::Key_Space, ctrlShift | Qt::AltModifier, {"pause"}},
        {Qt::Key_Pause, Qt::ShiftModifier, {"pause"}},
        {Qt::Key_F1, none, {"ToolButton5"}},
        {Qt::Key_F2, none, {"ToolButton3"}},
        {Qt::Key_F3, none, {"ToolButton7|ToolButton4"}},
        {Qt::Key_F4, none, {"ToolButton5|ToolButton3"}},
        {Qt::Key_F5, none, {"ToolButton30"}},
        {Qt::Key_A, ctrl, {"ToolButton30"}},
        {Qt::Key_F6, none, {"ToolButton29"}},
        {Qt::Key_Z, ctrl, {"ToolButton29"}},
        {Qt::Key_F7, none, {"ToolButton31"}},
        {Qt::Key_F7, Qt::ShiftModifier, {}},
        {Qt::Key_F8, none, {"ToolButton12"}},
        {Qt::Key_F9, none, {"ToolButton10"}},
        {Qt::Key_F10, none, {"ToolButton2"}},
        {Qt::Key_F11, none, {"ToolButton6"}},
        {Qt::Key_F12, none, {"ToolButton53"}},
        {Qt::Key_Home, none, {"ToolButton19"}},
        {Qt::Key_End, none, {"ToolButton13"}},
        {Qt::Key_PageUp, none, {"ToolButton17+focus"}},
        {Qt::Key_PageDown, none, {"ToolButton20+focus"}},
        {Qt::Key_Escape, none, {"escape"}},
        {Qt::Key_Up, none, {}},
        // The keypad flag is no shift state.
        {Qt::Key_F5, Qt::KeypadModifier, {"ToolButton30"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fired(c.Key, c.Modifiers), c.Expected)
            << "key " << std::hex << c.Key << " mods " << c.Modifiers;
}

TEST(KeyMap, PlayRowsWaitForThePlayButtons) {
    // F5 and Ctrl+A work while the play buttons are disabled; F6, F7, Ctrl+Z, Home and the steps do not.
    EXPECT_EQ(fired(Qt::Key_F5, Qt::NoModifier, false), std::vector<std::string>{"ToolButton30"});
    // Ctrl+A leads to the same button as F5, so both have to stay usable together.
    EXPECT_EQ(fired(Qt::Key_A, Qt::ControlModifier, false), std::vector<std::string>{"ToolButton30"});
    for (const int key :
         {int(Qt::Key_F1), int(Qt::Key_F2), int(Qt::Key_F3), int(Qt::Key_F4), int(Qt::Key_F6),
          int(Qt::Key_F7), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageUp), int(Qt::Key_PageDown)})
        EXPECT_TRUE(fired(key, Qt::NoModifier, false).empty()) << std::hex << key;
    // Ctrl+Z shares ToolButton29 with F6 and therefore waits for the play buttons too.
    EXPECT_TRUE(fired(Qt::Key_Z, Qt::ControlModifier, false).empty());
    EXPECT_EQ(fired(Qt::Key_F8, Qt::NoModifier, false), std::vector<std::string>{"ToolButton12"});
}

TEST(HookDebounce, ActsAtMostOncePer200Ms) {
    using std::chrono::milliseconds;
    // The time is passed in with each call, so the test needs no sleeping and the limits can be
    // hit to the millisecond.
    qor::THookDebounce debounce;
    const Clock::time_point t0{};
    // The first call is accepted even though t0 is the zero point of the clock: with no earlier
    // action there is nothing to wait for.
    EXPECT_TRUE(debounce.Accept(t0));                       // press
    EXPECT_FALSE(debounce.Accept(t0 + milliseconds(80)));   // release of a short press
    EXPECT_FALSE(debounce.Accept(t0 + milliseconds(200)));  // exactly 200 ms: still nothing
    // The 201 ms count from the accepted press at 0. If the refused calls at 80 and 200 restarted
    // the wait, this one would be refused as well.
    EXPECT_TRUE(debounce.Accept(t0 + milliseconds(201)));
    // A key held for a second with auto-repeat every 30 ms: one action per 200 ms at most, plus one at the
    // release when more than 200 ms have passed since the last.
    qor::THookDebounce held;
    int actions = 0;
    Clock::time_point last{};
    // The repeats fall on multiples of 30, so the first one more than 200 ms after an action comes
    // 210 ms later. From 840 the next would be 1050, past the end of the loop, whose last repeat
    // is at 990.
    for (int ms = 0; ms <= 1000; ms += 30)
        if (held.Accept(t0 + milliseconds(ms))) {
            ++actions;
            last = t0 + milliseconds(ms);
        }
    EXPECT_EQ(actions, 5);  // 0, 210, 420, 630, 840
    EXPECT_EQ(last, t0 + milliseconds(840));
    // 1100 - 840 = 260 ms since the last action, so the release counts as one more.
    EXPECT_TRUE(held.Accept(t0 + milliseconds(1100)));  // the release
}

// Sets up 60 s of data on a plot 600 pixels wide, with a base period of 2 ms. At 100 ms per pixel
// the view covers the whole range; at 10 ms per pixel it covers 6 s. The playback state is global,
// so it is reset both before and after each test.
class PauseKey : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::ResetPlaybackState();
        qor::BasePeriodMs = 2.0;
        qor::PlotWidth = 600;
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        // Times are in days, so the 60000 ms are divided by kMsPerDay before they are added.
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
    }
    void TearDown() override {
        qor::ResetPlaybackState();
        // BasePeriodMs is a global as well, and the 2.0 set above must not reach the tests that
        // run later.
        qor::BasePeriodMs = 0.05;
        AppTest::TearDown();
    }
};

TEST_F(PauseKey, SpaceWithTheWholeRangeShownPlaysFiveBasePeriodsPerPixel) {
    qor::TimeBase = 100.0;  // 60 s on 600 pixels: the whole range
    qor::ViewPaused = true;
    qor::TogglePauseKey();
    EXPECT_FALSE(qor::ViewPaused);
    // 5 * 2 ms = 10 ms per pixel, so the 600 pixels now show 6 s. With the whole range in view,
    // playback would have nothing left to move through.
    EXPECT_DOUBLE_EQ(qor::TimeBase, 5 * qor::BasePeriodMs);
    EXPECT_TRUE(qor::PlayTimerEnabled);
    qor::TogglePauseKey();
    EXPECT_TRUE(qor::ViewPaused);
    EXPECT_FALSE(qor::PlayTimerEnabled);
    // Pausing again stops the timer but does not bring back the 100 ms per pixel from before the
    // start.
    EXPECT_DOUBLE_EQ(qor::TimeBase, 5 * qor::BasePeriodMs);
}

TEST_F(PauseKey, ANarrowerViewKeepsItsTimeBase) {
    // 10 ms on 600 pixels is 6 s out of 60. The view is already narrower than the data, so
    // starting playback has no reason to change it.
    qor::TimeBase = 10.0;
    qor::ViewPaused = true;
    qor::TogglePauseKey();
    EXPECT_DOUBLE_EQ(qor::TimeBase, 10.0);
    EXPECT_TRUE(qor::PlayTimerEnabled);
}

TEST_F(PauseKey, WhileMonitoringOnlyThePauseFlagFlips) {
    // Uses the same full-range view that is narrowed to 10 ms per pixel in the first test, so the
    // unchanged time base below is due to monitoring alone.
    qor::MonitoringOn = true;
    qor::TimeBase = 100.0;
    qor::ViewPaused = true;
    qor::TogglePauseKey();
    EXPECT_FALSE(qor::ViewPaused);
    EXPECT_DOUBLE_EQ(qor::TimeBase, 100.0);
    EXPECT_FALSE(qor::PlayTimerEnabled);
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one of them
    // fails and the flag does not stay set.
    qor::MonitoringOn = false;
}

}  // namespace
}  // namespace qortest::app
