// Dialogs as wide as their titles in the window manager's frame: the room a bold title, an icon and three
// buttons take, measured from a framed window once there is one, and every dialog of the application
// widened by one watch when it shows or its title changes.
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "platform/TitleFit.h"

namespace qortest::platform {
namespace {

class TitleFit : public ::testing::Test {
protected:
    void SetUp() override { qor::SetMeasuredTitleFrame({}); }
    void TearDown() override { qor::SetMeasuredTitleFrame({}); }
};

int boldTitleAdvance(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

TEST_F(TitleFit, TheTitleNeedsItsBoldWidthAndFourButtonsOfTheBarsHeight) {
    QDialog dialog;
    dialog.setWindowTitle("Integral the first curve");
    const int bold = boldTitleAdvance(dialog.windowTitle());
    // Unmeasured: room for the icon and three buttons of a bar taller than the title's font.
    const int unmeasured = qor::TitleWidth(dialog);
    EXPECT_GE(unmeasured, bold + 4 * QFontMetrics(QApplication::font()).height());

    // A manager's frame with a tall title bar needs more; its side borders count towards the width.
    qor::SetMeasuredTitleFrame({40, 0});
    const int tall = qor::TitleWidth(dialog);
    EXPECT_GE(tall, bold + 4 * 40);
    qor::SetMeasuredTitleFrame({40, 5});
    EXPECT_EQ(qor::TitleWidth(dialog), tall - 10);
}

TEST_F(TitleFit, AWindowWithoutAFrameLeavesTheMeasureAlone) {
    QDialog dialog;
    dialog.show();  // offscreen: no manager draws a frame
    EXPECT_FALSE(qor::MeasureTitleFrame(dialog));
    EXPECT_EQ(qor::MeasuredTitleFrame().BarHeight, 0);
}

// One watch for every dialog: shown narrower than its title it widens, a longer title widens it again, and
// a fixed width is kept.
TEST_F(TitleFit, TheWatchWidensEveryDialogToItsTitle) {
    QObject owner;
    qor::FitDialogTitles(&owner);
    QDialog dialog;
    dialog.resize(60, 40);
    dialog.setWindowTitle("Set area max and min");
    dialog.show();
    EXPECT_GE(dialog.width(), qor::TitleWidth(dialog));
    dialog.setWindowTitle("Span area curves of every area of the panel at once");
    EXPECT_GE(dialog.width(), qor::TitleWidth(dialog));

    QDialog fixed;
    fixed.setFixedSize(80, 40);
    fixed.setWindowTitle("A title wider than eighty pixels");
    fixed.show();
    EXPECT_EQ(fixed.width(), 80);
}

// A message box fixes its size to its texts when it shows and when they change, its title measured in a
// plain font without the bar's buttons: it is widened after each, its title whole under a manager's frame.
TEST_F(TitleFit, AMessageBoxIsAsWideAsItsTitle) {
    QObject owner;
    qor::FitDialogTitles(&owner);
    qor::SetMeasuredTitleFrame({30, 4});
    QMessageBox box(QMessageBox::Information, "Averyveryverylongfoldername thetitle_x.dmc - Digital meters",
                    "Saved.", QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), qor::TitleWidth(box));
    box.setText("Saved again, with a longer text than before.");
    QApplication::processEvents();
    EXPECT_GE(box.width(), qor::TitleWidth(box));
    box.hide();
}

}  // namespace
}  // namespace qortest::platform
