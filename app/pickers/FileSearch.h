#pragma once
// The search of the search picker: data files below a folder whose names meet the picker's conditions.
// Runs off the GUI thread; the walk stops at the hit limit or when the user cancels.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/WorkProgress.h"

namespace qor {

// The kinds of the picker's radio group.
enum class TDataFileKind : uint8_t { Time = 0, Length = 1, All = 2 };
inline constexpr size_t kSearchHitLimit = 1000;

// One row of a picker's file list.
struct TFoundFile {
    std::string Path;         // the file's full path, its name in its stored letter case
    std::string Name;         // the file name alone
    uint32_t Size = 0;        // the low 32 bits of its size
    int64_t ModifiedSec = 0;  // last write, seconds since 1970 (UTC)
};

struct TFileSearchQuery {
    std::string Folder;
    // Conditions 1..3 (group A) and 4..6 (group B), lower case and trimmed; empty ones do not count.
    std::array<std::string, 6> Conditions;
    TDataFileKind Kind = TDataFileKind::All;
    size_t HitLimit = kSearchHitLimit;
};

// The query of the picker's texts: conditions lower-cased and trimmed, the folder trimmed with one
// trailing separator dropped. An empty folder (one character or less) means no search.
TFileSearchQuery MakeFileSearchQuery(const std::string& folder, const std::array<std::string, 6>& conditions,
                                     TDataFileKind kind);

// A lower-case file name of the kind: time files end in ".dat" but not ".len.dat", length files in
// ".len.dat", all data files in ".dat".
bool NameOfKind(const std::string& lowerName, TDataFileKind kind);
// A group matches when the name contains each of its non-empty conditions. With all six empty every name
// matches; with one group empty the other decides; with both filled either suffices.
bool NameMeetsConditions(const std::string& lowerName, const std::array<std::string, 6>& conditions);
// Folders the search passes by: names of exactly two characters that begin with 0, 1 or 2.
bool FolderSkippedBySearch(const std::string& name);

// Walks the folder and its sub-folders. A folder that cannot be read yields nothing. `progress` (may be
// null) counts the folders walked and is asked between entries whether the user cancelled; the rows found
// until then are kept.
std::vector<TFoundFile> SearchDataFiles(const TFileSearchQuery& query, TWorkProgress* progress = nullptr);

// The *.dat files of one folder (not its sub-folders), as the multi-file picker lists them.
std::vector<TFoundFile> ListDataFiles(const std::string& folder);

// Adds candidates to a picked list: no line twice (exact text), at most `limit` lines.
inline constexpr size_t kPickedListLimit = 100;
void AddToPickedList(std::vector<std::string>& lines, const std::vector<std::string>& candidates,
                     size_t limit = kPickedListLimit);

}  // namespace qor
