// libFuzzer target: the block reader of the binary formats 32, 33, 68 and 80 and the curve loading around
// it (time stamps, data range) on arbitrary file contents. The input is one control byte and the file:
//   bits 0-1 of the control byte: the format (32, 33, 68, 80); bit 5: the connection's type code 3 instead
//   of 0 (byte order of the 16-bit records of format 32); bit 6: the realtime clock option; bit 7 clear:
//   the block index (the bytes before the trailer's length) is taken plain and scrambled here, so that
//   mutations of the index keep their meaning.
// Four curves are loaded: a number, a bit, a text and a scaled number of connection 1.
//
// Started with an empty corpus folder, the target first writes a few well-formed files into it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datasources/ChannelLookups.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileInfo.h"
#include "datasources/OpenedDataFiles.h"
#include "fuzz/FuzzSupport.h"
#include "model/BcdDateTime.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;
using namespace qor::fuzz;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kConnection = 1;
// The order is part of the input form: the control byte's low two bits index this table, and Seeds
// uses the same index as its control byte, so reordering changes what stored corpus files mean.
constexpr int16_t kFormats[] = {kFormatBinary32, kFormatBinary33, kFormatBinary68, kFormatBinary80};
// Set, it leaves the index bytes as they came; clear, the target runs XorDescramble over them.
// Seeds keeps it clear because its index is written plain.
constexpr uint8_t kPlainIndexFlag = 0x80;
constexpr uint8_t kRealtimeFlag = 0x40;
constexpr uint8_t kTypeCode3Flag = 0x20;

// The input lives in memory; the name is what the row and the log show.
struct TScratch {
    std::string FileName;
    // Stays negative if memfd_create fails, and the target then returns early on every input.
    int Handle = -1;
};

// The static's initializer runs once, so one memory file serves all inputs of the process.
// ScratchFile is called for its name, but it also creates the scratch folder and sets the log
// folder.
const TScratch& Scratch() {
    static const TScratch scratch = [] {
        TScratch made;
        made.FileName = ScratchFile("v32");
        made.Handle = ::memfd_create("qor-fuzz-v32", MFD_CLOEXEC);
        return made;
    }();
    return scratch;
}

void InstallConnection(uint16_t kind) {
    TConnection connection;
    connection.Number = kConnection;
    connection.Kind = kind;
    connection.PeriodMs = 10;
    connection.ChannelCount = 4;
    connection.AnalogChannelCount = 1;  // the bit channel 2 is the first digital one in the older formats
    // One more than the channel count, so that channel numbers 1 to 4 index the table directly and
    // entry 0 stays unused.
    connection.Channels.resize(5);
    const char* types[] = {"", "REAL", "BIT", "CHAR", "REAL"};
    for (int c = 1; c <= 4; ++c) {
        connection.Channels[c].Name = "CH" + std::to_string(c);
        connection.Channels[c].Type = types[c];
        connection.Channels[c].Len = c == 3 ? 10 : 4;
    }
    InstallOnlyConnection(connection);
}

// Puts the four curves into area 1, curve n reading channel n into buffer n; the sample count
// check at the end of the target relies on that numbering. Each slot is reset first, so nothing
// from the previous input survives in it.
void PlaceCurves() {
    const uint8_t kinds[] = {0, 5, 9, 7, 5};
    for (int n = 1; n <= 4; ++n) {
        TCurveSlot& slot = CurveSlots[1][n];
        slot = TCurveSlot{};
        slot.ConnectionNumber = kConnection;
        slot.ChannelNumber = static_cast<int16_t>(n);
        slot.BufferIndex = static_cast<int16_t>(n);
        slot.ValueKind = kinds[n];
        slot.Gain = n == 4 ? 2.0f : 1.0f;
        slot.Offset = n == 4 ? 1.0f : 0.0f;
        slot.ConnectionIndex = 1;
        slot.TextLength = 10;
    }
    AreaCount = 1;
    AreaCurveCounts[1] = 4;
}

// ---- Seeds: small well-formed files, index plain ----

class SeedFile {
public:
    // The 66 zero bytes stand before the first block, whose offset is therefore 66. Offsets leave
    // out the control byte, which the target strips before the file is stored.
    explicit SeedFile(int16_t format) : format_(format), bytes_(66, 0) {}

