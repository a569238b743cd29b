#pragma once
// What curve loading asks of the formula engine for logical (formula) curves: the expression of a logical
// signal, its expansion, its channel references and the offline evaluation into a curve buffer. The
// formula library installs its implementation at start-up. Until then the stand-in takes the expression
// from LogicalSignals, finds no references and evaluates nothing, so that a logical curve stays empty.
#include <cstdint>
#include <string>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

class FormulaHooks {
public:
    virtual ~FormulaHooks() = default;
    // The expression of logical signal n (1-based); "0" for a number beyond the list.
    virtual std::string getLogicalExpr(int32_t logicalNumber) = 0;
    // Reads the logical signals when they have not been read yet (the stand-in has nothing to read).
    virtual void loadLogicalsWhenEmpty() {}
    // Every reference to a logical signal replaced by its expression in brackets, repeated until none is
    // left; empty when the result grows too long or fails the syntax check.
    virtual std::string expandLogicalRefs(const std::string& expression) = 0;
    // The distinct channel references of the expression ("[3:12]", "[3:ai12]"), left to right; they are
    // also kept in reference list listNumber (1..4) of the engine.
    virtual std::vector<std::string> collectExprRefs(const std::string& expression, int listNumber) = 0;
    // IntermediateCount := count (curve loading sets 0 before each evaluation).
    virtual void setIntermediateCount(int32_t count) = 0;
    // Computes the logical signal over the loaded source buffers into the target buffer (CurveValues, or
    // CurveStrings for a text result) with its SampleCount, DataMax and DataMin.
    virtual void evaluateLogicalOffline(const std::string& expression, int32_t targetBuffer, int32_t mode,
                                        int16_t fileRow, double periodMs) = 0;
    // The steps of evaluateLogicalOffline over sources of `samples` samples, for its progress (0: unknown).
    virtual size_t offlineEvaluationSteps(const std::string& /*expression*/, size_t /*samples*/) { return 0; }
    // Computes the logical signal over the newest window of its source buffers into the target buffer,
    // which keeps sampleCount samples (the online read cycle, after it appended the sources). Without an
    // online evaluator the logical curve stays empty while monitoring.
    virtual void evaluateLogicalOnline(const std::string& /*expression*/, int32_t /*targetBuffer*/,
                                       int64_t /*sampleCount*/, double /*periodMs*/) {}
    // Monitoring was switched on: a logical that fails online is reported again.
    virtual void monitoringSwitchedOn() {}
    // A read cycle begins, before its first evaluateLogicalOnline: the live logicals share its time anew.
    virtual void onlineCycleBegins() {}
    // The live logical curve in the buffer is still computing its history in slices.
    virtual bool liveHistoryFilling(int32_t /*targetBuffer*/) { return false; }
};

// The expression of the logical signal a logical curve is bound to (LogicalCurveBinding.h), as stored;
// empty when its logical is gone, so that the curve computes and draws nothing.
std::string BoundLogicalExpression(FormulaHooks& formula, const TCurveSlot& slot);

// The hooks in use; nullptr (the start value) selects the stand-in.
void SetFormulaHooks(FormulaHooks* hooks);
FormulaHooks& FormulaHooksInUse();

}  // namespace qor
