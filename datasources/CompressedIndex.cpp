/*
 * Turns the scrambled channel index at the end of a compressed data file into a table from
 * connection number, kind code and channel number to the matching entries. The path runs from the
 * trailer through descrambling to a scan for keys; when the trailer does not fit the file or the
 * scan finds no plausible entry, a search for a cut-off index is tried instead. Failure is
 * reported through State and Problem of the returned index. For opened files the result is kept
 * per row under the file's identity.
 */
#include "datasources/CompressedIndex.h"

#include <utility>

#include "datasources/CutIndex.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/KeptFileData.h"
#include "datasources/SampleTarget.h"
#include "model/Descramble.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

// The number takes bits 0..31, the kind 32..39 and the channel 40..55: connection 3, kind 5,
// channel 2 gives 0x20500000003. The unsigned casts keep a negative number from spreading its sign
// over the other fields.
uint64_t PackKey(int32_t connectionNumber, uint8_t kindCode, int16_t channelNumber) {
    return static_cast<uint64_t>(static_cast<uint32_t>(connectionNumber)) |
           (static_cast<uint64_t>(kindCode) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(channelNumber)) << 40);
}

TCompressedFileIndex Damaged(TCompressedFileIndex index, std::string problem) {
    index.State = TCompressedIndexState::Damaged;
    index.Problem = std::move(problem);
    // A failed scan may have stored stray keys; without them find() gives nothing for a damaged
    // index.
    index.Keys.clear();
    return index;
}

// An entry of a known kind whose series (or time list) starts before the index.
bool IsPlausibleEntry(const TChannelIndexEntry& entry, int64_t indexStart) {
    // Codes 0, 1 and 2 are those CompressedKindCode() gives for format 70, and 5, 7 and 9 those
    // for the other formats. The file's format is not consulted, so either set passes.
    switch (entry.KindCode) {
        case 0:
        case 1:
        case 2:
        case 5:
        case 7:
        case 9:
        case kTimeListKindCode:
            return static_cast<int64_t>(entry.SeriesOffset) < indexStart;
        default:
            return false;
    }
}

// Entries follow each other: 25 bytes for a series, 22 for a time list.
size_t CompressedEntryLength(const uint8_t* head, size_t available) {
    if (head[0] != kCompressedEntryMarker || head[1] != kCompressedEntryTag) return 0;
    if (available <= 6) return kChannelIndexEntryBytes;  // the kind is cut off: so is the entry
    return head[6] == kTimeListKindCode ? kTimeListEntryBytes : kChannelIndexEntryBytes;
}

// Where the index lies, from the trailer; false (with the problem) when it cannot lie in this file.
bool LocateIndex(int32_t handle, int16_t format, TCompressedFileIndex& index, std::string& problem) {
    const int64_t size = index.FileSize;
    if (size < static_cast<int64_t>(kCompressedTrailerBytes)) {
        problem = "no index trailer";
        return false;
    }
    uint8_t trailer[kCompressedTrailerBytes] = {};
    if (ReadDataFileAt(handle, size - 4, trailer, sizeof trailer) != sizeof trailer) {
        problem = "index trailer unreadable";
        return false;
    }
    const uint32_t value = getLE<uint32_t>(trailer, 0);
    const int64_t trailerStart = size - 4;
    int64_t length = 0;
    // Format 70 stores where the index starts, the others how long it is. In a file of 1000 bytes
    // the trailer starts at 996, so a value of 900 means start 900 and length 96 in format 70, but
    // start 96 and length 900 otherwise.
    if (format == kFormatCompressed70) {
        if (static_cast<int64_t>(value) > trailerStart) {
            problem = "index offset " + std::to_string(value) + " beyond the file end";
            return false;
        }
        length = trailerStart - static_cast<int64_t>(value);
    } else {
        length = value;
        if (length > trailerStart) {
            problem = "index length " + std::to_string(value) + " larger than the file";
            return false;
        }
    }
    // Checked before any buffer is sized, since a cut file's trailer can read as any number.
    if (length > static_cast<int64_t>(kMaxCompressedIndexBytes)) {
        problem =
            "index length " + std::to_string(length) + " above " + std::to_string(kMaxCompressedIndexBytes);
        return false;
    }
    index.IndexBytes = static_cast<uint32_t>(length);
    index.IndexStart = trailerStart - length;
    return true;
}

}  // namespace

