// The main window's command surface as a user meets it: the view menus keep their checks in step with the
// view, the panel's right clicks open the curve and area pop-ups with the panel's check marks, marks are
// added, dragged out of the way and hidden, the view is copied and printed (to a PDF file here), the
// wheel turned over the window reaches the panel, and the tool windows open from their items.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

#include <fstream>

#include "analysis/PointTableFitWindow.h"
#include "analysis/SpcWindow.h"
#include "analysis/TwoCurveFitWindow.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/LanguageSwitch.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/MainWindowTimers.h"
#include "app/ToolButtonIcons.h"
#include "app/ViewPictures.h"
#include "app/widget/MainWindowShow.h"
#include "app/windows/PrintedPictures.h"
#include "curves/PanelState.h"
#include "curves/PanelTestModel.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelZones.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/MemoMark.h"
#include "curves/panel/PanelA.h"
#include "model/ClientSettings.h"
#include "model/HelpDocuments.h"
#include "online/EndDataFileWindow.h"
#include "online/OnlineChannelFiles.h"
#include "platform/PlatformPaths.h"

namespace qortest::app {
namespace {

// The tests drive a real main window through its named actions and then check the widgets, files
// and qor globals that those actions change. Each test gets a fresh, shown window from SetUp;
// action() finds an item by name, showTwoAreas() puts a curve into each of two areas and draws
// them, and modalOpenedBy() closes a window that would otherwise block the test. Much of the
// checked state lives in globals that outlive the window, so TearDown clears the marks and several
// tests put back the settings they change. A test that builds a second window must fetch menus_
// from it again.
class MainCommandMenus : public AppTest {
protected:
    // The hooks are wired before the window is constructed, and the menus are read from the
    // finished window. A fatal failure here keeps gtest from running the test body, so the tests
    // can use menus_ unchecked.
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
        window_ = std::make_unique<qor::TForm1>(options());
        showMainWindowAndWait(*window_);
        menus_ = window_->CommandMenus();
        ASSERT_NE(menus_, nullptr);
    }
    // The window goes first because the marks are children of its panel and die with it. The mark
    // list then shrinks to one null entry, since index 0 is unused and marks count from 1; without
    // this the next test would start with entries for widgets that no longer exist.
    void TearDown() override {
        window_.reset();
        qor::Marks.assign(1, nullptr);
        qor::MarkCount = 0;
        qor::PopupMarkIndex = 0;
        AppTest::TearDown();
    }

    // The scratch folder stands in as the program folder, so a file looked up beside the program,
    // such as the manual, is looked for there and each test decides whether it exists.
    qor::TStartupOptions options() const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        return startup;
    }

    // Two areas with a ramp each, drawn.
    void showTwoAreas() {
        // Times are counted in days: 60000 ms divided by the milliseconds of a day is one minute.
        // The view is set to the same minute, so nothing is zoomed at the start.
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
        // Area 1 rises from 1 to 6 and area 2 falls from 6 to 1. Later tests reach the second
        // curve as slot [2][1], area first.
        qortest::addTestCurve(1, qortest::numberCurve({1, 2, 3, 4, 5, 6}));
        qortest::addTestCurve(2, qortest::numberCurve({6, 5, 4, 3, 2, 1}));
        // The tests aim their clicks with the plot and legend rectangles, so the panel is
        // refreshed and the pending events are handled before they are read.
        window_->Panel1()->AllRefresh();
        QCoreApplication::processEvents();
    }

