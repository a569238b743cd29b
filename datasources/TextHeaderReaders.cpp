#include "datasources/TextHeaderReaders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "datasources/ChannelHeaderFields.h"
#include "datasources/DamagedFile.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleBlocks.h"
#include "datasources/SampleTarget.h"
#include "datasources/SeriesInflate.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "platform/ByteLayout.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr std::string_view kBeginChannelKey = "beginchannel:";
constexpr std::string_view kOffsetKey = "channel_offset:";
constexpr std::string_view kCountKey = "num:";
constexpr int32_t kFormat18SearchMargin = 1000;
constexpr int32_t kFormat19SearchMargin = 50000;
constexpr int32_t kMaxFormat19Frames = 7000000;
constexpr size_t kFormat19Digits = 12;
constexpr int kAddressAttempts = 3;
constexpr size_t kMaxSamplesPerRead = kMaxSeriesSamples;  // what one channel of one file may add
constexpr size_t kReadChunkBytes = size_t{1} << 20;

// ---- header text ----

std::string_view HeaderTextOf(const TOpenedDataFile& file) {
    if (file.ListIndex < 0 || static_cast<size_t>(file.ListIndex) >= DataFileHeaderTexts.size()) return {};
    return DataFileHeaderTexts[static_cast<size_t>(file.ListIndex)];
}

enum class KeyEnd { NotDigit, CarriageReturn };

