/*
 * Connects the hooks that curve loading calls to the formula engine. The overrides forward to
 * engine functions and keep no state in the hooks object; what lasts between calls lives behind
 * those functions and in LogicalSignals. Installing registers the function library first and then
 * hands over the hooks.
 */
#include "formula/EngineFormulaHooks.h"

#include "datasources/FormulaHooks.h"
#include "datasources/LogicalSignalList.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaLanguage.h"
#include "formula/FunctionSupport.h"
#include "formula/LogicalsIni.h"
#include "formula/OfflineEvaluation.h"
#include "formula/OnlineEvaluation.h"

namespace qor {

namespace {

class EngineFormulaHooks : public FormulaHooks {
public:
    std::string getLogicalExpr(int32_t logicalNumber) override { return GetLogicalExpr(logicalNumber); }
    void loadLogicalsWhenEmpty() override {
        // A list that already has entries is kept; one that is still empty after a load is loaded
        // again at the next call.
        if (LogicalSignals.empty()) LoadLogicalsIni();
    }
    std::string expandLogicalRefs(const std::string& expression) override {
        return ExpandLogicalRefs(expression);
    }
    std::vector<std::string> collectExprRefs(const std::string& expression, int listNumber) override {
        CollectExprRefs(expression, listNumber);
        return ListExprRefs(expression);
    }
    void setIntermediateCount(int32_t count) override { SetOfflineIntermediateCount(count); }
    // The unnamed third argument is ignored; the evaluation gets only the other four.
    void evaluateLogicalOffline(const std::string& expression, int32_t targetBuffer, int32_t, int16_t fileRow,
                                double periodMs) override {
        EvaluateLogicalOffline(expression, targetBuffer, fileRow, periodMs);
    }
    size_t offlineEvaluationSteps(const std::string& expression, size_t samples) override {
        return EstimatedEvaluationSteps(expression, samples);
    }
    void evaluateLogicalOnline(const std::string& expression, int32_t targetBuffer, int64_t sampleCount,
                               double periodMs) override {
        // The expression is filled first, then the same text is evaluated.
        FillOnlineExpr(expression);
        EvaluateLogicalOnline(expression, targetBuffer, sampleCount, periodMs);
    }
    void monitoringSwitchedOn() override { RestartOnlineEvaluationLog(); }
    void onlineCycleBegins() override { BeginOnlineEvaluationCycle(); }
    bool liveHistoryFilling(int32_t targetBuffer) override { return OnlineHistoryFilling(targetBuffer); }
};

}  // namespace

void InstallFormulaHooks() {
    RegisterFormulaFunctionLibrary();
    // Static, so the pointer handed over stays valid after the return, and a repeated call passes
    // the same object again.
    static EngineFormulaHooks hooks;
    SetFormulaHooks(&hooks);
}

}  // namespace qor
