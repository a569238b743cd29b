#pragma once
// Finding signals: the text search of the find dialog over the node texts of a tree (four directions) and
// the two-keyword search of the search page over nine text fields of every channel, which fills the result
// tree grouped by connection. Texts are 8-bit (GBK for the Chinese languages): letters are folded to lower
// case only where they are single-byte characters, and a hit never starts inside a double-byte character.
#include <string>
#include <string_view>

#include "model/Systems.h"
#include "signals/SignalTreeNode.h"

namespace qor {

// ASCII letters lower-cased; the trail bytes of double-byte characters are kept as they are.
std::string FoldAnsiCase(std::string_view text);
// True when the text holds `key` (a FoldAnsiCase result) without regard to the case of its single-byte
// letters, starting at a character boundary. An empty key is found nowhere.
bool ContainsFoldedKey(std::string_view text, std::string_view key);

// Directions of the find: 0 from the top, 1 next, 2 previous, 3 from the end.
enum TFindMode : int16_t { kFindFromTop = 0, kFindNext = 1, kFindPrevious = 2, kFindFromEnd = 3 };
// The first node of the walk whose text contains `text` regardless of letter case; modes 1 and 2 start
// beside `selected` and find nothing without it. nullptr when nothing matches.
TTreeNode* FindNodeByText(const TSignalTree& tree, std::string_view text, int mode,
                          const TTreeNode* selected);

// One channel against up to two folded keywords: with `all` every non-empty keyword must occur in one of
// the nine fields (Name, Adr/note, Field, CodeA, NameA, CodeB, NameB, CodeC, NameC), otherwise one
// suffices. False when both keywords are empty.
bool ChannelMatchesKeywords(const TChannelRecord& channel, std::string_view key1, std::string_view key2,
                            bool all);

// The search page's search: fills the result tree with every matching channel of the configuration (or,
// with data files side by side, of every opened file), grouped by connection. Nothing happens when both
// keywords are empty after trimming. Returns the number of channels listed.
int SearchSignals(TSignalTree& results, std::string_view keyword1, std::string_view keyword2, bool all);

}  // namespace qor
