#include "curves/drawing/PanelSurfaces.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/LabelTextCache.h"
#include "curves/drawing/PausedLiveHold.h"
#include "datasources/PageAdvice.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

QImage PanelBackBuffer;
std::array<QImage, kAreaCount + 1> AreaImages;
std::array<QImage, kAreaCount + 1> AreaOverlays;
std::array<QImage, kAreaCount + 1> CursorLineImages;
QImage HorizontalCursorImage;
QImage ReadoutDC;

namespace {

// Cache keys of the overlays when they were last made white.
std::array<qint64, kAreaCount + 1> whiteOverlayKeys{};

std::unique_ptr<TPanelFonts>& fontStore() {
    static std::unique_ptr<TPanelFonts> fonts;
    return fonts;
}

QFont panelFont(const char* family, int cellHeight) {
    QFont font = CellHeightFont(QString::fromLatin1(family), cellHeight);
    // Text is written without smoothing, like the rest of the picture: a legend written again over a kept
    // picture then looks exactly as before.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The part of `from` that lies inside the source and, moved to `at`, inside the target; `at` is moved
// along with the clipped source rectangle.
bool clipCopy(const QImage& target, QPoint& at, const QImage& source, QRect& from) {
    if (target.isNull() || source.isNull()) return false;
    QRect src = from.intersected(source.rect());
    QPoint dst = at + (src.topLeft() - from.topLeft());
    const QRect placed = QRect(dst, src.size()).intersected(target.rect());
    if (placed.isEmpty()) return false;
    src = QRect(src.topLeft() + (placed.topLeft() - dst), placed.size());
    at = placed.topLeft();
    from = src;
    return true;
}

// Below this many bytes a picture's pass is quicker on one thread than handed out.
constexpr qsizetype kPictureBytesPerThread = 2 << 20;

// Threads for picture passes over `bytes` in all, split in at most `parts` parts: one per 2 MB, the
// calling thread alone where the panel draws on it alone.
int pictureThreads(qsizetype bytes, qsizetype parts) {
    if (ChosenAreaDrawThreads() == 1) return 1;
    return static_cast<int>(
        std::clamp<qsizetype>(bytes / kPictureBytesPerThread, 1,
                              std::max<qsizetype>(1, std::min<qsizetype>(parts, kMaxAreaDrawThreads))));
}

}  // namespace

QFont CellHeightFont(const QString& family, int cellHeight) {
    QFont font(family);
    // A pixel size is the em height; the line a text takes (ascent and descent) is some 15 % more. Step
    // down until the line fits the height the layout gives the text.
    int size = std::max(1, cellHeight);
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > cellHeight) font.setPixelSize(--size);
    return font;
}

int LabelFontHeight(int charset, bool largeNames) {
    if (charset == 134) return largeNames ? 15 : 12;
    return largeNames ? 17 : 14;
}

int ReadoutFontHeight(int charset) {
    return charset == 134 ? 12 : 14;
}

void CreatePanelFonts() {
    auto fonts = std::make_unique<TPanelFonts>();
    const int size = ReadoutFontHeight(UiCharset);
    fonts->Scale = panelFont("Arial", size);
    fonts->Label = panelFont("Arial", LabelFontHeight(UiCharset, LargeNameFont != 0));
    fonts->Vertical = panelFont("Verdana", 12);
    fonts->Caption = panelFont("Arial", 14);
    fonts->ReadoutUnderlined = panelFont("Arial", size);
    fonts->ReadoutUnderlined.setUnderline(true);
    fonts->ReadoutPlain = panelFont("Arial", size);
    fontStore() = std::move(fonts);
    ForgetKeptTexts();
}

void FreePanelFonts() {
    fontStore().reset();
    ForgetKeptTexts();
}

const TPanelFonts& PanelFonts() {
    if (!fontStore()) CreatePanelFonts();
    return *fontStore();
}

