/*
 * Finds where a signal's sample blocks lie, using the block index at the end of a data file, and
 * decodes the records and block addresses of the older chained formats. BlockIndexOfFile supplies
 * a file's index, read normally or recovered when its end is missing. Whichever way the bytes
 * arrive, collectKeys maps each possible key to its positions. A reader then builds a key, takes
 * its candidates from positionsOf, has entryAt work out each entry's layout and fetches the
 * offsets with blockOffset. The chain functions at the end share no state with the index.
 */
#include "datasources/SampleBlocks.h"

#include <cmath>
#include <cstring>

#include "datasources/CutIndex.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/KeptFileData.h"
#include "datasources/LostBlockIndex.h"
#include "datasources/OpenedDataFiles.h"
#include "model/BcdDateTime.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

constexpr size_t kBcdBytes = 8;
// The common pattern of a time-stamp list entry after its marker: 253, four number bytes, 10, six zeros.
constexpr size_t kTimeListPatternBytes = 12;
// Counts from the marker to the end of an offset that starts at byte 18: 18 + 4 = 22. An entry
// with the wide marker needs one byte more, which findTimeStampList tests separately.
constexpr uint32_t kMinTimeListEntrySpan = 22;
// Half a millisecond, in days: the tolerance of the no-time comparison.
constexpr double kHalfMillisecond = 0.5 / kMsPerDay;

// BCD times are compared as doubles, so an exact comparison could miss a match through rounding.
bool IsNoTime(const uint8_t* bcd) {
    return std::fabs(BcdToDateTime(bcd) - NullTime) < kHalfMillisecond;
}

}  // namespace

// ---- Keys ----

int IndexKeyWidth(int16_t format) {
    // Counts the key bytes before the channel: tag, connection number (2 bytes in format 32, 4 in
    // the others) and kind code. The whole key is two bytes longer, 6 or 8.
    return format == kFormatBinary32 ? 4 : 6;
}

uint8_t SignalKindCode(int16_t format, uint8_t valueKind, uint16_t connectionTypeCode) {
    if (format == kFormatBinary80) {
        if (valueKind == 9) return kKind80Bit;
        if (valueKind == 7) return kKind80Text;
        return kKind80Number;
    }
    // Bits and texts are settled before the connection type is looked at, so types 0 and 3 change
    // only the numbers of format 32.
    if (valueKind == 9) return kKindOldBit;
    if (valueKind == 7) return kKindOldText;
    if (format == kFormatBinary32 && (connectionTypeCode == 0 || connectionTypeCode == 3))
        return kKind32Int16;
    return kKindOldFloat;
}

TSignalKey BuildSignalKey(int16_t format, int32_t connectionNumber, uint8_t kindCode, int16_t channel) {
    TSignalKey key;
    size_t at = 0;
    key.Bytes[at++] = kIndexKeyTag;
    if (format == kFormatBinary32) {
        // Format 32 stores the low 16 bits of the connection number with the high byte first, the
        // others all four bytes with the low byte first: connection 258 is 1, 2 here and 2, 1, 0,
        // 0 below.
        key.Bytes[at++] = static_cast<uint8_t>((connectionNumber >> 8) & 0xFF);
        key.Bytes[at++] = static_cast<uint8_t>(connectionNumber & 0xFF);
    } else {
        putLE<int32_t>(key.Bytes.data(), at, connectionNumber);
        at += 4;
    }
    key.Bytes[at++] = kindCode;
    putLE<int16_t>(key.Bytes.data(), at, channel);
    at += 2;
    key.Length = static_cast<uint8_t>(at);
    return key;
}

// ---- The index ----

uint64_t TBlockIndex::packKey(const uint8_t* bytes, size_t length) {
    uint64_t packed = 0;
    for (size_t i = 0; i < length; ++i) packed |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return packed;
}

void TBlockIndex::clear() {
    status_ = TIndexStatus::NotRead;
    start_ = 0;
    bytes_.clear();
    positions_.clear();
    rebuilt_ = false;
    cut_ = false;
    unplacedSignals_ = 0;
    placedSignals_ = 0;
}

void TBlockIndex::adopt(std::vector<uint8_t> descrambled, int64_t blocksEnd, int32_t unplacedSignals,
                        int32_t placedSignals) {
    // This leaves keyWidth_ as the earlier read set it, and collectKeys below cuts the keys by
    // that width. The bytes must come in already descrambled, as nothing here does it.
    clear();
    bytes_ = std::move(descrambled);
    start_ = blocksEnd;
    rebuilt_ = true;
    unplacedSignals_ = unplacedSignals;
    placedSignals_ = placedSignals;
    collectKeys();
    status_ = TIndexStatus::Ok;
}

