#pragma once
// Logical signals are named by their place in the list: "[-1:n]" in an expression, the number a logical
// curve keeps. When logicals are deleted or reordered, TLogicalMoves says where each one went, and
// RenumberLogicals carries every such number along, so that each names the same logical as before; a
// reference to a deleted logical becomes "[-1:0]", which names none (the logical that holds it then shows
// an error instead of another logical's values). The pass selector "Hold(x,[-1:1],k)" keeps its place.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/LogicalSignalList.h"

namespace qor {

struct TLogicalMoves {
    std::vector<int32_t> OldAt;      // OldAt[k - 1]: the former number of the logical now at k
    std::vector<int32_t> NewNumber;  // NewNumber[n]: where former logical n stands now, 0 when deleted
    // The new number of former logical n; 0 when it was deleted or n named no logical.
    int32_t operator()(int32_t n) const;
    int32_t Count() const { return static_cast<int32_t>(OldAt.size()); }
};

// The moves that leave the logicals of a list of `count` in the order oldAt names them: oldAt holds
// former numbers (each at most once); a logical it does not hold is deleted.
TLogicalMoves LogicalMoves(int32_t count, const std::vector<int32_t>& oldAt);
// Logical n deleted from a list of `count`.
TLogicalMoves LogicalDeletion(int32_t count, int32_t deleted);

// The text with every numbered reference but the pass selector renumbered ("[-1:" new "]"); a reference
// that named no logical of the list (0, or past its end) and the rest of the text stay as they were.
std::string RenumberLogicalRefs(std::string_view text, const TLogicalMoves& moves);

// The expression texts of a logical that may name other logicals: its members, and its Logicals.ini keys
// (compared in lower case).
inline constexpr std::array<std::string TLogical::*, 10> kLogicalExpressionMembers = {
    &TLogical::Expression, &TLogical::TargetExpr, &TLogical::HeadHiExpr, &TLogical::HeadLoExpr,
    &TLogical::HiExpr,     &TLogical::LoExpr,     &TLogical::TailHiExpr, &TLogical::TailLoExpr,
    &TLogical::HeaderExpr, &TLogical::TailExpr};
bool IsLogicalExpressionKey(std::string_view lowerKey);

// Carries the moves through the program's memory: LogicalSignals reordered (its length kept), every
// reference in every logical's expressions renumbered, and every logical curve's kept number moved with
// its logical (0 when its logical was deleted).
void RenumberLogicals(const TLogicalMoves& moves);

}  // namespace qor
