#pragma once
// The evaluation of logical signals over recorded data: channel references name the loaded curve buffers
// (found by connection number, channel number and data-file row), and the result is stored in a target
// curve buffer with its sample count, data maximum and data minimum.
//
// One engine serves every evaluation over recorded data; a lock keeps two threads from sharing its
// intermediate rows. A channel that is not loaded makes the evaluation fail: the target is left as it was.
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Computes the (expanded, blank-free, lower-case) expression into curve buffer targetBuffer (1..3713).
// An expression beginning with "nsw6string" is the string switch: six text channels picked sample by
// sample by a numeric selector channel into the target's text samples. Nothing is written when the
// evaluation fails or ends in a number.
void EvaluateLogicalOffline(const std::string& expression, int32_t targetBuffer, int16_t fileRow,
                            double periodMs);

// IntermediateCount of the engine for recorded data (the drivers set it to 0 before each evaluation).
int32_t OfflineIntermediateCount();
void SetOfflineIntermediateCount(int32_t count);
// The samples in use of intermediate row k of the last evaluation (empty for an unknown row).
std::vector<float> OfflineIntermediate(int32_t row);
// Samples the intermediate rows hold allocated.
size_t OfflineIntermediateSamplesHeld();

// The steps of the evaluation on their own (for the logical-signal editor and tests). Each returns the
// rewritten text, or the empty text when the step fails; they continue the current evaluation's
// intermediate numbering. A signed result stays one signed operand in the text handed back (the engine's
// form), so that the next step treats it as EvaluateLogicalOffline does: "(1-3)^2" gives 4 step by step
// too. PlainFormulaText turns such a text into the form a user reads.
std::string EvaluateFunctionsOffline(const std::string& expression, int16_t fileRow, double periodMs);
std::string ReducePowerOffline(const std::string& text, int16_t fileRow);
std::string ReduceMulDivOffline(const std::string& text, int16_t fileRow);
std::string ReduceAddSubOffline(const std::string& text, int16_t fileRow);

}  // namespace qor
