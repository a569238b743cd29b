#pragma once
// Single-precision values written as fixed decimals into the text files the server and the program read
// back (Config.csv, Logicals.ini), and shown in the number fields of the windows: the usual number of
// decimals wherever it keeps the value, so the files and fields look as they always did, and only where it
// does not (0.0000001 with six decimals would be 0.000000) the shortest fixed form that reads back as the
// same single value.
#include <string>
#include <string_view>

#include "model/NumberFieldChecks.h"

namespace qor {

// `value` held in single precision, with `decimals` decimals unless the reader (SafeStrToFloat)
// would take that text as another single value; "." whatever the locale. The decimals are padded with zeros
// only as far as the single keeps the digits they claim (a single field's rule refuses "135802.470": the
// single holds 135802.46875), so that the text is taken back as the value it shows. Infinity and NaN keep the
// fixed form of `decimals`.
std::string SingleFixedText(double value, int decimals);
// The same for a value held in double precision (a connection's sample period): `decimals` decimals unless
// the plain reader would take that text as another double, else the shortest fixed form that it reads back.
std::string DoubleFixedText(double value, int decimals);

// A number field's text of a held value in the printf-style form `pattern` ("%.3f", "%9.3f", "%.9f"), or
// where those decimals would show another value, with as many as it needs (SingleFixedText, or
// DoubleFixedText for a value `held` in double precision), padded to the pattern's width. The one form
// every window shows a held value in, so that a field opened again shows what was taken (0.0001 as 0.0001,
// not 0.000) while 1.000 and 0.500 keep their look.
std::string FormatDialogNumber(const char* pattern, double value, TNumberKind held = TNumberKind::Single);

// The text the program writes into a number field for a value it computed or holds without a form of its
// own (a span button's time base, a limit of a settings window): the shortest decimal text that reads back
// as the value as the field holds it (`held`: single or double precision, or a whole number), so that the
// field's rule accepts it as the value and OK stores that value. A single or double is written with an
// exponent only where that is shorter (1e-05).
std::string ShortestFieldText(double value, TNumberKind held);

// True when the reader takes `text` as `value` (the same single value, or NaN for NaN).
bool ReadsBackAsSingle(std::string_view text, float value);

}  // namespace qor
