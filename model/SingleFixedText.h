#pragma once
// Single-precision values written as fixed decimals into the text files the server and the program read
// back (Config.csv, Logicals.ini): the file's usual number of decimals wherever it keeps the value, so the
// files look as they always did, and only where it does not (0.0000001 with six decimals would be
// 0.000000) the shortest fixed form that reads back as the same single value.
#include <string>
#include <string_view>

namespace qor {

// `value` held in single precision, with `decimals` decimals (0..6) unless the reader (SafeStrToFloat)
// would take that text as another single value; "." whatever the locale. Infinity and NaN keep the fixed
// form of `decimals`.
std::string SingleFixedText(double value, int decimals);

// True when the reader takes `text` as `value` (the same single value, or NaN for NaN).
bool ReadsBackAsSingle(std::string_view text, float value);

}  // namespace qor