// First position from `from` where the channel key stands. Format 18 ids may be followed by more text on
// their line, format 19/20 ids by CR alone; in neither may a further digit follow, or the key of id 65,537
// would find the channel 655,371.
size_t FindKeyFrom(std::string_view text, std::string_view key, size_t from, KeyEnd end) {
    while (from < text.size()) {
        const size_t at = text.find(key, from);
        if (at == std::string_view::npos) return at;
        const size_t next = at + key.size();
        const char follower = next < text.size() ? text[next] : '\0';
        if (end == KeyEnd::CarriageReturn ? follower == '\r'
                                          : std::isdigit(static_cast<unsigned char>(follower)) == 0)
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

// The search starts near where the channel was found last; files opened in a row share the records but
// not the positions, so a miss there searches the whole text.
size_t FindChannelKey(std::string_view text, std::string_view key, int32_t hint, KeyEnd end) {
    const size_t from = hint > 0 ? static_cast<size_t>(hint) : 0;
    const size_t at = FindKeyFrom(text, key, from, end);
    if (at != std::string_view::npos || from == 0) return at;
    return FindKeyFrom(text, key, 0, end);
}

// Where a channel's entry ends: at the next channel's key (or the end of the text), so that a key missing
// from one channel is never taken from the next.
size_t ChannelEntryEnd(std::string_view text, size_t keyPosition) {
    const size_t next = text.find(kBeginChannelKey, keyPosition + kBeginChannelKey.size());
    return next == std::string_view::npos ? text.size() : next;
}

// The value of a key inside an entry: from `from` up to the line end.
std::string_view LineValue(std::string_view text, size_t from) {
    if (from >= text.size()) return {};
    const size_t end = text.find_first_of(std::string_view("\r\n\0", 3), from);
    return text.substr(from, (end == std::string_view::npos ? text.size() : end) - from);
}

// Position of the value of `key` within [from, entryEnd); npos when the key is not there.
size_t FindValue(std::string_view text, std::string_view key, size_t from, size_t entryEnd) {
    const size_t at = text.substr(0, entryEnd).find(key, from);
    return at == std::string_view::npos ? at : at + key.size();
}

// ---- sample forms ----

enum class SampleForm { Real, Sint, Byte, Int, Dint, Word, Dword, Double, Bit, Text };

struct FormatType {
    std::string_view name;
    SampleForm form;
};

constexpr FormatType kFormat18Types[] = {
    {"REAL", SampleForm::Real},    {"SINT", SampleForm::Sint},     {"BYTE", SampleForm::Byte},
    {"INT", SampleForm::Int},      {"DINT", SampleForm::Dint},     {"WORD", SampleForm::Word},
    {"DWORD", SampleForm::Dword},  {"DOUBLE", SampleForm::Double}, {"BIT", SampleForm::Bit},
    {"LSTRING", SampleForm::Text}, {"STRING", SampleForm::Text},   {"CHAR", SampleForm::Text},
};

bool Format18Form(const std::string& type, SampleForm& form) {
    for (const FormatType& entry : kFormat18Types)
        if (type == entry.name) {
            form = entry.form;
            return true;
        }
    return false;
}

size_t Format18Width(SampleForm form, size_t textLength) {
    switch (form) {
        case SampleForm::Sint:
        case SampleForm::Byte:
        case SampleForm::Bit:
            return 1;
        case SampleForm::Int:
        case SampleForm::Word:
            return 2;
        case SampleForm::Double:
            return 8;
        case SampleForm::Text:
            return textLength;
        default:
            return 4;
    }
}

double Format18Value(SampleForm form, const uint8_t* bytes) {
    switch (form) {
        case SampleForm::Real:
            return getLE<float>(bytes, 0);
        case SampleForm::Sint:
            return static_cast<int8_t>(bytes[0]);
        case SampleForm::Byte:
            return bytes[0];
        case SampleForm::Int:
            return getLE<int16_t>(bytes, 0);
        case SampleForm::Dint:
            return getLE<int32_t>(bytes, 0);
        case SampleForm::Word:
            return getLE<uint16_t>(bytes, 0);
        case SampleForm::Dword:
            return getLE<uint32_t>(bytes, 0);
        case SampleForm::Double:
            return getLE<double>(bytes, 0);
        case SampleForm::Bit:
            return bytes[0] != 0 ? 1.0 : 0.0;
        default:
            return 0;
    }
}

// ---- the readers ----

struct TextChannel {
    TOpenedDataFile* file = nullptr;
    TChannelRecord* record = nullptr;
    TConnection* connection = nullptr;
    std::string_view header;
};

bool ResolveTextChannel(const TSampleReadRequest& request, TextChannel& channel) {
    channel.file = OpenedReaderRow(request.FileRow);
    if (channel.file == nullptr) return false;
    if (!GetChannelRecord(request.FileRow, request.ConnectionIndex, request.ChannelNumber, &channel.record,
                          &channel.connection))
        return false;
    channel.header = HeaderTextOf(*channel.file);
    return true;
}

class Format18Read {
public:
    Format18Read(const TSampleReadRequest& request, const TextChannel& channel, SampleForm form, size_t width)
        : request_(request), channel_(channel), form_(form), width_(width) {}

    void run(int64_t offset, int64_t count) {
        const bool text = form_ == SampleForm::Text;
        if (!PrepareSampleTarget(request_.BufferIndex, text, target_)) return;
        StartDataRangeIfEmpty(target_);
        const int64_t size = DataFileSize(channel_.file->Handle);
        const uint64_t wanted = static_cast<uint64_t>(count) * width_;
        const uint64_t present = offset < size ? static_cast<uint64_t>(size - offset) : 0;
        // A file cut short yields the whole samples it still holds.
        uint64_t samples = std::min(wanted, present) / width_;
        const size_t most = text ? kMaxTextSeriesSamples : kMaxSamplesPerRead;
        if (samples > most) samples = most;
        if (text)
            target_.Strings->reserve(target_.Count + samples);
        else
            target_.Values->reserve(target_.Count + samples);

        const size_t perChunk = std::max<size_t>(1, kReadChunkBytes / width_);
        std::vector<uint8_t> chunk;
        uint64_t done = 0;
        while (done < samples) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(perChunk, samples - done));
            chunk.resize(take * width_);
            const size_t got =
                ReadDataFileAt(channel_.file->Handle, offset + static_cast<int64_t>(done * width_),
                               chunk.data(), chunk.size());
            const size_t whole = got / width_;
            append(chunk.data(), whole);
            done += whole;
            if (whole < take) break;
        }
        // A file cut short (the server may still be writing it) is no damage: no marker.
        FinishSampleTarget(target_);
    }

private:
    // Appends `count` samples. Numbers are taken as they are, a NaN too: the range, the drawing and the
    // statistics pass over samples that are not finite.
    void append(const uint8_t* bytes, size_t count) {
        if (form_ == SampleForm::Text) {
            for (size_t i = 0; i < count; ++i)
                target_.Strings->push_back(CurveTextSample(bytes + i * width_, width_));
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const float value = static_cast<float>(Format18Value(form_, bytes + i * width_));
            if (form_ != SampleForm::Bit) WidenDataRange(*target_.Info, value);
            target_.Values->push_back(value);
        }
    }

    const TSampleReadRequest& request_;
    const TextChannel& channel_;
    const SampleForm form_;
    const size_t width_;
    TSampleTarget target_;
};

