/*
 * Sums the pixels a line edit needs around its text in its current font and style, and resizes the
 * edit only when that sum exceeds its width.
 */
#include "platform/TextFit.h"

#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace qor {

namespace {

constexpr int kLineEditTextMargin = 2;  // the line edit's own room on either side of its text
constexpr int kCursorWidth = 1;

}  // namespace

int LineEditWidthFor(const QLineEdit& edit, const QString& text) {
    const QMargins margins = edit.textMargins();
    const int frame =
        edit.hasFrame() ? 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) : 0;
    // A 100-pixel text with a 2-pixel frame and no margins needs 100 + 4 + 1 + 4 = 109.
    return edit.fontMetrics().horizontalAdvance(text) + 2 * kLineEditTextMargin + kCursorWidth +
           margins.left() + margins.right() + frame;
}

void WidenLineEditToText(QLineEdit& edit, bool keepRight) {
    const int needed = LineEditWidthFor(edit, edit.text());
    if (needed <= edit.width()) return;
    const int right = edit.x() + edit.width();
    // With x 100, width 50 and 70 needed, keepRight moves x to 80, so the edge stays at 150.
    edit.setGeometry(keepRight ? right - needed : edit.x(), edit.y(), needed, edit.height());
}

}  // namespace qor
