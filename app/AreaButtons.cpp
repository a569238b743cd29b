/*
 * Puts an "X" button and two move bars on each curve area and draws the red outline that shows
 * where a dragged area would land. Each control carries its area number as a dynamic property, and
 * the click handler and the event filter read it back from there. A press on a bar stores that
 * number in the global AreaMovePending, moves redraw the outline, and the release composes the
 * view again without it. The release leaves AreaMovePending set for the panel to act on, unless
 * the pointer first crosses a widget given to DisarmAreaMoveOver, which sets it back to 0.
 */
#include "app/AreaButtons.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/CurveMoves.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"

namespace qor {

namespace {

const char* const kAreaProperty = "qorArea";  // the area a control belongs to (its Tag)
const QColor kMarkerRed(255, 0, 0);
constexpr int kMoveBarWidth = 3;

// A control without the property yields 0, which is no area, since areas count from 1.
int areaOf(const QObject* control) {
    return control->property(kAreaProperty).toInt();
}

}  // namespace

QPolygon AreaMoveMarker(int x, int y) {
    // The clamp keeps the loop within 1 to kAreaCount whatever the global count holds.
    const int areas = std::clamp<int>(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area) {
        const TPixelRect& r = AreaPlotRects[area];
        if (!(r.Left < x && x < r.Right)) continue;
        // The first corner is repeated as the fifth point because drawPolyline does not close a
        // shape by itself.
        if (r.Top < y && y < r.Bottom)
            return QPolygon({QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Top), QPoint(r.Right - 1, r.Bottom),
                             QPoint(r.Left, r.Bottom), QPoint(r.Left, r.Top)});
        // A pointer exactly on r.Bottom fails both this test and the one above, so with Bottom at
        // 200 the plot ends at 199 and the strip begins at 201.
        if (r.Bottom < y && y < r.Bottom + kTimeStripHeight) {
            const int top = r.Top + AreaSettings[area].AreaHeight;
            return QPolygon({QPoint(r.Left, top), QPoint(r.Right - 1, top),
                             QPoint(r.Right - 1, r.Bottom + 12), QPoint(r.Left, r.Bottom + 12),
                             QPoint(r.Left, top)});
        }
    }
    return {};
}

void DisarmAreaMove() {
    AreaMovePending = 0;
}

namespace {

// Only watches: the base call returns false, so the watched widget still gets its event.
class TAreaMoveDisarmer : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Enter:
            case QEvent::MouseMove:
            case QEvent::HoverMove:
                DisarmAreaMove();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// One filter object serves all widgets; it is static because Qt keeps only a pointer to it and
// does not own it.
void DisarmAreaMoveOver(QWidget* widget) {
    static TAreaMoveDisarmer disarmer;
    if (widget != nullptr) widget->installEventFilter(&disarmer);
}

TAreaButtons::TAreaButtons(TPanelA* panel, QObject* parent) : QObject(parent), panel_(panel) {}

// Returns an empty set for an invalid area or without a panel. The controls become children of the
// panel, which deletes them with itself.
TPanelA::TAreaControls TAreaButtons::CreateAreaButtons(int area) {
    if (!IsValidArea(area) || panel_ == nullptr) return {};
    TPanelA::TAreaControls& controls = controls_[area];
    if (controls.CloseButton != nullptr) return controls;

    auto* button = new QPushButton(QStringLiteral("X"), panel_);
    const int side = LeftStripWidth - 4;
    button->setFixedSize(side, side);
    button->setProperty(kAreaProperty, area);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(5);
    button->setFont(font);
    button->setToolTip(QString::number(area));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, button] { AreaDelete(areaOf(button)); });
    button->show();
    controls.CloseButton = button;

    for (QPointer<QWidget>* bar : {&controls.MoveBar1, &controls.MoveBar2}) {
        auto* frame = new QFrame(panel_);
        frame->resize(kMoveBarWidth, frame->height());
        frame->setAutoFillBackground(true);
        frame->setProperty(kAreaProperty, area);
        frame->setFocusPolicy(Qt::NoFocus);
        // With tracking on, moves reach the filter even while no button is held.
        frame->setMouseTracking(true);
        frame->setCursor(Qt::DragMoveCursor);
        frame->installEventFilter(this);
        frame->show();
        *bar = frame;
    }
    return controls;
}

void TAreaButtons::AreaDelete(int area) {
    RemoveArea(area);
}

bool TAreaButtons::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->property(kAreaProperty).isValid()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            AreaMovePending = areaOf(watched);
            return true;
        case QEvent::MouseMove:
            // Global coordinates are used because a pressed bar keeps receiving moves far outside
            // its own few pixels.
            areaMoveMouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            // The marker goes; the move itself follows at the next mouse move over the panel.
            panel_->ComposeView(true);
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

void TAreaButtons::areaMoveMouseMove(QPoint global) {
    const QPoint at = panel_->mapFromGlobal(global);
    showMarker(AreaMoveMarker(at.x(), at.y()));
}

// Composing first wipes the previous outline, so only one is visible at a time. An empty marker
// returns before that and leaves the last outline standing until the next place or the release.
void TAreaButtons::showMarker(const QPolygon& marker) {
    if (marker.isEmpty()) return;
    panel_->ComposeView(true);
    QImage& picture = WholePanelPicture();
    if (picture.isNull()) return;
    QPainter dc(&picture);
    dc.setPen(QPen(kMarkerRed, 1));
    dc.drawPolyline(marker);
    // The painter has to let go of the image before the panel paints from it.
    dc.end();
    panel_->update();
}

}  // namespace qor