    // Appends a block and returns the offset an index entry must name, that of the count. The
    // count stays plain, low byte first; only the records after it go through XorDescramble.
    uint32_t block(uint16_t count, const Bytes& records) {
        const uint32_t at = static_cast<uint32_t>(bytes_.size());
        bytes_.push_back(static_cast<uint8_t>(count));
        bytes_.push_back(static_cast<uint8_t>(count >> 8));
        Bytes scrambled = records;
        XorDescramble(scrambled.data(), static_cast<int32_t>(scrambled.size()));
        bytes_.insert(bytes_.end(), scrambled.begin(), scrambled.end());
        return at;
    }
    // Appends one index entry for blocks already written. Format 32 holds the connection in two
    // bytes, the others in four, so the later fields shift by two. The channel's high byte is
    // fixed at zero and the number of offsets is a single byte, so both must stay below 256.
    void entry(uint8_t marker, uint8_t kind, int16_t channel, const std::vector<uint32_t>& offsets) {
        Bytes head{marker, 253};
        if (format_ == kFormatBinary32) {
            head.push_back(0);
            head.push_back(kConnection);
        } else {
            head.insert(head.end(), {kConnection, 0, 0, 0});
        }
        head.push_back(kind);
        head.push_back(static_cast<uint8_t>(channel));
        head.push_back(0);
        const TBcdDateTime time = DateTimeToBcd(EncodeDateTime(2024, 3, 5, 14, 0, 0));
        head.insert(head.end(), time.begin(), time.end());
        head.push_back(static_cast<uint8_t>(offsets.size()));
        // Only marker 17 has this extra byte between the number of offsets and the offsets
        // themselves.
        if (marker == 17) head.push_back(0);
        for (const uint32_t offset : offsets)
            for (int k = 0; k < 4; ++k) head.push_back(static_cast<uint8_t>(offset >> (8 * k)));
        index_.insert(index_.end(), head.begin(), head.end());
    }
    // Stores the times as bare doubles, with neither a count in front nor scrambling, so the index
    // entry must carry their length: four times give 32 bytes.
    void timeList(int32_t connection, const std::vector<double>& times) {
        const uint32_t at = static_cast<uint32_t>(bytes_.size());
        for (const double time : times) {
            uint8_t value[8];
            putLE<double>(value, 0, time);
            bytes_.insert(bytes_.end(), value, value + 8);
        }
        Bytes entry(23, 0);
        entry[0] = 17;
        entry[1] = 253;
        putLE<int32_t>(entry.data(), 2, connection);
        entry[6] = 10;
        putLE<uint32_t>(entry.data(), 13, static_cast<uint32_t>(times.size() * 8));
        entry[17] = 1;
        putLE<uint32_t>(entry.data(), 19, at);
        index_.insert(index_.end(), entry.begin(), entry.end());
    }
    // Joins control byte, blocks, index and index length in that order. The length must come last,
    // because the target finds the start of the index by counting back from the end of the file.
    Bytes finish(uint8_t control) const {
        Bytes file{control};
        file.insert(file.end(), bytes_.begin(), bytes_.end());
        file.insert(file.end(), index_.begin(), index_.end());
        uint8_t length[4];
        putLE<uint32_t>(length, 0, static_cast<uint32_t>(index_.size()));
        file.insert(file.end(), length, length + 4);
        return file;
    }

private:
    int16_t format_;
    Bytes bytes_;
    Bytes index_;
};

// Makes five bytes per run, the count and then the float, low byte first: {3, 1.5f} becomes 03 00
// 00 C0 3F.
Bytes FloatRecords(const std::vector<std::pair<uint8_t, float>>& runs) {
    Bytes records;
    for (const auto& [count, value] : runs) {
        uint8_t record[5] = {count};
        putLE<float>(record, 1, value);
        records.insert(records.end(), record, record + 5);
    }
    return records;
}

