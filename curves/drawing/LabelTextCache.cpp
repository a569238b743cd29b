#include "curves/drawing/LabelTextCache.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace qor {

namespace {

// The newer generation of kept texts holds at most this many texts and pixel runs (a time label of
// twelve characters takes some 100 runs); the one before it is kept beside it, and a text written from
// there moves up. A thread that writes no more different texts than this in a round takes none of them
// anew, and none keeps more than twice as many.
constexpr qsizetype kGenerationSize = 512;
constexpr size_t kGenerationRuns = size_t{1} << 18;
// Fonts told apart; one more lets every kept text go.
constexpr size_t kFontLimit = 16;
// Texts whose sample would be wider or larger than this are not kept.
constexpr int kWidestSample = 4096;
constexpr int kLargestSample = 1 << 18;

// Moved by ForgetKeptTexts; a thread whose texts were kept at another value lets them go.
std::atomic<uint64_t> forgetting{0};

// The colour the sample is drawn in: opaque black on a transparent ground.
constexpr QRgb kSampleInk = 0xFF000000;

// A run of set pixels in one row, from the text's top left corner.
struct TPixelRun {
    int16_t Dy;
    int16_t Dx;
    int16_t Length;
};

struct TKeptText {
    TTextExtent Extent;
    bool Writable = false;  // false: a pixel was not whole, or the text reached the edge of its sample
    std::vector<TPixelRun> Runs;
};

struct TTextKey {
    size_t Font;  // index into the thread's fonts
    QString Text;
    bool operator==(const TTextKey&) const = default;
};

size_t qHash(const TTextKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, key.Font, key.Text);
}

// The pixels the painter sets for the text, as runs; false when a pixel is not whole. The text is drawn
// with a margin of a line height all round, so that bearings and decorations reaching out of its line are
// taken too; a text that reaches the edge of its sample even so is not taken either.
bool sampleRuns(const QFont& font, const QFontMetrics& metrics, const QString& text, int advance,
                std::vector<TPixelRun>& runs) {
    const int margin = metrics.height();
    const int width = advance + 2 * margin;
    const int height = 3 * margin;
    if (margin < 1 || width > kWidestSample || int64_t{width} * height > kLargestSample) return false;
    QImage sample(width, height, QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    {
        QPainter dc(&sample);
        dc.setFont(font);
        dc.setPen(QColor::fromRgba(kSampleInk));
        dc.setLayoutDirection(Qt::LayoutDirectionAuto);
        dc.drawText(margin, margin + metrics.ascent(), text);
    }
    const int lastRow = height - 1;
    for (int row = 0; row <= lastRow; ++row) {
        const auto* pixels = reinterpret_cast<const QRgb*>(sample.constScanLine(row));
        for (int column = 0; column < width;) {
            if (pixels[column] == 0) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < width && pixels[column] == kSampleInk) ++column;
            const bool partlySet = column == start;
            const bool atEdge = row == 0 || row == lastRow || start == 0 || column == width;
            if (partlySet || atEdge) return false;
            runs.push_back({static_cast<int16_t>(row - margin), static_cast<int16_t>(start - margin),
                            static_cast<int16_t>(column - start)});
        }
    }
    return true;
}

TKeptText keepText(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    TKeptText kept;
    kept.Extent = {metrics.horizontalAdvance(text), metrics.boundingRect(text)};
    kept.Writable = sampleRuns(font, metrics, text, kept.Extent.Advance, kept.Runs);
    if (!kept.Writable) kept.Runs = {};
    return kept;
}

class TKeptTexts {
public:
    const TKeptText& find(const QFont& font, const QString& text) {
        const TTextKey key{fontIndex(font), text};
        if (const auto at = recent_.constFind(key); at != recent_.cend()) return *at;
        TKeptText kept;
        if (const auto at = older_.find(key); at != older_.end()) {
            kept = std::move(*at);
            older_.erase(at);
        } else {
            kept = keepText(font, text);
        }
        if (recent_.size() >= kGenerationSize || recentRuns_ + kept.Runs.size() > kGenerationRuns) {
            older_ = std::exchange(recent_, {});
            recentRuns_ = 0;
        }
        recentRuns_ += kept.Runs.size();
        return *recent_.insert(key, std::move(kept));
    }