    // EXPECT is used because gtest's ASSERT macros return without a value and fit void functions
    // alone. An unknown name is reported and null is returned.
    QAction* action(const char* name) const {
        QAction* found = menus_->Action(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Closes the modal window that the next command opens and tells which it was.
    static QWidget* modalOpenedBy(const std::function<void()>& command) {
        // The timer is set before the command runs because a modal window keeps the command from
        // returning until it closes; the zero timeout fires inside that window's own event loop.
        // The command must therefore enter such a loop before it returns, as the lambda writes to
        // this local.
        QWidget* opened = nullptr;
        QTimer::singleShot(0, [&] {
            opened = QApplication::activeModalWidget();
            if (opened != nullptr) opened->close();
        });
        command();
        return opened;
    }

    std::unique_ptr<qor::TForm1> window_;
    // Borrowed from window_, so it is valid just as long as that window lives.
    qor::TMainCommandMenus* menus_ = nullptr;
};

TEST_F(MainCommandMenus, MenusAreInTheBarAndChecksFollowTheView) {
    // QAction::text() keeps the ampersand that marks the shortcut letter, so the titles are
    // compared with it. Help must be the last menu, while the order of the others is left open.
    QStringList titles;
    for (QAction* menu : window_->menuBar()->actions()) titles << menu->text();
    for (const char* title : {"&Play", "&View", "&Zoom", "&Control", "Se&tup", "&Online", "Graph &Mode"})
        EXPECT_TRUE(titles.contains(title)) << title;
    EXPECT_EQ(titles.back(), "&Help");
    EXPECT_NE(menus_->ToolBar1()->actions().size(), 0);

    // The Y mark and the value read-out: switching one on switches the other off, menu and button alike.
    action("ToolButton36")->trigger();
    EXPECT_TRUE(action("ValueDisplayONOFF1")->isChecked());
    action("YmarkF121")->trigger();
    EXPECT_TRUE(action("ToolButton53")->isChecked());
    EXPECT_FALSE(action("ValueDisplayONOFF1")->isChecked());
    EXPECT_FALSE(action("ToolButton36")->isChecked());
    // The global has to follow the checks: switching the Y mark on also ends the read-out itself.
    EXPECT_EQ(qor::ValueDisplayOn, 0);

    // Checked at start: the view shows these.
    for (const char* name : {"GridONOFF1", "YcoordinatedisplayOnOff1", "VariablenamedisplayOnOff1",
                             "ShowToolbar1", "SignalGrid1", "ShowSignalTree1", "Ondatarefwhenpausing1"})
        EXPECT_TRUE(action(name)->isChecked()) << name;

    // isHidden() reports an explicit hide of the widget itself, so the result does not depend on
    // its parents being shown.
    action("ShowToolbar1")->trigger();
    EXPECT_TRUE(menus_->ToolBar1()->isHidden());
    EXPECT_FALSE(action("ShowToolbar1")->isChecked());
    action("SignalGrid1")->trigger();
    EXPECT_TRUE(window_->Panel5()->isHidden());
    // This button is the twin of the SignalGrid1 item, so it undoes the hide made through the
    // menu. The minimum height of 80 shows that the grid comes back at a usable size and not
    // squeezed flat.
    action("ToolButton37")->trigger();
    EXPECT_FALSE(window_->Panel5()->isHidden());
    EXPECT_GE(window_->Panel5()->height(), 80);
    qor::CurveLoadBusy = true;  // the tree stays while curves load
    action("ShowSignalTree1")->trigger();
    EXPECT_FALSE(window_->Panel2()->isHidden());
    qor::CurveLoadBusy = false;
    // The same trigger that was ignored a moment ago now hides the tree, so the busy flag alone
    // made the difference. The tool button has to lose its check with it.
    action("ShowSignalTree1")->trigger();
    EXPECT_TRUE(window_->Panel2()->isHidden());
    EXPECT_FALSE(action("ToolButton11")->isChecked());

    // This test loads no curves, and in that state both items are greyed out.
    EXPECT_FALSE(action("PrintPreview1")->isEnabled());
    EXPECT_FALSE(action("AutoScaleallselected1")->isEnabled());
}

TEST_F(MainCommandMenus, TheRecordMenuSwitchesThePerChannelOnlineFiles) {
    // The settings are global, so the old folder is kept and put back at the end.
    const std::string oldFolder = qor::ClientSettings.OnlineDataFolder;
    // The test itself creates neither folder level, so the directory check below shows that
    // switching the files on makes the whole path.
    qor::ClientSettings.OnlineDataFolder = (scratch_.path() / "online" / "files").string();
    action("Createconlinedata1")->trigger();
    EXPECT_TRUE(qor::OnlineChannelFilesOn);
    EXPECT_TRUE(action("Createconlinedata1")->isChecked());
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.path() / "online" / "files"));
    action("Createconlinedata1")->trigger();
    EXPECT_FALSE(qor::OnlineChannelFilesOn);
    EXPECT_FALSE(action("Createconlinedata1")->isChecked());
    // The item names the folder the files go to, as this system writes it, in every language.
    qor::ClientSettings.OnlineDataFolder = "c:\\qorOnlineData";
    // The Windows path is mapped to this system's form before it goes into the caption, so no
    // backslash may be left in it. Language 0 comes last, which leaves the texts in the language
    // the program started with.
    for (const int16_t language : {1, 0}) {
        window_->Languages()->SelectLanguage(language);
        const QString caption = action("Createconlinedata1")->text();
        EXPECT_TRUE(caption.contains(QString::fromStdString(qor::mapWindowsPath("c:\\qorOnlineData") + "/")))
            << caption.toStdString();
        EXPECT_FALSE(caption.contains(QLatin1Char('\\'))) << caption.toStdString();
    }
    qor::ClientSettings.OnlineDataFolder = oldFolder;
}

