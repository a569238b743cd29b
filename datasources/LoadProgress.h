#pragma once
// How far a long curve load is, for the sign of work the window gives meanwhile. A load reports on its own
// thread only: between the files and slots it reads and while it waits for its worker threads. The program
// installs the hook that shows the progress (and, on the window's thread, lets the window answer); without
// a hook a report costs a test of a thread-local pointer.
//
// A load is made of stretches. The outermost stretch of a thread is the whole load: it starts the progress
// and finishes it. An inner stretch stands for a part of the stretch around it; its reports, fractions of
// itself, are mapped into the whole, so that a reader reports the share of its file without knowing how
// many files or slots the load holds.
#include <atomic>
#include <cstddef>
#include <functional>

namespace qor {

struct TLoadProgressHook {
    std::function<void()> Started;                // a load begins
    std::function<void(double done)> Progressed;  // 0..1 of the whole load; repeated while the load waits
    std::function<void()> Finished;               // the load is over
};
// Installed by the program at start-up; an empty hook shows nothing.
void SetLoadProgressHook(TLoadProgressHook hook);
// Called on the load's thread when a part of the curves is loaded and no worker writes into a buffer: what
// has arrived may be drawn. Installed by the program; none by default.
void SetArrivedCurvesHook(std::function<void()> hook);

class TLoadStretch {
public:
    // The part [from, to] (fractions 0..1) of the stretch around it; the whole load when none is.
    explicit TLoadStretch(double from = 0, double to = 1);
    ~TLoadStretch();
    TLoadStretch(const TLoadStretch&) = delete;
    TLoadStretch& operator=(const TLoadStretch&) = delete;

    // This stretch is `fraction` (0..1) done.
    void Report(double fraction) const;

private:
    const TLoadStretch* outer_;
    double from_;  // the stretch's part of the whole load
    double to_;
};

// The innermost stretch of this thread's load is `fraction` done; nothing outside a load.
void ReportLoadProgress(double fraction);
// Whether a load with a progress hook runs on this thread: only then is waiting worth reporting.
bool LoadProgressWanted();
// The load on this thread waits (for its workers): the progress reported last, once more, so that the
// window can answer meanwhile.
void KeepLoadResponsive();

// Asks the load in progress to stop: it ends after the part it is reading and keeps what has arrived.
// The next load starts afresh.
void CancelLoad();
// Whether the load in progress was asked to stop.
bool LoadCancelled();

// Work that a load hands to a thread of its own (the computation of a logical curve) runs inside this; the
// steps it makes are counted in `steps` (null: not counted) for the progress the load's thread shows.
class TLoadWorkScope {
public:
    explicit TLoadWorkScope(std::atomic<size_t>* steps = nullptr);
    ~TLoadWorkScope();
    TLoadWorkScope(const TLoadWorkScope&) = delete;
    TLoadWorkScope& operator=(const TLoadWorkScope&) = delete;

private:
    std::atomic<size_t>* outerSteps_;
};
// Called by work between its steps: counts the step, and tells whether to stop: true only within a load
// on this thread or a TLoadWorkScope, once the load was asked to stop (outside a load a cancel long past
// says nothing).
bool LoadWorkStep();
// A part of the load is in its buffers and no worker runs: the arrived-curves hook draws it (only while a
// progress is shown, on the load's thread).
void ShowArrivedCurves();

}  // namespace qor