    size_t count() const { return static_cast<size_t>(recent_.size() + older_.size()); }

    void forgetIfAsked() {
        const uint64_t asked = forgetting.load(std::memory_order_acquire);
        if (asked == forgotten_) return;
        forgotten_ = asked;
        forget();
    }

private:
    size_t fontIndex(const QFont& font) {
        const auto at = std::find(fonts_.begin(), fonts_.end(), font);
        if (at != fonts_.end()) return static_cast<size_t>(at - fonts_.begin());
        if (fonts_.size() >= kFontLimit) forget();
        fonts_.push_back(font);
        return fonts_.size() - 1;
    }

    void forget() {
        fonts_.clear();
        recent_.clear();
        older_.clear();
        recentRuns_ = 0;
    }

    std::vector<QFont> fonts_;
    QHash<TTextKey, TKeptText> recent_;
    QHash<TTextKey, TKeptText> older_;
    size_t recentRuns_ = 0;   // pixel runs of the texts in recent_
    uint64_t forgotten_ = 0;  // the value of `forgetting` when the texts were last let go
};

TKeptTexts& keptTexts() {
    thread_local TKeptTexts texts;
    texts.forgetIfAsked();
    return texts;
}

// The runs placed at (x, y), clipped to the picture as the painter clips its glyphs.
void writeRuns(QImage& image, int x, int y, const std::vector<TPixelRun>& runs, QRgb color) {
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int64_t width = image.width();
    const int64_t height = image.height();
    for (const TPixelRun& run : runs) {
        const int64_t row = int64_t{y} + run.Dy;
        if (row < 0 || row >= height) continue;
        const int64_t first = std::max<int64_t>(int64_t{x} + run.Dx, 0);
        const int64_t end = std::min<int64_t>(int64_t{x} + run.Dx + run.Length, width);
        if (first >= end) continue;
        auto* line = reinterpret_cast<QRgb*>(bits + row * bytesPerLine);
        std::fill(line + first, line + end, color);
    }
}

bool writesWholePixels(const QPainter& painter, const QImage& image) {
    const QPen& pen = painter.pen();
    const QFont& font = painter.font();
    // The painter's own direction (taken from each text) is the one the texts are sampled in. A pixel
    // size makes the text's size independent of the picture's resolution, which the font's
    // identity does not tell.
    return image.format() == QImage::Format_RGB32 && pen.style() != Qt::NoPen &&
           pen.brush().style() == Qt::SolidPattern && pen.color().alpha() == 255 &&
           painter.deviceTransform().isIdentity() && !painter.hasClipping() && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
           painter.layoutDirection() == Qt::LayoutDirectionAuto &&
           (font.styleStrategy() & QFont::NoAntialias) != 0 && font.pixelSize() > 0;
}

}  // namespace

bool WriteKeptText(QPainter& painter, int x, int y, const QString& text) {
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto& image = *static_cast<QImage*>(device);
    if (!writesWholePixels(painter, image)) return false;
    const TKeptText& kept = keptTexts().find(painter.font(), text);
    if (!kept.Writable) return false;
    writeRuns(image, x, y, kept.Runs, painter.pen().color().rgb());
    return true;
}

TTextExtent KeptTextExtent(const QFont& font, const QString& text) {
    if (font.pixelSize() <= 0) {
        const QFontMetrics metrics(font);
        return {metrics.horizontalAdvance(text), metrics.boundingRect(text)};
    }
    return keptTexts().find(font, text).Extent;
}

void ForgetKeptTexts() {
    forgetting.fetch_add(1, std::memory_order_release);
}

std::size_t KeptTextCount() {
    return keptTexts().count();
}

std::size_t KeptTextLimit() {
    return 2 * static_cast<std::size_t>(kGenerationSize);
}

}  // namespace qor