// The files switched on and the program ended with File > Exit: every file is closed and the next start finds
// the files off.
TEST_F(MainCommandMenus, TheProgramsCloseSwitchesThePerChannelOnlineFilesOff) {
    const std::string oldFolder = qor::ClientSettings.OnlineDataFolder;
    qor::ClientSettings.OnlineDataFolder = (scratch_.path() / "online" / "files").string();
    action("Createconlinedata1")->trigger();
    ASSERT_TRUE(qor::OnlineChannelFilesOn);
    // The writer takes raw bytes, so the value must have the type that the value kind tells it to
    // read: a float here, with the time stamp as a double.
    const float value = 1.5f;
    const double stamp = 45000.5;
    // One sample is written so that a file is really open; otherwise the count of 0 after the exit
    // would prove nothing.
    qor::WriteOnlineChannelFiles(7, 1, qor::kValueKindNumber, reinterpret_cast<const uint8_t*>(&value),
                                 reinterpret_cast<const uint8_t*>(&stamp), 1);
    EXPECT_EQ(qor::OnlineChannelFileCount(), 1u);
    // Exit closes the window, but the object still lives in window_. The checks below therefore
    // see what the close did and not what the destructor does.
    action("Exit1")->trigger();
    EXPECT_FALSE(qor::OnlineChannelFilesOn);
    EXPECT_EQ(qor::OnlineChannelFileCount(), 0u);
    // The old window is destroyed and the folder setting restored before the second start, so the
    // new window begins with the files off by its own doing. The steps then repeat SetUp,
    // including the fetch of menus_.
    window_.reset();
    qor::ClientSettings.OnlineDataFolder = oldFolder;
    qor::WireApplicationHooks();
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    menus_ = window_->CommandMenus();
    EXPECT_FALSE(action("Createconlinedata1")->isChecked());
}

