#pragma once
// The state that the functions with memory along the signal (a filter's output, an integral's sum, a
// counter, a timer, a latch, a held maximum, the distance since an edge) carry from one round of a live
// logical to the next. A round computes the new samples from the state kept where its window begins, and
// keeps the state where the next round's window will begin, so that a live logical over samples s1..sn
// equals the same logical over a recording of s1..sn.
//
// One set of slots per logical curve buffer; a round's functions take their slots in the order in which
// they run, which the expression fixes. Not thread-safe: the live evaluation serialises its callers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace qor {

class TLiveCarry {
public:
    using TState = std::array<double, 6>;
    struct TSlot {
        TState Values{};
        bool Kept = false;  // a round kept a state here
    };
    // A round of the logical curve in targetBuffer begins: its functions take their slots from the first.
    void beginRound(int32_t targetBuffer) {
        target_ = targetBuffer;
        next_ = 0;
    }
    // The slot of the next function of the round that carries a state.
    TSlot& nextSlot() { return slots_[{target_, next_++}]; }
    // Every slot of the curve (its logical starts anew).
    void forget(int32_t targetBuffer);
    size_t size() const { return slots_.size(); }

private:
    std::map<std::pair<int32_t, int32_t>, TSlot> slots_;
    int32_t target_ = 0;
    int32_t next_ = 0;
};

}  // namespace qor
