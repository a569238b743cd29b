#pragma once
// The index of the compressed data formats 70, 86 and 88. Every stored channel's samples of a whole file
// are one zlib series; the index at the end of the file (scrambled with XorDescramble as one buffer) holds
// one 25-byte TChannelIndexEntry per series and 22-byte time-list entries. Entries are found by their
// 9-byte key (254, 253, connection number, kind code, channel number); nothing aligns them, so a key is
// looked for at every byte position.
//
// Trailer, the last 4 bytes (u32): formats 86 and 88 the index length L (0 < L <= 25,000,000, the L bytes
// before the trailer); format 70 the file offset P of the index, which runs from P to the trailer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {

inline constexpr size_t kChannelIndexEntryBytes = 25;
inline constexpr size_t kTimeListEntryBytes = 22;
inline constexpr size_t kChannelIndexKeyBytes = 9;
inline constexpr uint8_t kCompressedEntryMarker = 254;
inline constexpr uint8_t kCompressedEntryTag = 253;
inline constexpr uint8_t kTimeListKindCode = 10;
inline constexpr uint32_t kMaxCompressedIndexBytes = 25000000;
inline constexpr size_t kCompressedTrailerBytes = 4;

// One channel's entry in the index of a compressed data file (25 bytes, little-endian).
struct TChannelIndexEntry {
    uint8_t Marker = kCompressedEntryMarker;  // 0
    uint8_t Tag = kCompressedEntryTag;        // 1
    int32_t ConnectionNumber = 0;             // 2..5
    uint8_t KindCode = 0;                     // 6
    int16_t ChannelNumber = 0;                // 7..8
    uint32_t SeriesOffset = 0;                // 9..12  file offset of the channel's series
    int32_t SeriesLength = 0;  // 13..16  bytes of its zlib stream (format 88: the size of the stream buffer)
    float MinValue = 0;        // 17..20  smallest sample
    float MaxValue = 0;        // 21..24  largest sample

    bool operator==(const TChannelIndexEntry&) const = default;
};

TChannelIndexEntry DecodeChannelIndexEntry(const uint8_t* bytes);               // reads 25 bytes
void EncodeChannelIndexEntry(const TChannelIndexEntry& entry, uint8_t* bytes);  // writes 25 bytes

// The 9-byte key of a channel's entry.
std::array<uint8_t, kChannelIndexKeyBytes> ChannelIndexKey(int32_t connectionNumber, uint8_t kindCode,
                                                           int16_t channelNumber);

// Kind code of a value kind (5 number, 7 text, 9 bit) in the index of a format: 70 uses 0, 2 and 1; 86
// and 88 use the value kind itself. False for any other value kind.
bool CompressedKindCode(int16_t format, uint8_t valueKind, uint8_t& kindCode);

// A key found in the index: the entry when the index holds its 25 bytes whole.
struct TIndexKeyMatch {
    bool Complete = false;  // false: the key lies so close to the index end that the entry is cut off
    TChannelIndexEntry Entry;
};

enum class TCompressedIndexState : uint8_t {
    Readable,  // the index was read (it may be empty)
    Damaged,   // the trailer or the index does not fit the file: nothing can be found in it
};

// The keys of one file's index, each with its entries in index order.
struct TCompressedFileIndex {
    TCompressedIndexState State = TCompressedIndexState::Readable;
    std::string Problem;  // what was wrong, for the log (Damaged only)
    int64_t FileSize = 0;
    int64_t IndexStart = 0;  // file offset of the index: every series lies before it
    bool Cut = false;        // the file's end is cut off: only the index's first whole entries are there
    uint32_t IndexBytes = 0;
    std::unordered_map<uint64_t, std::vector<TIndexKeyMatch>> Keys;

    // The entries of a key in index order; empty when the index does not hold it.
    const std::vector<TIndexKeyMatch>& find(int32_t connectionNumber, uint8_t kindCode,
                                            int16_t channelNumber) const;
};

// Reads the trailer and the index of an open compressed file (format 70, 86 or 88) and collects every key.
// When the end of the file is cut off, the whole entries that are left of its index are read (CutIndex.h).
TCompressedFileIndex ReadCompressedFileIndex(int32_t handle, int16_t format);

// The index of opened file `row`, read once per load generation (CurrentSampleLoadGeneration) and kept
// while the row names the same unchanged file; null for a row that is not open.
std::shared_ptr<const TCompressedFileIndex> CompressedIndexOfRow(int row);

// Forgets every kept index (tests, and the closing of data files).
void ClearCompressedIndexCache();

}  // namespace qor
