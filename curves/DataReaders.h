#pragma once
// Whatever could read the opened data files or the panel's curves at this moment: work that would replace
// them (a report job) waits while there is one, so that a window never shows, exports or reports one file's
// data under another file's name.
//
// One rule, no list of windows. Qt knows the modal windows (the program's dialogs, file dialogs and message
// boxes, whoever opened them), the open pop-up menus and the event loops that run inside the program's own
// (a dialog's that is closing, a drag's). Every other window of the program reads the data by being a shown
// window of its own: the SPC and profile windows, the report, fit and evaluation windows, and any window
// added later, hold the work back without being named anywhere. Only the window the work itself runs in
// (the main window, with its docks, whether docked or floating) and the windows nobody works in (tool tips,
// a splash picture, a window never put on the screen) do not count, nor a window whose kind shows only live
// data or mirrors what the main window shows, keeping nothing of the opened files (the alarm list, the
// mimic screen, the flatness and crown bars): such a class sets kFollowsShownDataProperty
// (datasources/CoordinationFlags.h) in its constructor, so that it may stay open all day beside the
// monitoring view, modal or not, without holding the work back for ever. A dialog opened over it holds.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace qor {

enum class TDataReaderKind {
    None,    // nothing reads: the work may run
    Menu,    // a pop-up menu or list is open
    Window,  // a window is open (modal or not)
    Nested,  // an event loop runs inside the program's own, with no window left open
};

struct TDataReader {
    TDataReaderKind Kind = TDataReaderKind::None;
    QPointer<QWidget> Window;  // the open window, for Window

    explicit operator bool() const { return Kind != TDataReaderKind::None; }
    // The window's title; empty for every other kind and for a window without one.
    QString Title() const { return Window != nullptr ? Window->windowTitle() : QString(); }
};

// GUI thread. The first reader found, None when work may replace the data now. `workWindow` is the window
// the work runs in; it and its dock windows do not count.
TDataReader OpenDataReader(const QWidget* workWindow);

}  // namespace qor
