// The signal tree window with a curve panel, offscreen: the mouse on the tree views (expand button, marks
// and their colours, double-click into a new area up to the area limit and its deferred message), the
// drag-tip window following a pressed signal, drops on the panel's areas and time strips, and the pages
// shown after the window was set up.
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "../SignalTreeTestSupport.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/panel/PanelDrop.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "model/ClientSettings.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "signals/DragTipWindow.h"
#include "signals/SignalTreeInstall.h"
#include "signals/SignalTreeModel.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/search/SearchPage.h"

namespace qortest::tree {
namespace {

using qor::TTreeNode;

class RecordingBoxes : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow, const std::string& caption, const std::string& text,
                        qor::TMessageIcon) override {
        boxes.push_back(caption + "|" + text);
    }
    std::vector<std::string> boxes;
};

class TreeWindow : public SignalTreeTest {
protected:
    void SetUp() override {
        SignalTreeTest::SetUp();
        qor::SetMessageBoxSink(&boxes);
        qor::ResetCurveModel();
        qor::ResetPanelState();
        qor::ClearAllAreaCaches();
        qor::CurveLoadBusy = false;
        qor::CurveDrawBusy = false;
        qor::FrameBorder = 1;
        qor::ViewPaused = true;
        qor::DataBeginTime = qor::EncodeDateTime(2024, 3, 1, 10, 0, 0);
        qor::DataEndTime = qor::DataBeginTime + 60000.0 / qor::kMsPerDay;
        qor::ViewBeginTime = qor::DataBeginTime;
        qor::ViewEndTime = qor::DataEndTime;
        qor::InitPanelDrawing();
        panel.SetFrameSize({900, 700, 700});
        panel.InitDrawing();
        window = std::make_unique<qor::TForm5>();
        window->resize(300, 600);
        window->show();
        qor::InstallSignalTree(*window, dragTip, panel);
        setConfiguration(
            {makeConnection(12, "main drive", {{"Speed", "", "REAL"}, {"Run", "M1.0", "BIT"}, {"Torque"}}),
             numberedConnection(13, "aux", 3)});
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 15, 13}) qor::BuildGroupList(kind);
        qor::RefreshRegisteredTrees();
        view = window->TreeView1();
        QApplication::processEvents();
    }
    void TearDown() override {
        qor::UninstallSignalTree();
        window.reset();
        panel.FreeDrawing();
        qor::SetMessageBoxSink(nullptr);
        SignalTreeTest::TearDown();
    }

    TTreeNode* connection(int i) { return view->Tree().Root()->Children[i].get(); }
    // Opens a connection node as its expand button does.
    TTreeNode* opened(int i) {
        view->expand(view->Model().IndexOf(connection(i)));
        QApplication::processEvents();
        return connection(i);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(view->viewport(), &event);
    }
    QPoint textOf(const TTreeNode* node) { return view->TextRect(view->Model().IndexOf(node)).center(); }
    void click(const TTreeNode* node, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseButtonPress, textOf(node), modifiers);
        mouse(QEvent::MouseButtonRelease, textOf(node), modifiers);
    }
    void doubleClick(const TTreeNode* node) {
        click(node);
        mouse(QEvent::MouseButtonDblClick, textOf(node));
        mouse(QEvent::MouseButtonRelease, textOf(node));
    }
    // Fills areas 1..n with one curve each.
    static void useAreas(int n) {
        for (int area = 1; area <= n; ++area) {
            qor::CurveSlots[area][1].ConnectionNumber = 13;
            qor::CurveSlots[area][1].ChannelNumber = 1;
            qor::CurveSlots[area][1].ValueKind = qor::kValueKindNumber;
            qor::CurveSlots[area][1].CurveNumber = 1;
            qor::AreaSettings[area].TimeView = qor::AreaSettings[area].StandardTimeView = 1;
        }
        qor::CountAreaCurves();
        qor::AreaCount = qor::CountUsedAreas();
    }
    // A minute of samples in the slot's buffer: shape 0 rises from 0 to 1, 1 is a bit that is 0 and 1 in
    // turn, 2 falls from 1 to 0.
    static void giveSamples(int area, int slot, int shape) {
        qor::TCurveSlot& curve = qor::CurveSlots[area][slot];
        ASSERT_TRUE(qor::EnsureCurveBufferIndex(curve.BufferIndex));
        curve.SamplePeriodMs = 100;
        std::vector<float>& values = qor::CurveValues[curve.BufferIndex];
        values.resize(600);
        for (int i = 0; i < 600; ++i)
            values[i] = shape == 1   ? static_cast<float>((i / 50) % 2)
                        : shape == 0 ? i / 599.0f
                                     : 1 - i / 599.0f;
        qor::TCurveBufferInfo& buffer = qor::CurveBufferInfos[curve.BufferIndex];
        buffer.StartTime = qor::DataBeginTime;
        buffer.SampleCount = 600;
        buffer.DisplayMax = buffer.DataMax = 1;
        buffer.DisplayMin = buffer.DataMin = 0;
        buffer.LineWidth = 1;
    }
    static int pixelsOf(const QImage& picture, int area, QRgb color) {
        const qor::TPixelRect& plot = qor::AreaPlotRects[area];
        int count = 0;
        for (int x = plot.Left; x < plot.Right; ++x)
            for (int y = plot.Top; y < plot.Bottom; ++y)
                if (picture.valid(x, y) && (picture.pixel(x, y) | 0xFF000000u) == color) {
                    ++count;
                    break;
                }
        return count;
    }
    void drop(QPoint at) {
        QMimeData data;
        data.setData(qor::kSignalDragMimeType, QByteArray());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&panel, &dropEvent);
        QCoreApplication::processEvents();  // the signals are added once the drag has ended
    }

    RecordingBoxes boxes;
    qor::TPanelA panel;
    qor::TfrmDragTipAI dragTip;
    std::unique_ptr<qor::TForm5> window;
    qor::TSignalTreeView* view = nullptr;
};

