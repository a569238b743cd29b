#pragma once
// Finding data on a curve: the first sample from the first visible one on that meets a condition, given
// as the time that sample has on the panel's view scale, and the move of the view to a time found.
#include <cstdint>
#include <string>
#include <vector>

#include "model/NumberFieldChecks.h"

namespace qor {

// The conditions in the order of the dialog's list; a text typed into the list matches nothing.
enum class TFindCondition : uint8_t { Include, Equal, Greater, Less, GreaterEqual, LessEqual, None };
extern const char* const kFindConditionTexts[6];
TFindCondition FindConditionFromText(const std::string& text);

// Slot types whose samples are texts.
bool IsTextCurveKind(int valueKind);

// First index from..count-1 whose value meets the condition against x; -1 when none does. "include" never
// matches a number.
int64_t FindFirstNumber(const float* values, int64_t from, int64_t count, TFindCondition condition, float x);
// First index from..count-1 whose text meets the condition: "include" a case-sensitive part of the text,
// "=" the trimmed text equal to the needle; the other conditions never match. -1 when none does.
int64_t FindFirstText(const std::vector<std::string>& texts, int64_t from, int64_t count,
                      TFindCondition condition, const std::string& needle);

// The rule of the value searched on a number curve: what a sample holds, a single-precision number.
TNumberRule FindValueRule();

// The sample's own time: its stamp where the data carry one per sample, else the buffer's start and the
// index in sample periods. 0 when the slot has no buffer. Read with the curve data held (TakenWithCurveData).
double SampleOwnTime(int area, int slot, int64_t index);

// The own time (SampleOwnTime) of the first sample of the curve in (area, slot), from its first visible
// sample on, that meets the condition against the trimmed needle (read by FindValueRule for number curves:
// a needle it refuses finds nothing), whatever part of a sample period the view shows. 0 when nothing
// matches. Searched with the curve data held (TakenWithCurveData): a read cycle may append meanwhile.
double FindDataTime(int area, int slot, TFindCondition condition, const std::string& needle);

// Shows ten sample periods around the time found, clamped to the loaded range, places and shows the
// cursors when they are off and redraws. False (nothing changed) for 0 or a time equal to ViewBeginTime.
bool MoveViewToFoundTime(double found, double samplePeriodMs);

}  // namespace qor
