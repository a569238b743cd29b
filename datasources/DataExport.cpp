/*
 * Reads the chosen channels anew from the opened files and turns them into a CSV table or a
 * reduced binary data file. Both paths go through ReadExportSeries, which also notes where each
 * file's samples begin; the CSV path needs those pieces to give its rows their times. The CSV path
 * takes the samples unscaled, the binary path scaled. Building and writing are separate steps that
 * share one progress object, and a cancelled build is dropped before writing. The table of opened
 * files must stay unchanged while samples are read.
 */
#include "datasources/DataExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleReader.h"
#include "datasources/SampleTarget.h"

namespace qor {

namespace {

constexpr double kExportMsPerDay = 86400000.0;

bool IsTimeStampedConnection(const TConnection& connection) {
    return connection.Kind >= ConnectionTypeEnabled.size() || !ConnectionTypeEnabled[connection.Kind];
}

const std::vector<double>& TimeListOf(const TDataExportJob& job, int index) {
    // A static empty list lets the function return a valid reference even when there is no list
    // for the index.
    static const std::vector<double> none;
    if (job.TimeLists == nullptr || index < 0 || index >= kCurveBufferCount) return none;
    return (*job.TimeLists)[static_cast<size_t>(index)];
}

// The start of an opened file as the export writes it: the job's start for the first file, later files
// that much later as they start after it.
double ExportFileStart(const TDataExportJob& job, int row) {
    if (row <= 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return job.FileStartTime;
    // Times are in days, and only the difference between the files' starts is used. With a job
    // start of 100.0 and files starting at 500.0 and 500.25, the second one gets 100.25.
    return job.FileStartTime +
           (OpenedDataFiles[static_cast<size_t>(row)].StartTime - OpenedDataFiles[0].StartTime);
}

// The time of read sample k of a series without time stamps: its file's start plus its place in that file.
double ExportPieceTime(const TDataExportJob& job, const TExportSeries::TFilePiece* pieces, size_t pieceCount,
                       double periodMs, size_t k) {
    // Pieces are in ascending order of First, so the last one starting at or before k holds the
    // sample. With pieces at 0 and 100 and a period of 1000 ms, sample 130 lies 30 s after the
    // second file's start. A k equal to the sample count stays in the last piece, which gives the
    // end time.
    size_t p = 0;
    while (p + 1 < pieceCount && pieces[p + 1].First <= k) ++p;
    const size_t first = pieceCount > 0 ? pieces[p].First : 0;
    const int row = pieceCount > 0 ? pieces[p].Row : 0;
    return static_cast<double>(k - first) * periodMs / kExportMsPerDay + ExportFileStart(job, row);
}

// The time of sample k of the last exported channel's connection, NaN when its list has no item k.
double ExportSampleTime(const TDataExportJob& job, const TExportChannel& last,
                        const std::vector<TExportSeries::TFilePiece>& pieces, size_t k) {
    if (!job.RealtimeData)
        return ExportPieceTime(job, pieces.data(), pieces.size(), last.Connection.PeriodMs, k);
    const std::vector<double>& own = TimeListOf(job, last.ConnectionIndex);
    // An unstamped connection follows the common list, and falls back to its own list only for
    // samples beyond the common one's end.
    if (!IsTimeStampedConnection(last.Connection)) {
        const std::vector<double>& common = TimeListOf(job, 0);
        if (k < common.size()) return common[k];
    }
    return k < own.size() ? own[k] : std::numeric_limits<double>::quiet_NaN();
}

double ExportEndTime(const TDataExportJob& job, const TExportChannel& last,
                     const std::vector<TExportSeries::TFilePiece>& pieces, size_t sampleCount) {
    if (job.RealtimeData) {
        const std::vector<double>& list =
            TimeListOf(job, IsTimeStampedConnection(last.Connection) ? last.ConnectionIndex : 0);
        if (!list.empty()) return list.back();
    }
    // The end of the last file's samples.
    return ExportPieceTime(job, pieces.data(), pieces.size(), last.Connection.PeriodMs, sampleCount);
}

std::string PeriodText(double periodMs) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3fms", periodMs);
    return buffer;
}

TCsvValueKind CsvKindOf(const TChannelRecord& channel) {
    if (channel.IsString != 0) return TCsvValueKind::Text;
    if (channel.IsBit != 0) return TCsvValueKind::Bit;
    return TCsvValueKind::Number;
}

}  // namespace

bool MakeExportChannel(int16_t connectionIndex, int16_t channelNumber, TExportChannel& channel) {
    // Connection rows and channel numbers count from 1, so entry 0 of either list is refused. Both
    // the count and the list's real size are checked, and channel is left untouched on failure.
    if (connectionIndex < 1 || connectionIndex > ConnectionCount ||
        static_cast<size_t>(connectionIndex) >= Connections.size())
        return false;
    const TConnection& connection = Connections[static_cast<size_t>(connectionIndex)];
    if (channelNumber < 1 || static_cast<size_t>(channelNumber) >= connection.Channels.size()) return false;
    channel.Connection = connection;
    channel.Connection.Channels.clear();
    channel.ConnectionIndex = connectionIndex;
    channel.ChannelNumber = channelNumber;
    channel.Channel = connection.Channels[static_cast<size_t>(channelNumber)];
    return true;
}

bool IsExportableFormat(int format) {
    switch (format) {
        case 18:
        case 19:
        case 20:
        case 32:
        case 33:
        case 68:
        case 70:
        case 80:
        case 86:
            return true;
        default:
            return false;
    }
}

namespace {

uint8_t ExportValueKind(const TChannelRecord& channel) {
    switch (CsvKindOf(channel)) {
        case TCsvValueKind::Text:
            return kSignalKindText;
        case TCsvValueKind::Bit:
            return kSignalKindBit;
        default:
            return kSignalKindNumber;
    }
}

}  // namespace

TExportSeries ReadExportSeries(const TDataExportJob& job, const TExportChannel& channel, bool scaled) {
    TScratchSampleBuffer scratch;
    std::vector<TExportSeries::TFilePiece> pieces;
    {
        // The scratch buffer outlives this inner block, which ends the redirect before the samples
        // are taken out.
        TScratchSampleRedirect redirect(scratch);
        TSampleReadRequest request;
        request.Owner = job.Owner;
        request.ConnectionNumber = channel.Connection.Number;
        request.ChannelNumber = channel.ChannelNumber;
        request.BufferIndex = kMaxCurveBufferIndex;  // any valid index: the scratch buffer takes the samples
        request.ValueKind = ExportValueKind(channel.Channel);
        request.ConnectionIndex = channel.ConnectionIndex;
        request.Len = channel.Channel.Len;
        request.Offset = scaled ? channel.Channel.Offset : 0.0f;
        request.Gain = scaled ? channel.Channel.Gain : 1.0f;
        // Clamped so that a kind above 255 does not wrap round: 300 becomes 255, not 44.
        request.TypeCode = static_cast<uint8_t>(std::min<uint16_t>(channel.Connection.Kind, 255));
        request.PeriodMs = channel.Connection.PeriodMs;
        for (int row = 0; row < OpenedDataFileCount && static_cast<size_t>(row) < OpenedDataFiles.size();
             ++row) {
            const int format = OpenedDataFiles[static_cast<size_t>(row)].Format;
            const SampleReaderFn reader =
                IsExportableFormat(format) ? SampleReaderForFormat(format) : nullptr;
            if (reader == nullptr) continue;
            request.FileRow = static_cast<int16_t>(row);
            // First is the buffer's size before this file is read, so it is the index of the
            // file's first sample.
            pieces.push_back({row, CsvKindOf(channel.Channel) == TCsvValueKind::Text
                                       ? scratch.Strings.size()
                                       : scratch.Values.size()});
            reader(request);
        }
    }
    // A file that gave no samples holds no rows.
    const size_t total =
        CsvKindOf(channel.Channel) == TCsvValueKind::Text ? scratch.Strings.size() : scratch.Values.size();
    // Walking backwards keeps the remaining indices valid while erasing. An empty piece at the end
    // would otherwise be picked by ExportPieceTime for the end time: with 100 samples and a last
    // piece at 100, k = 100 would give the start of that empty file. When all pieces are empty,
    // the first one remains.
    for (size_t p = pieces.size(); p-- > 0;) {
        const size_t end = p + 1 < pieces.size() ? pieces[p + 1].First : total;
        if (end == pieces[p].First && pieces.size() > 1)
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(p));
    }
    TExportSeries series;
    series.FilePieces = std::move(pieces);
    const size_t step = job.step();
    if (CsvKindOf(channel.Channel) == TCsvValueKind::Text) {
        series.ReadCount = scratch.Strings.size();
        // Rounded up because sample 0 is kept as well: 95 samples at step 10 leave 10 texts, from
        // samples 0 to 90.
        series.Texts.reserve((series.ReadCount + step - 1) / step);
        for (size_t k = 0; k < series.ReadCount; k += step)
            series.Texts.push_back(std::move(scratch.Strings[k]));
    } else {
        series.ReadCount = scratch.Values.size();
        if (step == 1) {
            series.Values = std::move(scratch.Values);
        } else {
            series.Values.reserve((series.ReadCount + step - 1) / step);
            for (size_t k = 0; k < series.ReadCount; k += step) series.Values.push_back(scratch.Values[k]);
        }
    }
    return series;
}

