/*
 * Turns an import held in memory into a compressed data file, and supplies the default records and
 * error texts that imports build on. Writing runs in two phases: the channels are first compressed
 * in parallel into memory, then one thread writes header, streams, time lists, index and trailer
 * in that order. The index is collected along the way, because offsets are known only once the
 * preceding bytes are written. Connections and their series must agree in number before anything
 * is compressed, and the target is replaced only by the final commit.
 */
#include "datasources/ImportDataFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "datasources/CompressedIndex.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileWriter.h"
#include "datasources/ImportMessages.h"
#include "datasources/LoadWorkers.h"
#include "datasources/ReplacingFile.h"
#include "model/ConnectionImage.h"
#include "model/Descramble.h"
#include "model/FieldCuts.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "platform/ByteLayout.h"
#include "platform/SystemReason.h"

namespace qor {

double CsvTimeBase = 10.0;

namespace {

constexpr uint8_t kImportTimeListMarker = 1;
// Offsets are stored in 32 bits, so 4294967295 is the highest file position an entry can refer to.
constexpr uint64_t kImportMaxFileBytes = std::numeric_limits<uint32_t>::max();

// One channel's stream, ready to be written.
struct TCompressedSeries {
    std::vector<uint8_t> Stream;
    float Minimum = kImportNoMinimum;
    float Maximum = kImportNoMaximum;
    // Set by a worker thread and looked at after all workers are done, since a worker cannot end
    // the write itself.
    bool Failed = false;
};

// Points into the caller's TImportData, which must stay unchanged during the write. Channel counts
// from 1, so its samples are in Series[Channel - 1].
struct TSeriesRef {
    const TImportConnection* Connection;
    int16_t Channel;
};

// The buffer gets zlib's worst-case size, so compress2 cannot run out of room; it then sets length
// to the bytes really used. The surplus is given back because the streams of all channels are in
// memory together.
std::vector<uint8_t> CompressWhole(const uint8_t* bytes, size_t size, bool& failed) {
    uLongf length = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> stream(length);
    failed = compress2(stream.data(), &length, bytes, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK;
    stream.resize(failed ? 0 : length);
    stream.shrink_to_fit();
    return stream;
}

TCompressedSeries CompressSeries(const TChannelRecord& channel, const TImportSeries& series) {
    TCompressedSeries result;
    if (ImportSeriesKind(channel) == kSignalKindText) {
        result.Stream = CompressWhole(series.Records.data(), series.Records.size(), result.Failed);
    } else {
        result.Stream = CompressWhole(reinterpret_cast<const uint8_t*>(series.Values.data()),
                                      series.Values.size() * sizeof(float), result.Failed);
        // Samples 2, -1 and 5 give the range -1 to 5. The running value stands first in min and
        // max, so a NaN sample compares false and leaves the range as it was.
        if (series.HasRange) {
            for (float value : series.Values) {
                result.Minimum = std::min(result.Minimum, value);
                result.Maximum = std::max(result.Maximum, value);
            }
        }
    }
    // Text series with HasRange set keep the start values, as do number series without samples.
    if (!series.HasRange) result.Minimum = result.Maximum = 0;
    return result;
}

// Builds everything that precedes the first stream. The buffer starts zeroed, so header bytes not
// set here stay 0. With one connection of two channels it is 66 + 358 + 2 x 1321 = 3066 bytes
// long, which is then the offset of the first series.
std::vector<uint8_t> HeaderAndSection(const TImportData& data) {
    std::vector<uint8_t> head(static_cast<size_t>(kBinaryHeaderBytes), 0);
    const std::string_view signature = DataFileSignature(kFormatCompressed86);
    std::memcpy(head.data(), signature.data(), signature.size());
    putLE<double>(head.data(), kHeaderStartTimeOffset, data.StartTime);
    putLE<int16_t>(head.data(), kHeaderConnectionCountOffset, static_cast<int16_t>(data.Connections.size()));
    putLE<double>(head.data(), kHeaderClockOffset, data.TimeBaseMs);
    putLE<uint32_t>(head.data(), kHeaderFrameCountOffset, data.FrameCount);
    head[kHeaderLayoutVersionOffset] = kImportLayoutVersion;
    for (const TImportConnection& connection : data.Connections) {
        const std::vector<uint8_t> record = ConnectionImage(connection.Connection);
        head.insert(head.end(), record.begin(), record.end());
        for (int16_t k = 1; k <= connection.Connection.ChannelCount; ++k) {
            const std::vector<uint8_t> image = ChannelImage(connection.Connection.Channels[k]);
            head.insert(head.end(), image.begin(), image.end());
        }
    }
    return head;
}

}  // namespace

TChannelRecord NewImportChannel(const std::string& name) {
    TChannelRecord channel;
    channel.Name = CutToFieldWidth(name, kImportNameCapacity, "Name");
    channel.Gain = 1.0f;
    channel.Type = "REAL";
    channel.TypeCode = kSignalKindNumber;
    return channel;
}

TConnection NewImportConnection(int32_t number, double periodMs, const std::string& note,
                                int32_t channelCount) {
    TConnection connection;
    connection.Number = number;
    // Clamped to what a 16-bit channel number can hold: 40000 becomes 32767, and -1 becomes 0.
    connection.ChannelCount = static_cast<int16_t>(std::clamp(channelCount, 0, kImportMaxChannels));
    connection.PeriodMs = periodMs;
    connection.Kind = kImportConnectionKind;
    connection.Note = CutToFieldWidth(note, kImportNoteCapacity, "Note");
    // One record more than there are channels, so that channel k is found at Channels[k]; slot 0
    // is a blank filler.
    connection.Channels.assign(static_cast<size_t>(connection.ChannelCount) + 1, NewImportChannel(""));
    connection.Channels[0] = TChannelRecord{};
    return connection;
}

TImportConnection NewImportConnectionWithSeries(int32_t number, double periodMs, const std::string& note,
                                                int32_t channelCount) {
    TImportConnection imported;
    imported.Connection = NewImportConnection(number, periodMs, note, channelCount);
    // Sized by the clamped count, not the requested one, so that series and channel records match
    // when the file is written.
    imported.Series.resize(static_cast<size_t>(imported.Connection.ChannelCount));
    return imported;
}

void ApplyImportSettingChanges(const TImportSettingChanges& changes) {
    // Belongs to the GUI thread, so it is set outside the lock that guards the file-name settings.
    if (changes.CsvTimeBase) CsvTimeBase = *changes.CsvTimeBase;
    std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
    if (changes.ClearFileNameParts) {
        DataFilePrefix.clear();
        DataFileSuffix.clear();
        auto clearSignals = [](auto& parts) {
            for (TQDR_Var& part : parts) {
                part.ConnectionNumber = 0;
                part.Channel = 0;
            }
        };
        clearSignals(DOVFilename.ProductIdParts);
        clearSignals(DOVFilename.SpecParts);
    }
    // Must follow the clearing, which would otherwise wipe the suffix given here.
    if (changes.DataFileSuffix) DataFileSuffix = *changes.DataFileSuffix;
}

std::string ImportFileError(const std::string& fileName, const std::string& what) {
    return ImportMessage(kImportFileFrameKey, {ShownFileName(fileName), what});
}

std::string ImportLineError(const std::string& fileName, size_t lineNumber, const std::string& what) {
    return ImportMessage(kImportLineFrameKey, {ShownFileName(fileName), std::to_string(lineNumber), what});
}

// Text wins over bit when both flags are set. CompressSeries and the index entry both ask here, so
// the stored bytes and their kind code agree.
uint8_t ImportSeriesKind(const TChannelRecord& channel) {
    if (channel.IsString != 0) return kSignalKindText;
    if (channel.IsBit != 0) return kSignalKindBit;
    return kSignalKindNumber;
}

// Ends with Ok, with Cancelled or with an Error text. A return before commit() leaves an existing
// target as it was.
TImportWriteResult WriteImportDataFile(const std::string& fileName, const TImportData& data,
                                       TWorkProgress* progress, int threads) {
    TImportWriteResult result;
    std::vector<TSeriesRef> refs;
    for (const TImportConnection& connection : data.Connections) {
        // Three channels need at least 3 series and 4 channel records, slot 0 included. A negative
        // count becomes huge in the second comparison and is refused there too.
        if (connection.Series.size() <
                static_cast<size_t>(std::max<int16_t>(connection.Connection.ChannelCount, 0)) ||
            connection.Connection.Channels.size() <=
                static_cast<size_t>(connection.Connection.ChannelCount)) {
            result.Error = ImportMessage(kImportMismatchKey);
            return result;
        }
        for (int16_t k = 1; k <= connection.Connection.ChannelCount; ++k) refs.push_back({&connection, k});
    }

    // The extra step is taken after the commit, so progress is complete only when the file is in
    // place.
    if (progress != nullptr) progress->setTotal(refs.size() + 1);

    // Every series is compressed in one call; the channels are spread over the threads.
    std::vector<TCompressedSeries> compressed(refs.size());
    {
        // hardware_concurrency may return 0 when the number is unknown. Threads beyond the number
        // of series would idle: 3 series on 8 cores use 3 threads, and no series still gives 1.
        const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        TLoadWorkers workers(std::clamp(threads > 0 ? threads : hardware, 1,
                                        static_cast<int>(std::max<size_t>(refs.size(), 1))));
        // Worker i writes to compressed[i] alone, so the results need no lock. After a cancel the
        // remaining items return at once.
        workers.run(refs.size(), [&](size_t i) {
            if (progress != nullptr && progress->cancelled()) return;
            const TImportConnection& connection = *refs[i].Connection;
            compressed[i] = CompressSeries(connection.Connection.Channels[refs[i].Channel],
                                           connection.Series[static_cast<size_t>(refs[i].Channel) - 1]);
            if (progress != nullptr) progress->advance();
        });
    }
    // Has to come before the file is opened: skipped channels hold empty streams that do not count
    // as failed. Later cancels are no longer looked at.
    if (progress != nullptr && progress->cancelled()) {
        result.Cancelled = true;
        return result;
    }
    for (const TCompressedSeries& series : compressed) {
        if (series.Failed) {
            result.Error = ImportMessage(kImportCompressKey);
            return result;
        }
    }

    // An import may make the shown data file anew: the user was asked, and the new file is shown after it.
    TReplacingFile out(fileName, KindHolder(THeldKind::DataFile));
    if (!out.open()) {
        result.Error = out.error();
        return result;
    }
    const std::vector<uint8_t> head = HeaderAndSection(data);
    out.write(head.data(), head.size());
    std::vector<uint8_t> index;
    index.reserve(refs.size() * kChannelIndexEntryBytes + kTimeListEntryBytes * (data.TimeLists.size() + 1));
    for (size_t i = 0; i < refs.size(); ++i) {
        const TChannelRecord& channel = refs[i].Connection->Connection.Channels[refs[i].Channel];
        TChannelIndexEntry entry;
        entry.ConnectionNumber = refs[i].Connection->Connection.Number;
        entry.KindCode = ImportSeriesKind(channel);
        entry.ChannelNumber = refs[i].Channel;
        // Taken before the stream is written, so it is the stream's first byte. The narrowing
        // holds because the check below gives up before an entry beyond the 32-bit range is used.
        entry.SeriesOffset = static_cast<uint32_t>(out.position());
        entry.SeriesLength = static_cast<int32_t>(compressed[i].Stream.size());
        entry.MinValue = compressed[i].Minimum;
        entry.MaxValue = compressed[i].Maximum;
        if (out.position() + compressed[i].Stream.size() > kImportMaxFileBytes) {
            result.Error = ImportMessage(kImportFileTooLargeKey);
            return result;
        }
        uint8_t bytes[kChannelIndexEntryBytes];
        EncodeChannelIndexEntry(entry, bytes);
        index.insert(index.end(), bytes, bytes + kChannelIndexEntryBytes);
        out.write(compressed[i].Stream.data(), compressed[i].Stream.size());
        // Swapping with an empty vector frees the memory at once, where clear() would keep it, so
        // memory use falls as the file grows.
        std::vector<uint8_t>().swap(compressed[i].Stream);
    }
    // The time lists follow the series: the own lists first, then the import's common time block.
    std::vector<std::pair<int32_t, const std::vector<double>*>> lists;
    for (const TImportTimeList& list : data.TimeLists) lists.emplace_back(list.ConnectionNumber, &list.Times);
    if (data.HasTimeBlock) lists.emplace_back(0, &data.SampleTimes);
    // Pointers spare a copy of the lists. Connection number 0 marks the common block.
    for (const auto& [number, times] : lists) {
        const uint64_t timeBytes = times->size() * sizeof(double);
        const uint64_t offset = out.position();
        if (offset + timeBytes > kImportMaxFileBytes) {
            result.Error = ImportMessage(kImportFileTooLargeKey);
            return result;
        }
        out.write(times->data(), timeBytes);
        // Bytes not named here or below stay 0.
        uint8_t entry[kTimeListEntryBytes] = {kCompressedEntryMarker, kCompressedEntryTag};
        putLE<int32_t>(entry, 2, number);
        entry[6] = kTimeListKindCode;
        putLE<uint32_t>(entry, 13, static_cast<uint32_t>(timeBytes));
        entry[17] = kImportTimeListMarker;
        putLE<uint32_t>(entry, 18, static_cast<uint32_t>(offset));
        index.insert(index.end(), entry, entry + kTimeListEntryBytes);
    }
    // Done once on the complete index, because it is scrambled as a single piece; entries can no
    // longer be added or changed after this.
    XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    out.write(index.data(), index.size());
    // Stays unscrambled, so a reader can start at the file's end and step back to the index. Three
    // channels and one time list give 3 x 25 + 22 = 97.
    uint8_t trailer[sizeof(uint32_t)];
    putLE<uint32_t>(trailer, 0, static_cast<uint32_t>(index.size()));
    out.write(trailer, sizeof trailer);
    if (!out.commit()) {
        result.Error = out.error();
        return result;
    }
    if (progress != nullptr) progress->advance();
    result.Ok = true;
    return result;
}

}  // namespace qor
