/*
 * Builds the sample part of a data file in memory, with one byte vector for the file body and one
 * for the block index. Blocks and time lists are appended to the body behind the given head, and
 * their offsets, counted from the start of the file, go back to the caller. The caller passes
 * these offsets on to the index entries, so blocks are written before the entries that name them.
 * The index stays in plain form until finish joins the body, the scrambled index and the trailer.
 */
#include "datasources/SampleFixtures.h"

#include <algorithm>

#include "model/BcdDateTime.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "platform/ByteLayout.h"

namespace qortest::datafile {

Bytes FloatRecord(uint8_t count, float value) {
    Bytes record(5);
    record[0] = count;
    qor::putLE<float>(record.data(), 1, value);
    return record;
}

Bytes BitRecord(uint8_t count, uint8_t value) {
    return {count, value};
}

Bytes Int16Record(uint8_t count, uint8_t first, uint8_t second) {
    return {count, first, second};
}

Bytes TextRecord(uint8_t count, const std::string& text) {
    Bytes record(50, 0);
    record[0] = count;
    // A text beyond 48 characters is cut in the length byte and the copy alike. A shorter one
    // leaves zeros behind it, so the record stays 50 bytes long.
    record[1] = static_cast<uint8_t>(std::min<size_t>(text.size(), 48));
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 48), record.begin() + 2);
    return record;
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

double DefaultFirstValueTime() {
    return qor::EncodeDateTime(2024, 3, 5, 14, 0, 0);
}

SampleSectionWriter::SampleSectionWriter(int16_t format, Bytes head)
    : format_(format), bytes_(std::move(head)) {}

uint32_t SampleSectionWriter::block(uint16_t count, const Bytes& records) {
    // Taken before the append, so it points at the count, whose low byte comes first: 258 is
    // stored as 2, 1.
    const uint32_t offset = size();
    bytes_.push_back(static_cast<uint8_t>(count & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(count >> 8));
    Bytes scrambled = records;
    // The count stays plain. The same XOR routine scrambles and restores, since applying it twice
    // gives the bytes back.
    qor::XorDescramble(scrambled.data(), static_cast<int32_t>(scrambled.size()));
    bytes_.insert(bytes_.end(), scrambled.begin(), scrambled.end());
    return offset;
}

uint32_t SampleSectionWriter::floatBlock(const std::vector<std::pair<uint8_t, float>>& runs) {
    Bytes records;
    for (const auto& [count, value] : runs) {
        const Bytes record = FloatRecord(count, value);
        records.insert(records.end(), record.begin(), record.end());
    }
    return block(static_cast<uint16_t>(runs.size()), records);
}

uint32_t SampleSectionWriter::timeList(const std::vector<double>& times) {
    const uint32_t offset = size();
    Bytes list(times.size() * 8);
    for (size_t k = 0; k < times.size(); ++k) qor::putLE<double>(list.data(), k * 8, times[k]);
    raw(list);
    return offset;
}

void SampleSectionWriter::raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void SampleSectionWriter::entry(int32_t connection, uint8_t kind, int16_t channel,
                                const std::vector<uint32_t>& offsets, uint8_t marker, double firstValueTime) {
    ByteWriter out;
    out.number<uint8_t>(marker).number<uint8_t>(253);
    if (format_ == 32) {
        // Format 32 holds the connection in two bytes, high byte first: 258 becomes 1, 2.
        out.number<uint8_t>(static_cast<uint8_t>(connection >> 8))
            .number<uint8_t>(static_cast<uint8_t>(connection));
    } else {
        out.number<int32_t>(connection);
    }
    out.number<uint8_t>(kind).number<int16_t>(channel);
    const qor::TBcdDateTime bcd = qor::DateTimeToBcd(firstValueTime);
    out.bytes(Bytes(bcd.begin(), bcd.end()));
    // A one-byte count would store 256 offsets as 0; marker 17 leaves room for 65535.
    if (marker == 17)
        out.number<uint16_t>(static_cast<uint16_t>(offsets.size()));
    else
        out.number<uint8_t>(static_cast<uint8_t>(offsets.size()));
    for (const uint32_t offset : offsets) out.number<uint32_t>(offset);
    indexRaw(out.result());
}

void SampleSectionWriter::timeListEntry(int32_t connection, uint32_t listBytes, uint32_t offset,
                                        uint8_t marker) {
    // Unlike in entry, the connection takes four bytes whatever the writer's format.
    ByteWriter out;
    out.number<uint8_t>(marker).number<uint8_t>(253).number<int32_t>(connection).number<uint8_t>(10);
    out.zeros(6).number<uint32_t>(listBytes);
    if (marker == 17)
        out.number<uint16_t>(1);
    else
        out.number<uint8_t>(1);
    out.number<uint32_t>(offset);
    indexRaw(out.result());
}

void SampleSectionWriter::indexRaw(const Bytes& bytes) {
    index_.insert(index_.end(), bytes.begin(), bytes.end());
}

Bytes SampleSectionWriter::finish() const {
    return finish(static_cast<uint32_t>(index_.size()));
}

Bytes SampleSectionWriter::finish(uint32_t trailer) const {
    Bytes file = bytes_;
    // Scrambling a copy leaves the writer unchanged, so finish can be called again, for example
    // with another trailer.
    Bytes index = index_;
    qor::XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    file.insert(file.end(), index.begin(), index.end());
    Bytes length(4);
    qor::putLE<uint32_t>(length.data(), 0, trailer);
    file.insert(file.end(), length.begin(), length.end());
    return file;
}

}  // namespace qortest::datafile