TCsvTable BuildExportCsvTable(const TDataExportJob& job, TWorkProgress* progress) {
    TCsvTable table;
    table.StartTime = job.FileStartTime;
    // Each channel advances once here, which fills half of the total; the other half is left for
    // the writing with the same progress object.
    if (progress != nullptr) progress->setTotal(job.Channels.size() * 2);
    size_t longest = 0;
    std::vector<TExportSeries::TFilePiece> lastPieces;
    for (const TExportChannel& channel : job.Channels) {
        if (progress != nullptr && progress->cancelled()) return table;
        const TChannelRecord& record = channel.Channel;
        TCsvColumn column;
        column.Kind = CsvKindOf(record);
        column.Decimals = record.Dec;
        column.Header = {record.Name,
                         record.AdrNote,
                         record.Unit,
                         PeriodText(job.step() * channel.Connection.PeriodMs),
                         column.Kind == TCsvValueKind::Text  ? "CHAR"
                         : column.Kind == TCsvValueKind::Bit ? "BIT"
                                                             : record.Type,
                         std::to_string(record.Len),
                         ""};
        TExportSeries series = ReadExportSeries(job, channel, false);
        longest = std::max(longest, series.ReadCount);
        // Overwritten for each channel, so after the loop it belongs to the last one, whose
        // connection supplies the row times.
        lastPieces = std::move(series.FilePieces);
        column.Values = std::move(series.Values);
        column.Texts = std::move(series.Texts);
        table.Columns.push_back(std::move(column));
        if (progress != nullptr) progress->advance();
    }
    if (job.Channels.empty()) {
        table.EndTime = job.FileStartTime;
        return table;
    }
    const TExportChannel& last = job.Channels.back();
    // longest counts samples before thinning, so without time lists the end covers the dropped
    // tail too: 95 samples at step 10 end at place 95, though the last row is sample 90.
    table.EndTime = ExportEndTime(job, last, lastPieces, longest);
    const size_t rows = table.rowCount();
    table.RowTimes.resize(rows);
    // Row j holds read sample j times the step, so its time is looked up there: row 3 at step 10
    // is sample 30.
    for (size_t j = 0; j < rows; ++j)
        table.RowTimes[j] = ExportSampleTime(job, last, lastPieces, j * job.step());
    return table;
}

