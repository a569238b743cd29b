#pragma once
// Which areas a live round draws. With many areas most of the panel is scrolled out of sight, and drawing
// those every round was most of the live view's work: a round passes over an area out of sight and marks
// it as lacking the rounds since. Whatever composes its rows (the live composition, the paint of rows that
// come into sight, WholePanelPicture) has it drawn first, over the view's window of then
// (DrawAreasLackingRounds, curves/drawing/RealtimeDrawing.h), so that no composition copies a picture older
// than the rounds. Everything here runs under the curve data lock.
#include <QRect>
#include <QRegion>

namespace qor {

// The panel's rows its window shows, as the last live composition found them (ComposeShownPanel); until one
// noted them, and after ForgetLiveRowsShown, every area counts as shown.
void NoteLiveRowsShown(const QRect& shown);
void ForgetLiveRowsShown();

// Whether a live round may pass over the area: a plain time view (no graph mode, which keeps state from
// round to round) whose rows lie outside those shown, while nothing but its picture reads what its drawing
// leaves behind: no cursors shown (their statistics read every area's drawn window and scale), and not the
// selected area (the scale commands read its range). The alarm check still gets the samples a drawing
// would hand it (DrawAreasRealtimeInTurns).
bool LiveRoundPassesOver(int area);

void NoteAreaLacksRounds(int area);
// Any drawing of the area by the live view's road, and every full drawing of the panel.
void NoteAreaDrawn(int area);
void NoteAllAreasDrawn();
bool AreaLacksRounds(int area);
// The whole rows of the panel (of width `width`) that areas in use lacking rounds are composed into.
QRegion RowsLackingRounds(int width);
// The rows of the panel that the area's picture and its composed strip take.
QRect AreaRows(int area, int width);

}  // namespace qor
