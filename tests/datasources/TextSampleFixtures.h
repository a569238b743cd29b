#pragma once
// Sample sections of the text-header formats, laid out byte by byte: the contiguous sample arrays of
// format 18 and the run-length block chains of formats 19 and 20, with the coded block addresses of 20.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/DataFileFixtures.h"

namespace qortest::datafile {

// A format 18 channel: its "beginchannel:" id, type and samples (numbers, or texts of `len` bytes).
struct Format18Channel {
    uint32_t id = 0;
    std::string type = "REAL";
    std::vector<double> values;
    std::vector<std::string> texts;
    uint16_t len = 0;
    int32_t storedCount = -1;  // "num:" when it should differ from the samples written
    bool withOffset = true;    // false: the entry has no "channel_offset:" line
};

Format18Channel NumberChannel18(uint32_t id, const std::string& type, const std::vector<double>& values);
Format18Channel TextChannel18(uint32_t id, const std::vector<std::string>& texts, uint16_t len);

// The samples of one channel in the width of its type.
Bytes Format18Samples(const Format18Channel& channel);

// A whole format 18 file: "QORCommon1", the header text (returned in headerText) and the sample arrays
// in channel order. Entries written before the channels (`leadingText`) come first in the header.
Bytes Format18File(const std::vector<Format18Channel>& channels, std::string& headerText,
                   const std::string& leadingText = "");

// One run-length record of a format 19/20 block: `runs` is c as stored (DINT/DWORD add 128 themselves).
Bytes ChainRecord(const std::string& type, int16_t format, uint32_t runs, double value);

// Blocks of formats 19 and 20, laid out behind the 32-byte prefix (trailing header placement): offsets
// are file offsets.
class BlockChainWriter {
public:
    static constexpr size_t kPrefixBytes = 32;

    // Where the next block starts.
    uint32_t nextOffset() const { return static_cast<uint32_t>(kPrefixBytes + bytes_.size()); }
    // A block of records, chained to `next` (0 ends the chain); `storedCount` overrides the head's count.
    uint32_t addBlock(const std::vector<Bytes>& records, uint32_t next = 0, int32_t storedCount = -1);
    void addFiller(size_t count) { bytes_.resize(bytes_.size() + count, 0xEE); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A 17-character format 20 address that DecodeBlockAddress turns into `offset`.
std::string EncodeBlockAddress(uint32_t offset);

// A format 19/20 header text with one entry per channel: id, type, "channel_offset:" value.
struct ChainChannel {
    uint32_t id = 0;
    std::string type = "REAL";
    std::string channelOffset;
};
std::string ChainHeaderText(const std::vector<ChainChannel>& channels, const std::string& leadingText = "");

}  // namespace qortest::datafile