// Needs 25 readable bytes: the last field, a float at 21, ends at byte 24.
TChannelIndexEntry DecodeChannelIndexEntry(const uint8_t* bytes) {
    TChannelIndexEntry entry;
    entry.Marker = bytes[0];
    entry.Tag = bytes[1];
    entry.ConnectionNumber = getLE<int32_t>(bytes, 2);
    entry.KindCode = bytes[6];
    entry.ChannelNumber = getLE<int16_t>(bytes, 7);
    entry.SeriesOffset = getLE<uint32_t>(bytes, 9);
    entry.SeriesLength = getLE<int32_t>(bytes, 13);
    entry.MinValue = getLE<float>(bytes, 17);
    entry.MaxValue = getLE<float>(bytes, 21);
    return entry;
}

// Uses the same positions as DecodeChannelIndexEntry(). Marker and Tag are written as the entry
// holds them, so the caller must have set them.
void EncodeChannelIndexEntry(const TChannelIndexEntry& entry, uint8_t* bytes) {
    bytes[0] = entry.Marker;
    bytes[1] = entry.Tag;
    putLE<int32_t>(bytes, 2, entry.ConnectionNumber);
    bytes[6] = entry.KindCode;
    putLE<int16_t>(bytes, 7, entry.ChannelNumber);
    putLE<uint32_t>(bytes, 9, entry.SeriesOffset);
    putLE<int32_t>(bytes, 13, entry.SeriesLength);
    putLE<float>(bytes, 17, entry.MinValue);
    putLE<float>(bytes, 21, entry.MaxValue);
}

// The result equals the first nine bytes of a descrambled entry with these values.
std::array<uint8_t, kChannelIndexKeyBytes> ChannelIndexKey(int32_t connectionNumber, uint8_t kindCode,
                                                           int16_t channelNumber) {
    std::array<uint8_t, kChannelIndexKeyBytes> key{};
    key[0] = kCompressedEntryMarker;
    key[1] = kCompressedEntryTag;
    putLE<int32_t>(key.data(), 2, connectionNumber);
    key[6] = kindCode;
    putLE<int16_t>(key.data(), 7, channelNumber);
    return key;
}

// For format 70 the value kinds 5, 7 and 9 become 0, 2 and 1, which is not their numeric order. On
// false, kindCode is left as it was.
bool CompressedKindCode(int16_t format, uint8_t valueKind, uint8_t& kindCode) {
    const bool format70 = format == kFormatCompressed70;
    switch (valueKind) {
        case 5:
            kindCode = format70 ? 0 : 5;
            return true;
        case 7:
            kindCode = format70 ? 2 : 7;
            return true;
        case 9:
            kindCode = format70 ? 1 : 9;
            return true;
        default:
            return false;
    }
}

// The reference points into this index and must not outlive it; without a match it refers to a
// shared empty list.
const std::vector<TIndexKeyMatch>& TCompressedFileIndex::find(int32_t connectionNumber, uint8_t kindCode,
                                                              int16_t channelNumber) const {
    static const std::vector<TIndexKeyMatch> kNone;
    const auto found = Keys.find(PackKey(connectionNumber, kindCode, channelNumber));
    return found == Keys.end() ? kNone : found->second;
}

