#pragma once
// Sample sections of the binary formats 32, 33, 68 and 80 written byte by byte from their layout: sample
// blocks (count, then the records scrambled as one buffer), time-stamp lists, the scrambled block index and
// the trailer, appended to the bytes of a header and connection section (DataFileFixtures.h).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datasources/DataFileFixtures.h"

namespace qortest::datafile {

// Records of the four block forms.
Bytes FloatRecord(uint8_t count, float value);
Bytes BitRecord(uint8_t count, uint8_t value);
Bytes Int16Record(uint8_t count, uint8_t first, uint8_t second);  // the two value bytes as stored
Bytes TextRecord(uint8_t count, const std::string& text);         // length byte and 48 characters
Bytes Concat(const std::vector<Bytes>& parts);

// The first-value date-time that entries carry unless a test gives another (2024-03-05 14:00).
double DefaultFirstValueTime();

class SampleSectionWriter {
public:
    // head: the file's bytes up to the end of its connection section.
    SampleSectionWriter(int16_t format, Bytes head);

    // A block holding `count` (as stored, which a damaged block may contradict) and the record bytes,
    // scrambled. Returns its offset.
    uint32_t block(uint16_t count, const Bytes& records);
    // A block of whole records: the count is the number of records.
    uint32_t floatBlock(const std::vector<std::pair<uint8_t, float>>& runs);
    // A plain time-stamp list. Returns its offset.
    uint32_t timeList(const std::vector<double>& times);
    void raw(const Bytes& bytes);
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

    // An index entry of a signal. Marker 17 gives a two-byte block count, any other marker one byte.
    void entry(int32_t connection, uint8_t kind, int16_t channel, const std::vector<uint32_t>& offsets,
               uint8_t marker = 17, double firstValueTime = DefaultFirstValueTime());
    // An index entry of a connection's time-stamp list (connection 0: the common frame times).
    void timeListEntry(int32_t connection, uint32_t listBytes, uint32_t offset, uint8_t marker = 17);
    void indexRaw(const Bytes& bytes);

    // The whole file: the index scrambled and its length as the trailer (or the given trailer value).
    Bytes finish() const;
    Bytes finish(uint32_t trailer) const;

private:
    int16_t format_;
    Bytes bytes_;
    Bytes index_;
};

}  // namespace qortest::datafile
