// A window that reads the panel counts while it is visible: shown, hidden, shown again, minimised and
// destroyed while shown, the count follows it and comes back to where it was.
#include "curves/PanelReadingWindow.h"

#include <QCoreApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

#include "datasources/CoordinationFlags.h"

namespace qor {
namespace {

TEST(PanelReadingWindow, CountsWhileVisibleAndUntilDestroyed) {
    const int before = PanelReadingWindows.load();
    auto first = std::make_unique<QDialog>();
    MarkPanelReadingWindow(first.get());
    EXPECT_EQ(PanelReadingWindows.load(), before);  // made, not shown
    first->show();
    EXPECT_EQ(PanelReadingWindows.load(), before + 1);
    first->show();  // shown twice counts once
    EXPECT_EQ(PanelReadingWindows.load(), before + 1);
    QDialog second;
    second.show();                    // unmarked windows do not count
    MarkPanelReadingWindow(&second);  // marked while visible: counts at once
    EXPECT_EQ(PanelReadingWindows.load(), before + 2);
    second.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(PanelReadingWindows.load(), before + 2);  // minimised, still open
    second.hide();
    EXPECT_EQ(PanelReadingWindows.load(), before + 1);
    first.reset();  // destroyed while shown
    EXPECT_EQ(PanelReadingWindows.load(), before);
}

}  // namespace
}  // namespace qor
