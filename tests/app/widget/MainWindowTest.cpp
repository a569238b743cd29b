// The main window started as a user starts it: with the simulation data file on its command line it opens
// the file at its first paint and lists its signals in the tree, from which marked signals are dropped on the
// panel and drawn; an unsupported file gets the warning; the close saves the
// layout and stops the workers first.
#include <QCoreApplication>
#include <QEventLoop>
#include <QGlyphRun>
#include <QImage>
#include <QMenuBar>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

#include <thread>

#include "PanelPixels.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/MainWindowGlobals.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/panel/PanelDataHooks.h"
#include "curves/panel/PanelDrop.h"
#include "curves/statistics/StatisticsWindow.h"
#include "main/WaitFor.h"
#include "model/DateTime.h"
#include "platform/IniFile.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/TreeSelection.h"

#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

namespace qortest::app {
namespace {

const double kMainWindowStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);

class MainWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
        qor::SystemDefaultLanguageId = 1033;
    }

    qor::TStartupOptions options(QStringList arguments = {}) const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        startup.Arguments = std::move(arguments);
        return startup;
    }

    // Shows the window and waits until its first paint has done its work.
    static void showAndWait(qor::TForm1& window) { showMainWindowAndWait(window); }
};

TEST_F(MainWindow, SimulationFileOnTheCommandLineFillsTheTreeAndDroppedSignalsAreDrawn) {
    const std::string file = writeSimulation(kMainWindowStart, qor::kSimulationSampleCount);
    qor::TForm1 window(options({QString::fromStdString(file)}));
    showAndWait(window);

    EXPECT_TRUE(window.windowTitle().endsWith("[2024-03-05]")) << window.windowTitle().toStdString();
    EXPECT_EQ(qor::DataSourceMode, qor::kDataSourceOnlineCfg);
    EXPECT_TRUE(boxes_.boxes.empty());
    // With the signal tree in place the file opens into an empty view with its signals in the tree.
    ASSERT_EQ(qor::AreaCount, 0);
    qor::TSignalTreeView* view = window.SignalTreeWindow()->TreeView1();
    qor::TSignalTree& tree = view->Tree();
    ASSERT_EQ(tree.Root()->Children.size(), 2u);  // the file's Info node, then its connection
    EXPECT_EQ(tree.Root()->Children[0]->Text, "Info");
    qor::TTreeNode* connection = tree.Root()->Children[1].get();
    EXPECT_EQ(qor::NodeNumber(connection), qor::kSimulationConnectionNumber);

    // The user opens the connection by its button, clicks channel 2 and Shift-clicks channel 4, and drops
    // the three signals on the empty panel.
    view->expand(view->Model().IndexOf(connection));
    QCoreApplication::processEvents();
    ASSERT_EQ(connection->Children.size(), static_cast<size_t>(qor::kSimulationChannelCount));
    auto click = [&](int channel, Qt::KeyboardModifiers modifiers) {
        const QModelIndex index = view->Model().IndexOf(connection->Children[channel - 1].get());
        const QPoint at = view->TextRect(index).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(view->viewport(), &event);
        }
    };
    click(2, Qt::NoModifier);
    click(4, Qt::ShiftModifier);
    ASSERT_EQ(qor::DragTipRows.size(), 3u);
    QMimeData drag;
    drag.setData(qor::kSignalDragMimeType, QByteArray());
    // Qt hands a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(400, 100), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Panel1(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 100), Qt::CopyAction, &drag, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.Panel1(), &drop);
    QCoreApplication::processEvents();

    ASSERT_EQ(qor::AreaCount, 1);
    ASSERT_EQ(qor::AreaCurveCounts[1], 3);
    EXPECT_TRUE(qor::DragTipRows.empty());
    EXPECT_TRUE(qor::SelectedSignals.empty());
    const QImage picture = qor::PanelBackBuffer.copy();
    const QImage shown = window.grab().toImage();
    ASSERT_TRUE(shown.save(QString::fromStdString((artifactDir() / "main_window_tree_drop.png").string())));
    ASSERT_FALSE(picture.isNull());
    const int plotWidth = qor::PlotWidth;
    ASSERT_GT(plotWidth, 400);
    for (int slot = 1; slot <= 3; ++slot) {
        const qor::TCurveSlot& curve = qor::CurveSlots[1][slot];
        EXPECT_EQ(curve.ChannelNumber, slot + 1) << "marking order";
        EXPECT_EQ(curve.CurveNumber, 1) << "one Y scale for the drop";
        EXPECT_EQ(qor::CurveBufferInfos[curve.BufferIndex].SampleCount, qor::kSimulationSampleCount) << slot;
    }
    // The first curve over the whole ten minutes: its colour in most columns of the plot.
    const qor::TCurveSlot& first = qor::CurveSlots[1][1];
    const QRgb color = qor::ColorFromColorRef(qor::CurveBufferInfos[first.BufferIndex].Color).rgb();
    EXPECT_GT(PlotPixels(picture, 1, color), plotWidth / 2);
    // The window shows the composed picture where the panel sits in its frame.
    const QPoint panelInWindow = window.Panel1()->mapTo(&window, QPoint(0, 0));
    const qor::TPixelRect& plot = qor::AreaPlotRects[1];
    int matching = 0, compared = 0;
    for (int x = plot.Left; x < plot.Right; x += 7) {
        for (int y = plot.Top; y < plot.Bottom; y += 5) {
            const QPoint at = panelInWindow + QPoint(x, y);
            if (!shown.valid(at) || !picture.valid(x, y)) continue;
            ++compared;
            if ((shown.pixel(at) | 0xFF000000u) == (picture.pixel(x, y) | 0xFF000000u)) ++matching;
        }
    }
    ASSERT_GT(compared, 100);
    EXPECT_GT(matching, compared * 9 / 10);

    // The panel hooks the running program has installed take a refresh asked for on another thread
    // (the online cycle's) over to the GUI thread instead of dropping it.
    ASSERT_NE(dynamic_cast<qor::TPanelDataHooks*>(&qor::CurvePanelHooksInUse()), nullptr);
    qor::PanelBackBuffer.fill(Qt::magenta);
    std::thread([] { qor::CurvePanelHooksInUse().allRefresh(); }).join();
    EXPECT_EQ(PlotPixels(qor::PanelBackBuffer, 1, QColor(Qt::magenta).rgb()),
              (plot.Right - plot.Left) * (plot.Bottom - plot.Top))
        << "nothing is drawn on the calling thread";
    QCoreApplication::processEvents();
    EXPECT_GT(PlotPixels(qor::PanelBackBuffer, 1,
                         qor::ColorFromColorRef(qor::CurveBufferInfos[first.BufferIndex].Color).rgb()),
              plotWidth / 2);
}

