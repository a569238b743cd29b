#include "curves/drawing/PanelRefresh.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>

#include "curves/PanelExtensions.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "datasources/CoordinationFlags.h"

namespace qor {

namespace {

const QColor kCursorRed(255, 0, 0);
const QColor kReadoutBrown(128, 64, 0);

int refreshUsedAreas() {
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

void ensureBackBuffer() {
    if (PanelBackBuffer.width() != PanelWidth || PanelBackBuffer.height() != PanelHeight)
        PanelBackBuffer = NewSurface(PanelWidth, PanelHeight, BackgroundColor());
}

// What the last composition filled with the background, while the back buffer still holds it: the buffer's
// cache key when that composition ended (every write to the buffer since gives it another), the part filled
// and the colour. Kept only when nothing was drawn over the composed picture (readouts, cursor lines).
struct TComposedFill {
    qint64 Key = 0;
    QRegion Filled;
    QRgb Color = 0;
};
TComposedFill composedFill;

class TComposing {
public:
    TComposing() { ComposeBusy = true; }
    ~TComposing() { ComposeBusy = false; }
    TComposing(const TComposing&) = delete;
    TComposing& operator=(const TComposing&) = delete;
};

QPen dottedRedPen() {
    return QPen(kCursorRed, 0, Qt::DotLine);
}

// First area in use whose plot strictly contains x; 0 when none does.
int areaWithPlotAt(int x) {
    for (int area = 1; area <= refreshUsedAreas(); ++area)
        if (AreaPlotLefts[area] < x && x < AreaPlotLefts[area] + PlotWidth) return area;
    return 0;
}

void overlayCursorLine(QImage& target, int x) {
    const int hit = areaWithPlotAt(x);
    if (hit == 0) return;
    const int column = AreaSettings[hit].AreaColumn;
    for (int area = 1; area <= refreshUsedAreas(); ++area) {
        if (AreaSettings[area].AreaColumn != column) continue;
        const QImage& line = CursorLineImages[area];
        OverlayWhiteTransparent(target, QPoint(x - 1, AreaTops[area]), line, QRect(0, 0, 3, line.height()));
    }
}

}  // namespace

void InitPanelDrawing() {
    FrameBorder = 1;
    CreatePanelFonts();
    MoldWidthOffset = kDefaultMoldWidthOffset;
    MoldMaxWidth = kDefaultMoldMaxWidth;
    ReadoutDC = NewSurface(kReadoutWidth, kReadoutHeight, kReadoutBrown);
}

void FreePanelDrawing() {
    FreeSurfaces();
    FreePanelFonts();
    ClearAllAreaCaches();
}

bool LayoutPanel(const TFrameSize& frame) {
    if (ProgramClosing) return false;
    AreaCount = CountUsedAreas();
    CountAreaCurves();
    LayoutAreas(frame);
    ensureBackBuffer();
    if (AreaCount == 0 && !PanelBackBuffer.isNull()) PanelBackBuffer.fill(BackgroundColor());
    return true;
}

void DrawPanel() {
    if (ProgramClosing) return;
    const TPanelExtensions& x = PanelExtensions;
    // One area's refresh hands its work out to the threads five times in a row.
    const TAreaTaskBurst burst(refreshUsedAreas() == 1);
    // A view that is not paused is drawn by its play or by the online refresh, not here.
    bool areasDrawn = false;
    if (ViewPaused) {
        if (!RealtimeDataMode) {
            DrawAreasTimeBase();
            areasDrawn = true;
        } else if (x.DrawAreasRealtime) {
            x.DrawAreasRealtime();
            areasDrawn = true;
        }
    }
    RefreshCursorStatistics();
    for (int area = 1; area <= refreshUsedAreas(); ++area) DrawAreaCaption(area);
    if (x.BroadcastCursorTime) x.BroadcastCursorTime();
    DrawCursorLineImages();
    DrawHorizontalCursorImage();
    // The snapshot says what the area pictures were drawn with: a refresh that left them as they were (a
    // stopped play's last frames) would let a later one keep pictures that the view's values do not draw.
    if (areasDrawn) TakeViewSnapshot();
    ComposePanel(true);
}

void RefreshPanel(const TFrameSize& frame) {
    if (LayoutPanel(frame)) DrawPanel();
}

bool ComposePanel(bool toNavigator) {
    if (ProgramClosing || AreaCount <= 0 || CurveDrawBusy) return false;
    // While monitoring, the area threads draw the online refresh beside the window: every composition on the
    // window thread (a cursor moved, a key, the wheel, the refresh's own) copies alone rather than wait for
    // them to wake and take a share.
    std::optional<TAreaTasksOnCallingThread> alone;
    if (MonitoringOn && QCoreApplication::instance() != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        alone.emplace();
    const TComposing composing;
    ensureBackBuffer();
    if (PanelBackBuffer.isNull()) return false;
    // Asked before the copies: taking the buffer's rows for them changes its key.
    const TComposedFill kept = std::exchange(composedFill, {});
    const bool fillKept = kept.Key != 0 && kept.Key == PanelBackBuffer.cacheKey();
    // Only what no area picture covers is filled with the background. The areas' pictures are copied side
    // by side.
    QRegion uncovered(PanelBackBuffer.rect());
    TSurfaceWrites copies;
    for (int area = 1; area <= refreshUsedAreas(); ++area) {
        const int height = AreaSettings[area].AreaHeight;
        const QPoint at(AreaColumnLefts[area], AreaTops[area]);
        const QRect picture(0, 0, AreaColumnWidth, height);
        uncovered -= copies.addCopy(PanelBackBuffer, at, AreaImages[area], picture);
        if (ShowX1X2) {
            copies.run();
            OverlayWhiteTransparent(PanelBackBuffer, at, AreaOverlays[area], picture);
        }
        if (AreaStripIsComposed(area)) {
            const int stripLeft = LeftStripWidth + YScaleWidth;
            uncovered -= copies.addCopy(
                PanelBackBuffer, QPoint(AreaColumnLefts[area] + stripLeft, AreaTops[area] + height),
                AreaImages[area], QRect(stripLeft, height, PlotWidth, kTimeStripHeight));
        }
    }
    copies.run();
    // The background between the pictures stays from the last composition when the buffer kept it: a
    // live view composes the same layout every refresh.
    const QRgb background = BackgroundColor().rgb();
    if (!fillKept || kept.Color != background || kept.Filled != uncovered)
        for (const QRect& rect : uncovered) FillSurfaceRect(PanelBackBuffer, rect, background);
    const qint64 composedKey = PanelBackBuffer.cacheKey();
    if (PanelExtensions.ComposeReadouts) PanelExtensions.ComposeReadouts(PanelBackBuffer);
    DrawX1X2Lines(PanelBackBuffer);
    if (PanelBackBuffer.cacheKey() == composedKey) composedFill = {composedKey, uncovered, background};
    if (toNavigator && PanelExtensions.ComposeNavigator) PanelExtensions.ComposeNavigator();
    return true;
}

void DrawOnlineWindowParts() {
    RefreshCursorStatistics();
    for (int area = 1; area <= refreshUsedAreas(); ++area) DrawAreaCaption(area);
    UpdateNavigator(DrawNavigatorRealtime, 0);
}

void PaintPanel(QPainter& painter, const QRegion& exposed) {
    // The back buffer covers the panel but its border: only what it leaves is filled, not the whole exposed
    // part under it.
    QRegion background = exposed;
    if (AreaCount > 0 && !PanelBackBuffer.isNull()) {
        // The back buffer's pixels stand where the panel's: its own rows and columns inside the border.
        const QRect drawn = QRect(FrameBorder, FrameBorder, PanelDrawWidth, PanelDrawHeight)
                                .intersected(PanelBackBuffer.rect());
        for (const QRect& rect : exposed.intersected(drawn))
            painter.drawImage(rect.topLeft(), PanelBackBuffer, rect);
        background -= drawn;
    }
    for (const QRect& rect : background) painter.fillRect(rect, BackgroundColor());
}

void DrawCursorLineImages() {
    for (int area = 1; area <= refreshUsedAreas(); ++area) {
        const int height = AreaSettings[area].AreaHeight;
        QImage& image = CursorLineImages[area];
        if (image.width() != 3 || image.height() != height) image = NewSurface(3, height, Qt::white);
        if (image.isNull()) continue;
        image.fill(Qt::white);
        QPainter dc(&image);
        dc.setPen(dottedRedPen());
        dc.drawLine(1, 0, 1, height);
        dc.drawLine(1, height - 1, 1, height - 5);
        dc.fillRect(EdgeRect(0, 2, 3, 14), kCursorRed);
        dc.fillRect(EdgeRect(0, height - 14, 3, height - 2), kCursorRed);
        CursorLineTops[area] = AreaPlotRects[area].Top;
        CursorLineBottoms[area] = AreaPlotRects[area].Top + height;
    }
}

void DrawHorizontalCursorImage() {
    QImage& image = HorizontalCursorImage;
    if (image.width() != PlotWidth || image.height() != 3) image = NewSurface(PlotWidth, 3, Qt::white);
    if (image.isNull()) return;
    image.fill(Qt::white);
    QPainter dc(&image);
    dc.setPen(dottedRedPen());
    dc.drawLine(0, 1, PlotWidth, 1);
    dc.drawLine(PlotWidth, 1, PlotWidth - 5, 1);
    dc.fillRect(EdgeRect(2, 0, 14, 3), kCursorRed);
    dc.fillRect(EdgeRect(PlotWidth - 14, 0, PlotWidth - 2, 3), kCursorRed);
}

void DrawX1X2Lines(QImage& target) {
    if (!ShowX1X2) return;
    overlayCursorLine(target, CursorX1Pos);
    overlayCursorLine(target, CursorX2Pos);
}

}  // namespace qor
