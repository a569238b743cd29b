// What holds back work that would replace the data: every kind of open window, menu and dialog loop, and
// the windows that read nothing (the work's own window, its floating dock, a tip) never.
#include "curves/DataReaders.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "datasources/CoordinationFlags.h"

namespace qor {
namespace {

class DataReaders : public ::testing::Test {
protected:
    void SetUp() override {
        work_.show();
        ASSERT_FALSE(OpenDataReader(&work_)) << "a window left open by an earlier test";
    }
    // The reader found inside the event loop that `open` runs; `close` then ends it.
    TDataReader readerInside(const std::function<void()>& open, const std::function<void()>& close) {
        TDataReader found;
        QTimer::singleShot(0, [&] {
            found = OpenDataReader(&work_);
            close();
        });
        open();
        return found;
    }

    QMainWindow work_;
};

TEST_F(DataReaders, EveryShownWindowButTheWorksOwnReads) {
    // A plain window and a tool window of the program: they read by being windows.
    for (const Qt::WindowType type : {Qt::Window, Qt::Tool, Qt::Dialog}) {
        QWidget window(nullptr, type);
        window.setWindowTitle("Statistics");
        EXPECT_FALSE(OpenDataReader(&work_));  // made, not shown
        window.show();
        const TDataReader reader = OpenDataReader(&work_);
        EXPECT_EQ(reader.Kind, TDataReaderKind::Window) << type;
        EXPECT_EQ(reader.Window, &window);
        EXPECT_EQ(reader.Title(), "Statistics");
        window.showMinimized();  // minimised, still open
        EXPECT_TRUE(OpenDataReader(&work_));
        window.hide();
        EXPECT_FALSE(OpenDataReader(&work_)) << type;
    }
    // The work's own window with a dock floating beside it, a tool tip: none reads.
    auto* dock = new QDockWidget(&work_);
    work_.addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->setFloating(true);
    dock->show();
    QWidget tip(nullptr, Qt::ToolTip);
    tip.show();
    // A window whose kind only mirrors the shown data, marked where it is made.
    QWidget bars(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    bars.setProperty(kFollowsShownDataProperty, true);
    bars.show();
    EXPECT_FALSE(OpenDataReader(&work_));
    // Another program window is a reader where the work runs elsewhere.
    QMainWindow other;
    other.show();
    EXPECT_EQ(OpenDataReader(&work_).Window, &other);
}

TEST_F(DataReaders, ModalDialogsMenusAndNestedLoopsRead) {
    // A modal dialog of the work's own window, whoever opened it.
    QDialog dialog(&work_);
    dialog.setWindowTitle("Export data from opened file");
    const TDataReader modal = readerInside([&] { dialog.exec(); }, [&] { dialog.reject(); });
    EXPECT_EQ(modal.Kind, TDataReaderKind::Window);
    EXPECT_EQ(modal.Window, &dialog);
    EXPECT_FALSE(OpenDataReader(&work_));

    // An open pop-up menu.
    QMenu menu(&work_);
    menu.addAction("Export all analysis data as Excel(.csv)...");
    const TDataReader popup = readerInside([&] { menu.exec(QPoint(10, 10)); }, [&] { menu.close(); });
    EXPECT_EQ(popup.Kind, TDataReaderKind::Menu);

    // An event loop inside the program's own with no window open: a dialog's that is closing (its caller
    // then goes on over the data), a drag's.
    QEventLoop loop;
    const TDataReader nested = readerInside([&] { loop.exec(); }, [&] { loop.quit(); });
    EXPECT_EQ(nested.Kind, TDataReaderKind::Nested);
    EXPECT_FALSE(OpenDataReader(&work_));

    // A modal screen of live values reads nothing, in its loop; a dialog opened over it reads.
    QDialog screen(&work_);
    screen.setProperty(kFollowsShownDataProperty, true);
    QDialog over(&screen);
    TDataReader inScreen;
    TDataReader overScreen;
    QTimer::singleShot(0, [&] {
        inScreen = OpenDataReader(&work_);
        overScreen = readerInside([&] { over.exec(); }, [&] { over.reject(); });
        screen.reject();
    });
    screen.exec();
    EXPECT_FALSE(inScreen) << static_cast<int>(inScreen.Kind);
    EXPECT_EQ(overScreen.Window, &over);
}

}  // namespace
}  // namespace qor