// Follows a format 19/20 block chain from the first block's offset.
class BlockChainRead {
public:
    BlockChainRead(const TSampleReadRequest& request, const TextChannel& channel, TChainRecordType type)
        : request_(request), channel_(channel), type_(type), recordBytes_(ChainRecordBytes(type)) {}

    void run(uint32_t firstBlock) {
        if (!PrepareSampleTarget(request_.BufferIndex, false, target_)) return;
        StartDataRangeIfEmpty(target_);
        limit_ = target_.Count + kMaxSamplesPerRead;
        ratio_ = GetPeriodRatio(*channel_.record);
        std::unordered_set<uint32_t> visited;
        std::vector<uint8_t> records;
        for (uint32_t address = firstBlock; address != 0;) {
            if (!visited.insert(address).second) {  // the chain comes back to a block it has read
                damaged_ = true;
                break;
            }
            uint8_t head[kChainBlockHeadBytes] = {};
            const size_t headBytes = ReadDataFileAt(channel_.file->Handle, address, head, sizeof head);
            if (headBytes == 0) break;  // not written yet: the chain ends here, silently
            if (headBytes < sizeof head) {
                damaged_ = true;
                break;
            }
            const uint16_t count = getLE<uint16_t>(head, 0);
            const uint32_t next = getLE<uint32_t>(head, 2);
            if (count > kMaxChainBlockRecords) {
                damaged_ = true;
                break;
            }
            records.resize(count * recordBytes_);
            const size_t got = ReadDataFileAt(channel_.file->Handle, int64_t{address} + kChainBlockHeadBytes,
                                              records.data(), records.size());
            // A block cut off by the file end still gives its whole records.
            const bool complete = got == records.size();
            if (!expand(records.data(), got / recordBytes_)) break;  // what one read may add is reached
            if (!complete) {
                damaged_ = true;
                break;
            }
            address = next;
        }
        FinishSampleTarget(target_);
        if (damaged_)
            MarkDataFileBadBlock(channel_.file->FileName, channel_.connection->Number, channel_.record->Name);
    }

private:
    // Expands `count` records; false when the samples would pass what one read may add (what fits is
    // kept). The bound is not the header's frame count: an unfinished file read through its repeated tail
    // header may understate its frames, and its samples are all there.
    bool expand(const uint8_t* bytes, size_t count) {
        const bool numeric = type_ != TChainRecordType::Bit19 && type_ != TChainRecordType::Bit20;
        std::vector<float>& values = *target_.Values;
        for (size_t i = 0; i < count; ++i) {
            // The period ratio is 16 bits wide: the runs are multiplied here, not in the decoder.
            TChainRecord record = DecodeChainRecord(type_, bytes + i * recordBytes_, 1);
            if (type_ == TChainRecordType::Real) {
                if (!std::isfinite(record.Value)) {  // repeats the value before it
                    record.Value = previous_;
                }
                previous_ = record.Value;
            }
            const size_t runs = static_cast<size_t>(record.SampleCount) * ratio_;
            if (runs == 0) continue;
            const size_t room = limit_ > values.size() ? limit_ - values.size() : 0;
            const float value = static_cast<float>(record.Value);
            if (numeric) WidenDataRange(*target_.Info, value);
            values.insert(values.end(), std::min(runs, room), value);
            if (runs > room) return false;
        }
        return true;
    }

    const TSampleReadRequest& request_;
    const TextChannel& channel_;
    const TChainRecordType type_;
    const size_t recordBytes_;
    TSampleTarget target_;
    size_t limit_ = 0;
    size_t ratio_ = 0;
    double previous_ = 0;
    bool damaged_ = false;
};