TEST_F(MainCommandMenus, RightClicksOpenThePopupsWithThePanelsChecks) {
    showTwoAreas();
    // The setting is written directly and not through its menu item, so the check can appear only
    // if opening the pop-up reads the setting.
    qor::AreaSettings[1].FixedHeight = 1;
    const qor::TPixelRect& plot = qor::AreaPlotRects[1];
    // The middle of the plot keeps the click away from the legend and from the time strip at the
    // lower edge.
    const QPoint inPlot((plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2);
    QTest::mousePress(window_->Panel1(), Qt::RightButton, {}, inPlot);
    QTest::mouseRelease(window_->Panel1(), Qt::RightButton, {}, inPlot);
    EXPECT_TRUE(menus_->AreaPopup()->isVisible());
    // The click also selects the area, and the area commands further down depend on that
    // selection.
    EXPECT_EQ(qor::SelectedArea, 1);
    EXPECT_TRUE(action("Fixedgraphheight1")->isChecked());
    // This check means that the grid is shown, the opposite of GridHidden: the item is checked
    // now, and triggering it below sets GridHidden to 1.
    EXPECT_TRUE(action("Showorhideareagrid1")->isChecked());
    QStringList captions;
    for (QAction* item : menus_->AreaPopup()->actions()) captions << item->text();
    EXPECT_TRUE(captions.contains("Standard time view")) << "the graph-mode items";
    menus_->AreaPopup()->close();

    // The area commands act on the area under the click.
    action("Fixedgraphheight1")->trigger();
    EXPECT_EQ(qor::AreaSettings[1].FixedHeight, 0);
    action("Showorhideareagrid1")->trigger();
    EXPECT_EQ(qor::AreaSettings[1].GridHidden, 1);
    EXPECT_EQ(qor::AreaSettings[2].GridHidden, 0);

    // A right click on a legend row opens the curve pop-up; "* (-1)" twice gives the curve back.
    const qor::TLegendRowRect& row = qor::LegendRowRects[2][1];
    // A row rectangle is four numbers in the order left, top, right, bottom, so entries 0 and 2
    // give the middle in x and entries 1 and 3 the middle in y.
    const QPoint onLegend((row[0] + row[2]) / 2, (row[1] + row[3]) / 2);
    QTest::mousePress(window_->Panel1(), Qt::RightButton, {}, onLegend);
    QTest::mouseRelease(window_->Panel1(), Qt::RightButton, {}, onLegend);
    ASSERT_TRUE(menus_->CurvePopup()->isVisible());
    menus_->CurvePopup()->close();
    ASSERT_EQ(qor::PopupCurveArea, 2);
    // A copy is taken because the command changes the stored values. With the curve 6, 5, 4 and so
    // on, the first value goes from 6 to -6 and back to 6; a change of sign is exact in floating
    // point, so the whole curve can be compared with ==.
    const std::vector<float> before = qor::CurveValues[qor::CurveSlots[2][1].BufferIndex];
    action("N110")->trigger();
    EXPECT_EQ(qor::CurveValues[qor::CurveSlots[2][1].BufferIndex].front(), -before.front());
    action("N110")->trigger();
    EXPECT_EQ(qor::CurveValues[qor::CurveSlots[2][1].BufferIndex], before);

    // "Select color..." recolours the curve with the colour chosen; a cancelled dialog changes nothing.
    const int32_t colourBefore = qortest::bufferOf(2, 1).Color;
    // The answer is queued before the trigger, as the colour dialog blocks until it is closed. The
    // cast makes sure that a colour dialog is what gets cancelled.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    action("Modifycolor1")->trigger();
    EXPECT_EQ(qortest::bufferOf(2, 1).Color, colourBefore);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x10, 0x20, 0x30));
        dialog->accept();
    });
    action("Modifycolor1")->trigger();
    // The colour is stored with blue in the high byte and red in the low one, so red 0x10, green
    // 0x20 and blue 0x30 become 0x302010.
    EXPECT_EQ(qortest::bufferOf(2, 1).Color, 0x302010);
}

TEST_F(MainCommandMenus, MarksAreAddedCentredDraggedAndHidden) {
    showTwoAreas();
    qor::TPanelA* panel = window_->Panel1();
    action("mark1")->trigger();
    ASSERT_EQ(qor::MarkCount, 1);
    qor::TMark* mark = qor::Marks[1];
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->parentWidget(), panel);
    // A new mark is centred as a box 160 wide and 14 high: in a panel of 800 by 600 it would sit
    // at (320, 293).
    EXPECT_EQ(mark->pos(), QPoint((panel->width() - 160) / 2, (panel->height() - 14) / 2));
    EXPECT_EQ(mark->height(), 14);

    // Three lines make it 42 pixels high at the next key press.
    mark->setPlainText("one\ntwo\nthree");
    // The End key leaves the text alone and merely gives the mark a key press. Each line takes 14
    // pixels, so three lines make 42.
    QTest::keyClick(mark, Qt::Key_End);
    EXPECT_EQ(mark->height(), 42);

    // Dragged by the left button; a right click opens the mark pop-up for this mark.
    const QPoint start = mark->pos();
    // The mark is a scrolling text editor, whose mouse events arrive at its viewport and not at
    // the widget itself.
    QTest::mousePress(mark->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The move is built by hand so that it carries the left button as held down while naming no
    // button as its cause, as a real drag does. From (5, 5) to (25, 15) the mark has to travel 20
    // right and 10 down.
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 15), mark->mapToGlobal(QPointF(25, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mark->viewport(), &move);
    QTest::mouseRelease(mark->viewport(), Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(mark->pos(), start + QPoint(20, 10));

    // With a second mark present, the right click on the first must pick index 1; a pop-up that
    // took the newest mark would give 2.
    action("mark1")->trigger();
    ASSERT_EQ(qor::MarkCount, 2);
    QTest::mousePress(mark->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    // The simulated press sends no context menu event of its own, so that event follows by hand,
    // as it would after a real right click.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), mark->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(mark->viewport(), &rightClick);
    EXPECT_EQ(qor::PopupMarkIndex, 1);
    EXPECT_TRUE(menus_->MarkPopup()->isVisible());
    // Only the mark's pop-up: the text editor's Undo/Copy/Paste menu never opens over it.
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(shown) != nullptr && shown->isVisible()) {
            EXPECT_EQ(shown, menus_->MarkPopup());
        }
    }
    menus_->MarkPopup()->close();
    // Hide1 acts on the mark in PopupMarkIndex, so the second mark stays. Showing all marks later
    // also brings back the one hidden singly.
    action("Hide1")->trigger();
    EXPECT_TRUE(mark->isHidden());
    EXPECT_FALSE(qor::Marks[2]->isHidden());
    action("Hideallmark1")->trigger();
    EXPECT_TRUE(qor::Marks[2]->isHidden());
    action("Showallmarks1")->trigger();
    EXPECT_FALSE(mark->isHidden());
    EXPECT_FALSE(qor::Marks[2]->isHidden());
}

