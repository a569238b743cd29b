/*
 * Walks a folder tree depth first and collects the data files whose names meet a kind and two
 * optional groups of conditions. MakeFileSearchQuery normalises the user's texts once, and the
 * recursion started by SearchDataFiles appends to a single list, so the hit limit holds for the
 * whole search. Names are lower-cased for the tests, while the rows keep the stored case.
 * ListDataFiles is the plain listing of one folder, and AddToPickedList merges chosen paths into
 * an existing list.
 */
#include "app/pickers/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "model/SafeParse.h"

namespace qor {

namespace {

bool endsWith(const std::string& text, const char* tail) {
    const std::string_view end(tail);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An empty group returns true, so `filled` tells the caller whether a condition stands behind that
// result.
bool groupMatches(const std::string& name, const std::string* conditions, bool& filled) {
    filled = false;
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        if (conditions[i].empty()) continue;
        filled = true;
        if (name.find(conditions[i]) == std::string::npos) all = false;
    }
    return all;
}

struct TDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The row of a file, its size and time from the file itself.
bool foundFileAt(const std::string& path, const std::string& name, TFoundFile& row) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A file of 5368709120 bytes (5 GiB) is therefore kept as 1073741824.
    row = {path, name, static_cast<uint32_t>(info.st_size & 0xFFFFFFFFu),
           static_cast<int64_t>(info.st_mtime)};
    return true;
}

// The entry's kind without a stat where the folder listing tells it.
bool entryIsFolder(const std::string& path, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // DT_UNKNOWN tells nothing, and DT_LNK nothing about the target, so these two need the stat.
    // It follows the link, which means a link to a folder is walked.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void searchFolder(const TFileSearchQuery& query, const std::string& folder, TWorkProgress* progress,
                  std::vector<TFoundFile>& rows) {
    const std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (dir == nullptr) return;
    if (progress != nullptr) progress->advance();
    while (const dirent* entry = readdir(dir.get())) {
        // Tested before each entry, also after coming back from a sub-folder, so a cancel or a
        // full list ends the outer levels too.
        if ((progress != nullptr && progress->cancelled()) || rows.size() >= query.HitLimit) return;
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || TrimText(name).empty()) continue;
        const std::string path = folder + "/" + name;
        if (entryIsFolder(path, *entry)) {
            if (!FolderSkippedBySearch(name)) searchFolder(query, path, progress, rows);
            continue;
        }
        const std::string lower = LowerAscii(name);
        // The name is tested before the stat in foundFileAt, so files that do not match cost no
        // further file access.
        if (!NameOfKind(lower, query.Kind) || !NameMeetsConditions(lower, query.Conditions)) continue;
        TFoundFile row;
        if (foundFileAt(path, name, row)) rows.push_back(std::move(row));
    }
}

}  // namespace

TFileSearchQuery MakeFileSearchQuery(const std::string& folder, const std::array<std::string, 6>& conditions,
                                     TDataFileKind kind) {
    TFileSearchQuery query;
    query.Folder = TrimText(folder);
    // "/data/" becomes "/data", while "/" keeps its one character and SearchDataFiles then returns
    // no rows.
    if (query.Folder.size() > 1 && (query.Folder.back() == '/' || query.Folder.back() == '\\'))
        query.Folder.pop_back();
    for (size_t i = 0; i < conditions.size(); ++i) query.Conditions[i] = LowerAscii(TrimText(conditions[i]));
    query.Kind = kind;
    return query;
}

bool NameOfKind(const std::string& lowerName, TDataFileKind kind) {
    switch (kind) {
        case TDataFileKind::Time:
            return endsWith(lowerName, ".dat") && !endsWith(lowerName, ".len.dat");
        case TDataFileKind::Length:
            return endsWith(lowerName, ".len.dat");
        default:
            return endsWith(lowerName, ".dat");
    }
}

bool NameMeetsConditions(const std::string& lowerName, const std::array<std::string, 6>& conditions) {
    bool filledA = false, filledB = false;
    const bool a = groupMatches(lowerName, conditions.data(), filledA);
    const bool b = groupMatches(lowerName, conditions.data() + 3, filledB);
    // With "ab" in group A and "cd" in group B, "xcd.dat" matches through B. An unfilled group
    // must stay out of this "or": its result is true and would let every name pass.
    if (filledA && filledB) return a || b;
    if (filledA) return a;
    if (filledB) return b;
    return true;
}

bool FolderSkippedBySearch(const std::string& name) {
    // "07" and "1s" are passed by; "31", "10s" and "2024" are walked. The folder the search starts
    // from is not tested.
    return name.size() == 2 && name[0] >= '0' && name[0] <= '2';
}

std::vector<TFoundFile> SearchDataFiles(const TFileSearchQuery& query, TWorkProgress* progress) {
    std::vector<TFoundFile> rows;
    if (query.Folder.size() <= 1) return rows;
    searchFolder(query, query.Folder, progress, rows);
    return rows;
}

std::vector<TFoundFile> ListDataFiles(const std::string& folder) {
    std::vector<TFoundFile> rows;
    const std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (dir == nullptr) return rows;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!endsWith(LowerAscii(name), ".dat")) continue;
        TFoundFile row;
        // A folder named "x.dat" gets this far and is dropped by the regular-file test.
        if (foundFileAt(folder + "/" + name, name, row)) rows.push_back(std::move(row));
    }
    // readdir promises no order. The sort compares bytes, so "B.dat" comes before "a.dat".
    std::sort(rows.begin(), rows.end(),
              [](const TFoundFile& a, const TFoundFile& b) { return a.Name < b.Name; });
    return rows;
}

void AddToPickedList(std::vector<std::string>& lines, const std::vector<std::string>& candidates,
                     size_t limit) {
    for (const std::string& candidate : candidates) {
        if (lines.size() >= limit) return;
        // Searching the growing list also drops a path that occurs twice among the candidates.
        if (std::find(lines.begin(), lines.end(), candidate) == lines.end()) lines.push_back(candidate);
    }
}

}  // namespace qor