size_t TBlockIndex::memoryBytes() const {
    // Capacities are counted instead of sizes, since reserved memory is held as well; the sum is
    // an estimate that KeptBlockIndexes weighs against its limit.
    size_t total = bytes_.capacity();
    for (const auto& [key, list] : positions_) total += sizeof(key) + list.capacity() * sizeof(uint32_t) + 32;
    return total;
}

// Works backwards from the end of the file: the trailer comes last, its first four bytes give the
// index length, and the index ends where the trailer begins. Each failure has its own status, and
// keyWidth_ is set before any of them, so readCut and adopt can still use it.
TIndexStatus TBlockIndex::read(int32_t handle, int16_t format) {
    clear();
    keyWidth_ = IndexKeyWidth(format);
    const int64_t size = DataFileSize(handle);
    if (size < 0) return status_ = TIndexStatus::NotRead;
    if (size < static_cast<int64_t>(kTrailerBytes)) return status_ = TIndexStatus::TrailerMissing;
    uint8_t trailer[kTrailerBytes];
    if (ReadDataFileAt(handle, size - static_cast<int64_t>(kTrailerBytes), trailer, kTrailerBytes) !=
        kTrailerBytes)
        return status_ = TIndexStatus::ReadFailed;
    const uint32_t length = getLE<uint32_t>(trailer, 0);
    // The length is checked before the buffer is sized, so a damaged trailer cannot cause a huge
    // allocation.
    if (length <= kMinBlockIndexBytes || length > kMaxBlockIndexBytes)
        return status_ = TIndexStatus::LengthOutOfRange;
    const int64_t start = size - static_cast<int64_t>(kTrailerBytes) - length;
    if (start < 0) return status_ = TIndexStatus::IndexOutsideFile;
    bytes_.resize(length);
    if (ReadDataFileAt(handle, start, bytes_.data(), length) != length) {
        // A partly read index is dropped so that no keys are ever taken from it.
        bytes_.clear();
        return status_ = TIndexStatus::ReadFailed;
    }
    // The keys can be recognized only in the descrambled bytes, so this has to come before
    // collectKeys.
    XorDescramble(bytes_.data(), static_cast<int32_t>(length));
    start_ = start;
    collectKeys();
    return status_ = TIndexStatus::Ok;
}

namespace {

// An entry of the block index: its key, date-time and block count, then four bytes per block. The kind codes
// are the ones of every block format and the time lists.
size_t BlockEntryLength(const uint8_t* head, size_t available, int keyWidth) {
    // Returns the length of the entry at head, or 0 when none can start there; the caller must
    // supply at least two bytes. The marker takes byte 0 and the key starts at byte 1, so with key
    // width 6 the kind is at byte 6 and the count at 1 + 8 + 8 = 17. Three blocks then make 17 + 1
    // + 12 = 30 bytes, or 31 with a two-byte count.
    if (head[1] != kIndexKeyTag) return 0;
    const size_t kindAt = static_cast<size_t>(keyWidth);
    const size_t countAt = static_cast<size_t>(keyWidth) + 11;
    const bool wide = head[0] == kWideBlockCountMarker;
    if (available > kindAt) {
        switch (head[kindAt]) {
            case kKindOldBit:
            case kKind32Int16:
            case kKindOldFloat:
            case kKindOldText:
            case kKind80Number:
            case kKind80Text:
            case kKind80Bit:
            case kTimeStampListKind:
                break;
            default:
                return 0;
        }
    }
    // The length returned here is larger than what is available, which tells a cut entry from a
    // wrong one (0).
    if (available < countAt + (wide ? 2 : 1)) return countAt + 2;  // its count is cut off: so is the entry
    const size_t blocks = wide ? getLE<uint16_t>(head, countAt) : head[countAt];
    return countAt + (wide ? 2 : 1) + blocks * 4;
}
// Fixes the key width, since the function handed to FindCutIndex takes only the head and the
// available bytes.
size_t BlockEntryLength4(const uint8_t* head, size_t available) {
    return BlockEntryLength(head, available, 4);
}
size_t BlockEntryLength6(const uint8_t* head, size_t available) {
    return BlockEntryLength(head, available, 6);
}

}  // namespace

// Uses the key width left by read, so read must have run first. When nothing is found the index
// stays just as read left it.
bool TBlockIndex::readCut(int32_t handle) {
    TCutIndex found =
        FindCutIndex(handle, kMaxBlockIndexBytes, keyWidth_ == 4 ? BlockEntryLength4 : BlockEntryLength6);
    if (!found.Found) return false;
    const int keyWidth = keyWidth_;
    clear();
    keyWidth_ = keyWidth;
    bytes_ = std::move(found.Bytes);
    start_ = found.Start;
    cut_ = true;
    collectKeys();
    status_ = TIndexStatus::Ok;
    return true;
}

