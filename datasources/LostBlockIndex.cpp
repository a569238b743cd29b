#include "datasources/LostBlockIndex.h"

#include <array>
#include <limits>
#include <string>
#include <tuple>

#include "datasources/BinaryHeaderSection.h"
#include "datasources/DataFileIo.h"
#include "datasources/SampleBlocks.h"
#include "model/Descramble.h"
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

size_t KindOfChannel(const TChannelRecord& channel) {
    if (channel.IsString != 0) return 2;
    if (channel.IsBit != 0) return 1;
    return 0;
}

struct TReplaySignal {
    int32_t ConnectionNumber = 0;
    int16_t Channel = 0;
    size_t Kind = 0;
    double PeriodMs =
        1;  // its connection's frame period: connections of other periods fill at their own pace
    uint64_t Frames = 0;  // frames held by its blocks so far
    // When its next block of `frames` frames would be written: at the frame that no longer fits it.
    double writeTime(uint64_t frames) const { return static_cast<double>(Frames + frames) * PeriodMs; }
    std::vector<uint32_t> Blocks;
};

// Per kind: the frames every block of it holds (0 until the first), and whether they differed.
struct TKindPace {
    uint64_t FramesPerBlock = 0;
    bool Uneven = false;
};

// The frames a full block holds: the sum of its records' run counts.
uint64_t FramesOfBlock(std::vector<uint8_t>& records, size_t recordBytes) {
    XorDescramble(records.data(), static_cast<int32_t>(records.size()));
    uint64_t frames = 0;
    for (size_t at = 0; at < records.size(); at += recordBytes) frames += records[at];
    return frames;
}

void AppendEntry(std::vector<uint8_t>& index, const TReplaySignal& signal) {
    const size_t at = index.size();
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

    std::vector<TReplaySignal> signals;
    for (int32_t row = 1; row <= section.ConnectionCount; ++row) {
        const TConnection& connection = section.Connections[static_cast<size_t>(row)];
        for (int16_t ch = 1; ch <= connection.ChannelCount; ++ch)
            signals.push_back({connection.Number,
                               ch,
                               KindOfChannel(connection.Channels[static_cast<size_t>(ch)]),
                               connection.PeriodMs > 0 ? connection.PeriodMs : 1,
                               0,
                               {}});
    }

    // The writer's order of the block writes: the frame that no longer fits, then the signal's place.
    std::array<TKindPace, kBlockKinds.size()> paces{};
    std::tuple<double, size_t> last{0, 0};
    bool started = false;
    std::vector<uint8_t> records;
    result.BlocksEnd = position;
    for (;;) {
        uint8_t head[kBlockCountBytes];
        if (ReadDataFileAt(file.Handle, position, head, sizeof head) != sizeof head) break;
        const uint16_t count = getLE<uint16_t>(head, 0);
        size_t kind = kBlockKinds.size();
        for (size_t k = 0; k < kBlockKinds.size(); ++k)
            if (kBlockKinds[k].Records == count) kind = k;
        if (kind == kBlockKinds.size()) break;  // not a full block: the samples end here
        records.resize(count * kBlockKinds[kind].RecordBytes);
        if (ReadDataFileAt(file.Handle, position + kBlockCountBytes, records.data(), records.size()) !=
            records.size())
            break;  // the block the file's end cuts
        const uint64_t frames = FramesOfBlock(records, kBlockKinds[kind].RecordBytes);
        const int64_t blockAt = position;
        position += static_cast<int64_t>(kBlockCountBytes + records.size());
        if (blockAt > std::numeric_limits<uint32_t>::max()) break;
        result.BlocksEnd = position;

        TKindPace& pace = paces[kind];
        if (pace.Uneven) continue;
        if (pace.FramesPerBlock == 0) pace.FramesPerBlock = frames;
        if (frames != pace.FramesPerBlock) {
            pace.Uneven = true;
            continue;
        }
        // The signal of the kind that fills a block first; it must come after the block before.
        size_t chosen = signals.size();
        for (size_t s = 0; s < signals.size(); ++s) {
            if (signals[s].Kind != kind) continue;
            if (chosen == signals.size() || signals[s].writeTime(frames) < signals[chosen].writeTime(frames))
                chosen = s;
        }
        const std::tuple<double, size_t> key{chosen < signals.size() ? signals[chosen].writeTime(frames) : 0,
                                             chosen};
        if (chosen == signals.size() || (started && key <= last)) {
            pace.Uneven = true;
            continue;
        }
        started = true;
        last = key;
        signals[chosen].Frames += frames;
        signals[chosen].Blocks.push_back(static_cast<uint32_t>(blockAt));
    }

    for (const TReplaySignal& signal : signals) {
        if (paces[signal.Kind].Uneven) {
            ++result.UnplacedSignals;
            continue;
        }
        if (!signal.Blocks.empty()) AppendEntry(result.Index, signal);
    }
    result.Rebuilt = true;
    return result;
}

}  // namespace qor