TEST_F(TreeWindow, ExpandButtonFillsTheConnectionAndMarksAreDrawnWhiteOnBlue) {
    TTreeNode* drive = connection(0);
    ASSERT_EQ(drive->Children.size(), 1u);
    const QRect row = view->visualRect(view->Model().IndexOf(drive));
    mouse(QEvent::MouseButtonPress, QPoint(row.left() - 10, row.center().y()));
    mouse(QEvent::MouseButtonRelease, QPoint(row.left() - 10, row.center().y()));
    ASSERT_EQ(drive->Children.size(), 3u);
    EXPECT_TRUE(view->isExpanded(view->Model().IndexOf(drive)));

    // A double-click on a channel's text adds it and leaves the node closed.
    click(drive->Children[0].get());
    click(drive->Children[2].get(), Qt::ControlModifier);
    EXPECT_EQ(qor::DragTipRows.size(), 2u);
    EXPECT_EQ(dragTip.ListView1()->count(), 2);
    const QImage shown = view->grab().toImage();
    shown.save(QString::fromStdString((artifactDir() / "signal_tree_marks.png").string()));
    const QRect marked = view->visualRect(view->Model().IndexOf(drive->Children[2].get()));
    // The selected node (Torque) is marked: blue, not the highlight colour.
    EXPECT_EQ(view->currentIndex(), view->Model().IndexOf(drive->Children[2].get()));
    const QColor colour = shown.pixelColor(marked.right() - 3, marked.center().y());
    EXPECT_GT(colour.blue(), 200);
    EXPECT_LT(colour.red() + colour.green(), 60);

    // A press on the panel clears the tree's selection.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), panel.mapToGlobal(QPoint(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    EXPECT_TRUE(qor::DragTipRows.empty());
    EXPECT_FALSE(qor::IsMarked(drive->Children[2].get()));
}

TEST_F(TreeWindow, PressedSignalShowsTheDragTipBesideTheCursor) {
    TTreeNode* speed = opened(0)->Children[0].get();
    mouse(QEvent::MouseButtonPress, textOf(speed));
    qor::EndSignalDrag(dragTip, QPoint(100, 200));
    EXPECT_TRUE(dragTip.isVisible());
    EXPECT_EQ(dragTip.ShownImage(), 1);
    EXPECT_EQ(dragTip.pos(), QPoint(112, 200));
    EXPECT_EQ(dragTip.Label1()->text(), "Speed[mm]");
    // Beside the label, the number channel's mark (drawn when the tip first shows it).
    QList<QLabel*> shownMarks;
    for (QLabel* label : dragTip.findChildren<QLabel*>())
        if (label != dragTip.Label1() && label->isVisible()) shownMarks.append(label);
    ASSERT_EQ(shownMarks.size(), 1);
    EXPECT_EQ(shownMarks[0]->pixmap().toImage(),
              qor::TSignalTreeModel::StateIcon(qor::kStateNumberChannel).pixmap(16, 16).toImage());
    mouse(QEvent::MouseButtonRelease, textOf(speed));
    qor::EndSignalDrag(dragTip, QPoint(100, 200));
    EXPECT_FALSE(dragTip.isVisible());
}

