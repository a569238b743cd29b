#pragma once
// The sample blocks of the binary data files (formats 32, 33, 68 and 80) as the readers see them: the
// trailer, the scrambled block index ("address book") with its signal keys and entries, the record forms of
// the blocks and their limits. Also the block chains of the text-header formats 19 and 20: their record
// forms and the coded block addresses of format 20.
//
// Nothing read from a file is trusted here: every length, count and offset is checked against the index or
// the file before it is used.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

// ---- Trailer and block index ----

// The index length in the trailer is accepted when kMinBlockIndexBytes < L <= kMaxBlockIndexBytes.
inline constexpr uint32_t kMinBlockIndexBytes = 12;
inline constexpr uint32_t kMaxBlockIndexBytes = 10000000;
inline constexpr size_t kTrailerBytes = 4;
inline constexpr uint8_t kIndexKeyTag = 253;          // first byte of every key
inline constexpr uint8_t kWideBlockCountMarker = 17;  // an entry with this marker has a 2-byte block count
inline constexpr uint8_t kTimeStampListKind = 10;     // entries of time-stamp lists, channel 0
// An entry whose position lies beyond the index length minus this is not read: the index is exhausted.
inline constexpr uint32_t kIndexEntryTailBytes = 20;

// Kind codes of the keys, by format.
inline constexpr uint8_t kKind32Int16 = 1;   // format 32, connections of type code 0 or 3
inline constexpr uint8_t kKindOldFloat = 2;  // formats 32, 33, 68
inline constexpr uint8_t kKindOldBit = 0;
inline constexpr uint8_t kKindOldText = 3;
inline constexpr uint8_t kKind80Number = 5;
inline constexpr uint8_t kKind80Bit = 9;
inline constexpr uint8_t kKind80Text = 7;

// The key width K of a format: the BCD date-time of an entry at E starts at E + K + 3, its block count at
// E + K + 11, its first offset at E + K + 12 (one later with the wide marker). The key itself is the K + 2
// bytes E+1 .. E+K+2: 253, the connection number, the kind code and the channel number.
int IndexKeyWidth(int16_t format);

// The kind code of a signal in the index of a file of that format; valueKind 5 number, 7 text, 9 bit.
uint8_t SignalKindCode(int16_t format, uint8_t valueKind, uint16_t connectionTypeCode);

struct TSignalKey {
    std::array<uint8_t, 8> Bytes{};
    uint8_t Length = 0;  // K + 2
};

// 253, the connection number (format 32: two bytes, high byte first; the others four bytes little-endian),
// the kind code, the channel number (two bytes, low byte first).
TSignalKey BuildSignalKey(int16_t format, int32_t connectionNumber, uint8_t kindCode, int16_t channel);

enum class TIndexStatus : uint8_t {
    Ok,
    NotRead,           // no open file
    TrailerMissing,    // the file is shorter than its trailer
    LengthOutOfRange,  // the trailer's length is outside the accepted range
    IndexOutsideFile,  // the index would start before the file does
    ReadFailed,        // the file could not be read
};

// One entry of the index, as far as the index holds it.
struct TIndexEntry {
    uint32_t Position = 0;
    uint8_t Marker = 0;
    bool NoTime = false;          // its first-value date-time is the no-time value
    uint32_t DeclaredBlocks = 0;  // the block count it states
    uint32_t ListedBlocks = 0;   // offsets that lie whole inside the index (fewer when it overruns the index)
    uint32_t FirstOffsetAt = 0;  // index position of the first offset
};

// The descrambled block index of one file, with the positions of every key found in it. Entries are found
// by searching for the key at every byte position (nothing aligns them); the positions of all keys are
// gathered in one pass, so that the index of a file is searched once however many channels are read.
class TBlockIndex {
public:
    // Reads the trailer and the index through the handle and descrambles the index.
    TIndexStatus read(int32_t handle, int16_t format);
    void clear();
    // Takes an index rebuilt from the blocks of a file whose index is lost (LostBlockIndex.h): the
    // descrambled entries, where its whole blocks end, and how many signals it cannot and can place.
    void adopt(std::vector<uint8_t> descrambled, int64_t blocksEnd, int32_t unplacedSignals,
               int32_t placedSignals);
    // True when the trailer and the index were found at the end of the file as written there.
    bool foundAtEnd() const { return status_ == TIndexStatus::Ok && !rebuilt_; }
    bool rebuilt() const { return rebuilt_; }
    // Reads what is left of the index of a file whose end is cut off: its first whole entries (CutIndex.h).
    // False, and nothing changed, when the end holds none.
    bool readCut(int32_t handle);
    bool cut() const { return cut_; }
    int32_t unplacedSignals() const { return unplacedSignals_; }
    int32_t placedSignals() const { return placedSignals_; }

    TIndexStatus status() const { return status_; }
    uint32_t length() const { return static_cast<uint32_t>(bytes_.size()); }
    int64_t start() const { return start_; }  // file offset of the index; the blocks lie before it
    int keyWidth() const { return keyWidth_; }
    const uint8_t* bytes() const { return bytes_.data(); }
    size_t memoryBytes() const;

