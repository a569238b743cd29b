#pragma once
// Process-wide flags by which the GUI thread, the online poll and copy threads and the drawing routines
// stay out of each other's way around the curve buffers and the connection table. A routine that replaces,
// appends or draws curve data sets its flag for the duration and clears it at the end; others test the
// flags and return, or poll them in short bounded sleeps.
#include <atomic>
#include <chrono>

namespace qor {

// Whether the view stands still. A pause waits for the curve data lock: a live round that found the view
// following ends its move of the window first, so a window set after the pause (the user's move, a kept
// window put back) is never written over, nor read half moved.
class TViewPausedFlag {
public:
    explicit TViewPausedFlag(bool paused) : paused_(paused) {}
    TViewPausedFlag(const TViewPausedFlag&) = delete;
    TViewPausedFlag& operator=(const TViewPausedFlag&) = delete;
    TViewPausedFlag& operator=(bool paused);
    operator bool() const { return paused_.load(); }
    bool load() const { return paused_.load(); }

private:
    std::atomic<bool> paused_;
};

extern std::atomic<bool> MonitoringOn;          // monitoring is active
extern std::atomic<bool> RealtimeDataMode;      // the shown buffers carry a time stamp per sample
extern std::atomic<bool> RamOnlineActive;       // the shared-memory copy feeds the online cycle
extern std::atomic<bool> OnlineReadBusy;        // samples are being appended to the curve buffers
extern std::atomic<bool> CurveLoadBusy;         // curve data are being loaded or replaced
extern std::atomic<bool> CurveDrawBusy;         // curves are being drawn from the buffers
extern std::atomic<bool> RealtimeDrawBusy;      // time-stamped areas are being drawn
extern std::atomic<bool> StatisticsBusy;        // the statistics between the cursors are being computed
extern std::atomic<bool> View3DBusy;            // the 3D view is drawing live data
extern TViewPausedFlag ViewPaused;              // the view stands still (true at start)
extern std::atomic<bool> OnlineRefreshPausing;  // keep reading while the view is paused (true at start)
extern std::atomic<bool> StopOnlinePoll;        // the poll thread ends
extern std::atomic<bool> TransformBusy;         // the area transforms (spectra, FFT filters) are computed

// A window whose class sets this property (true) shows only live data or what the main window shows, and
// keeps nothing of the opened files: it never holds back work that replaces them (curves/DataReaders.h).
inline constexpr const char* kFollowsShownDataProperty = "qorFollowsShownData";

inline constexpr int WaitDataIdleSteps = 21;
inline constexpr std::chrono::milliseconds WaitDataIdleStep{15};

// Waits in short sleeps while CurveLoadBusy or CurveDrawBusy is set. Returns true as soon as both are
// clear, false when they are still set after maxSteps sleeps (about 315 ms by default). It never clears a
// flag itself: a flag stays set until the routine that set it ends, and a caller that got false must not
// touch the curve data.
bool WaitDataIdle(int maxSteps = WaitDataIdleSteps, std::chrono::milliseconds step = WaitDataIdleStep);

}  // namespace qor
