#include "datasources/LogicalCurveBinding.h"

#include <algorithm>
#include <string>
#include <vector>

#include "datasources/FormulaHooks.h"
#include "datasources/LogicalRefs.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OnlineState.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr size_t kCurveNameWidth = 160;  // what a curve slot keeps of a name
constexpr size_t kCurveNoteWidth = 63;
constexpr size_t kCurveUnitWidth = 12;

std::string comparableName(std::string_view name) {
    return LowerAscii(TrimText(name.substr(0, std::min(name.size(), kCurveNameWidth))));
}

bool isListed(int32_t number) {
    return number >= 1 && number <= LogicalSignalCount && static_cast<size_t>(number) < LogicalSignals.size();
}

// The attributes a curve took from its logical when it was added agree with the logical's.
bool slotTookFrom(const TCurveSlot& slot, const TLogical& logical) {
    const auto cut = [](const std::string& text, size_t width) { return text.substr(0, width); };
    return slot.Comment.str() == cut(logical.Note, kCurveNoteWidth) &&
           slot.Unit.str() == cut(logical.Unit, kCurveUnitWidth) && slot.LimitLine1 == logical.HH &&
           slot.LimitLine2 == logical.HI && slot.LimitLine3 == logical.LO && slot.LimitLine4 == logical.LL;
}

// The logicals of the curve's name, and among several the one whose attributes the curve took; 0 when
// none or more than one could be it.
int32_t logicalOfName(const TCurveSlot& slot, const std::string& name) {
    std::vector<int32_t> named;
    for (int32_t n = 1; isListed(n); ++n)
        if (comparableName(LogicalSignals[static_cast<size_t>(n)].Name) == name) named.push_back(n);
    if (named.size() <= 1) return named.empty() ? 0 : named.front();
    int32_t match = 0;
    for (const int32_t n : named) {
        if (!slotTookFrom(slot, LogicalSignals[static_cast<size_t>(n)])) continue;
        if (match != 0) return 0;
        match = n;
    }
    return match;
}

// Logical n, or one it names, refers to a number where no logical stands.
bool refersToNothing(int32_t n, std::vector<bool>& seen) {
    if (!isListed(n)) return true;
    if (seen[static_cast<size_t>(n)]) return false;
    seen[static_cast<size_t>(n)] = true;
    for (const TLogicalRef& ref : FindLogicalRefs(LogicalSignals[static_cast<size_t>(n)].Expression))
        if (refersToNothing(ref.Number, seen)) return true;
    return false;
}

}  // namespace

int32_t FindLogicalSignalByName(std::string_view name) {
    const std::string wanted = comparableName(name);
    if (wanted.empty()) return 0;
    for (int32_t n = 1; isListed(n); ++n)
        if (comparableName(LogicalSignals[static_cast<size_t>(n)].Name) == wanted) return n;
    return 0;
}

namespace {

// The logical of a logical curve; with trustPosition false (a position read from a template, kept from
// before the list may have changed) a logical at that position that carries the name but not what the
// curve took from it gives way to the one logical of the name that does.
int32_t boundLogical(const TCurveSlot& slot, bool trustPosition) {
    if (slot.SourceKind != kLogicalSourceKind || slot.ChannelNumber <= 0) return 0;
    const std::string name = comparableName(slot.Name.str());
    // A curve that keeps no name has nothing but its position to go by.
    if (name.empty()) return slot.ChannelNumber;
    if (!isListed(slot.ChannelNumber) ||
        comparableName(LogicalSignals[static_cast<size_t>(slot.ChannelNumber)].Name) != name)
        return logicalOfName(slot, name);
    if (trustPosition || slotTookFrom(slot, LogicalSignals[static_cast<size_t>(slot.ChannelNumber)]))
        return slot.ChannelNumber;
    const int32_t other = logicalOfName(slot, name);
    return other != 0 ? other : slot.ChannelNumber;
}

}  // namespace

int32_t BoundLogicalOfCurve(const TCurveSlot& slot) {
    return boundLogical(slot, true);
}

TLogicalCurveProblem LogicalCurveProblem(const TCurveSlot& slot) {
    if (slot.SourceKind != kLogicalSourceKind) return TLogicalCurveProblem::None;
    const int32_t logical = BoundLogicalOfCurve(slot);
    if (logical == 0) {
        const bool shared = slot.ChannelNumber > 0 && FindLogicalSignalByName(slot.Name.str()) != 0;
        return shared ? TLogicalCurveProblem::SharedName : TLogicalCurveProblem::Missing;
    }
    std::vector<bool> seen(LogicalSignals.size(), false);
    return refersToNothing(logical, seen) ? TLogicalCurveProblem::DeletedReference : TLogicalCurveProblem::None;
}

bool IsLogicalCurveMissing(const TCurveSlot& slot) {
    return slot.SourceKind == kLogicalSourceKind && BoundLogicalOfCurve(slot) == 0;
}

void BindLogicalCurves(TLogicalPositions positions) {
    // A template applied before anything asked for a logical: the list is read first.
    if (positions == TLogicalPositions::FromTemplate) FormulaHooksInUse().loadLogicalsWhenEmpty();
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= kAreaCount; ++area)
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            TCurveSlot& slot = CurveSlots[area][n];
            const int32_t logical = boundLogical(slot, positions == TLogicalPositions::Current);
            if (logical > 0 && logical != slot.ChannelNumber && logical <= INT16_MAX)
                slot.ChannelNumber = static_cast<int16_t>(logical);
        }
}

}  // namespace qor
