/*
 * Keeps the editor's list of entries and finds the help text of each by its place in that list.
 * The place plus a fixed first key is the key in the text table, so inserting, removing or moving
 * a name shifts the help of the entries after it unless the table is changed as well. The size of
 * the list is checked at compile time.
 */
#include "formula/editor/FunctionHelp.h"

#include <iterator>

#include "model/UnitLang.h"

namespace qor {

namespace {

// clang-format off
constexpr const char* kFunctionNames[] = {
    "+", "-", "*", "/", "^", "(", ")", "PI", "e",
    "abs", "sqr", "sqrt", "cube", "cbrt", "reciprocal", "random", "IntPower", "Power", "exp", "sign", "trunc",
    "round", "mod", "ln", "log2", "log10", "logN", "max", "min",
    "sin", "cos", "sec", "csc", "tan", "cot", "arcsin", "arccos", "arcsec", "arccsc", "arctan", "arccot",
    "dif", "integral", "shl", "shr", "Span",
    "RadToDeg", "RadToGrad", "RadToCycle", "DegToRad", "DegToGrad", "DegToCycle", "GradToRad", "GradToDeg",
    "GradToCycle", "CycleToRad", "CycleToDeg", "CycleToGrad",
    "Limit", "FFTAmplMax", "FFTAmpl", "FFTPhase", "FFTPhaseDiff", "FFTfrequency", "RisingEdgeInterval",
    "MaxPeak", "Hold", "NSW6String", "LT", "LE", "GT", "GE", "EQ", "NE", "PassNoCalc", "difA", "Bit", "and",
    "or", "Filter", "Lowpass", "Highpass", "Bandpass", "Bandstop", "Thrill", "RSA", "ON", "Delay", "a2v", "Sn",
    "Convert", "SpanA", "ThrillAI", "rif", "Timer", "Counter", "RSB", "GetDecimalDigit", "CastOnCalc",
    "CastIdCalc",
};
// clang-format on
static_assert(std::size(kFunctionNames) == LogicalFunctionCount);
// The keys 1300 to 1399 must lie behind the label records and still within the table.
static_assert(FunctionHelpFirstKey >= LabelRecordCount &&
                  FunctionHelpFirstKey + LogicalFunctionCount <= LabelKeyCount,
              "every entry's help has a key of the text table");

}  // namespace

// Built once at the first call, so the returned reference stays valid.
const std::vector<std::string>& LogicalFunctionNames() {
    static const std::vector<std::string> names(std::begin(kFunctionNames), std::end(kFunctionNames));
    return names;
}

// Case counts: "PI" at place 7 gives 1307, while "pi" gives -1.
int FunctionHelpKey(const std::string& entry) {
    for (int place = 0; place < LogicalFunctionCount; ++place)
        if (entry == kFunctionNames[place]) return FunctionHelpFirstKey + place;
    return -1;
}

std::string FunctionHelpText(const std::string& entry, int language) {
    const int key = FunctionHelpKey(entry);
    if (key < 0) return {};
    // The table parts the lines by CR, as its other texts of several lines; the help joins them by CR LF.
    std::string text;
    for (const char c : LangText(language, LangSection::Label, key)) {
        text += c;
        // Each CR gets an LF after it, so "a", CR, "b" becomes "a", CR, LF, "b".
        if (c == '\r') text += '\n';
    }
    return text;
}

}  // namespace qor
