#include "datasources/LogicalCurveBinding.h"

#include <algorithm>
#include <string>

#include "datasources/LogicalSignalList.h"
#include "datasources/OnlineState.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr size_t kCurveNameWidth = 160;  // what a curve slot keeps of a name

std::string comparableName(std::string_view name) {
    return LowerAscii(TrimText(name.substr(0, std::min(name.size(), kCurveNameWidth))));
}

bool isListed(int32_t number) {
    return number >= 1 && number <= LogicalSignalCount && static_cast<size_t>(number) < LogicalSignals.size();
}

}  // namespace

int32_t FindLogicalSignalByName(std::string_view name) {
    const std::string wanted = comparableName(name);
    if (wanted.empty()) return 0;
    for (int32_t n = 1; isListed(n); ++n)
        if (comparableName(LogicalSignals[static_cast<size_t>(n)].Name) == wanted) return n;
    return 0;
}

int32_t BoundLogicalOfCurve(const TCurveSlot& slot) {
    if (slot.SourceKind != kLogicalSourceKind) return 0;
    const std::string name = comparableName(slot.Name.str());
    // A curve that keeps no name has nothing but its position to go by.
    if (name.empty()) return std::max<int32_t>(slot.ChannelNumber, 0);
    // Two logicals may share a name; the one the curve was added from is kept while it is still there.
    if (isListed(slot.ChannelNumber) &&
        comparableName(LogicalSignals[static_cast<size_t>(slot.ChannelNumber)].Name) == name)
        return slot.ChannelNumber;
    return FindLogicalSignalByName(name);
}

bool IsLogicalCurveMissing(const TCurveSlot& slot) {
    return slot.SourceKind == kLogicalSourceKind && BoundLogicalOfCurve(slot) == 0;
}

void BindLogicalCurves() {
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= kAreaCount; ++area)
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            TCurveSlot& slot = CurveSlots[area][n];
            const int32_t logical = BoundLogicalOfCurve(slot);
            if (logical > 0 && logical != slot.ChannelNumber && logical <= INT16_MAX)
                slot.ChannelNumber = static_cast<int16_t>(logical);
        }
}

}  // namespace qor
