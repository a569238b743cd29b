/*
 * Holds one process-wide pointer to the formula engine and falls back to a built-in substitute
 * while that pointer is null. Callers fetch the hooks anew through FormulaHooksInUse, so an engine
 * installed later takes effect at their next call.
 */
#include "datasources/FormulaHooks.h"

#include <atomic>

#include "datasources/LogicalCurveBinding.h"
#include "datasources/LogicalSignalList.h"

namespace qor {

namespace {

// Without the formula engine: expressions as loaded, no references, no evaluation.
class NoFormulaEngine : public FormulaHooks {
public:
    std::string getLogicalExpr(int32_t logicalNumber) override {
        // Numbers start at 1 and index the list directly, so slot 0 is skipped: logical 3 needs a
        // list of at least 4 entries, whatever LogicalSignalCount says.
        const bool listed = logicalNumber >= 1 && logicalNumber <= LogicalSignalCount &&
                            static_cast<size_t>(logicalNumber) < LogicalSignals.size();
        return listed ? LogicalSignals[static_cast<size_t>(logicalNumber)].Expression : std::string("0");
    }
    std::string expandLogicalRefs(const std::string& expression) override { return expression; }
    std::vector<std::string> collectExprRefs(const std::string&, int) override { return {}; }
    void setIntermediateCount(int32_t) override {}
    void evaluateLogicalOffline(const std::string&, int32_t, int32_t, int16_t, double) override {}
};

std::atomic<FormulaHooks*>& InstalledHooks() {
    static std::atomic<FormulaHooks*> hooks{nullptr};
    return hooks;
}

}  // namespace

std::string BoundLogicalExpression(FormulaHooks& formula, const TCurveSlot& slot) {
    formula.loadLogicalsWhenEmpty();
    const int32_t logical = BoundLogicalOfCurve(slot);
    return logical > 0 ? formula.getLogicalExpr(logical) : std::string();
}

// Ownership stays with the caller: the replaced object is not deleted, and the new one must
// outlive its use.
void SetFormulaHooks(FormulaHooks* hooks) {
    InstalledHooks().store(hooks);
}

FormulaHooks& FormulaHooksInUse() {
    static NoFormulaEngine none;
    FormulaHooks* hooks = InstalledHooks().load();
    return hooks != nullptr ? *hooks : none;
}

}  // namespace qor