namespace {

// Gathers every key of the descrambled index; how many of its entries could be ones.
size_t CollectCompressedKeys(const std::vector<uint8_t>& bytes, TCompressedFileIndex& index) {
    const size_t length = bytes.size();
    size_t plausible = 0;
    // Moves on byte by byte rather than entry by entry, so the scan needs no entry lengths and a
    // damaged entry does not hide those after it. The limit is written as a sum because length - 9
    // would wrap round for a shorter index.
    for (size_t p = 0; p + kChannelIndexKeyBytes <= length; ++p) {
        if (bytes[p] != kCompressedEntryMarker || bytes[p + 1] != kCompressedEntryTag) continue;
        TIndexKeyMatch match;
        // Measured with the 25 bytes of a series. In an index of 47 bytes with a series at 0 and a
        // 22-byte time list at 25, the time list is not Complete, as 25 + 25 exceeds 47.
        match.Complete = p + kChannelIndexEntryBytes <= length;
        if (match.Complete) {
            // For a time list, the last three bytes decoded here already lie past its 22, so its
            // MaxValue carries no meaning.
            match.Entry = DecodeChannelIndexEntry(bytes.data() + p);
            // An implausible entry is stored all the same; the count only decides whether the
            // bytes are an index at all.
            if (IsPlausibleEntry(match.Entry, index.IndexStart)) ++plausible;
        } else {
            // Only the nine key bytes are sure to be there, so just the key fields are filled.
            match.Entry.ConnectionNumber = getLE<int32_t>(bytes.data(), p + 2);
            match.Entry.KindCode = bytes[p + 6];
            match.Entry.ChannelNumber = getLE<int16_t>(bytes.data(), p + 7);
        }
        const uint64_t key =
            PackKey(match.Entry.ConnectionNumber, match.Entry.KindCode, match.Entry.ChannelNumber);
        // Entries with the same key are all kept, in file order.
        index.Keys[key].push_back(match);
    }
    return plausible;
}

// A file whose end is cut off: the whole entries of its index that are still there, else what was wrong.
TCompressedFileIndex CutOrDamaged(int32_t handle, TCompressedFileIndex index, std::string problem) {
    TCutIndex cut = FindCutIndex(handle, kMaxCompressedIndexBytes, CompressedEntryLength);
    // The caller's problem is reported, not the failed search, so the message names the first
    // thing that went wrong.
    if (!cut.Found) return Damaged(std::move(index), std::move(problem));
    index.Keys.clear();
    // Must be set before the scan below, which judges each entry's offset against it.
    index.IndexStart = cut.Start;
    index.IndexBytes = static_cast<uint32_t>(cut.Bytes.size());
    index.Cut = true;
    if (CollectCompressedKeys(cut.Bytes, index) == 0) return Damaged(std::move(index), std::move(problem));
    return index;
}

}  // namespace

TCompressedFileIndex ReadCompressedFileIndex(int32_t handle, int16_t format) {
    TCompressedFileIndex index;
    index.FileSize = DataFileSize(handle);
    std::string problem;
    if (index.FileSize < 0) return Damaged(std::move(index), "file size unknown");
    if (!LocateIndex(handle, format, index, problem)) return CutOrDamaged(handle, std::move(index), problem);
    if (index.IndexBytes == 0) return index;  // a file without channels

    std::vector<uint8_t> bytes;
    // A read failure ends here as damaged, without the search for a cut index.
    if (!ReadDataFileBytes(handle, index.IndexStart, index.IndexBytes, bytes))
        return Damaged(std::move(index), "index unreadable");
    XorDescramble(bytes.data(), static_cast<int32_t>(bytes.size()));
    // An index without a single entry that could be one is not an index but the bytes of a file whose end
    // was cut off: the trailer then reads as a random length, and a stray 254, 253 may turn up anywhere.
    if (CollectCompressedKeys(bytes, index) == 0)
        return CutOrDamaged(handle, std::move(index), "index holds no entry");
    return index;
}

namespace {

TKeptPerRow<TCompressedFileIndex> KeptIndexes;

}  // namespace

// Null when the row has no file to read or its identity is unknown. A damaged index still comes
// back as an object, so callers must look at State as well.
std::shared_ptr<const TCompressedFileIndex> CompressedIndexOfRow(int row) {
    const TOpenedDataFile* file = OpenedReaderRow(row);
    if (file == nullptr) return nullptr;
    TFileIdentity identity = FileIdentityOf(*file);
    if (!identity.known()) return nullptr;
    return KeptIndexes.get(static_cast<size_t>(row), std::move(identity), [file] {
        return std::make_shared<const TCompressedFileIndex>(
            ReadCompressedFileIndex(file->Handle, file->Format));
    });
}

// An index that a caller still holds through its shared pointer stays alive after this.
void ClearCompressedIndexCache() {
    KeptIndexes.release();
}

}  // namespace qor