// Every position whose next byte is the key tag is a candidate of the key that follows it.
void TBlockIndex::collectKeys() {
    const size_t keyBytes = static_cast<size_t>(keyWidth_) + 2;
    const uint8_t* data = bytes_.data();
    // Steps byte by byte instead of entry by entry, so a tag value inside a time or an offset also
    // yields a candidate; a hit is no proof of an entry. The stored position is that of the
    // marker, one before the key, and each list is in ascending order.
    for (size_t e = 0; e + 1 + keyBytes <= bytes_.size(); ++e) {
        if (data[e + 1] != kIndexKeyTag) continue;
        positions_[packKey(data + e + 1, keyBytes)].push_back(static_cast<uint32_t>(e));
    }
}

// The index of a file whose end is missing: its trailer is not there, or what stands there is no index
// (every index begins with an entry, the key tag at its second byte).
bool IndexLostAtEnd(const TBlockIndex& index) {
    return index.status() != TIndexStatus::Ok || index.length() < 2 || index.bytes()[1] != kIndexKeyTag;
}

const std::vector<uint32_t>& TBlockIndex::positionsOf(const TSignalKey& key) const {
    static const std::vector<uint32_t> none;
    // A key built for a format of the other width can match nothing. The returned list belongs to
    // the index and is valid only until the index is cleared or filled again.
    if (key.Length != keyWidth_ + 2) return none;
    const auto found = positions_.find(packKey(key.Bytes.data(), key.Length));
    return found == positions_.end() ? none : found->second;
}

bool TBlockIndex::entryAt(uint32_t position, TIndexEntry& entry) const {
    const uint64_t length = bytes_.size();
    const uint64_t e = position;
    // The size is tested first because the unsigned subtraction would wrap around for a short
    // index.
    if (length < kIndexEntryTailBytes || e > length - kIndexEntryTailBytes) return false;
    // Skips the marker, the key bytes before the channel and the two channel bytes: with width 6
    // the time starts at byte 9, the count at 17 and the offsets at 18, or at 19 with a wide
    // count.
    const uint64_t timeAt = e + static_cast<uint64_t>(keyWidth_) + 3;
    const uint64_t countAt = timeAt + kBcdBytes;
    const bool wide = bytes_[e] == kWideBlockCountMarker;
    const uint64_t firstOffsetAt = countAt + (wide ? 2 : 1);
    if (firstOffsetAt > length) return false;
    entry.Position = position;
    entry.Marker = bytes_[e];
    entry.NoTime = IsNoTime(bytes_.data() + timeAt);
    entry.DeclaredBlocks = wide ? getLE<uint16_t>(bytes_.data(), countAt) : bytes_[countAt];
    entry.FirstOffsetAt = static_cast<uint32_t>(firstOffsetAt);
    // An entry may declare more offsets than the index holds: with 10 declared and 30 bytes left,
    // 30 / 4 gives 7 listed blocks.
    const uint64_t room = (length - firstOffsetAt) / 4;
    entry.ListedBlocks = static_cast<uint32_t>(std::min<uint64_t>(entry.DeclaredBlocks, room));
    return true;
}

// There is no range check here: k must be below the entry's ListedBlocks.
uint32_t TBlockIndex::blockOffset(const TIndexEntry& entry, uint32_t k) const {
    return getLE<uint32_t>(bytes_.data(), entry.FirstOffsetAt + static_cast<size_t>(k) * 4);
}

bool TBlockIndex::findTimeStampList(int32_t connectionNumber, uint32_t& listBytes,
                                    uint32_t& listOffset) const {
    std::array<uint8_t, kTimeListPatternBytes> pattern{};
    pattern[0] = kIndexKeyTag;
    putLE<int32_t>(pattern.data(), 1, connectionNumber);
    pattern[5] = kTimeStampListKind;
    const size_t keyBytes = static_cast<size_t>(keyWidth_) + 2;
    const auto found = positions_.find(packKey(pattern.data(), keyBytes));
    if (found == positions_.end()) return false;
    const uint64_t length = bytes_.size();
    for (const uint32_t p : found->second) {
        // The positions ascend, so once one lies too near the end all later ones do too.
        if (p + 1 + kTimeListPatternBytes > length) break;
        // The map compared only the key; the zeros behind it are checked here.
        if (std::memcmp(bytes_.data() + p + 1, pattern.data(), kTimeListPatternBytes) != 0) continue;
        // The first position with the whole pattern is the list's entry, whatever follows.
        if (length - p < kMinTimeListEntrySpan) return false;
        const size_t offsetAt = p + (bytes_[p] == kWideBlockCountMarker ? 19 : 18);
        if (offsetAt + 4 > length) return false;
        // In a time list with key width 6 the last four bytes of the date-time place (13 to 16)
        // hold the list's length, and the first block offset holds its position.
        listBytes = getLE<uint32_t>(bytes_.data(), p + 13);
        listOffset = getLE<uint32_t>(bytes_.data(), offsetAt);
        // A length of 0 counts as no list, though both outputs have been written by then.
        return listBytes != 0;
    }
    return false;
}

