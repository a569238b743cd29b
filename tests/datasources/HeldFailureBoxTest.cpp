// A write failure held for the next box of its thread is told in that box, once; a box of another thread
// does not take it, and one that no box took is left to its own teller.
#include <gtest/gtest.h>

#include <thread>

#include "datasources/MessageBoxHook.h"

namespace qortest {
namespace {

TEST(HeldFailureBox, TheNextBoxOfTheThreadTellsTheHeldFailureInItsOwnText) {
    qor::TUnattendedBoxes boxes("held failure test");
    const uint64_t own = qor::HoldFailureForNextBox("the daily log could not be written");
    uint64_t other = 0;
    std::thread([&other] { other = qor::HoldFailureForNextBox("a channel file could not be written"); }).join();

    qor::ShowMessageBox(0, "", "the save failed");
    qor::ShowMessageBox(0, "", "a later box");
    const std::vector<std::string> told = boxes.Take();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "the save failed\n\nthe daily log could not be written");
    EXPECT_EQ(told[1], "a later box");
    EXPECT_FALSE(qor::TakeHeldFailure(own));  // told: its teller shows no box of its own
    EXPECT_TRUE(qor::TakeHeldFailure(other));  // no box of its thread came: its teller shows it
    EXPECT_FALSE(qor::TakeHeldFailure(other));
}

}  // namespace
}  // namespace qortest
