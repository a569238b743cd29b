#pragma once
// The logical signals of a DOV configuration: per group with 2 to 7 passes one judge logical per pass
// ("Hold([judge],[-1:1],k)": the judge signal where logical signal 1, the pass selector, equals k), the
// logical-signal pseudo-connection (connection number -1, kind 25), whose channel n mirrors logical signal
// n, and per variable that names a logical signal one pass channel with a logical of its own per pass.
// They work on the import's copies (formula/dov/DovWork.h); log lines carry the tag "SysUtil".
#include <cstdint>
#include <string>

#include "formula/dov/DovConfig.h"
#include "formula/dov/DovWork.h"

namespace qor {

// The expression of pass k of channel [number:channel].
std::string DovPassExpression(int32_t number, int32_t channel, int k);

void CreateDovJudgeLogicals(TDovWork& work);
void BuildLogicalsConnection(TDovWork& work);
void CreateDovPassLogicals(TDovWork& work);
// The channel of pass k of the variable in its connection, made when the variable names a logical signal
// and none exists yet; 0 when there is none.
int16_t CreateDovPassLogical(TDovWork& work, const TQDRGroup& group, const TQDRVar& var, int k,
                             int passCount);
// The logical whose name is byte-equal to the name, or a new empty record after the last one (0 when no
// more may be added).
int32_t FindOrAddLogical(TDovWork& work, const std::string& name);
// The first logical 1..LogicalCount whose trimmed lower-case name equals the given one; 0 when none.
int32_t FindLogicalByName(const TDovWork& work, const std::string& name);

}  // namespace qor