QImage NewSurface(int width, int height, QColor fill) {
    if (width < 1 || height < 1) return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return image;
    // Fresh pixel memory in one step rather than a fault per page as the fill reaches it.
    PopulatePages(image.constBits(), static_cast<size_t>(image.sizeInBytes()));
    image.fill(fill);
    return image;
}

void CopyImageInto(QImage& target, const QImage& source) {
    TSurfaceWrites copies;
    copies.addWhole(target, source);
}

void TSurfaceWrites::addWhole(QImage& target, const QImage& source) {
    if (!source.isNull() && target.size() == source.size() && target.format() == source.format() &&
        target.isDetached() && target.bytesPerLine() == source.bytesPerLine()) {
        const qsizetype stride = source.bytesPerLine();
        addRows({&target, target.rect(), target.bits(), source.constBits(), stride, stride,
                 static_cast<size_t>(stride)});
        return;
    }
    // The target takes other memory: the writes waiting may still read the source or write the target's.
    run();
    target = source.isNull() ? QImage() : source.copy();
}

QRect TSurfaceWrites::addCopy(QImage& target, QPoint at, const QImage& source, QRect from) {
    if (!clipCopy(target, at, source, from)) return {};
    const QRect placed(at, from.size());
    if (target.format() == QImage::Format_RGB32 && source.format() == QImage::Format_RGB32) {
        // The surfaces' own format: a copy of the rows is what the painter's source copy writes.
        addRows({&target, placed, target.scanLine(at.y()) + qsizetype{at.x()} * 4,
                 source.constScanLine(from.top()) + qsizetype{from.left()} * 4, target.bytesPerLine(),
                 source.bytesPerLine(), static_cast<size_t>(from.width()) * sizeof(QRgb)});
    } else {
        run();
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(at, source, from);
    }
    return placed;
}

void TSurfaceWrites::addFill(QImage& surface, QRect rect, QColor fill) {
    rect = rect.intersected(surface.rect());
    if (rect.isEmpty()) return;
    if (surface.format() != QImage::Format_RGB32) {
        run();
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect, fill);
        return;
    }
    // The pixel a whole fill would write, taken from a fill of one pixel.
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(fill);
    addRows({&surface, rect, surface.scanLine(rect.top()) + qsizetype{rect.left()} * 4, nullptr,
             surface.bytesPerLine(), 0, static_cast<size_t>(rect.width()) * sizeof(QRgb),
             reinterpret_cast<const QRgb*>(pixel.constBits())[0]});
}

void TSurfaceWrites::addRows(const TRows& rows) {
    for (const TRows& other : waiting_)
        if (other.Target == rows.Target && other.Placed.intersects(rows.Placed)) {
            run();
            break;
        }
    waiting_.push_back(rows);
}

void TSurfaceWrites::run() {
    if (waiting_.empty()) return;
    const auto writeRows = [](const TRows& write, int first, int end) {
        for (int row = first; row < end; ++row) {
            uchar* to = write.To + row * write.ToStride;
            if (write.From != nullptr)
                std::memcpy(to, write.From + row * write.FromStride, write.RowBytes);
            else
                std::fill_n(reinterpret_cast<QRgb*>(to), write.RowBytes / sizeof(QRgb), write.Fill);
        }
    };
    qsizetype bytes = 0;
    qsizetype rows = 0;
    for (const TRows& write : waiting_) {
        bytes += write.Placed.height() * static_cast<qsizetype>(write.RowBytes);
        rows += write.Placed.height();
    }
    const int threads = pictureThreads(bytes, rows);
    if (threads <= 1) {
        for (const TRows& write : waiting_) writeRows(write, 0, write.Placed.height());
        waiting_.clear();
        return;
    }
    // Each write in bands of rows, as many as its share of the threads (rounded up): a large picture is
    // split, many small ones are a task each.
    struct TBand {
        const TRows* Write;
        int First;
        int End;
    };
    std::vector<TBand> bands;
    for (const TRows& write : waiting_) {
        const int height = write.Placed.height();
        const qsizetype own = height * static_cast<qsizetype>(write.RowBytes);
        const auto parts =
            static_cast<int>(std::clamp<qsizetype>((own * threads + bytes - 1) / bytes, 1, height));
        for (int k = 0; k < parts; ++k)
            bands.push_back({&write, static_cast<int>(int64_t{height} * k / parts),
                             static_cast<int>(int64_t{height} * (k + 1) / parts)});
    }
    RunAreaTasks(static_cast<int>(bands.size()), threads, [&](int k) {
        const TBand& band = bands[static_cast<size_t>(k)];
        writeRows(*band.Write, band.First, band.End);
    });
    waiting_.clear();
}

