#pragma once
// The same-compare collection: "Add x1~x2 to same compare data" keeps, set by set, the samples of every
// shown curve between the cursors; "Save same compare data to data file..." writes all sets as one data
// file (one pseudo-connection per set, numbered from 1) and empties the collection.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/ImportDataFile.h"

namespace qor {

inline constexpr int32_t kSameCompareKind = 25;

class TSameCompareData {
public:
    // A new set of the samples whose time lies in [t1, t2] (ordered here); `note` is the note of connection
    // 1 of the configuration (may be empty). Each channel's record keeps the set's minimum in LL and its
    // maximum in HH (number and bit curves).
    void AddSet(double t1, double t2, const std::string& note, bool realtimeData);
    bool empty() const { return sets_.empty(); }
    size_t size() const { return sets_.size(); }
    const std::vector<TImportConnection>& sets() const { return sets_; }
    // The data file of all sets.
    TImportData DataFile(double startTime, double timeBaseMs, uint32_t frameCount) const;
    void clear() { sets_.clear(); }

private:
    std::vector<TImportConnection> sets_;
};

// The collection of the main window.
extern TSameCompareData SameCompareCollection;

}  // namespace qor
