#pragma once
// Putting a logical signal into a curve area as a new curve: the next slot of the area and a new curve
// buffer, its source channels loaded from the opened data files, the signal computed over them, and the
// data time range widened. The caller refreshes the panel afterwards. While monitoring, the online read cycle
// computes the curve from the live sources instead (datasources/CurveLoading.h): the window never waits for
// a computation over the live history.
#include <cstdint>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

// Adds logical signal logicalIndex (any element of LogicalSignals) to area 1..32 with its expression;
// fileRow names the opened data file whose channels the expression means (files side by side). False,
// with nothing changed, for an unknown signal or area, an expression that fails the syntax check, while
// curve data are loading, for an area past the 32nd or a full one (116 curves) and when no curve buffer is
// left (with an owner these three are refused as every added curve is, CurveRoom.h), or when the
// expression cannot be expanded (then, with an owner, the "Expression is error" box).
bool ApplyLogicalToCurve(TOwnerWindow owner, int32_t area, int32_t logicalIndex,
                         const std::string& expression, int16_t fileRow);

// Computes every logical curve of the panel again, each from the logical it is bound to, after logicals
// were deleted or reordered: a curve whose logical (or one that logical names) is gone is left empty.
// False, with nothing done, while curve data are loading. The caller refreshes the panel afterwards.
bool RecomputeLogicalCurves(TOwnerWindow owner);

}  // namespace qor
