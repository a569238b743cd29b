// SendKeyString without a window: the key events a name or a text turns into, the latches that persist
// between calls, the toggle keys that send nothing, and characters no key types.
#include <gtest/gtest.h>

#include <vector>

#include "app/KeySender.h"

namespace qortest::app {
namespace {

using qor::TKeyStroke;

// Feeds names and texts to SendKeyString and compares the key strokes that come out. The fixture
// replaces delivery with a recorder that keeps each stroke and its wait flag side by side, and
// counts the reports of characters no key types. The sender belongs to the fixture, so latches and
// toggles last across the calls of one test but not into the next. SendKeyString returns true for
// the typed texts here and false for the names and the empty string.
class KeySender : public ::testing::Test {
protected:
    void SetUp() override {
        sender_.Deliver = [this](const TKeyStroke& stroke, bool wait) {
            strokes_.push_back(stroke);
            waits_.push_back(wait);
        };
        sender_.ReportInvalidKey = [this] { ++invalid_; };
    }
    // The leading true marks a press; up() builds the matching release, which carries no text.
    static TKeyStroke down(int key, Qt::KeyboardModifiers modifiers = {}, QString text = {}) {
        return {true, key, modifiers, text};
    }
    static TKeyStroke up(int key, Qt::KeyboardModifiers modifiers = {}) {
        return {false, key, modifiers, {}};
    }

    qor::TKeySender sender_;
    std::vector<TKeyStroke> strokes_;
    std::vector<bool> waits_;
    int invalid_ = 0;
};

TEST_F(KeySender, NamesIgnoreCaseAndPressTheirKeyOnce) {
    EXPECT_FALSE(sender_.SendKeyString("fk_f5", false));
    EXPECT_FALSE(sender_.SendKeyString("FK_Enter", true));
    EXPECT_FALSE(sender_.SendKeyString("FK_F16", false));
    const std::vector<TKeyStroke> expected = {down(Qt::Key_F5),   up(Qt::Key_F5),    down(Qt::Key_Return),
                                              up(Qt::Key_Return), down(Qt::Key_F16), up(Qt::Key_F16)};
    EXPECT_EQ(strokes_, expected);
    // The wait flag belongs to the call and goes with both the press and the release, so only the
    // two strokes of FK_Enter carry it.
    EXPECT_EQ(waits_, (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_FALSE(sender_.SendKeyString("", false));
    EXPECT_EQ(strokes_.size(), expected.size());
}

TEST_F(KeySender, TextIsTypedWithTheShiftEachCharacterNeeds) {
    EXPECT_TRUE(sender_.SendKeyString("aB!", false));
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Each shifted character gets its own Shift press and release, even when two follow each other
    // as "B" and "!" do. The Shift press already carries the shift state and its release no longer
    // does.
    const std::vector<TKeyStroke> expected = {
        down(Qt::Key_A, {}, "a"), up(Qt::Key_A),     down(Qt::Key_Shift, shift), down(Qt::Key_B, shift, "B"),
        up(Qt::Key_B, shift),     up(Qt::Key_Shift), down(Qt::Key_Shift, shift), down(Qt::Key_1, shift, "!"),
        up(Qt::Key_1, shift),     up(Qt::Key_Shift)};
    EXPECT_EQ(strokes_, expected);
}

TEST_F(KeySender, LatchesHoldTheirKeyFromOneCallToTheNext) {
    EXPECT_FALSE(sender_.SendKeyString("FK_Shift", false));
    EXPECT_TRUE(sender_.ShiftLatched());
    // The latch adds the shift state to the key, but the text stays a small "x", and no further
    // Shift strokes are sent around it.
    sender_.SendKeyString("x", false);
    EXPECT_FALSE(sender_.SendKeyString("fk_shift", false));
    EXPECT_FALSE(sender_.ShiftLatched());
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const std::vector<TKeyStroke> expected = {down(Qt::Key_Shift, shift), down(Qt::Key_X, shift, "x"),
                                              up(Qt::Key_X, shift), up(Qt::Key_Shift)};
    EXPECT_EQ(strokes_, expected);
}

TEST_F(KeySender, ToggleKeysOnlyChangeTheirState) {
    sender_.SendKeyString("FK_CAPSLOCK", false);
    EXPECT_TRUE(sender_.CapsLockOn());
    sender_.SendKeyString("FK_CAPSLOCK", false);
    EXPECT_FALSE(sender_.CapsLockOn());
    sender_.SendKeyString("FK_NUMLOCK", false);  // pressed and released: flipped twice
    // One call ends where it began, unlike FK_CAPSLOCK, which flips once per call.
    EXPECT_FALSE(sender_.NumLockOn());
    EXPECT_TRUE(strokes_.empty());
}

TEST_F(KeySender, ACharacterWithoutAKeyIsReportedAndTheRestTyped) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the "b"
    // would become part of \xA9.
    EXPECT_TRUE(sender_.SendKeyString(QString::fromUtf8("a\xC3\xA9"
                                                        "b"),
                                      false));
    EXPECT_EQ(invalid_, 1);
    // A press and a release each for "a" and "b", so index 2 is the press of "b". The size is a
    // fatal check because the indexing relies on it.
    ASSERT_EQ(strokes_.size(), 4u);
    EXPECT_EQ(strokes_[0].Key, Qt::Key_A);
    EXPECT_EQ(strokes_[2].Key, Qt::Key_B);
}

TEST_F(KeySender, TheInputMethodNameIsNeverEmpty) {
    EXPECT_FALSE(sender_.SendKeyString("FK_IME", false));
    EXPECT_FALSE(sender_.CurrentImeName().isEmpty());
    EXPECT_TRUE(strokes_.empty());
}

}  // namespace
}  // namespace qortest::app
