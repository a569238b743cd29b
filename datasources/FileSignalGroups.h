#pragma once
// The signal groups of one opened data file (side-by-side opening): per group kind, one group
// pseudo-connection per group name, holding copies of the member channels of the file's own connection
// table. Kept in the row's FileGroups and counted in its GroupCounts.
#include <cstdint>

namespace qor {

// Group kinds with a hierarchy tree instead of a group list; they have no file groups.
inline constexpr int kCodeNameTreeKind3 = 13;
inline constexpr int kCodeNameTreeKind2 = 15;

// Builds the groups of one kind (0..15) for row `row` of OpenedDataFiles, replacing that kind's groups of
// the row. A channel whose Group text is not blank first gets the kind-0 bit in its GFlag. Every channel
// whose GFlag holds the bit of the kind joins the group named by its Group text (found or created by name,
// in order of first appearance) as a copy whose jPort and jCH name its source connection and channel.
// Does nothing for a row outside the array, the kinds 13 and 15 (and kinds outside 0..15), or a file
// without connections.
void BuildFileSignalGroups(int row, int kind);

}  // namespace qor
