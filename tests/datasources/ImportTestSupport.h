/*
 * Takes a data file apart from its tail and runs one import from plain arguments. The first helper
 * finds the index through the length stored at the very end, descrambles a copy of it and walks
 * its entries; the second fills an import source and passes it to the reader. Neither keeps state
 * between calls.
 */
#pragma once
// The index at the end of an import data file, descrambled, with its channel entries and its time-list
// entry; and the reads of an import as the import commands run them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datasources/CompressedIndex.h"
#include "datasources/CsvImport.h"
#include "datasources/DataFileFixtures.h"
#include "model/Descramble.h"
#include "platform/ByteLayout.h"

namespace qortest::datafile {

struct ImportFileIndex {
    std::vector<qor::TChannelIndexEntry> Entries;
    bool HasTimeEntry = false;
    uint32_t TimeBytes = 0;
    uint32_t TimeOffset = 0;
    size_t IndexBytes = 0;
};

// The stored length does not count its own four bytes: in a 100-byte file with length 40 the index
// is bytes 56 to 95. A file under four bytes gives an empty result.
inline ImportFileIndex ReadImportIndex(const Bytes& file) {
    ImportFileIndex result;
    if (file.size() < 4) return result;
    const uint32_t length = qor::getLE<uint32_t>(file.data(), file.size() - 4);
    if (length + 4 > file.size()) return result;
    Bytes index(file.end() - 4 - length, file.end() - 4);
    qor::XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    result.IndexBytes = index.size();
    size_t at = 0;
    // Byte 6 of an entry holds its kind, so the walk ends at the time list or where less than a
    // whole channel entry is left.
    while (at + qor::kChannelIndexEntryBytes <= index.size() && index[at + 6] != qor::kTimeListKindCode) {
        result.Entries.push_back(qor::DecodeChannelIndexEntry(index.data() + at));
        at += qor::kChannelIndexEntryBytes;
    }
    // Unless exactly one time-list entry is left over, the time fields keep their defaults.
    if (at + qor::kTimeListEntryBytes == index.size()) {
        result.HasTimeEntry = true;
        result.TimeBytes = qor::getLE<uint32_t>(index.data(), at + 13);
        result.TimeOffset = qor::getLE<uint32_t>(index.data(), at + 18);
    }
    return result;
}

inline qor::TImportRead ReadImport(qor::TCsvImportKind kind, std::vector<std::string> files,
                                   double now = 45000.25, double csvTimeBase = 10.0,
                                   uint32_t frameCounter = 0) {
    qor::TImportSource source;
    source.Files = std::move(files);
    source.Now = now;
    source.CsvTimeBase = csvTimeBase;
    source.FrameCounter = frameCounter;
    return qor::ReadCsvImport(kind, source);
}

}  // namespace qortest::datafile