void LogAddressError(const TSampleReadRequest& request, const TOpenedDataFile& file, int32_t code,
                     std::string_view value) {
    WriteLogLine(true, "sReadiba", code,
                 ShownFileName(file.FileName) + ", port=" + std::to_string(request.ConnectionNumber) +
                     ", No=" + std::to_string(request.ChannelNumber) + ", " + std::string(value) +
                     ", Address is wrong!");
}

// The first block's offset of a format 19/20 channel; 0 when there is none to read.
uint32_t FirstBlockAddress(const TSampleReadRequest& request, const TextChannel& channel) {
    const std::string_view text = channel.header;
    const std::string key = std::string(kBeginChannelKey) + std::to_string(GetChannelId(*channel.record));
    const bool format20 = channel.file->Format == kFormatText20;
    size_t searchFrom =
        static_cast<size_t>(std::max(0, GetHeaderTextPos(*channel.record) - kFormat19SearchMargin));
    std::string_view value;
    for (int attempt = 1; attempt <= kAddressAttempts; ++attempt) {
        const size_t at =
            attempt == 1 ? FindChannelKey(text, key, static_cast<int32_t>(searchFrom), KeyEnd::CarriageReturn)
                         : FindKeyFrom(text, key, searchFrom, KeyEnd::CarriageReturn);
        if (at == std::string_view::npos) return 0;
        if (attempt == 1)
            SetHeaderTextPos(*channel.record, static_cast<int32_t>(std::min<size_t>(at, INT32_MAX)));
        const size_t valueAt = FindValue(text, kOffsetKey, at, ChannelEntryEnd(text, at));
        if (valueAt == std::string_view::npos) return 0;
        value = LineValue(text, valueAt);
        if (!format20) {
            // Offset 0 would be the file's own prefix: not a block.
            const int32_t address = SafeStrToInt(value.substr(0, kFormat19Digits));
            return address > 0 ? static_cast<uint32_t>(address) : 0;
        }
        std::string coded;
        if (!NormalizeBlockAddressText(value, coded)) {
            LogAddressError(request, *channel.file, 1000, value);
            return 0;
        }
        const uint32_t address = DecodeBlockAddress(coded);
        if (address != 0) return address;
        searchFrom = valueAt + value.size();
    }
    LogAddressError(request, *channel.file, 1010, value);
    return 0;
}

// Where a format-18 channel's array lies: its offset and sample count from the header, and the sample form.
struct Format18Array {
    int32_t Offset = 0;
    int32_t Count = 0;
    SampleForm Form{};
    size_t Width = 0;
};

bool FindFormat18Array(const TSampleReadRequest& request, const TextChannel& channel, Format18Array& array) {
    const std::string_view text = channel.header;
    const int64_t id = int64_t{request.ConnectionNumber} * 65536 + request.ChannelNumber;
    const std::string key = std::string(kBeginChannelKey) + std::to_string(id);
    const size_t at = FindChannelKey(text, key, GetHeaderTextPos(*channel.record) - kFormat18SearchMargin,
                                     KeyEnd::NotDigit);
    if (at == std::string_view::npos) return false;
    SetHeaderTextPos(*channel.record, static_cast<int32_t>(std::min<size_t>(at, INT32_MAX)));
    const size_t entryEnd = ChannelEntryEnd(text, at);
    const size_t offsetAt = FindValue(text, kOffsetKey, at, entryEnd);
    if (offsetAt == std::string_view::npos) return false;
    const std::string_view offsetText = LineValue(text, offsetAt);
    const size_t countAt = FindValue(text, kCountKey, offsetAt + offsetText.size(), entryEnd);
    if (countAt == std::string_view::npos) return false;
    array.Offset = SafeStrToInt(offsetText);
    array.Count = SafeStrToInt(LineValue(text, countAt));
    if (!Format18Form(channel.record->Type, array.Form)) return false;
    array.Width = Format18Width(array.Form, request.Len);
    return array.Offset >= 0 && array.Count > 0 && array.Width != 0;
}

void ReadFormat18(const TSampleReadRequest& request) {
    if (!IsValidBufferIndex(request.BufferIndex)) return;
    TextChannel channel;
    Format18Array array;
    if (!ResolveTextChannel(request, channel) || !FindFormat18Array(request, channel, array)) return;
    Format18Read(request, channel, array.Form, array.Width).run(array.Offset, array.Count);
}

