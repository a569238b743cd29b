#pragma once
// The main window's two three-second timers (the 100 ms play timer lives with the panel's playback).
// Timer2 ends itself once a 3D template is shown. Timer3 keeps the state items of the menus in step with
// the program (area grid, variable names, time axes, realtime data, RAM online, auto scale), writes the
// monitor request file again when it vanished while monitoring, re-arms the crash log, and watches the
// program's own message boxes titled with the program's name: a memory-error box is logged and ends the
// program through its normal close, an invalid-pointer box is answered with the Enter key.
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QMainWindow;
class QTimer;
class QWidget;

namespace qor {

class TMainCommandMenus;

// The two time-axis items of the Record menu: both stay as they are (nullopt) unless the table of loaded
// packet time axes covers every connection. "Packet alone time axis" holds when every connection
// 1..highest is of a time-stamped kind (kind not enabled for frames) with its own time axis loaded; the
// common time axis is element 0, looked at only when the table has more than one element.
struct TTimeAxisChecks {
    std::optional<bool> PacketAlone;
    std::optional<bool> Common;
};
TTimeAxisChecks TimeAxisChecks(int highestConnection, std::span<const uint8_t> packetTimeAxisLoaded,
                               const std::function<bool(int connection)>& kindEnabled);

// True when every area 1..AreaCount has its standing auto-scale switch on (also with no area).
bool AllAreasAutoScaled();

// What the watchdog makes of an error box's text (any letter case).
enum class TErrorBoxKind : uint8_t { None, MemoryError, InvalidPointer };
TErrorBoxKind ClassifyErrorBoxText(const QString& text);

// Where the state timer reads the packet time axes the data layer loaded; empty counts as none.
struct TStateTimerSources {
    std::function<std::vector<uint8_t>()> PacketTimeAxisLoaded;
};
extern TStateTimerSources StateTimerSources;

class TMainWindowTimers : public QObject {
    Q_OBJECT

public:
    TMainWindowTimers(QMainWindow* window, TMainCommandMenus* menus);

    QTimer* Timer2() const { return timer2_; }
    QTimer* Timer3() const { return timer3_; }

    void Timer2Timer();
    void Timer3Timer();
    // Steps 1 to 6 of Timer3: the menus' state (also run by the auto-scale buttons).
    void SyncStateItems();
    // The watchdog over the top-level windows.
    void WatchErrorBoxes();

private:
    void setChecked(const char* component, bool on);

    QMainWindow* window_;
    TMainCommandMenus* menus_;
    QTimer* timer2_;
    QTimer* timer3_;
    QTimer* pausedViewLook_;  // whether a paused live view has left the history kept, for the notice line
};

}  // namespace qor
