#pragma once
// The room of the curve model for new curves, and the one rule of every command that adds curves: what
// fits is added, and what does not is told. An area takes 116 curves and the model 3713 curve buffers. A
// command that adds several curves at once (a drop of marked signals, a double-click, the multi-coil
// comparison, a logical signal put on the panel) runs inside a TCurveAddBatch: each curve that is refused
// meanwhile (AddCurveToArea, or the command itself through RefuseCurves) is counted instead of raising a
// box of its own, and when the batch ends the user sees the limit message once, with how many signals
// were not added. A refusal outside any batch shows the limit message at once.
#include "datasources/MessageBoxHook.h"

namespace qor {

// How many more curves area 1..32 can take: its free slots, no more than the curve buffers left. 0 for an
// area outside 1..32.
int CurveRoomOfArea(int area);

// `count` curves were not added: counted by the batch in use, else the limit message now (owned by owner).
void RefuseCurves(TOwnerWindow owner, int count = 1);

class TCurveAddBatch {
public:
    explicit TCurveAddBatch(TOwnerWindow owner);
    ~TCurveAddBatch();  // Finish
    TCurveAddBatch(const TCurveAddBatch&) = delete;
    TCurveAddBatch& operator=(const TCurveAddBatch&) = delete;

    // The signals refused so far within this batch.
    int Refused() const { return refused_; }
    // Ends the batch: the limit message with the count of refused signals, when there were any. Call it
    // where no lock is held and the panel shows what was added; later calls do nothing.
    void Finish();

private:
    friend void RefuseCurves(TOwnerWindow owner, int count);
    TOwnerWindow owner_;
    int refused_ = 0;
    bool finished_ = false;
    TCurveAddBatch* outer_;
};

// The limit message of a batch that refused `refused` signals (in the message boxes' language).
std::string CurveRefusalMessage(int refused);

}  // namespace qor