TEST_F(MainCommandMenus, CopyViewPutsTheComposedPictureOnTheClipboard) {
    showTwoAreas();
    action("Copy1")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), window_->Panel1()->size());
    const QImage composed = qor::PanelBackBuffer;
    int differing = 0;
    // Every third pixel in both directions is compared, one in nine. The alpha byte is forced to
    // opaque on both sides, since the two images may differ there without looking different.
    for (int y = 0; y < std::min(copied.height(), composed.height()); y += 3)
        for (int x = 0; x < std::min(copied.width(), composed.width()); x += 3)
            if ((copied.pixel(x, y) | 0xFF000000u) != (composed.pixel(x, y) | 0xFF000000u)) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(MainCommandMenus, TheWindowPrintsLandscapeOnA4WithinTheMargin) {
    showTwoAreas();
    const QImage shot = qor::WindowScreenPicture(*window_);
    ASSERT_FALSE(shot.isNull());
    const std::string pdf = (scratch_.path() / "screen.pdf").string();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    // The page is set up before printing starts, because the printed area follows from the paper
    // and its orientation.
    qor::PrepareLandscapeA4(printer);
    ASSERT_TRUE(qor::PrintPicture(printer, shot));
    // The margin takes 200 off each side: 1000 - 400 leaves 600 and 800 - 400 leaves 400. For 300
    // by 300 the result would be negative, so the whole rectangle is used.
    EXPECT_EQ(qor::PrintTargetRect(QRect(0, 0, 1000, 800)), QRect(200, 200, 600, 400));
    EXPECT_EQ(qor::PrintTargetRect(QRect(0, 0, 300, 300)), QRect(0, 0, 300, 300))
        << "too small for the margin";

    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    file.close();
    // The skip ends the test here, but the checks above have already run, so a machine without the
    // tools still tests the printing itself.
    if (!haveProgram("pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is missing: page size not checked";
    int exitCode = -1;
    const std::string info = runCommand("pdfinfo '" + pdf + "'", &exitCode);
    ASSERT_EQ(exitCode, 0) << info;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    // The size is in points of 1/72 inch, in which A4 measures 595 by 842; the larger number first
    // means landscape.
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << "A4 landscape: " << info;

    // Rendered at 72 dpi: the picture fills the page but for the margin, which stays white.
    if (!haveProgram("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is missing: page not rendered";
    const std::string stem = (scratch_.path() / "page").string();
    // At 72 dpi one pixel is one point, so the image must be 842 by 595. With -singlefile the
    // output is named after the stem alone, without a page number.
    runCommand("pdftoppm -r 72 -png -singlefile '" + pdf + "' '" + stem + "'", &exitCode);
    ASSERT_EQ(exitCode, 0);
    const QImage page(QString::fromStdString(stem + ".png"));
    // The page is kept among the artifacts so that it can be looked at after the run.
    page.save(QString::fromStdString((artifactDir() / "printed_page.png").string()));
    ASSERT_EQ(page.size(), QSize(842, 595));
    EXPECT_EQ(page.pixel(3, 3) | 0xFF000000u, 0xFFFFFFFFu) << "corner inside the margin";
    // Inside the margin the page shows the window: about as much of it is white as of the window.
    auto whiteShare = [](const QImage& image, const QRect& area) {
        // Every fifth pixel in both directions is counted. An area too small to hold a sample
        // gives 0 instead of a division by zero.
        int white = 0, compared = 0;
        for (int y = area.top(); y < area.bottom(); y += 5)
            for (int x = area.left(); x < area.right(); x += 5) {
                ++compared;
                if ((image.pixel(x, y) | 0xFF000000u) == 0xFFFFFFFFu) ++white;
            }
        return compared ? double(white) / compared : 0.0;
    };
    // The inset is in printer dots and is scaled to the 72 dpi of the image: 200 dots at 1200 dpi
    // would be 12 pixels. Two more pixels are cut off below, so that rounding at the edge does not
    // count as margin.
    const int margin = qRound(qor::kPrintInset * 72.0 / printer.resolution());
    const double printedWhite =
        whiteShare(page, page.rect().adjusted(margin + 2, margin + 2, -margin - 2, -margin - 2));
    // Scaling blends neighbouring pixels, so the shares are compared with a tolerance of 0.1 and
    // not pixel by pixel.
    EXPECT_NEAR(printedWhite, whiteShare(shot.convertToFormat(QImage::Format_RGB32), shot.rect()), 0.1);
}

TEST_F(MainCommandMenus, TheWheelOverTheWindowReachesThePanel) {
    showTwoAreas();
    qor::TPanelA* panel = window_->Panel1();
    const qor::TPixelRect& plot = qor::AreaPlotRects[1];
    QPoint onStrip;
    // The rows just below the plot are tried from the top, and the first one that belongs to the
    // time strip of area 1 ends the search. Asking the program's own hit test avoids fixing the
    // strip's position here.
    for (int y = plot.Bottom; y < plot.Bottom + 13 && onStrip.isNull(); ++y)
        if (qor::AreaWithTimeStripAt((plot.Left + plot.Right) / 2, y) == 1)
            onStrip = {(plot.Left + plot.Right) / 2, y};
    ASSERT_FALSE(onStrip.isNull());
    const double timeBase = qor::TimeBase;
    const QPointF global = panel->mapToGlobal(QPointF(onStrip));
    // The event goes to the window, so its local position is in window coordinates, while the
    // global one must name the same spot for the panel to be found under it. 120 is one notch of
    // the wheel.
    QWheelEvent wheel(window_->mapFromGlobal(global), global, {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window_.get(), &wheel);
    EXPECT_NE(qor::TimeBase, timeBase);
}

TEST_F(MainCommandMenus, ToolWindowsOpenFromTheirItems) {
    EXPECT_EQ(modalOpenedBy([&] { action("Curvefit2")->trigger(); }), qor::TwoCurveFitWindow());
    EXPECT_EQ(modalOpenedBy([&] { action("Curvefit1")->trigger(); }), qor::CurveFitWindow());
    // For this window the type is checked, not a particular object.
    QWidget* endFile = modalOpenedBy([&] { action("RequestQORServerEndthecurrentdatafile1")->trigger(); });
    EXPECT_NE(qobject_cast<qor::TFormEndthecurrentdatafile*>(endFile), nullptr);
    // The Setup menu's windows, each made once and shown again.
    const struct {
        const char* Item;
        const char* Window;
    } setupWindows[] = {{"Set1", "qor::TfrmSetStat"},
                        {"FastFouriersetup1", "qor::TForm2"},
                        {"SetpathsofQORServer1", "qor::TFrmSetQORServerPath"}};
    QMenu* setup = action("Setup3")->menu();
    ASSERT_NE(setup, nullptr);
    for (const auto& entry : setupWindows) {
        QAction* item = action(entry.Item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(setup->actions().contains(item)) << entry.Item;
        // The first opening is identified by its class name; the second must give the same
        // pointer, which shows that the window is reused and not built again.
        QWidget* first = modalOpenedBy([&] { item->trigger(); });
        ASSERT_NE(first, nullptr) << entry.Item;
        EXPECT_STREQ(first->metaObject()->className(), entry.Window);
        EXPECT_EQ(modalOpenedBy([&] { item->trigger(); }), first) << entry.Item;
    }
    // This window is not modal: the trigger returns with it still open, so the test closes it
    // itself.
    action("ToolButton63")->trigger();
    EXPECT_TRUE(qor::SpcWindow()->isVisible());
    qor::SpcWindow()->close();
}

// Every tool button shows a picture with its hint as tool tip; the pause and monitoring buttons show the
// picture of the state.
TEST_F(MainCommandMenus, ToolButtonsShowPicturesAndTheStateButtonsTheirState) {
    QToolBar* bar = menus_->ToolBar1();
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (QAction* button : bar->actions()) {
        // Separators are actions too, but have neither picture nor tool tip.
        if (button->isSeparator()) continue;
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }
    EXPECT_EQ(action("ToolButton47")->toolTip(), "Print screen");
    for (const char* name : {"ToolButton40", "ToolButton56", "ToolButton26", "ToolButton48", "ToolButton8"})
        EXPECT_TRUE(bar->actions().contains(action(name))) << name;

    // Icons cannot be compared with each other, so each is rendered at 16 by 16 and compared as an
    // image.
    auto picture = [&](const char* name) { return action(name)->icon().pixmap(16, 16).toImage(); };
    // Each picture is drawn once at start: the state buttons with the state's picture, the others with
    // their own.
    const std::pair<const char*, bool> states[] = {{"ToolButton1", qor::ViewPaused},
                                                   {"ToolButton40", qor::MonitoringOn},
                                                   {"ToolButton8", qor::RealtimeDataMode},
                                                   {"ToolButton54", qor::AllAreasAutoScaled()},
                                                   {"ToolButton61", !qor::AllAreasAutoScaled()}};
    for (QAction* button : bar->actions()) {
        if (button->isSeparator()) continue;
        const std::string name = button->objectName().toStdString();
        // A button outside the state table counts as active. ToolButton54 and ToolButton61 carry
        // opposite states, so exactly one of the two is drawn active.
        bool active = true;
        for (const auto& [stateName, state] : states)
            if (name == stateName) active = state;
        EXPECT_EQ(picture(name.c_str()), qor::ToolButtonIcon(name.c_str(), active).pixmap(16, 16).toImage())
            << name;
    }
    ASSERT_TRUE(qor::ViewPaused);
    const QImage paused = picture("ToolButton1");
    const QImage off = picture("ToolButton40");
    // The globals are changed behind the menus' back; the pictures catch up when SyncChecks()
    // runs. Setting them back afterwards must give the first pictures again.
    qor::ViewPaused = false;
    qor::MonitoringOn = true;
    menus_->SyncChecks();
    EXPECT_NE(picture("ToolButton1"), paused);
    EXPECT_NE(picture("ToolButton40"), off);
    EXPECT_TRUE(action("ToolButton40")->isChecked());
    qor::ViewPaused = true;
    qor::MonitoringOn = false;
    menus_->SyncChecks();
    EXPECT_EQ(picture("ToolButton1"), paused);
    EXPECT_EQ(picture("ToolButton40"), off);
}

// Help › Manual shows the manual of the language when it is there, and names the file when it is not.
TEST_F(MainCommandMenus, TheManualOpensOrTheUserLearnsItIsMissing) {
    std::vector<std::string> opened;
    // The opener is replaced so that no viewer starts and the requests are recorded. It holds a
    // reference to a local, so it has to be removed before the test returns.
    qor::SetHelpDocumentOpener([&](const std::string& file) {
        opened.push_back(file);
        return true;
    });
    const std::string manual = (scratch_.path() / "qor_manual_English.pdf").string();
    // The file does not exist yet: the opener must not be called, and the message has to name the
    // full path and belong to the main window.
    action("Manual1")->trigger();
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].Text, manual + " is not existing or is opened!\r\rPlease check!");
    EXPECT_EQ(boxes_.boxes[0].Owner, window_->OwnerHandle());

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // item is triggered again.
    std::ofstream(manual) << "%PDF-1.4";
    action("Manual1")->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{manual});
    // Still one box, the one from the first try: a manual that opens brings no message.
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    qor::SetHelpDocumentOpener({});
}

}  // namespace
}  // namespace qortest::app