// A resize that meets curves still being loaded is not lost: the panel takes the new size once the data
// side is idle.
TEST_F(MainWindow, AResizeWhileCurvesLoadIsTakenWhenTheyAreDone) {
    qor::TForm1 window(options());
    showAndWait(window);
    const int widthBefore = qor::PanelWidth;
    const int margin = window.Frame21()->width() - widthBefore;

    qor::CurveLoadBusy = true;
    window.resize(1400, 800);
    QCoreApplication::processEvents();
    ASSERT_NE(window.Frame21()->width() - margin, widthBefore);
    EXPECT_EQ(qor::PanelWidth, widthBefore) << "no layout while curves load";

    qor::CurveLoadBusy = false;
    WaitFor([&] { return qor::PanelWidth != widthBefore; });
    EXPECT_EQ(qor::PanelWidth, window.Frame21()->width() - margin);
}

// Whether the font resolves every character of the text to a real glyph (glyph 0 is the empty box),
// the fonts the platform falls back to included.
bool HasGlyphs(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0) return false;
            ++glyphs;
        }
    }
    return glyphs > 0;
}

// With Simplified Chinese chosen the menus are Chinese, and the machine has a font that shows them.
TEST_F(MainWindow, ChineseMenusHaveGlyphs) {
    writeText(scratch_.file("QORClient.ini"), "[System]\r\nCurrentlang=1\r\n");
    qor::TForm1 window(options());
    showAndWait(window);
    ASSERT_EQ(qor::CurrentLang, 1);
    QStringList captions;
    for (const QAction* menu : window.menuBar()->actions()) {
        captions << menu->text();
        if (menu->menu() != nullptr)
            for (const QAction* item : menu->menu()->actions())
                if (!item->text().isEmpty()) captions << item->text();
    }
    int chinese = 0;
    for (const QString& caption : captions) {
        const QString shown = QString(caption).remove(QLatin1Char('&'));
        if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() >= 0x4E00; })) continue;
        ++chinese;
        EXPECT_TRUE(HasGlyphs(window.menuBar()->font(), shown)) << shown.toStdString();
    }
    EXPECT_GE(chinese, 2) << captions.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindow, UnsupportedFileIsRefusedAndTheWindowStarts) {
    qor::TForm1 window(options({"f.txt"}));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].Text, "\"f.txt\" is not a QOR file! is not supported by QORClient.exe. ");
    EXPECT_EQ(boxes_.boxes[0].Owner, window.OwnerHandle());
    showAndWait(window);
    EXPECT_EQ(window.windowTitle(), "QORClient");
    EXPECT_EQ(qor::AreaCount, 0);
    EXPECT_TRUE(window.FirstPaintDone());
}