TImportData BuildExportDataFile(const TDataExportJob& job, TWorkProgress* progress) {
    TImportData data;
    data.StartTime = job.FileStartTime;
    data.FrameCount = job.FrameCount;
    const size_t count = std::min<size_t>(job.Channels.size(), kBinaryExportMaxChannels);
    if (progress != nullptr) progress->setTotal(count * 2);
    std::vector<int16_t> rows;  // the connection row of each entry of data.Connections
    for (size_t i = 0; i < count; ++i) {
        if (progress != nullptr && progress->cancelled()) return data;
        const TExportChannel& channel = job.Channels[i];
        // rows and data.Connections grow together, so one position serves both. Channels from
        // connection rows 3, 5, 3 go to entries 0, 1, 0; a position equal to rows.size() means a
        // connection not met before.
        const size_t position =
            static_cast<size_t>(std::find(rows.begin(), rows.end(), channel.ConnectionIndex) - rows.begin());
        if (position == rows.size()) {
            rows.push_back(channel.ConnectionIndex);
            TImportConnection added;
            added.Connection = channel.Connection;
            // The copied count describes the source connection, so it starts again at 0 and rises
            // with each channel exported from it.
            added.Connection.ChannelCount = 0;
            added.Connection.PeriodMs = channel.Connection.PeriodMs * job.step();
            // Entry 0 is an empty placeholder, because channel records are numbered from 1. Series
            // has no such entry, so Series[i] belongs to Channels[i + 1].
            added.Connection.Channels.assign(1, TChannelRecord{});
            data.Connections.push_back(std::move(added));
        }
        TImportConnection& target = data.Connections[position];
        ++target.Connection.ChannelCount;
        target.Connection.Channels.push_back(channel.Channel);

        TExportSeries read = ReadExportSeries(job, channel, true);
        TImportSeries series;
        series.HasRange = CsvKindOf(channel.Channel) == TCsvValueKind::Number;
        if (CsvKindOf(channel.Channel) == TCsvValueKind::Text) {
            const size_t length = channel.Channel.Len;
            // Texts become fixed-length records, filled up with blanks and cut at the channel's
            // length: at length 4, "ab" gets two blanks and "abcdef" becomes "abcd". Record k
            // starts at k * length.
            series.Records.assign(read.Texts.size() * length, ' ');
            for (size_t k = 0; k < read.Texts.size(); ++k)
                std::copy_n(read.Texts[k].begin(), std::min(length, read.Texts[k].size()),
                            series.Records.begin() + static_cast<std::ptrdiff_t>(k * length));
        } else {
            series.Values = std::move(read.Values);
        }
        target.Series.push_back(std::move(series));
        if (progress != nullptr) progress->advance();
    }
    // The time base comes from the last exported channel; the test also keeps count - 1 from
    // wrapping at zero.
    if (count > 0) data.TimeBaseMs = job.step() * job.Channels[count - 1].Connection.PeriodMs;
    if (job.WithTimeStamps) {
        // Thins a time list at the same places as the samples, so stamp k still belongs to kept
        // sample k.
        auto everyStep = [&job](const std::vector<double>& list) {
            std::vector<double> kept;
            kept.reserve(list.size() / job.step() + 1);
            for (size_t k = 0; k < list.size(); k += job.step()) kept.push_back(list[k]);
            return kept;
        };
        for (size_t c = 0; c < rows.size(); ++c)
            if (IsTimeStampedConnection(data.Connections[c].Connection))
                data.TimeLists.push_back(
                    {data.Connections[c].Connection.Number, everyStep(TimeListOf(job, rows[c]))});
        // The common list goes in last under number 0, even when it is empty.
        data.TimeLists.push_back({0, everyStep(TimeListOf(job, 0))});
    }
    return data;
}

