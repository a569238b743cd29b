/*
 * Turns a new order of the logicals into a map between old and new numbers, then applies it to
 * texts, list and curves. LogicalMoves builds the map, and LogicalDeletion is the case that leaves
 * one number out. RenumberLogicals notes each curve's logical while the old list still stands,
 * rebuilds the list with its texts rewritten, and stores the curves' new numbers last. A map fits
 * only the list it was made for, so applying it twice would move everything again.
 */
#include "formula/LogicalNumbering.h"

#include <array>
#include <cstdint>

#include "datasources/LogicalCurveBinding.h"
#include "datasources/LogicalRefs.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

// The keys of kLogicalExpressionMembers, in the same order.
constexpr std::array<std::string_view, kLogicalExpressionMembers.size()> kExpressionKeys = {
    "expr", "targetexpr", "headhiexpr", "headloexpr", "hiexpr", "loexpr", "tailhiexpr", "tailloexpr",
    "headerexpr", "tailexpr"};

}  // namespace

int32_t TLogicalMoves::operator()(int32_t n) const {
    return n >= 1 && static_cast<size_t>(n) < NewNumber.size() ? NewNumber[static_cast<size_t>(n)] : 0;
}

TLogicalMoves LogicalMoves(int32_t count, const std::vector<int32_t>& oldAt) {
    TLogicalMoves moves;
    moves.NewNumber.assign(static_cast<size_t>(std::max(count, 0)) + 1, 0);
    for (const int32_t old : oldAt) {
        // Numbers outside 1..count and repeats are dropped, so the first mention decides the
        // place. With count 3 and oldAt {1, 3}, NewNumber becomes {0, 1, 0, 2}.
        if (old < 1 || old > count || moves.NewNumber[static_cast<size_t>(old)] != 0) continue;
        moves.OldAt.push_back(old);
        moves.NewNumber[static_cast<size_t>(old)] = moves.Count();
    }
    return moves;
}

TLogicalMoves LogicalDeletion(int32_t count, int32_t deleted) {
    std::vector<int32_t> kept;
    for (int32_t n = 1; n <= count; ++n)
        if (n != deleted) kept.push_back(n);
    return LogicalMoves(count, kept);
}

std::string RenumberLogicalRefs(std::string_view text, const TLogicalMoves& moves) {
    std::string result;
    size_t done = 0;
    for (const TLogicalRef& ref : FindLogicalRefs(text)) {
        // The pass selector keeps its place; a reference that named no logical before names none now
        // either, and keeps the number the user wrote.
        if (ref.PassSelector || ref.Number < 1 || static_cast<size_t>(ref.Number) >= moves.NewNumber.size())
            continue;
        // Copies the untouched text since the last rewritten reference; this relies on the
        // references coming in text order.
        result.append(text.substr(done, ref.Begin - done));
        result.append("[-1:" + std::to_string(moves(ref.Number)) + "]");
        done = ref.End;
    }
    result.append(text.substr(done));
    return result;
}

bool IsLogicalExpressionKey(std::string_view lowerKey) {
    for (const std::string_view key : kExpressionKeys)
        if (key == lowerKey) return true;
    return false;
}

void RenumberLogicals(const TLogicalMoves& moves) {
    // Each curve's logical as it is found before anything moves.
    std::vector<std::pair<TCurveSlot*, int32_t>> curves;
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= kAreaCount; ++area)
        for (int n = 1; n <= kSlotsPerArea; ++n) {
            TCurveSlot& slot = CurveSlots[area][n];
            if (slot.SourceKind != kLogicalSourceKind) continue;
            const int32_t logical = BoundLogicalOfCurve(slot);
            if (logical > 0) curves.emplace_back(&slot, logical);
        }

    // The list never shrinks: after one of three logicals is deleted, entry 3 remains as a default
    // logical while the count is 2.
    std::vector<TLogical> moved(std::max(LogicalSignals.size(), static_cast<size_t>(moves.Count()) + 1));
    if (!LogicalSignals.empty()) moved[0] = LogicalSignals[0];
    for (int32_t k = 1; k <= moves.Count(); ++k) {
        const auto old = static_cast<size_t>(moves.OldAt[static_cast<size_t>(k - 1)]);
        // Moving out is sound because OldAt holds each number once; a repeat would find an emptied
        // logical.
        if (old < LogicalSignals.size()) moved[static_cast<size_t>(k)] = std::move(LogicalSignals[old]);
        for (std::string TLogical::*member : kLogicalExpressionMembers) {
            std::string& text = moved[static_cast<size_t>(k)].*member;
            text = RenumberLogicalRefs(text, moves);
        }
    }
    LogicalSignals = std::move(moved);
    LogicalSignalCount = moves.Count();

    for (auto& [slot, logical] : curves) {
        const int32_t now = moves(logical);
        // A number past the 16-bit range becomes 0 instead of wrapping to another value.
        slot->ChannelNumber = static_cast<int16_t>(now <= INT16_MAX ? now : 0);
    }
}

}  // namespace qor
