#pragma once
// A logical curve stands for its logical signal, found by the name the curve carries: the position the
// curve slot keeps (its channel number) is only where that logical stood when the curve was added, and
// moves whenever logical signals are deleted, inserted or reordered. The loaders compute a logical curve
// from the logical of its name; a curve whose logical is gone stays empty and its legend says so.
#include <cstdint>
#include <string_view>

#include "model/CurveModel.h"

namespace qor {

// The number (1-based) of the first logical signal of that name, names compared trimmed and without
// regard to case, as Logicals.ini compares its sections; a curve keeps at most 160 characters of the
// name, so a longer logical name matches by its first 160. 0 when no logical of that name is defined.
int32_t FindLogicalSignalByName(std::string_view name);

// The logical a logical curve is bound to: the one at the slot's stored position when its name is the
// curve's, otherwise the first of the curve's name (a curve that keeps no name goes by its position); 0
// when the curve is no logical curve or its logical is gone.
int32_t BoundLogicalOfCurve(const TCurveSlot& slot);

// A logical curve whose logical is no longer defined.
bool IsLogicalCurveMissing(const TCurveSlot& slot);

// Brings the stored position of every logical curve up to its logical's present number (a curve whose
// logical is gone keeps what it held), so that legends and saved templates name the right logical. Run
// once when a template is applied (older templates keep only that position and the name) and after the
// list of logical signals was read again.
void BindLogicalCurves();

}  // namespace qor