TImportWriteResult WriteExportDataFile(const std::string& fileName, const TImportData& data,
                                       TWorkProgress* progress) {
    // Text series fill Records and the other kinds fill Values, so both are looked at. One series
    // with data is enough; without any, the writer is not called.
    const bool anySample =
        std::any_of(data.Connections.begin(), data.Connections.end(), [](const TImportConnection& c) {
            return std::any_of(c.Series.begin(), c.Series.end(), [](const TImportSeries& s) {
                return !s.Values.empty() || !s.Records.empty();
            });
        });
    if (!anySample) {
        TImportWriteResult result;
        result.NoSamples = true;
        result.Error = NoSamplesText();
        return result;
    }
    return WriteImportDataFile(fileName, data, progress);
}

TCsvWriteResult ExportChannelsCsv(const TDataExportJob& job, const std::string& fileName,
                                  TWorkProgress* progress) {
    const TCsvTable table = BuildExportCsvTable(job, progress);
    // A cancelled build may hold only the channels finished so far, so its table must not reach
    // the file.
    if (progress != nullptr && progress->cancelled()) return {false, true, false, {}};
    return WriteCsvTable(fileName, table, progress);
}

TImportWriteResult ExportChannelsBinary(const TDataExportJob& job, const std::string& fileName,
                                        TWorkProgress* progress) {
    const TImportData data = BuildExportDataFile(job, progress);
    // As for the CSV, but a build stopped between channels also lacks the time base and the time
    // lists.
    if (progress != nullptr && progress->cancelled()) return {false, true, false, {}};
    return WriteExportDataFile(fileName, data, progress);
}

}  // namespace qor