// ---- The index of each opened file, kept for one load ----

namespace {

// More than this in all kept indexes and only the one in use is kept.
constexpr size_t kMaxKeptIndexBytes = 32u << 20;

TKeptPerRow<TBlockIndex> KeptBlockIndexes(kMaxKeptIndexBytes,
                                          [](const TBlockIndex& index) { return index.memoryBytes(); });

}  // namespace

std::shared_ptr<const TBlockIndex> BlockIndexOfFile(int row) {
    // A row that is out of range gets this shared unread index, so callers need not test for null
    // but must look at the status.
    static const auto notRead = std::make_shared<const TBlockIndex>();
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return notRead;
    const TOpenedDataFile& file = OpenedDataFiles[static_cast<size_t>(row)];
    return KeptBlockIndexes.get(static_cast<size_t>(row), FileIdentityOf(file), [&file] {
        auto index = std::make_shared<TBlockIndex>();
        index->read(file.Handle, file.Format);
        // The recovery steps run in order and each only if the one before failed: the regular
        // index, then the remains of a cut one, then a rebuild for format 80 alone. If all fail,
        // the index is returned as read left it.
        if (IndexLostAtEnd(*index) && !index->readCut(file.Handle) && file.Format == kFormatBinary80) {
            TLostIndexRebuild rebuilt = RebuildLostBlockIndex(file);
            if (rebuilt.Rebuilt)
                index->adopt(std::move(rebuilt.Index), rebuilt.BlocksEnd, rebuilt.UnplacedSignals,
                             rebuilt.PlacedSignals);
        }
        return index;
    });
}

void ReleaseBlockIndexes() {
    KeptBlockIndexes.release();
}

// ---- Sample blocks ----

size_t RecordBytes(TRecordForm form) {
    switch (form) {
        case TRecordForm::Bit:
            return 2;
        case TRecordForm::Int16:
            return 3;
        case TRecordForm::Float:
            return 5;
        case TRecordForm::Text:
            return 2 + kMaxTextSampleChars;
    }
    return 5;
}

// Full Bit and Float blocks are equally large: 7500 records of 2 bytes and 3000 of 5 bytes both
// make 15000 bytes. For the other two forms the limit is the largest 16-bit number.
uint32_t MaxBlockRecords(TRecordForm form) {
    switch (form) {
        case TRecordForm::Bit:
            return 7500;
        case TRecordForm::Float:
            return 3000;
        case TRecordForm::Int16:
        case TRecordForm::Text:
            return 65535;
    }
    return 3000;
}

// The value kind alone decides bits and texts; the kind code only separates 16-bit numbers from
// floats.
TRecordForm RecordFormOf(uint8_t valueKind, uint8_t kindCode) {
    if (valueKind == 9) return TRecordForm::Bit;
    if (valueKind == 7) return TRecordForm::Text;
    return kindCode == kKind32Int16 ? TRecordForm::Int16 : TRecordForm::Float;
}

// ---- Block chains of the formats 19 and 20 ----

bool ChainRecordTypeOf(std::string_view typeName, int16_t format, TChainRecordType& type) {
    struct TNamedType {
        std::string_view Name;
        TChainRecordType Type;
    };
    static constexpr TNamedType kTypes[] = {
        {"REAL", TChainRecordType::Real},   {"DINT", TChainRecordType::Dint},
        {"DWORD", TChainRecordType::Dword}, {"INT", TChainRecordType::Int},
        {"WORD", TChainRecordType::Word},
    };
    // Names must match exactly, including upper case. On false, type keeps its former value.
    for (const TNamedType& named : kTypes) {
        if (typeName == named.Name) {
            type = named.Type;
            return true;
        }
    }
    if (typeName == "BIT") {
        // The name BIT alone is ambiguous: its record has two bytes in format 20 and one byte
        // otherwise.
        type = format == kFormatText20 ? TChainRecordType::Bit20 : TChainRecordType::Bit19;
        return true;
    }
    return false;
}