// Gives two seeds per format, eight in all, with the same blocks and index but different option
// bits in the control byte.
std::vector<Bytes> Seeds() {
    std::vector<Bytes> seeds;
    for (uint8_t selector = 0; selector < 4; ++selector) {
        const int16_t format = kFormats[selector];
        const bool current = format == kFormatBinary80;
        SeedFile file(format);
        // The run counts cover edge cases: this block ends with a run of zero, and the next one
        // has a run of 255, far more than the four frames the target sets.
        const uint32_t numbers1 = file.block(3, FloatRecords({{3, 1.5f}, {1, -2.0f}, {0, 9.0f}}));
        const uint32_t numbers2 = file.block(2, FloatRecords({{2, 4.0f}, {255, 5.0f}}));
        const uint32_t bits = file.block(2, Bytes{4, 1, 2, 0});
        Bytes text(50, 0);
        text[0] = 2;
        text[1] = 3;
        std::memcpy(text.data() + 2, "abc", 3);
        const uint32_t texts = file.block(1, text);
        file.entry(17, current ? 5 : 2, 1, {numbers1, numbers2});
        file.entry(254, current ? 5 : 2, 4, {numbers2});
        // Format 80 names the bit by its channel number, 2. The older formats count digital
        // channels from 1 after the single analog one, so the same bit is 1 there.
        file.entry(17, current ? 9 : 0, current ? 2 : 1, {bits});
        file.entry(17, current ? 7 : 3, 3, {texts});
        // The two value bytes differ so that byte order matters: 01 02 reads as 258 high byte
        // first and as 513 low byte first.
        if (format == kFormatBinary32) file.entry(17, 1, 1, {file.block(1, Bytes{2, 0x01, 0x02})});
        const double start = EncodeDateTime(2024, 3, 5, 14, 0, 0);
        // Four stamps 10 ms apart, in days, agreeing with the start time, clock and frame count
        // that the target gives the file row.
        file.timeList(0, {start, start + 10 / kMsPerDay, start + 20 / kMsPerDay, start + 30 / kMsPerDay});
        seeds.push_back(file.finish(selector));
        seeds.push_back(file.finish(static_cast<uint8_t>(selector | kRealtimeFlag | kTypeCode3Flag)));
    }
    return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int k = 1; k < *argc; ++k) {
        const std::string argument = (*argv)[k];
        if (argument.empty() || argument[0] == '-') continue;
        std::error_code error;
        // The error_code overloads return false instead of throwing on a path that can't be read,
        // so such an argument is skipped. A folder that already holds files is left alone.
        if (!std::filesystem::is_directory(argument, error) || !std::filesystem::is_empty(argument, error))
            continue;
        int number = 0;
        for (const Bytes& seed : Seeds()) {
            std::ofstream out(std::filesystem::path(argument) / ("seed" + std::to_string(++number)),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const TScratch& scratch = Scratch();
    if (scratch.Handle < 0) return 0;
    const uint8_t control = data[0];
    // A copy, because libFuzzer forbids changing its input and the index may be scrambled in place
    // below.
    Bytes file(data + 1, data + size);
    if ((control & kPlainIndexFlag) == 0 && file.size() >= 4) {
        const uint32_t length = getLE<uint32_t>(file.data(), file.size() - 4);
        // The bound keeps the subtraction below from wrapping when the length is arbitrary. With
        // 100 bytes and a length of 20, bytes 76 to 95 are scrambled and the last four stay plain.
        if (length > 0 && length <= file.size() - 4)
            XorDescramble(file.data() + (file.size() - 4 - length), static_cast<int32_t>(length));
    }
    // Emptying the file first matters because it is reused: after a longer input, old bytes would
    // remain at the end, where the index length is expected. pwrite at offset 0 doesn't depend on
    // where the last reading left the file position.
    if (::ftruncate(scratch.Handle, 0) != 0) return 0;
    if (!file.empty() &&
        ::pwrite(scratch.Handle, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        return 0;

    const int16_t format = kFormats[control & 0x03];
    InstallConnection((control & kTypeCode3Flag) != 0 ? 3 : 0);
    // The row only borrows the handle. CloseOnlyFileRow must not be called at the end here, since
    // it would close the descriptor that Scratch keeps for later inputs.
    TOpenedDataFile& row = UseOnlyFileRow(scratch.Handle, scratch.FileName, format);
    row.StartTime = EncodeDateTime(2024, 3, 5, 14, 0, 0);
    row.Clock = 10;
    row.FrameCount = 4;
    row.RealtimeClock = true;
    UseRealtimeClock = (control & kRealtimeFlag) != 0;
    PlaceCurves();

    LoadAllCurveData(0);
    for (int b = 1; b <= 4; ++b) {
        // A curve's samples may be in the number or the text buffer, so the larger size is
        // compared with the recorded count. A mismatch traps, which libFuzzer reports as a crash
        // together with the input.
        const size_t held = std::max(CurveValues[b].size(), CurveStrings[b].size());
        if (static_cast<size_t>(CurveBufferInfos[b].SampleCount) != held) __builtin_trap();
    }
    return 0;
}
