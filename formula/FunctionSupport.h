#pragma once
// Helpers shared by the function library of the formula language: operand values, integer conversions
// that never trap, and the registration of each group of functions.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

#include "formula/FormulaEngine.h"
#include "formula/LiveCarry.h"

namespace qor {

// The registration of every function of the library in the engine's table (idempotent).
void RegisterFormulaFunctionLibrary();
// The groups, one per file.
void RegisterUnaryFunctions();
void RegisterBinaryFunctions();
void RegisterSignalFunctions();
void RegisterMultiArgFunctions();

namespace formula_support {

// The integer value of x: truncated toward zero to 64 bits; beyond the 64-bit range, an infinity or NaN
// gives -2^63 (the "integer indefinite"), never undefined behaviour.
inline int64_t IntegerValue(double x) {
    if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(x);
}
// Its low 32 bits read as a signed number.
inline int32_t Low32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The value of an operand that stands for a number: a number operand's value, or the text of any other
// operand that is not an array read as a number (0 when it is none), the engine's "~" sign included.
double NumberValue(const TOperand& operand);
// The second argument's text read as a 32-bit integer (digits before a decimal point), "~" as "-".
int32_t TextIntegerValue(const TOperand& operand);

// The floating-point errors that make a live evaluation skip a sample.
inline constexpr int kSampleFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Computes out[i] for i = 0..n-1 with sample(i, y), writing y where sample returns true. Over recorded
// data every result is stored as it comes (an invalid operation as NaN, an overflow as an infinity). In a
// live evaluation a sample whose computation raises one of kSampleFaults, including the overflow of storing
// it in single precision, is skipped: it keeps the new row's 0. The pass runs whole first and is repeated
// sample by sample only when it raised such an error, so a clean window costs one pass. `out` must be a
// new row that no argument shares.
template <typename Sample>
void ForEachSample(const TFunctionCall& call, float* out, size_t n, Sample sample) {
    const auto pass = [&] {
        for (size_t i = 0; i < n; ++i) {
            float y = 0;
            if (sample(i, y)) out[i] = y;
        }
    };
    if (call.Live == nullptr) {
        pass();
        return;
    }
    std::feclearexcept(kSampleFaults);
    pass();
    if (!std::fetestexcept(kSampleFaults)) return;
    for (size_t i = 0; i < n; ++i) {
        std::feclearexcept(kSampleFaults);
        float y = 0;
        const bool written = sample(i, y);
        if (std::fetestexcept(kSampleFaults))
            out[i] = 0.0f;
        else if (written)
            out[i] = y;
    }
    std::feclearexcept(kSampleFaults);
}

// The state of a function with memory along the signal, over recorded data or live (LiveCarry.h). Over
// recorded data, and live over a window that begins with the first sample of the history, the function
// starts at sample 0 as it always does (Fresh). Otherwise it starts at sample Start, where its arguments are
// as over a recording (their LeadIn), from the State that the last round kept there. Before it computes
// sample u it calls keepAt(u, state), and keepAt(n, state) after the last: the state is kept for the next
// round where that round's window will begin.
class TCarriedState {
public:
    using TState = TLiveCarry::TState;
    TCarriedState() = default;  // as over recorded data
    explicit TCarriedState(const TFunctionCall& call) {
        const TLiveWindow* live = call.Live;
        if (live == nullptr || live->Carry == nullptr) return;
        slot_ = &live->Carry->nextSlot();
        keepAt_ = live->Advance + call.LeadIn;
        if (live->FromStart) return;
        Start = call.LeadIn;
        Fresh = !slot_->Kept;
        State = slot_->Values;
    }
    void keepAt(size_t u, const TState& state) {
        if (u != keepAt_ || slot_ == nullptr) return;
        slot_->Values = state;
        slot_->Kept = true;
    }
    // Zeroes the samples before Start (they are not as over a recording, and are never shown).
    void clearLeadIn(float* out, size_t n) const { std::fill(out, out + std::min(Start, n), 0.0f); }

    size_t Start = 0;
    bool Fresh = true;
    TState State{};

private:
    TLiveCarry::TSlot* slot_ = nullptr;
    size_t keepAt_ = SIZE_MAX;
};

// The function's look-back and look-ahead in samples (TFunctionCall::AddedLeadIn, AddedPending).
inline void LiveReach(TFunctionCall& call, size_t back, size_t ahead) {
    call.AddedLeadIn = back;
    call.AddedPending = ahead;
}

// Sample i of an array operand, or the number itself.
inline float At(const TOperand& operand, size_t i) {
    return operand.isArray() ? operand.Data[i] : static_cast<float>(operand.Value);
}

}  // namespace formula_support
}  // namespace qor

namespace qor::formula_support {

// The operand kinds of a two-argument call, as its branches see them.
enum class TPairKind { Arrays, ArrayNumber, NumberArray, Numbers, None };
TPairKind PairKind(const TOperand& a, const TOperand& b);

// The result row of an array branch: the samples both arrays have, or those of the one array.
struct TPairRow {
    int32_t Row = 0;
    float* Out = nullptr;
    size_t Count = 0;
};
TPairRow NewPairRow(TFunctionCall& call, TPairKind kind, bool zeroFill = true);

}  // namespace qor::formula_support
