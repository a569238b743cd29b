#pragma once
// TPanelA, the curve panel: the widget in the centre of the main window that shows up to 32 chart areas
// stacked in one to four columns. The drawing and composition happen in memory
// (curves/drawing/PanelRefresh.h); the widget lays itself out to the size the layout asks for, places the
// per-area controls and shows the composed picture.
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "curves/PanelLayout.h"
#include "curves/PanelWindow.h"

namespace qor {

class CurvePanelHooks;
class TPanelGestureBridge;

class TPanelA : public TPanelWindow {
    Q_OBJECT

public:
    explicit TPanelA(QWidget* parent = nullptr);
    ~TPanelA() override;

    // Published values; nothing in the panel reads them.
    int32_t Row = 0;
    int32_t Column = 0;

    // The scrolling frame that holds the panel: its width, height and client height drive the layout.
    // Without one, the size given by SetFrameSize is used.
    void SetParentFrame(QWidget* frame);
    void SetFrameSize(const TFrameSize& size);
    TFrameSize FrameSize() const override;

    // The per-area controls: an "X" button and two move bars, created by the main window the first time
    // an area is placed and kept from then on.
    struct TAreaControls {
        QPointer<QWidget> CloseButton;
        QPointer<QWidget> MoveBar1;
        QPointer<QWidget> MoveBar2;
    };
    std::function<TAreaControls(int area)> CreateAreaControls;
    // The statistics grid: its row count and the selection of a row.
    std::function<int()> StatGridRowCount;
    std::function<void(int row)> SelectStatGridRow;
    // Empties the drag-tip list and forgets the marked tree nodes.
    std::function<void()> ClearDragTipHook;

    // Creates the drawing objects and installs the panel's hooks for the data layer; FreeDrawing undoes both.
    void InitDrawing();
    void FreeDrawing();
    void LayoutAreas(const std::string& tag);
    // The single full refresh after any change of data, layout or settings.
    void AllRefresh() override;
    // Composes the back buffer and shows it; with true also refreshes the navigator.
    void ComposeView(bool toNavigator) override;
    void ComposeShownView() override;
    void RecomposeIfIdle() override;
    void PlaceAreaControls(int count) override;
    // Parks the controls of the areas above AreaCount without placing the others (after the splitter moved).
    void HideUnusedAreaControls();
    void HighlightSelectedArea() override;
    int ColumnAtX(int x) const;
    void ClearDragTip() override;
    // A wheel step at a screen position (the main window forwards its wheel events).
    void MouseWheel(QPoint screenPoint, int wheelDelta);
    // The frame's vertical scroll position (0 without a scrolling frame).
    int FrameScrollY() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    // Size changes come from the layout itself; the frame's resize calls AllRefresh.
    void resizeEvent(QResizeEvent*) override {}
    // Signals dragged from the signal tree (curves/panel/PanelDrop.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The mouse: each event becomes one call of the panel's gesture handlers
    // (curves/commands/PanelMouseGestures.h).
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showComposedPicture();
    TAreaControls& controlsOf(int area);

    QPointer<QWidget> parentFrame_;
    TFrameSize frameSize_;
    std::array<TAreaControls, kAreaCount + 1> areaControls_;
    std::array<bool, kAreaCount + 1> controlsCreated_{};
    std::unique_ptr<CurvePanelHooks> dataHooks_;
    std::unique_ptr<TPanelGestureBridge> gestures_;  // play timer, rubber band and the command hooks
};

}  // namespace qor
