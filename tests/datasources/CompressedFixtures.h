#pragma once
// Sample sections of the compressed formats 70, 86 and 88, laid out byte by byte: one zlib series per
// channel, the scrambled index of 25-byte entries and the trailer, appended to a header and connection
// section from DataFileFixtures.h.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "datasources/CompressedIndex.h"
#include "datasources/DataFileFixtures.h"

namespace qortest::datafile {

FixtureChannel NamedChannel(const std::string& name);

// zlib stream of the bytes (level 9, as the writers of these files compress).
Bytes ZlibCompress(const Bytes& plain);
Bytes FloatBytes(const std::vector<float>& values);
// Each text cut or padded with blanks to `width` bytes, without a length byte.
Bytes TextBytes(const std::vector<std::string>& texts, size_t width);

struct ValueRun {
    int32_t count = 0;
    float value = 0;
};

// The 28-byte head of a format-88 series followed by its stream.
Bytes RunSeries(const std::array<ValueRun, 3>& runs, const Bytes& stream, int32_t storedStreamLength = -1);

class CompressedFileBuilder {
public:
    // `head`: the file up to the end of its connection section.
    CompressedFileBuilder(int16_t format, Bytes head);

    // A series stored as given, with its index entry (offset: where it lands; length: its size unless
    // the entry says otherwise). Returns the entry so that a test may alter it before finish().
    qor::TChannelIndexEntry& addSeries(int32_t connection, uint8_t kindCode, int16_t channel,
                                       const Bytes& series, float minValue = 0, float maxValue = 0);
    // Number or bit samples as one zlib stream of singles (min and max taken from the values).
    qor::TChannelIndexEntry& addFloats(int32_t connection, uint8_t kindCode, int16_t channel,
                                       const std::vector<float>& values);
    // Index bytes that are not a channel entry (time-list entries, filler).
    void addIndexBytes(const Bytes& bytes);

    // Size of the file so far (where the next series lands).
    size_t size() const { return file_.size(); }
    // The whole file: series, scrambled index, trailer (format 70: the index offset; else its length).
    // `trailerOverride` >= 0 replaces the trailer's value.
    Bytes finish(int64_t trailerOverride = -1) const;

private:
    int16_t format_;
    Bytes file_;
    std::deque<qor::TChannelIndexEntry> entries_;            // references handed out stay valid
    std::vector<std::pair<size_t, Bytes>> extraIndexBytes_;  // inserted before entry k
};

}  // namespace qortest::datafile