TEST_F(MainWindow, SimulationCommandWritesOpensAndDrawsTheFile) {
    qor::DataDir = scratch_.path().string();
    qor::TForm1 window(options());
    showAndWait(window);
    window.Createsimulationdata1Click();
    EXPECT_EQ(qor::OpenedDataFileCount, 1);
    EXPECT_EQ(qor::OpenedDataFiles[0].FrameCount, qor::kSimulationSampleCount);
    EXPECT_EQ(qor::OpenedDataFiles[0].FileName.rfind(scratch_.path().string(), 0), 0u);
    EXPECT_EQ(qor::AreaCount, 0);  // the signals are picked from the tree
    EXPECT_EQ(window.SignalTreeWindow()->TreeView1()->Tree().Root()->Text, qor::OpenedDataFiles[0].FileName);
    EXPECT_TRUE(window.windowTitle().endsWith(
        QString::fromStdString(qor::FormatCaptionDate(qor::OpenedDataFiles[0].StartTime))));
    EXPECT_EQ(qor::DataDir, scratch_.path().string());
    EXPECT_EQ(qor::DataFileSuffix, "");
}

TEST_F(MainWindow, LayoutComesFromTheSettingsAndIsSavedAtClose) {
    writeText(scratch_.file("QORClient.ini"), "[SignalTree]\r\nWidth=50\r\n[Stat]\r\nGridHeight=200\r\n");
    bool workerStopped = false;
    {
        qor::TForm1 window(options());
        showAndWait(window);
        EXPECT_EQ(window.Panel2()->width(), 80);  // the tree width is kept within 80..800
        EXPECT_EQ(window.Panel5()->height(), 200);
        window.hide();  // a second showing changes nothing
        window.show();
        EXPECT_EQ(window.Panel2()->width(), 80);
        qor::RegisterWorkerStop([&] { workerStopped = true; });
        window.Panel2()->setFixedWidth(240);
        window.close();
        EXPECT_TRUE(workerStopped);
        EXPECT_TRUE(qor::ProgramClosing);
    }
    const std::string ini = scratch_.file("QORClient.ini");
    EXPECT_EQ(qor::getPrivateProfileString(ini, "SignalTree", "Width", ""), "240");
    EXPECT_EQ(qor::getPrivateProfileString(ini, "Stat", "GridHeight", ""), "200");
}

TEST_F(MainWindow, AreasGetTheirButtonsAndANewAnalysisEmptiesTheView) {
    qor::DataDir = scratch_.path().string();
    qor::TForm1 window(options());
    showAndWait(window);
    window.Createsimulationdata1Click();
    DoubleClickChannels(window, {1, 2, 3, 4});
    ASSERT_EQ(qor::AreaCount, 4);
    int closeButtons = 0;
    for (const QPushButton* button : window.Panel1()->findChildren<QPushButton*>())
        if (button->text() == "X" && button->y() >= 0) ++closeButtons;
    EXPECT_EQ(closeButtons, qor::AreaCount);

    qor::NewAnalysis();
    EXPECT_EQ(qor::AreaCount, 0);
    EXPECT_TRUE(window.windowTitle().startsWith("Untitled.qor - QORClient"));
}

// The statistics window answers the panel: the x cursors switched on bring its statistics page to the front,
// and the curve picked by a press on the panel is its yellow row.
TEST_F(MainWindow, StatisticsWindowFollowsTheCursorsAndThePickedCurve) {
    qor::DataDir = scratch_.path().string();
    qor::TForm1 window(options());
    showAndWait(window);
    window.Createsimulationdata1Click();
    DoubleClickChannels(window, {1, 2, 3, 4});
    ASSERT_EQ(qor::AreaCount, 4);
    ASSERT_NE(qor::frmSingalGrid, nullptr);
    qor::frmSingalGrid->PageControl1()->setCurrentIndex(1);
    qor::ToggleXCursorsFromButton();
    EXPECT_EQ(qor::frmSingalGrid->PageControl1()->currentIndex(), 0);

    const qor::TPixelRect& plot = qor::AreaPlotRects[2];
    const QPoint inPlot((plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2);
    QTest::mousePress(window.Panel1(), Qt::LeftButton, {}, inPlot);
    QTest::mouseRelease(window.Panel1(), Qt::LeftButton, {}, inPlot);
    EXPECT_EQ(qor::StatGridArea, 2);
    EXPECT_EQ(qor::StatGridRow, 1);
    qor::TStatGridModel* model = qor::frmSingalGrid->GridModel();
    int yellowRows = 0;
    for (int row = 1; row <= model->rowCount() && row <= qor::kStatRowMapSize; ++row) {
        const QVariant background = model->data(model->index(row - 1, 0), Qt::BackgroundRole);
        if (background.value<QColor>() != QColor(255, 255, 0)) continue;
        ++yellowRows;
        EXPECT_EQ(qor::StatRowMap[row].Area, 2);
        EXPECT_EQ(qor::StatRowMap[row].Slot, 1);
    }
    EXPECT_EQ(yellowRows, 1);
}

}  // namespace
}  // namespace qortest::app
