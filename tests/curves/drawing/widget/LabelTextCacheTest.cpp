// Kept texts against the painter's own drawText: both must leave the same pixels, whatever the font,
// colour and place, and a thread keeps no more texts than its limit.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "curves/drawing/LabelTextCache.h"
#include "curves/drawing/PanelSurfaces.h"

namespace qor {
namespace {

constexpr QRgb kGround = 0xFFF0F0F0;

struct TCase {
    const QFont* Font;
    QString Text;
    QRgb Color;
    QPoint At;  // top left corner of the text
};

QImage ground() {
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(kGround);
    return image;
}

QImage drawnByPainter(const TCase& c) {
    QImage image = ground();
    QPainter dc(&image);
    dc.setFont(*c.Font);
    dc.setPen(QColor::fromRgb(c.Color));
    dc.drawText(c.At.x(), c.At.y() + QFontMetrics(dc.font()).ascent(), c.Text);
    return image;
}

QImage writtenFromKept(const TCase& c, bool& kept) {
    QImage image = ground();
    QPainter dc(&image);
    dc.setFont(*c.Font);
    dc.setPen(QColor::fromRgb(c.Color));
    kept = WriteKeptText(dc, c.At.x(), c.At.y(), c.Text);
    return image;
}

std::vector<TCase> labelCases() {
    const TPanelFonts& fonts = PanelFonts();
    std::vector<TCase> cases;
    const QString texts[] = {QStringLiteral("12:34:56.789"), QStringLiteral("-0.125"),
                             QStringLiteral("Wjgq_|Ay"), QStringLiteral("f(x) = 1,5 %")};
    const QRgb colors[] = {0xFF0000FF, 0xFFC02040, 0xFFFFFF00};
    // Inside, cut by the left and top edges, and cut by the right and bottom edges.
    const QPoint places[] = {{3, 2}, {-7, -5}, {95, 20}};
    int i = 0;
    for (const QFont* font : {&fonts.Caption, &fonts.Label, &fonts.Vertical, &fonts.ReadoutUnderlined})
        for (const QString& text : texts) {
            cases.push_back({font, text, colors[i % 3], places[i % 3]});
            ++i;
        }
    return cases;
}

TEST(KeptTexts, WriteThePixelsOfDrawText) {
    for (const TCase& c : labelCases()) {
        // The first writing samples the text, the second writes it from what was kept.
        for (int round = 0; round < 2; ++round) {
            bool kept = false;
            const QImage written = writtenFromKept(c, kept);
            EXPECT_TRUE(kept) << c.Text.toStdString() << " in " << c.Font->family().toStdString();
            EXPECT_EQ(written, drawnByPainter(c))
                << c.Text.toStdString() << " in " << c.Font->family().toStdString() << " at " << c.At.x();
        }
    }
}

TEST(KeptTexts, DrawTextAtDrawsAsThePainterWhereTextsAreNotKept) {
    QFont smooth = PanelFonts().Caption;
    smooth.setStyleStrategy(QFont::PreferAntialias);
    const TCase smoothText{&smooth, QStringLiteral("-0.125"), 0xFF0000FF, {3, 2}};
    bool kept = true;
    EXPECT_EQ(writtenFromKept(smoothText, kept), ground());
    EXPECT_FALSE(kept);

    // A painter that clips or blends otherwise writes through drawText.
    const QString text = QStringLiteral("12:34:56.789");
    for (const bool clipped : {true, false}) {
        std::array<QImage, 2> pictures{ground(), ground()};
        for (QImage& picture : pictures) {
            QPainter dc(&picture);
            dc.setFont(PanelFonts().Caption);
            dc.setPen(Qt::blue);
            if (clipped)
                dc.setClipRect(0, 0, 40, 30);
            else
                dc.setCompositionMode(QPainter::CompositionMode_Xor);
            if (&picture == &pictures[0]) {
                EXPECT_FALSE(WriteKeptText(dc, 3, 2, text));
                DrawTextAt(dc, 3, 2, text);
            } else {
                dc.drawText(3, 2 + QFontMetrics(dc.font()).ascent(), text);
            }
        }
        EXPECT_NE(pictures[0], ground());
        EXPECT_EQ(pictures[0], pictures[1]) << (clipped ? "clipped" : "blended");
    }
}

TEST(KeptTexts, AThreadKeepsNoMoreThanItsLimit) {
    const TCase first{&PanelFonts().Caption, QStringLiteral("12:34:56.789"), 0xFF0000FF, {3, 2}};
    // Areas drawn on other threads keep their own texts, with the same pixels.
    std::array<QImage, 2> written;
    std::array<bool, 2> kept{};
    {
        std::vector<std::thread> threads;
        for (size_t t = 0; t < written.size(); ++t)
            threads.emplace_back([&, t] {
                bool k = false;
                written[t] = writtenFromKept(first, k);
                kept[t] = k;
                EXPECT_EQ(KeptTextCount(), 1u);
            });
        for (std::thread& thread : threads) thread.join();
    }
    for (size_t t = 0; t < written.size(); ++t) {
        EXPECT_TRUE(kept[t]);
        EXPECT_EQ(written[t], drawnByPainter(first));
    }

    QImage image = ground();
    QPainter dc(&image);
    dc.setFont(PanelFonts().Caption);
    dc.setPen(Qt::blue);
    for (size_t i = 0; i < 3 * KeptTextLimit(); ++i) {
        ASSERT_TRUE(WriteKeptText(dc, 0, 0, QString::number(i)));
        ASSERT_LE(KeptTextCount(), KeptTextLimit());
    }
    EXPECT_GE(KeptTextCount(), KeptTextLimit() / 2);
    // Fonts made anew let the kept texts go.
    ForgetKeptTexts();
    EXPECT_EQ(KeptTextCount(), 0u);
}

}  // namespace
}  // namespace qor
