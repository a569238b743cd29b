/*
 * Builds compressed data files in memory for the reader tests. Each added series is appended to
 * the file's bytes at once, while its index entry is kept aside and can still be altered. finish()
 * then encodes the entries in the order they were added, mixes in any extra index bytes, scrambles
 * the index and puts it with the trailer behind the series. It works on copies, so a builder can
 * be finished more than once or added to afterwards.
 */
#include "datasources/CompressedFixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "datasources/DataFileInfo.h"
#include "model/Descramble.h"

namespace qortest::datafile {

FixtureChannel NamedChannel(const std::string& name) {
    FixtureChannel channel;
    channel.name = name;
    return channel;
}

Bytes ZlibCompress(const Bytes& plain) {
    // The bound covers the worst case, so the output always has room; compress2 then sets size to
    // the length really used, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

Bytes FloatBytes(const std::vector<float>& values) {
    Bytes bytes(values.size() * sizeof(float));
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

Bytes TextBytes(const std::vector<std::string>& texts, size_t width) {
    Bytes bytes;
    // Taken by value because resize changes the text: at width 6 "beta" gains two blanks and
    // "gamma-ray" becomes "gamma-".
    for (std::string text : texts) {
        text.resize(width, ' ');
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

// Three runs of 8 bytes and the 4-byte stream length make up the 28-byte head. A
// storedStreamLength of 0 or more is written as it stands, even if it differs from the real
// length; a negative one stands for the real length.
Bytes RunSeries(const std::array<ValueRun, 3>& runs, const Bytes& stream, int32_t storedStreamLength) {
    ByteWriter out;
    for (const ValueRun& run : runs) out.number<int32_t>(run.count).number<float>(run.value);
    out.number<int32_t>(storedStreamLength >= 0 ? storedStreamLength : static_cast<int32_t>(stream.size()));
    out.bytes(stream);
    return out.result();
}

CompressedFileBuilder::CompressedFileBuilder(int16_t format, Bytes head)
    : format_(format), file_(std::move(head)) {}

qor::TChannelIndexEntry& CompressedFileBuilder::addSeries(int32_t connection, uint8_t kindCode,
                                                          int16_t channel, const Bytes& series,
                                                          float minValue, float maxValue) {
    qor::TChannelIndexEntry entry;
    entry.ConnectionNumber = connection;
    entry.KindCode = kindCode;
    entry.ChannelNumber = channel;
    // Must be taken before the series is appended, as the size up to here is where its first byte
    // lands.
    entry.SeriesOffset = static_cast<uint32_t>(file_.size());
    // Format 88: the length is the size of the stream buffer, here the stream that follows the head.
    entry.SeriesLength = static_cast<int32_t>(
        format_ == qor::kFormatCompressed88 && series.size() >= 28 ? series.size() - 28 : series.size());
    entry.MinValue = minValue;
    entry.MaxValue = maxValue;
    file_.insert(file_.end(), series.begin(), series.end());
    entries_.push_back(entry);
    // Changes made through this reference reach the index only; the series bytes are already in
    // the file.
    return entries_.back();
}

qor::TChannelIndexEntry& CompressedFileBuilder::addFloats(int32_t connection, uint8_t kindCode,
                                                          int16_t channel, const std::vector<float>& values) {
    // An empty list has no element to point at, so its range is given as 0 to 0.
    float low = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    float high = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    return addSeries(connection, kindCode, channel, ZlibCompress(FloatBytes(values)), low, high);
}

// The number of entries so far marks the place: bytes added after two entries go in before the
// third. The marks can only grow, which lets finish() walk them once in order.
void CompressedFileBuilder::addIndexBytes(const Bytes& bytes) {
    extraIndexBytes_.emplace_back(entries_.size(), bytes);
}

Bytes CompressedFileBuilder::finish(int64_t trailerOverride) const {
    Bytes index;
    size_t extra = 0;
    // Runs one round past the last entry so that extra bytes added after it are written too; the
    // break then keeps entries_[k] within range.
    for (size_t k = 0; k <= entries_.size(); ++k) {
        for (; extra < extraIndexBytes_.size() && extraIndexBytes_[extra].first == k; ++extra)
            index.insert(index.end(), extraIndexBytes_[extra].second.begin(),
                         extraIndexBytes_[extra].second.end());
        if (k == entries_.size()) break;
        uint8_t bytes[qor::kChannelIndexEntryBytes];
        qor::EncodeChannelIndexEntry(entries_[k], bytes);
        index.insert(index.end(), bytes, bytes + sizeof bytes);
    }
    // Scrambled as a whole once complete, extra bytes included; the trailer is added later and
    // stays plain.
    qor::XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    Bytes file = file_;
    const size_t indexOffset = file.size();
    file.insert(file.end(), index.begin(), index.end());
    // With 1000 bytes before an index of two 25-byte entries, format 70 stores 1000 and the others
    // store 50. An override of 0 counts as given.
    const uint32_t trailer = trailerOverride >= 0                  ? static_cast<uint32_t>(trailerOverride)
                             : format_ == qor::kFormatCompressed70 ? static_cast<uint32_t>(indexOffset)
                                                                   : static_cast<uint32_t>(index.size());
    ByteWriter tail;
    tail.number<uint32_t>(trailer);
    file.insert(file.end(), tail.result().begin(), tail.result().end());
    return file;
}

}  // namespace qortest::datafile