TEST_F(TreeWindow, DoubleClickAddsANewAreaUpToTheLimit) {
    qor::InitLanguageTexts();  // the limit box speaks from the text table
    useAreas(31);
    // A double-click on a connection's text opens it with all its channels and adds nothing.
    doubleClick(connection(1));
    EXPECT_TRUE(view->isExpanded(view->Model().IndexOf(connection(1))));
    EXPECT_EQ(connection(1)->Children.size(), 3u);
    EXPECT_EQ(qor::CountUsedAreas(), 31);
    TTreeNode* speed = opened(0)->Children[0].get();
    doubleClick(speed);
    ASSERT_EQ(qor::CountUsedAreas(), 32);
    EXPECT_EQ(qor::CurveSlots[32][1].Name.str(), "Speed");
    EXPECT_EQ(qor::CurveSlots[32][1].ConnectionNumber, 12);
    EXPECT_FALSE(view->isExpanded(view->Model().IndexOf(speed)));
    EXPECT_TRUE(boxes.boxes.empty());

    doubleClick(speed);
    EXPECT_EQ(qor::CountUsedAreas(), 32);
    EXPECT_TRUE(boxes.boxes.empty());  // reported by the next tick of the drag tip
    qor::EndSignalDrag(dragTip, QPoint());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "System information|The max of area is 32 !");
    EXPECT_EQ(qor::AreaLimitReached, 0);
}

TEST_F(TreeWindow, DropsGoIntoTheAreaUnderThePointOrANewAreaAfterATimeStrip) {
    useAreas(3);
    panel.AllRefresh();
    TTreeNode* drive = opened(0);
    click(drive->Children[0].get());
    click(drive->Children[2].get(), Qt::ShiftModifier);
    ASSERT_EQ(qor::DragTipRows.size(), 3u);
    // On area 2: appended in marking order, the number curves sharing one new curve number.
    drop(QPoint(qor::AreaPlotLefts[2] + 50, qor::AreaBottoms[2] - 10));
    ASSERT_EQ(qor::AreaCurveCounts[2], 4);
    EXPECT_EQ(qor::CurveSlots[2][2].Name.str(), "Speed");
    EXPECT_EQ(qor::CurveSlots[2][3].Name.str(), "Run");
    EXPECT_EQ(qor::CurveSlots[2][4].Name.str(), "Torque");
    EXPECT_EQ(qor::CurveSlots[2][2].CurveNumber, 2);
    EXPECT_EQ(qor::CurveSlots[2][4].CurveNumber, 2);
    EXPECT_EQ(qor::CurveSlots[2][3].CurveNumber, 0);  // a bit curve
    EXPECT_TRUE(qor::DragTipRows.empty());

    // The dropped curves are drawn in area 2 once they have samples (no data file here: the samples are
    // put into their buffers as a load would).
    for (int slot = 2; slot <= 4; ++slot) giveSamples(2, slot, slot - 2);
    panel.AllRefresh();
    const QImage picture = qor::PanelBackBuffer.copy();
    picture.save(QString::fromStdString((artifactDir() / "signal_tree_drop.png").string()));
    for (int slot = 2; slot <= 4; ++slot) {
        const qor::TCurveBufferInfo& buffer = qor::CurveBufferInfos[qor::CurveSlots[2][slot].BufferIndex];
        EXPECT_GT(pixelsOf(picture, 2, qor::ColorFromColorRef(buffer.Color).rgb()), qor::PlotWidth / 3)
            << slot;
    }

    // On the time strip below area 1: a new area 2, the old areas 2 and 3 move down.
    panel.AllRefresh();
    click(drive->Children[2].get());
    drop(QPoint(qor::AreaPlotLefts[1] + 50, qor::AreaBottoms[1] + 5));
    EXPECT_EQ(qor::CountUsedAreas(), 4);
    EXPECT_EQ(qor::CurveSlots[2][1].Name.str(), "Torque");
    EXPECT_EQ(qor::AreaCurveCounts[3], 4);
}

TEST_F(TreeWindow, ExportWritesTheTableOfTheSelectedFile) {
    std::vector<std::pair<std::string, int>> written;
    qor::SetConfigCsvWriter([&](const std::string& file, int row) {
        written.emplace_back(file, row);
        return true;
    });
    for (int row = 0; row < 2; ++row)
        setOpenedFile(row, "f" + std::to_string(row) + ".dat", {numberedConnection(5, "c", 1)});
    qor::DataSourceMode = qor::kDataSourceSideBySide;
    qor::RefreshRegisteredTrees();
    view->Tree().Select(view->Tree().TopNodes()[1].get());
    const qortest::ScratchDir scratch;
    const std::string target = scratch.file("second.csv");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(target));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->ExportSignalTree1Click();
    qor::SetConfigCsvWriter(nullptr);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, target);
    EXPECT_EQ(written[0].second, 1);
    EXPECT_EQ(qor::ClientSettings.LastConfigFolder, scratch.path().string());
    EXPECT_FALSE(qor::CurveLoadBusy);
}

