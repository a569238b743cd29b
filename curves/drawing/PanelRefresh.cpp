#include "curves/drawing/PanelRefresh.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QThread>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/LiveAreasInSight.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"

namespace qor {

namespace {

const QColor kCursorRed(255, 0, 0);
const QColor kReadoutBrown(128, 64, 0);

int refreshUsedAreas() {
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

// What the back buffer holds of the compositions: the rows that the last ones left as they were, and what
// those compositions copied from (the part composed stays right while the area pictures, their overlays and
// their places are those it was composed from: a change of them leaves every row out of date but those the
// composition of the change writes); what the last one filled with the background, while the buffer still
// holds it (its cache key when that composition ended: every write to the buffer since gives it another).
struct TComposed {
    QRegion OutOfDate;
    std::vector<qint64> Sources;  // none: nothing composed into the buffer as it is
    qint64 Key = 0;
    bool DrawnOver = false;  // readouts or cursor lines were laid over the last composition
    QRegion Filled;
    QRgb Color = 0;
};
TComposed composed;

void ensureBackBuffer() {
    if (PanelBackBuffer.width() != PanelWidth || PanelBackBuffer.height() != PanelHeight) {
        PanelBackBuffer = NewSurface(PanelWidth, PanelHeight, BackgroundColor());
        composed = {};
    }
}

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
    ForgetLiveRowsShown();
    NoteAllAreasDrawn();
}

bool LayoutPanel(const TFrameSize& frame) {
    if (ProgramClosing) return false;
    AreaCount = CountUsedAreas();
    CountAreaCurves();
    LayoutAreas(frame);
    ensureBackBuffer();
    if (AreaCount == 0 && !PanelBackBuffer.isNull()) {
        PanelBackBuffer.fill(BackgroundColor());
        composed = {};
    }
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
            NoteAllAreasDrawn();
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

namespace {

// What a composition copies from, as far as its result tells: the buffer's size and background, the layout
// of the pictures in it and the pictures' cache keys (every write to a picture gives it another).
std::vector<qint64> compositionSources() {
    std::vector<qint64> sources = {PanelBackBuffer.width(), PanelBackBuffer.height(), BackgroundColor().rgb(),
                                   ShowX1X2 ? 1 : 0,        AreaColumnWidth,          LeftStripWidth + YScaleWidth,
                                   PlotWidth,               refreshUsedAreas()};
    for (int area = 1; area <= refreshUsedAreas(); ++area)
        sources.insert(sources.end(), {AreaImages[area].cacheKey(), ShowX1X2 ? AreaOverlays[area].cacheKey() : 0,
                                       AreaColumnLefts[area], AreaTops[area], AreaSettings[area].AreaHeight,
                                       AreaStripIsComposed(area) ? 1 : 0});
    return sources;
}

// Whole rows of the back buffer around `part`.
QRect rowsAround(const QRect& part) {
    return QRect(0, part.top(), PanelBackBuffer.width(), part.height()).intersected(PanelBackBuffer.rect());
}

// Composes the rows of `part` (whole rows of the back buffer): the area pictures, their overlays and strips
// copied there, the background filled between them, then the readouts and cursor lines laid over. Those are
// laid over the whole buffer: over rows composed before, they would be laid twice (a readout where the mouse
// was and where it is). So after a composition with anything laid over, the next one is whole.
bool composeRows(QRect part, bool toNavigator) {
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
    const QRect whole = PanelBackBuffer.rect();
    part = composed.DrawnOver ? whole : rowsAround(part);
    // The areas there that the live rounds passed over are drawn first: their pictures are copied now.
    DrawAreasLackingRounds(part);
    // Asked before the copies: taking the buffer's rows for them changes its key.
    const bool untouched = composed.Key != 0 && composed.Key == PanelBackBuffer.cacheKey();
    std::vector<qint64> sources = compositionSources();
    // A picture changed, or another hand wrote to the buffer since: no row composed before stands.
    if (sources != composed.Sources || !untouched) composed.OutOfDate = whole;
    // Only what no area picture covers is filled with the background. The areas' pictures are copied side
    // by side.
    QRegion uncovered(part);
    TSurfaceWrites copies;
    const auto copy = [&](int area, QPoint at, QRect from, bool overlay) {
        const QRect placed = QRect(at, from.size()).intersected(part);
        if (placed.isEmpty()) return;
        const QRect partFrom = placed.translated(from.topLeft() - at);
        if (!overlay) {
            uncovered -= copies.addCopy(PanelBackBuffer, placed.topLeft(), AreaImages[area], partFrom);
            return;
        }
        copies.run();
        OverlayWhiteTransparent(PanelBackBuffer, placed.topLeft(), AreaOverlays[area], partFrom);
    };
    for (int area = 1; area <= refreshUsedAreas(); ++area) {
        const int height = AreaSettings[area].AreaHeight;
        const QPoint at(AreaColumnLefts[area], AreaTops[area]);
        const QRect picture(0, 0, AreaColumnWidth, height);
        copy(area, at, picture, false);
        if (ShowX1X2) copy(area, at, picture, true);
        if (AreaStripIsComposed(area)) {
            const int stripLeft = LeftStripWidth + YScaleWidth;
            copy(area, QPoint(AreaColumnLefts[area] + stripLeft, AreaTops[area] + height),
                 QRect(stripLeft, height, PlotWidth, kTimeStripHeight), false);
        }
    }
    copies.run();
    // The background between the pictures stays from the last composition when the buffer kept it: a
    // live view composes the same layout every refresh.
    const QRgb background = BackgroundColor().rgb();
    if (!untouched || composed.DrawnOver || composed.Color != background || composed.Filled != uncovered)
        for (const QRect& rect : uncovered) FillSurfaceRect(PanelBackBuffer, rect, background);
    const qint64 composedKey = PanelBackBuffer.cacheKey();
    if (PanelExtensions.ComposeReadouts) PanelExtensions.ComposeReadouts(PanelBackBuffer);
    DrawX1X2Lines(PanelBackBuffer);
    composed.OutOfDate -= part;
    composed.Sources = std::move(sources);
    composed.Key = PanelBackBuffer.cacheKey();
    composed.DrawnOver = composed.Key != composedKey;
    composed.Filled = uncovered;
    composed.Color = background;
    if (toNavigator && PanelExtensions.ComposeNavigator) PanelExtensions.ComposeNavigator();
    return true;
}

}  // namespace

bool ComposePanel(bool toNavigator) {
    return composeRows(QRect(0, 0, PanelWidth, PanelHeight), toNavigator);
}

bool ComposeShownPanel(bool toNavigator, const QRect& shown) {
    // The next rounds draw the areas of these rows only.
    NoteLiveRowsShown(shown);
    return composeRows(shown, toNavigator);
}

namespace {

// The rows a composition has yet to write before they show what a whole one would: those left out of date,
// and those of the areas the live rounds passed over.
QRegion rowsOutOfDate() {
    return composed.OutOfDate + RowsLackingRounds(PanelBackBuffer.width());
}

}  // namespace

QImage& WholePanelPicture() {
    // The area pictures are read, and drawn where the live rounds passed over them: the online refresh must
    // not draw them meanwhile.
    const TCurveDataLock lock = LockCurveData();
    if (const QRegion outOfDate = rowsOutOfDate(); !outOfDate.isEmpty())
        composeRows(outOfDate.boundingRect(), false);
    return PanelBackBuffer;
}

QSize PanelBackBufferSize() {
    return PanelBackBuffer.size();
}

void DrawOnlineWindowParts() {
    RefreshCursorStatistics();
    // An area the rounds passed over gets its caption when it is drawn.
    for (int area = 1; area <= refreshUsedAreas(); ++area)
        if (!AreaLacksRounds(area)) DrawAreaCaption(area);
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
        // Rows that come into sight (scrolled to, uncovered) are composed now if the last composition left
        // them or the live rounds passed over their areas.
        const QRegion outOfDate = rowsOutOfDate().intersected(exposed).intersected(drawn);
        if (!outOfDate.isEmpty()) composeRows(outOfDate.boundingRect(), false);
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