    // Positions E, ascending, whose bytes E+1 .. E+K+2 equal the key.
    const std::vector<uint32_t>& positionsOf(const TSignalKey& key) const;

    // The entry at a key position. False when the index is exhausted there (E beyond length - 20, or the
    // entry's date-time or count would lie past the index end).
    bool entryAt(uint32_t position, TIndexEntry& entry) const;
    // Offset k (0-based) of an entry; k must be below ListedBlocks.
    uint32_t blockOffset(const TIndexEntry& entry, uint32_t k) const;

    // The time-stamp list of a connection: the first position p whose bytes p+1 .. p+12 are 253, the
    // connection number (four bytes little-endian), 10 and six zero bytes, with at least 22 index bytes from
    // p on. Its length (non-zero) and file offset; false when there is none.
    bool findTimeStampList(int32_t connectionNumber, uint32_t& listBytes, uint32_t& listOffset) const;

private:
    static uint64_t packKey(const uint8_t* bytes, size_t length);
    void collectKeys();

    TIndexStatus status_ = TIndexStatus::NotRead;
    int64_t start_ = 0;
    int keyWidth_ = 6;
    std::vector<uint8_t> bytes_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> positions_;
    bool rebuilt_ = false;
    bool cut_ = false;
    int32_t unplacedSignals_ = 0;
    int32_t placedSignals_ = 0;
};

// True when what the end of the file holds is no index: no trailer, a length out of range, or bytes that
// do not begin with an entry (a file cut short, or one still being written, whose index is not there yet).
bool IndexLostAtEnd(const TBlockIndex& index);

// The block index of opened file `row`, read at the first request of the current sample-load generation
// (SampleReader.h) and kept for the rest of that load, as long as the row still names the same unchanged
// file. A file whose index is lost at its end gets the whole entries that are left of it; a format-80 file
// without any gets the index rebuilt from its whole blocks. An
// invalid row gives an index with status NotRead. Reads of one load may run on several threads while the
// table of opened files stays as it is.
std::shared_ptr<const TBlockIndex> BlockIndexOfFile(int row);
// Forgets every kept index and frees its memory.
void ReleaseBlockIndexes();

// ---- Sample blocks ----

// A block is u16 n (plain) followed by n records of one form, scrambled as one buffer.
enum class TRecordForm : uint8_t {
    Bit,    // c: u8, value: u8 (0 stays 0, anything else is 1)
    Int16,  // c: u8, raw: i16 (format 32 only)
    Float,  // c: u8, raw: Single
    Text,   // c: u8, short string of up to 48 characters
};

inline constexpr size_t kBlockCountBytes = 2;
size_t RecordBytes(TRecordForm form);
// The most records a block of that form may hold; a larger count marks the block damaged.
uint32_t MaxBlockRecords(TRecordForm form);
inline constexpr size_t kMaxTextSampleChars = 48;

// The record form of a signal: by its value kind, and for format 32 numbers by the kind code.
TRecordForm RecordFormOf(uint8_t valueKind, uint8_t kindCode);

// ---- Block chains of the text-header formats 19 and 20 ----

inline constexpr size_t kChainBlockHeadBytes = 6;  // u16 n, u32 next block (0 ends the chain)
inline constexpr uint32_t kMaxChainBlockRecords = 3072;

enum class TChainRecordType : uint8_t { Real, Dint, Dword, Int, Word, Bit19, Bit20 };

// The record type of a channel type name ("REAL", "DINT", "DWORD", "INT", "WORD", "BIT"; compared exactly)
// in a file of format 19 or 20; false for any other name.
bool ChainRecordTypeOf(std::string_view typeName, int16_t format, TChainRecordType& type);
size_t ChainRecordBytes(TChainRecordType type);

struct TChainRecord {
    uint32_t SampleCount = 0;  // run count times the channel's period ratio
    double Value = 0;          // REAL: may be NaN or infinite, which the reader replaces
};

// One record (ChainRecordBytes(type) bytes) of a chain block.
TChainRecord DecodeChainRecord(TChainRecordType type, const uint8_t* record, uint8_t periodRatio);

// Brings a format-20 "channel_offset:" value of 1 to 16 characters to 17: "O", zeros, then the value
// without its first character. False (an address error) when the result is not 17 characters long or does
// not begin with "O".
bool NormalizeBlockAddressText(std::string_view value, std::string& address);

// The block address coded in a 17-character text "O" and 16 hexadecimal digits d0..d15 (a character that is
// not a hexadecimal digit counts 0): the 8 nibbles d8^d10, d9^d11, d0^d12, d1^d13, d4^d6^d10, d5^d7^d11,
// d2^d14, d3^d15, most significant first. Missing digits of a shorter text count 0.
uint32_t DecodeBlockAddress(std::string_view text);

}  // namespace qor
