#pragma once
// A window at least as wide as its title, with room for the title bar's icon and buttons: a dialog whose
// controls are narrower than its title in some language would cut the title off.
class QWidget;

namespace qor {

// The width the title needs; the window widened to it (its height kept) when it is narrower.
int TitleWidth(const QWidget& window);
void WidenToTitle(QWidget& window);

}  // namespace qor
