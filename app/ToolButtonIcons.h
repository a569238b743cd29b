#pragma once
// The pictures of the main window's tool buttons, drawn by the program itself (no picture files): one
// table from component name to a small drawing on a 16 x 16 grid. A few buttons have two pictures and
// show the one of the current state: the pause button (paused or playing), the monitoring button (on or
// off), the realtime-data indicator and the two auto-scale buttons.
#include <QIcon>

#include <functional>

class QAction;

namespace qor {

// The picture of a button; a null icon for a name the table does not know. `active` picks the state
// picture of the buttons that have two (ignored by the others).
QIcon ToolButtonIcon(const char* componentName, bool active = true);

// Starts drawing every picture on a worker thread; the pictures asked for later are taken from there. The
// program calls it before it makes its window, which then does not wait for the drawing.
void StartDrawingToolButtonPictures();

// True when the table has a picture for the name.
bool HasToolButtonIcon(const char* componentName);

// The states the state pictures show.
struct TToolButtonStates {
    bool Paused = true;         // the view stands still
    bool Monitoring = false;    // online monitoring runs
    bool RealtimeData = false;  // the shown buffers carry time stamps
    bool AllAutoScaled = false;
};

// The action property that remembers which state picture a button shows (cleared: none yet).
inline constexpr const char* kStatePictureProperty = "statePicture";

// Gives the state buttons their picture (`find` yields the action of a component name, or null).
void ApplyStatePictures(const std::function<QAction*(const char*)>& find, const TToolButtonStates& states);

}  // namespace qor
