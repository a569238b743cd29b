#pragma once
// The online side as the program starts it with its main window: the read cycle's calls, the monitoring
// switch, and the server's status map (made when missing, so that the client works whether it starts before
// or after the server) with the ring watch and copy threads. The switch starts the poll thread at its first
// press and releases or holds it. Both roads run at once, as in the program: the rings feed the cycle once a
// server wrote frames in them, else the poll thread reads the monitor data file (docs/online-cycle.md, "Which
// road feeds the cycle"). Stop (or the end of the object) stops both threads and lets the maps go.
#include "online/MonitoringSwitch.h"
#include "online/RingCopy.h"

namespace qor {

// What the online side starts from, as with the program: the poll thread free to run, and none of the read
// cycle's time lines, clock steps said or episodes of stamps left out, nor the ring copy's place, of a side
// stopped before in this process (its server's stamps, long past, judge none of the first blocks).
void StartOnlineSideAfresh();

class TOnlineSide {
public:
    // `ui` is what the switch asks of the main window (nothing, where no window is: its messages go to the
    // log). The handlers the copy thread calls (a server map changed or refused, a clock step) are set
    // before the side starts.
    explicit TOnlineSide(TMonitoringSwitchUi ui = {});
    ~TOnlineSide();
    TOnlineSide(const TOnlineSide&) = delete;
    TOnlineSide& operator=(const TOnlineSide&) = delete;

    void Stop();
    // The server's message of a written block (its ring index and block info) goes to the ring copy.
    void NoteRealtimeMessage(int64_t index, int64_t info) { ringCopy_.NoteRealtimeMessage(index, info); }

private:
    TRamOnlineCopy ringCopy_;
    bool stopped_ = false;
};

}  // namespace qor
