/*
 * Rebuilds the block index of a format-80 data file by walking its sample blocks from the position
 * where the header section ends. The signals are first listed from the section's connections and
 * counted per kind, and a kind with exactly one signal gets that signal as its owner. The walk
 * tells each block's kind from its record count and gives its offset to the owner, and the owners'
 * lists are then written out as index entries. A return before the walk leaves Rebuilt false; a
 * walk that stops early still gives a rebuilt index of what came before.
 */
#include "datasources/LostBlockIndex.h"

#include <array>
#include <limits>
#include <string>

#include "datasources/BinaryHeaderSection.h"
#include "datasources/DataFileIo.h"
#include "datasources/SampleBlocks.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

// The three kinds of signal as the writer keeps them: kind code, records of a full block, record bytes.
struct TBlockKind {
    uint8_t KindCode;
    uint16_t Records;
    size_t RecordBytes;
};
constexpr std::array<TBlockKind, 3> kBlockKinds = {{
    {kKind80Number, 3000, 5},
    {kKind80Bit, 7500, 2},
    {kKind80Text, 300, 50},
}};

// The result is a position in kBlockKinds, so the two must keep the same order. A channel flagged
// both string and bit counts as text, since the string flag is tested first.
size_t KindOfChannel(const TChannelRecord& channel) {
    if (channel.IsString != 0) return 2;
    if (channel.IsBit != 0) return 1;
    return 0;
}

struct TLostSignal {
    int32_t ConnectionNumber = 0;
    int16_t Channel = 0;
    size_t Kind = 0;
    std::vector<uint32_t> Blocks;
};

void AppendEntry(std::vector<uint8_t>& index, const TLostSignal& signal) {
    const size_t at = index.size();
    // An entry is 19 fixed bytes plus 4 per block offset, so three blocks make 31 bytes. The
    // pointer below is taken after the resize, which may move the buffer.
    index.resize(at + 19 + signal.Blocks.size() * 4, 0);
    uint8_t* entry = index.data() + at;
    entry[0] = kWideBlockCountMarker;
    entry[1] = kIndexKeyTag;
    putLE<int32_t>(entry, 2, signal.ConnectionNumber);
    entry[6] = kBlockKinds[signal.Kind].KindCode;
    putLE<int16_t>(entry, 7, signal.Channel);
    // Bytes 9..16, the first value's date-time, stay zero: the file does not tell it without its index.
    putLE<uint16_t>(entry, 17, static_cast<uint16_t>(signal.Blocks.size()));
    for (size_t k = 0; k < signal.Blocks.size(); ++k) putLE<uint32_t>(entry, 19 + k * 4, signal.Blocks[k]);
}

}  // namespace

TLostIndexRebuild RebuildLostBlockIndex(const TOpenedDataFile& file) {
    TLostIndexRebuild result;
    if (file.Format != kFormatBinary80) return result;
    TFileConfiguration section;
    std::string problem;
    int64_t position = 0;
    if (!ReadBinaryHeaderSection(file.Format, file.Handle, file.FileConnectionCount, section, problem,
                                 &position))
        return result;
    const int64_t size = DataFileSize(file.Handle);
    if (size < position) return result;

    std::vector<TLostSignal> signals;
    std::array<size_t, kBlockKinds.size()> signalsOfKind{};
    for (int32_t row = 1; row <= section.ConnectionCount; ++row) {
        const TConnection& connection = section.Connections[static_cast<size_t>(row)];
        for (int16_t ch = 1; ch <= connection.ChannelCount; ++ch) {
            const size_t kind = KindOfChannel(connection.Channels[static_cast<size_t>(ch)]);
            signals.push_back({connection.Number, ch, kind, {}});
            ++signalsOfKind[kind];
        }
    }
    // The one signal of a kind owns every block of that kind, in file order.
    std::array<TLostSignal*, kBlockKinds.size()> owners{};
    // These pointers lead into the vector itself, so `signals` must not grow or be reordered from
    // here on.
    for (TLostSignal& signal : signals)
        if (signalsOfKind[signal.Kind] == 1) owners[signal.Kind] = &signal;

    result.BlocksEnd = position;
    for (;;) {
        uint8_t head[kBlockCountBytes];
        if (ReadDataFileAt(file.Handle, position, head, sizeof head) != sizeof head) break;
        const uint16_t count = getLE<uint16_t>(head, 0);
        size_t kind = kBlockKinds.size();
        for (size_t k = 0; k < kBlockKinds.size(); ++k)
            if (kBlockKinds[k].Records == count) kind = k;
        if (kind == kBlockKinds.size()) break;  // not a full block: the samples end here
        const int64_t blockAt = position;
        // Each kind fills the same space: 3000 * 5, 7500 * 2 and 300 * 50 are all 15000 record
        // bytes after the count.
        const int64_t blockEnd =
            position + static_cast<int64_t>(kBlockCountBytes + count * kBlockKinds[kind].RecordBytes);
        // The index keeps offsets in 32 bits, so a block starting beyond that range ends the walk
        // too.
        if (blockEnd > size || blockAt > std::numeric_limits<uint32_t>::max())
            break;  // the block the end cuts
        position = result.BlocksEnd = blockEnd;
        if (owners[kind] != nullptr) owners[kind]->Blocks.push_back(static_cast<uint32_t>(blockAt));
    }

    for (const TLostSignal& signal : signals) {
        // A shared kind has a null owner, so each of its signals is counted as unplaced here.
        if (owners[signal.Kind] != &signal) {
            ++result.UnplacedSignals;
            continue;
        }
        ++result.PlacedSignals;
        if (!signal.Blocks.empty()) AppendEntry(result.Index, signal);
    }
    result.Rebuilt = true;
    return result;
}

}  // namespace qor
