#pragma once
// Helpers shared by the function library of the formula language: operand values, integer conversions
// that never trap, and the registration of each group of functions.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

#include "formula/FormulaEngine.h"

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