size_t ChainRecordBytes(TChainRecordType type) {
    switch (type) {
        case TChainRecordType::Real:
        case TChainRecordType::Dint:
        case TChainRecordType::Dword:
            return 5;
        case TChainRecordType::Int:
        case TChainRecordType::Word:
            return 3;
        case TChainRecordType::Bit19:
            return 1;
        case TChainRecordType::Bit20:
            return 2;
    }
    return 5;
}

// Splits a record into its value and the number of samples it stands for. The caller must supply
// ChainRecordBytes(type) bytes, as no length is checked.
TChainRecord DecodeChainRecord(TChainRecordType type, const uint8_t* record, uint8_t periodRatio) {
    uint32_t runs = 0;
    TChainRecord decoded;
    switch (type) {
        case TChainRecordType::Real:
            runs = record[0];
            decoded.Value = getLE<float>(record, 1);
            break;
        case TChainRecordType::Dint:
            // The count is stored with 128 added; a byte below 128 adds nothing.
            runs = record[0] >= 128 ? record[0] - 128u : 0u;
            decoded.Value = getLE<int32_t>(record, 1);
            break;
        case TChainRecordType::Dword:
            runs = record[0] >= 128 ? record[0] - 128u : 0u;
            decoded.Value = getLE<uint32_t>(record, 1);
            break;
        case TChainRecordType::Int:
            runs = record[0];
            decoded.Value = getLE<int16_t>(record, 1);
            break;
        case TChainRecordType::Word:
            runs = record[0];
            decoded.Value = getLE<uint16_t>(record, 1);
            break;
        case TChainRecordType::Bit19:
            // One byte holds both parts: 0x85 is the value 1 for 5 periods.
            runs = record[0] & 0x7Fu;
            decoded.Value = (record[0] & 0x80u) != 0 ? 1 : 0;
            break;
        case TChainRecordType::Bit20: {
            const uint16_t word = getLE<uint16_t>(record, 0);
            // The low 14 bits are the count and the top bit is the value, while bit 14 is ignored:
            // 0x8005 gives the value 1 and the count 5.
            runs = word & 0x3FFFu;
            decoded.Value = (word & 0x8000u) != 0 ? 1 : 0;
            break;
        }
    }
    // The count is in periods, so 5 with a ratio of 2 gives 10 samples; a ratio of 0 gives none.
    decoded.SampleCount = runs * periodRatio;
    return decoded;
}

// Brings a short address to 17 characters, an O and 16 digits, by putting zeros after the O: "O1A"
// becomes O, fourteen zeros and 1A. The first character of a short value is replaced by O whatever
// it was, and the digits are not checked. The value must not point into address, which is
// overwritten before the value is copied.
bool NormalizeBlockAddressText(std::string_view value, std::string& address) {
    constexpr size_t kAddressChars = 17;
    if (value.size() >= 1 && value.size() <= 16) {
        address.assign(kAddressChars - value.size() + 1, '0');
        address[0] = 'O';
        address.append(value.substr(1));
    } else {
        // An empty or longer text is taken over unchanged and passes only if it already has the
        // full form.
        address = std::string(value);
    }
    return address.size() == kAddressChars && address[0] == 'O';
}

// Folds the 16 hex digits after the first character into a 32-bit address. Missing digits and
// characters that are not hex count as 0, so bad text gives an address and no error.
uint32_t DecodeBlockAddress(std::string_view text) {
    uint32_t d[16] = {};
    for (size_t i = 0; i < 16 && i + 1 < text.size(); ++i) {
        const char c = text[i + 1];
        if (c >= '0' && c <= '9')
            d[i] = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d[i] = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d[i] = static_cast<uint32_t>(c - 'A' + 10);
    }
    // Each address nibble, highest first, is the XOR of two or three digits; digits 10 and 11
    // enter two nibbles each. For O, fourteen zeros and 1A only d[14] = 1 and d[15] = 10 are set,
    // so the last two nibbles are 1 and 10 and the address is 0x1A = 26.
    const uint32_t nibbles[8] = {d[8] ^ d[10],        d[9] ^ d[11],        d[0] ^ d[12], d[1] ^ d[13],
                                 d[4] ^ d[6] ^ d[10], d[5] ^ d[7] ^ d[11], d[2] ^ d[14], d[3] ^ d[15]};
    uint32_t address = 0;
    for (const uint32_t nibble : nibbles) address = (address << 4) | nibble;
    return address;
}

}  // namespace qor
