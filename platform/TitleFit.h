#pragma once
// A dialog at least as wide as its title as the window manager draws it: the title in a bold font beside
// the manager's window icon and its three buttons (minimise, maximise, close). A dialog whose controls are
// narrower than its title in some language would otherwise have its title cut off.
//
// The manager's frame is measured from the first dialog it has framed (its title bar's height gives the
// size of the icon and the buttons); before that a title bar is taken as tall as the bold title font with
// room around it, which is what common managers draw.
class QObject;
class QWidget;

namespace qor {

struct TTitleFrame {
    int BarHeight = 0;  // the frame's top (the title bar and the border above it); 0 while none was measured
    int Border = 0;     // the frame's width on the left and on the right side
};

// The frame last measured (none before a framed window showed).
TTitleFrame MeasuredTitleFrame();
// Takes a shown window's frame as the manager drew it (its title bar's height, its side); a window without a
// frame (offscreen, none drawn yet) or with one no title bar can have is ignored. True when the measure
// changed.
bool MeasureTitleFrame(const QWidget& window);
// Test use: forget the measured frame, or set one.
void SetMeasuredTitleFrame(TTitleFrame frame);

// The width the title needs; the window widened to it (its height kept) when it is narrower, no wider than
// its maximum.
int TitleWidth(const QWidget& window);
void WidenToTitle(QWidget& window);

// Every dialog of the application widened to its title when it is shown and when its title changes, and
// again once the manager's frame is known: one watch on the application, owned by `owner`.
void FitDialogTitles(QObject* owner);

}  // namespace qor