// The end of the furthest block of a format 19/20 chain (a block beyond the file's end: its head).
int64_t ChainEnd(const TOpenedDataFile& file, uint32_t firstBlock, size_t recordBytes) {
    int64_t end = 0;
    std::unordered_set<uint32_t> visited;
    for (uint32_t address = firstBlock; address != 0 && visited.insert(address).second;) {
        uint8_t head[kChainBlockHeadBytes] = {};
        const size_t got = ReadDataFileAt(file.Handle, address, head, sizeof head);
        end = std::max<int64_t>(end, int64_t{address} + kChainBlockHeadBytes);
        if (got < sizeof head) break;
        end = std::max<int64_t>(end, int64_t{address} + kChainBlockHeadBytes +
                                         static_cast<int64_t>(getLE<uint16_t>(head, 0) * recordBytes));
        address = getLE<uint32_t>(head, 2);
    }
    return end;
}

void ReadFormat19(const TSampleReadRequest& request) {
    if (!IsValidBufferIndex(request.BufferIndex)) return;
    TOpenedDataFile* file = OpenedReaderRow(request.FileRow);
    if (file == nullptr) return;
    if (file->FrameCount <= 0 || file->FrameCount > kMaxFormat19Frames) {
        // A file without frames (or with an impossible count) has nothing; an empty buffer is cleared
        // whole, samples of earlier files stay.
        TSampleTarget target;
        if (PrepareSampleTarget(request.BufferIndex, false, target) && target.Count == 0) {
            target.Info->SampleCount = 0;
            target.Info->DisplayMax = target.Info->DisplayMin = 0;
            target.Info->DataMax = target.Info->DataMin = 0;
        }
        return;
    }
    TextChannel channel;
    if (!ResolveTextChannel(request, channel)) return;
    const uint32_t address = FirstBlockAddress(request, channel);
    if (address == 0) return;
    TChainRecordType type{};
    if (!ChainRecordTypeOf(channel.record->Type, file->Format, type)) return;
    BlockChainRead(request, channel, type).run(address);
}

// How far one channel's samples reach into the file.
int64_t ChannelSamplesEnd(const TSampleReadRequest& request) {
    TextChannel channel;
    if (!ResolveTextChannel(request, channel)) return 0;
    if (channel.file->Format == kFormatCommon18) {
        Format18Array array;
        if (!FindFormat18Array(request, channel, array)) return 0;
        return int64_t{array.Offset} + int64_t{array.Count} * static_cast<int64_t>(array.Width);
    }
    TChainRecordType type{};
    if (!ChainRecordTypeOf(channel.record->Type, channel.file->Format, type)) return 0;
    const uint32_t address = FirstBlockAddress(request, channel);
    return address == 0 ? 0 : ChainEnd(*channel.file, address, ChainRecordBytes(type));
}

}  // namespace

void ReadChannelSamplesV18(const TSampleReadRequest& request) {
    GuardSampleRead("ReadChannelSamplesV18", request.BufferIndex, [&] { ReadFormat18(request); });
}

void ReadChannelSamplesV19(const TSampleReadRequest& request) {
    GuardSampleRead("ReadChannelSamplesV19", request.BufferIndex, [&] { ReadFormat19(request); });
}

int64_t TextFormatSamplesEnd(int16_t row) {
    const TOpenedDataFile* file = OpenedReaderRow(row);
    if (file == nullptr || !IsTextHeaderFormat(file->Format)) return 0;
    const std::vector<TConnection>& table =
        DataSourceMode == kDataSourceSideBySide ? file->FileConnections : Connections;
    int64_t end = 0;
    for (size_t c = 1; c < table.size(); ++c)
        for (int16_t ch = 1; ch <= table[c].ChannelCount; ++ch) {
            TSampleReadRequest request;
            request.FileRow = row;
            request.ConnectionNumber = table[c].Number;
            request.ChannelNumber = ch;
            request.ConnectionIndex = static_cast<int16_t>(c);
            if (static_cast<size_t>(ch) < table[c].Channels.size()) request.Len = table[c].Channels[ch].Len;
            end = std::max(end, ChannelSamplesEnd(request));
        }
    return end;
}

}  // namespace qor