// The pages behind the first one are made when first shown: each then shows its tree with the font, the
// panel and the area hook the window was given before.
TEST_F(TreeWindow, APageShownLaterTakesTheWindowsSettings) {
    int areasAdded = 0;
    window->SetAreaAdded([&areasAdded] { ++areasAdded; });
    window->ApplyTreeFont(QFont("Arial", 13));
    for (int page = 2; page < qor::kTreePageCount; ++page) {
        SCOPED_TRACE(page);
        window->PageControl1()->setCurrentIndex(page);
        qor::TSignalTreeView* shown = window->ActiveView();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown, window->ViewOfPage(page));
        EXPECT_EQ(&shown->Tree(), &window->TreeOfPage(page));
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->font().pointSize(), 13);
        EXPECT_EQ(shown->Model().rowCount({}), static_cast<int>(shown->Tree().TopNodes().size()));
    }
    // The search page: its fields fill the result tree, whose double-clicked signal goes into a new area.
    window->PageControl1()->setCurrentIndex(qor::kSearchPage);
    qor::TSearchPage* search = window->SearchPage();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_TRUE(search->Edit2()->isVisible());
    search->Edit2()->setText("speed");
    search->Image2Click();
    view = window->ActiveView();
    ASSERT_EQ(view, window->ViewOfPage(qor::kSearchPage));
    EXPECT_EQ(view->font().pointSize(), 13);
    QApplication::processEvents();
    TTreeNode* found = nullptr;
    view->Tree().ForEach([&found](TTreeNode* node) {
        if (node->Text.find("Speed") != std::string::npos) found = node;
    });
    ASSERT_NE(found, nullptr);
    doubleClick(found);
    EXPECT_EQ(qor::CountUsedAreas(), 1);
    EXPECT_EQ(qor::CurveSlots[1][1].Name.str(), "Speed");
    EXPECT_EQ(areasAdded, 1);
}

// "Set signal tree font..." opens a dialog titled with the command's text of the chosen language.
TEST_F(TreeWindow, TheFontDialogHasItsTitle) {
    qor::InitLanguageTexts();
    for (const int language : {0, 1}) {
        qor::CurrentLang = language;
        QString title;
        QTimer::singleShot(0, [&title] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                title = dialog->windowTitle();
                dialog->close();
            }
        });
        window->Setfont1Click();
        EXPECT_EQ(title,
                  qor::toQString(qor::LangText(qor::LangSection::ShowTip, 53), language, qor::UiCharset))
            << language;
        EXPECT_FALSE(title.isEmpty());
    }
    qor::CurrentLang = 0;
}

// A size typed beyond what the tree's setting keeps is refused at OK, naming the field, with the dialog left
// open and nothing stored; the largest size it keeps is then taken as typed.
TEST_F(TreeWindow, TheFontDialogRefusesASizeTheTreeCannotKeep) {
    qor::InitLanguageTexts();
    qor::CurrentLang = 0;
    const uint8_t kept = qor::ClientSettings.TreeFontSize;
    std::vector<std::string> told;
    bool openAfterRefusal = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        QLineEdit* size = nullptr;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (qobject_cast<const QIntValidator*>(edit->validator()) != nullptr) size = edit;
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        if (size == nullptr || ok == nullptr) {
            dialog->close();
            return;
        }
        const auto typeSize = [size](const char* typed) {
            size->selectAll();
            QTest::keyClicks(size, typed);
        };
        typeSize("256");
        ok->click();
        told = boxes.boxes;
        openAfterRefusal = dialog->isVisible() && qor::ClientSettings.TreeFontSize == kept;
        typeSize("255");
        ok->click();
    });
    window->Setfont1Click();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Size: \"256\" is not accepted. Enter a whole number from 1 to 255."),
              std::string::npos)
        << told[0];
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(qor::ClientSettings.TreeFontSize, 255);
    EXPECT_EQ(window->TreeView1()->font().pointSize(), 255);
    qor::ClientSettings.TreeFontSize = kept;
}

}  // namespace
}  // namespace qortest::tree
