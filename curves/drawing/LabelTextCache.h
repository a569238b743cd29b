#pragma once
// The panel's texts written from what was kept of them. Shaping a text and fetching its glyphs costs far
// more than setting its pixels, and the live view writes the same labels in every area round after round.
// The panel's fonts write without smoothing, so a text in one of them is a set of whole pixels in the pen's
// colour: that set, taken once from the painter's own drawing, is kept as runs of pixels per text and font
// and written straight into the picture afterwards.
//
// Each thread keeps its own texts (the areas are drawn on worker threads as well as on the GUI thread); the
// texts not written for a while are let go, so a thread never keeps more than a bounded number of them.
#include <QRect>
#include <QString>

#include <cstddef>

class QFont;
class QPainter;

namespace qor {

// Writes the text with its top left corner at (x, y), pixel for pixel as the painter's drawText with the
// baseline at y + ascent. Only where the painter writes a solid opaque pen without transforming, clipping
// or blending into an RGB32 picture, in a font without smoothing; false (nothing written) otherwise, and
// for a text whose pixels are not all whole.
bool WriteKeptText(QPainter& painter, int x, int y, const QString& text);

// The text's advance and the bounds of its glyphs in the font, as QFontMetrics::horizontalAdvance and
// boundingRect give them; kept with the text's pixels for a font of a pixel size.
struct TTextExtent {
    int Advance = 0;
    QRect Bounds;
};
TTextExtent KeptTextExtent(const QFont& font, const QString& text);

// Lets every thread's kept texts go (at its next writing): the same font may write other pixels once fonts
// were registered or substituted. The panel's fonts call it when they are made anew.
void ForgetKeptTexts();

// Texts the calling thread keeps, and the most it ever keeps.
std::size_t KeptTextCount();
std::size_t KeptTextLimit();

}  // namespace qor
