/*
 * Registers the function groups once and gives them shared helpers for reading operands and
 * preparing results. A two-argument function can classify its operands with PairKind and hand that
 * kind to NewPairRow, which sizes the result and takes its row from the engine. Texts are
 * converted in a local copy, so the operand keeps its "~".
 */
#include "formula/FunctionSupport.h"

#include <algorithm>

#include "formula/FftMeasures.h"
#include "model/SafeParse.h"

namespace qor {

void RegisterFormulaFunctionLibrary() {
    // The static's initialiser runs on the first call only, even with several threads calling.
    static const bool registered = [] {
        RegisterUnaryFunctions();
        RegisterBinaryFunctions();
        RegisterSignalFunctions();
        RegisterMultiArgFunctions();
        RegisterFftFunctions();
        return true;
    }();
    (void)registered;
}

namespace formula_support {

double NumberValue(const TOperand& operand) {
    if (operand.Kind == TOperandKind::Number) return operand.Value;
    std::string text = operand.Text;
    std::replace(text.begin(), text.end(), '~', '-');
    return SafeStrToFloat(text);
}

int32_t TextIntegerValue(const TOperand& operand) {
    std::string text = operand.Text;
    // Unlike NumberValue, this reads Text even for a number operand.
    std::replace(text.begin(), text.end(), '~', '-');
    return SafeStrToInt(text);
}

}  // namespace formula_support
}  // namespace qor

namespace qor::formula_support {

TPairKind PairKind(const TOperand& a, const TOperand& b) {
    const bool numberA = a.Kind == TOperandKind::Number;
    const bool numberB = b.Kind == TOperandKind::Number;
    if (a.isArray() && b.isArray()) return TPairKind::Arrays;
    if (a.isArray() && numberB) return TPairKind::ArrayNumber;
    if (numberA && b.isArray()) return TPairKind::NumberArray;
    if (numberA && numberB) return TPairKind::Numbers;
    return TPairKind::None;
}

// Needs two arguments and a kind with an array in it: Numbers or None would also take b.Length.
// Arrays of 500 and 300 samples give 300.
TPairRow NewPairRow(TFunctionCall& call, TPairKind kind, bool zeroFill) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    TPairRow result;
    result.Count = kind == TPairKind::Arrays        ? std::min(a.Length, b.Length)
                   : kind == TPairKind::ArrayNumber ? a.Length
                                                    : b.Length;
    result.Row = call.Engine.newIntermediate(result.Count, zeroFill);
    result.Out = call.Engine.rowData(result.Row);
    return result;
}

}  // namespace qor::formula_support
