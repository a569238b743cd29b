#include "platform/TitleFit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace qor {

namespace {

constexpr int kTitleBarControls = 110;  // the window icon and the close, maximise and minimise buttons

}  // namespace

int TitleWidth(const QWidget& window) {
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    return title.horizontalAdvance(window.windowTitle()) + kTitleBarControls;
}

void WidenToTitle(QWidget& window) {
    const int needed = TitleWidth(window);
    window.setMinimumWidth(std::max(window.minimumWidth(), std::min(needed, window.maximumWidth())));
    if (window.width() < needed) window.resize(needed, window.height());
}

}  // namespace qor
