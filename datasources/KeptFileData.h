#pragma once
// What a reader parsed of an opened file (its block index, say), kept per file row for the rest of one
// sample load, so that a file is parsed once per load however many channels are read from it. A kept item
// serves again only in the same load generation (SampleReader.h) and only while the row still names the
// same unchanged file: a reused row, a replaced or a rewritten file is parsed anew.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleReader.h"

namespace qor {

// The file on disk behind a row: the row's handle, name and format and what fstat says of the handle.
struct TFileIdentity {
    int32_t Handle = 0;
    int16_t Format = 0;
    std::string FileName;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = -1;  // -1: the handle is not open or fstat failed
    int64_t ModifiedNs = 0;

    // Only a file whose state could be taken can be recognised again.
    bool known() const { return Size >= 0; }
    bool operator==(const TFileIdentity&) const = default;
};

TFileIdentity FileIdentityOf(const TOpenedDataFile& file);

// One parsed item per row. Safe to use from several threads of one load.
template <typename TParsed>
class TKeptPerRow {
public:
    using BytesOfFn = size_t (*)(const TParsed&);

    // Keeps the item of every row.
    TKeptPerRow() = default;
    // When the kept items take more than maxBytes together, only the one just asked for stays kept.
    TKeptPerRow(size_t maxBytes, BytesOfFn bytesOf) : maxBytes_(maxBytes), bytesOf_(bytesOf) {}

    // The item kept for the row when it was parsed in this load generation from the same known file;
    // otherwise parse() (returning a shared_ptr to the item) is called and its result kept.
    template <typename TParse>
    std::shared_ptr<const TParsed> get(size_t row, TFileIdentity identity, TParse&& parse) {
        const uint64_t generation = CurrentSampleLoadGeneration();
        const std::lock_guard<std::mutex> lock(lock_);
        if (rows_.size() <= row) rows_.resize(row + 1);
        TKept& kept = rows_[row];
        if (kept.Item && kept.Generation == generation && identity.known() && kept.Identity == identity)
            return kept.Item;
        kept = TKept{generation, std::move(identity), nullptr};
        kept.Item = std::forward<TParse>(parse)();
        limitMemory(row);
        return kept.Item;
    }

    // Forgets every kept item and frees the table.
    void release() {
        const std::lock_guard<std::mutex> lock(lock_);
        std::vector<TKept>().swap(rows_);
    }

private:
    struct TKept {
        uint64_t Generation = 0;
        TFileIdentity Identity;
        std::shared_ptr<const TParsed> Item;
    };

    void limitMemory(size_t keepRow) {
        if (bytesOf_ == nullptr) return;
        size_t total = 0;
        for (const TKept& kept : rows_)
            if (kept.Item) total += bytesOf_(*kept.Item);
        if (total <= maxBytes_) return;
        for (size_t row = 0; row < rows_.size(); ++row)
            if (row != keepRow) rows_[row] = TKept{};
    }

    std::mutex lock_;
    std::vector<TKept> rows_;  // by file row
    size_t maxBytes_ = 0;
    BytesOfFn bytesOf_ = nullptr;
};

}  // namespace qor
