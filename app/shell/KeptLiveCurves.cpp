#include "app/shell/KeptLiveCurves.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/TimeStampRevisions.h"
#include "online/OnlineCycle.h"

namespace qor {

namespace {

// The slot's buffer holds a channel's live samples, one time stamp each.
bool holdsLiveChannel(const TCurveSlot& slot) {
    return IsCurveSlotUsed(slot) && slot.SourceKind != kLogicalSourceKind &&
           IsValidBufferIndex(slot.BufferIndex) && EnsureCurveBufferIndex(slot.BufferIndex);
}

// The samples of `from` newer than `newest` appended to `to`, kept in step with their stamps.
template <typename Sample>
void appendNewer(std::vector<Sample>& to, const std::vector<Sample>& from, const std::vector<double>& stamps,
                 double newest) {
    for (size_t i = 0; i < from.size() && i < stamps.size(); ++i)
        if (stamps[i] > newest) to.push_back(from[i]);
}

}  // namespace

std::vector<TKeptLiveCurve> KeepLiveCurves() {
    const TCurveDataLock lock = LockCurveData();
    std::vector<TKeptLiveCurve> kept;
    for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area)
        for (int s = 1; s <= CountedSlots(area); ++s) {
            const TCurveSlot& slot = CurveSlots[area][s];
            if (!holdsLiveChannel(slot)) continue;
            const auto buffer = static_cast<size_t>(slot.BufferIndex);
            TCurveBufferInfo& info = CurveBufferInfos[buffer];
            TKeptLiveCurve curve;
            curve.Area = area;
            curve.Slot = s;
            curve.ConnectionNumber = slot.ConnectionNumber;
            curve.Channel = slot.ChannelNumber;
            curve.ValueKind = slot.ValueKind;
            // Taken, not copied: the buffers are emptied for the job right after.
            curve.Times = std::move(CurveTimes[buffer]);
            CurveTimes[buffer].clear();
            MarkTimeStampsRewritten(CurveTimes[buffer]);
            if (slot.ValueKind == kValueKindText) {
                curve.Texts = std::move(CurveStrings[buffer]);
                CurveStrings[buffer].clear();
            } else {
                curve.Values = std::move(CurveValues[buffer]);
                CurveValues[buffer].clear();
            }
            info.SampleCount = 0;
            curve.DataMax = info.DataMax;
            curve.DataMin = info.DataMin;
            curve.Breaks = LiveBreaksOf(slot.BufferIndex);
            kept.push_back(std::move(curve));
        }
    return kept;
}

void GiveBackLiveCurves(std::vector<TKeptLiveCurve> kept) {
    // A formula's curve starts anew, so that its engine computes it over the given-back history of its
    // sources, not only over what a round since the switch-on read.
    for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area)
        for (int s = 1; s <= CountedSlots(area); ++s) {
            const TCurveSlot& slot = CurveSlots[area][s];
            if (slot.SourceKind != kLogicalSourceKind || !IsValidBufferIndex(slot.BufferIndex) ||
                !EnsureCurveBufferIndex(slot.BufferIndex))
                continue;
            const auto buffer = static_cast<size_t>(slot.BufferIndex);
            CurveValues[buffer].clear();
            CurveTimes[buffer].clear();
            MarkTimeStampsRewritten(CurveTimes[buffer]);
            CurveBufferInfos[buffer].SampleCount = 0;
        }
    for (TKeptLiveCurve& curve : kept) {
        TCurveSlot* slot = CurveSlotAt(curve.Area, curve.Slot);
        if (slot == nullptr || !holdsLiveChannel(*slot) || slot->ConnectionNumber != curve.ConnectionNumber ||
            slot->ChannelNumber != curve.Channel || slot->ValueKind != curve.ValueKind || curve.Times.empty())
            continue;
        const auto buffer = static_cast<size_t>(slot->BufferIndex);
        std::vector<double>& times = CurveTimes[buffer];
        TCurveBufferInfo& info = CurveBufferInfos[buffer];
        const double keptNewest = curve.Times.back();
        const bool text = curve.ValueKind == kValueKindText;
        if (text) {
            appendNewer(curve.Texts, CurveStrings[buffer], times, keptNewest);
            CurveStrings[buffer] = std::move(curve.Texts);
        } else {
            const size_t keptCount = curve.Values.size();
            appendNewer(curve.Values, CurveValues[buffer], times, keptNewest);
            // A bit curve has no range (the read cycle keeps none for it either).
            if (curve.ValueKind != kValueKindBit)
                for (size_t i = keptCount; i < curve.Values.size(); ++i) {
                    curve.DataMax = std::max<double>(curve.DataMax, curve.Values[i]);
                    curve.DataMin = std::min<double>(curve.DataMin, curve.Values[i]);
                }
            CurveValues[buffer] = std::move(curve.Values);
            info.DataMax = curve.DataMax;
            info.DataMin = curve.DataMin;
        }
        // Where the rounds since the switch-on go on: monitoring was off in between.
        const auto firstNewer = std::find_if(times.begin(), times.end(),
                                             [keptNewest](double stamp) { return stamp > keptNewest; });
        const double resumedAt = firstNewer != times.end() ? *firstNewer : keptNewest;
        appendNewer(curve.Times, times, times, keptNewest);
        times = std::move(curve.Times);
        MarkTimeStampsRewritten(times);
        info.SampleCount = static_cast<int32_t>(std::min<size_t>(times.size(), INT32_MAX));
        info.FirstDrawnIndex = -1;
        info.LastDrawnIndex = -1;
        // Its picture was drawn over the emptied buffer: it is drawn anew.
        AreaDirty[static_cast<size_t>(curve.Area)] = 1;
        // It may end past the channel's time line (what the rounds read since the switch-on): the next
        // round dates its newest from there, not from now.
        NoteHistoryGivenBack(slot->BufferIndex);
        PutBackLiveBreaks(slot->BufferIndex, curve.Breaks);
        if (resumedAt > keptNewest)
            NoteLiveBreak(slot->BufferIndex, keptNewest, (resumedAt - keptNewest) * kMsPerDay,
                          slot->SamplePeriodMs, times.front());
    }
}

}  // namespace qor