void FillSurfaceRect(QImage& surface, QRect rect, QColor fill) {
    TSurfaceWrites writes;
    writes.addFill(surface, rect, fill);
}

void ResetSurface(QImage& surface, QSize size, QColor fill, int firstRow) {
    if (!surface.isNull() && surface.size() == size && surface.isDetached() &&
        surface.format() == QImage::Format_RGB32) {
        if (firstRow <= 0) {
            surface.fill(fill);
            return;
        }
        FillSurfaceRect(surface, QRect(0, firstRow, size.width(), size.height() - firstRow), fill);
        return;
    }
    surface = NewSurface(size.width(), size.height(), fill);
}

QSize AreaSurfaceSize(int area) {
    if (!IsValidArea(area)) return {};
    return {AreaColumnWidth, AreaSettings[area].AreaHeight + kTimeStripHeight};
}

bool AreaSurfaceReady(int area) {
    return IsValidArea(area) && !AreaImages[area].isNull() &&
           AreaImages[area].size() == AreaSurfaceSize(area);
}

void PrepareAreaSurfaces(int area, int paintedRows) {
    if (!IsValidArea(area)) return;
    const QSize size = AreaSurfaceSize(area);
    ResetSurface(AreaImages[area], size, BackgroundColor(), paintedRows);
    // A new picture begins: the one a paused live view kept is gone.
    ForgetPausedPicture(area);
    // A QImage's cache key changes with every access that may write to it: an overlay that still has the
    // key of its last fill is still white.
    QImage& overlay = AreaOverlays[area];
    if (overlay.isNull() || overlay.size() != size || overlay.cacheKey() != whiteOverlayKeys[area]) {
        ResetSurface(overlay, size, QColor(Qt::white));
        whiteOverlayKeys[area] = overlay.cacheKey();
    }
    AreaSettings[area].StandardTimeView = AreaHasNonStandardView(area) ? 0 : 1;
}

void FreeSurfaces() {
    PanelBackBuffer = QImage();
    for (QImage& image : AreaImages) image = QImage();
    for (QImage& image : AreaOverlays) image = QImage();
    for (QImage& image : CursorLineImages) image = QImage();
    HorizontalCursorImage = QImage();
    ReadoutDC = QImage();
}

QRect CopySurface(QImage& target, QPoint at, const QImage& source, QRect from) {
    TSurfaceWrites copies;
    return copies.addCopy(target, at, source, from);
}

void OverlayWhiteTransparent(QImage& target, QPoint at, const QImage& source, QRect from) {
    if (!clipCopy(target, at, source, from)) return;
    if (target.format() != QImage::Format_RGB32 || source.format() != QImage::Format_RGB32) return;
    for (int row = 0; row < from.height(); ++row) {
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(from.top() + row)) + from.left();
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(at.y() + row)) + at.x();
        for (int column = 0; column < from.width(); ++column)
            if ((src[column] | 0xFF000000u) != kWhite) dst[column] = src[column];
    }
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text) {
    if (text.isEmpty() || WriteKeptText(painter, x, y, text)) return;
    const QFontMetrics metrics(painter.font());
    painter.drawText(x, y + metrics.ascent(), text);
}

QString PanelText(const std::string& text) {
    return toQString(text, CurrentLang, UiCharset);
}

}  // namespace qor
