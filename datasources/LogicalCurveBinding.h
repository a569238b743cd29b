#pragma once
// A logical curve stands for one logical signal: the one at the position its slot keeps (its channel
// number). Whatever moves logical signals in this program (deleting one, reordering) carries that position
// along, so a curve stays with its logical also where two logicals share a name. The name the slot keeps
// is the check: where the logical at the kept position no longer carries it (Logicals.ini changed outside
// the program, a template saved before the list changed), the curve goes by its name, and where several
// logicals carry that name, by the attributes the slot took from its logical; a curve never shows another
// logical's values for want of a better match: it then stays empty and its legend says why.
#include <cstdint>
#include <string_view>

#include "model/CurveModel.h"

namespace qor {

// The number (1-based) of the first logical signal of that name, names compared trimmed and without
// regard to case, as Logicals.ini compares its sections; a curve keeps at most 160 characters of the
// name, so a longer logical name matches by its first 160. 0 when no logical of that name is defined.
int32_t FindLogicalSignalByName(std::string_view name);

// The logical a logical curve is bound to (see above); 0 when the curve is no logical curve, its logical
// was deleted (a kept position of 0) or is gone, or several logicals could be the one.
int32_t BoundLogicalOfCurve(const TCurveSlot& slot);

// Why a logical curve computes nothing, for its legend.
enum class TLogicalCurveProblem : uint8_t {
    None,
    Missing,          // its logical is no longer defined
    SharedName,       // its logical moved and several logicals carry its name
    DeletedReference  // its logical (or one it names) refers to a logical that does not exist
};
TLogicalCurveProblem LogicalCurveProblem(const TCurveSlot& slot);

// A logical curve whose logical is no longer defined (or cannot be told apart from others of its name).
bool IsLogicalCurveMissing(const TCurveSlot& slot);

// Where the positions the curves keep come from: the program's own (kept up to date whenever it moves
// logicals), or a template saved when the list may have been another. A template's position that now holds
// another logical of the curve's name (one deleted before both moved it up) does not decide where the
// attributes the curve took name exactly one logical of that name.
enum class TLogicalPositions : uint8_t { Current, FromTemplate };

// Brings the stored position of every logical curve up to its logical's present number (a curve whose
// logical is gone keeps what it held), so that legends and saved templates name the right logical. Run
// once when a template is applied and after the list of logical signals was read again.
void BindLogicalCurves(TLogicalPositions positions = TLogicalPositions::Current);

}  // namespace qor
