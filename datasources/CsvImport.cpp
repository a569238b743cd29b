#include "datasources/CsvImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "datasources/DataFileWriter.h"
#include "datasources/ImportReading.h"
#include "datasources/ImportText.h"
#include "model/DateTime.h"
#include "model/FieldCuts.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

// Exported CSV: the lines that describe the columns and the first data line (numbered from 1).
constexpr size_t kExportedNamesLine = 5;
constexpr size_t kExportedNotesLine = 6;
constexpr size_t kExportedUnitsLine = 7;
constexpr size_t kExportedPeriodLine = 8;
constexpr size_t kExportedTypesLine = 9;
constexpr size_t kExportedLengthsLine = 10;
constexpr size_t kExportedFirstDataLine = 12;
// Realtime CSV.
constexpr size_t kRealtimeMinLines = 3;
constexpr size_t kRealtimeFirstTimeLine = 8;
constexpr size_t kRealtimeSecondTimeLine = 9;
constexpr size_t kRealtimeFirstDataLine = 10;
constexpr double kRealtimeDefaultTimeBase = 10.0;
// Row-wise CSV: the fields of a channel line.
constexpr int kRowFirstSampleField = 14;

constexpr size_t kCsvTypeCapacity = 7;
constexpr size_t kCsvUnitCapacity = 12;
constexpr size_t kCsvFieldCapacity = 45;
constexpr size_t kCsvGroupCapacity = 16;

const char* const kImportDataExtension = ".dat";

std::string_view LineAt(const std::vector<std::string_view>& lines, size_t lineNumber) {
    return lineNumber >= 1 && lineNumber <= lines.size() ? lines[lineNumber - 1] : std::string_view();
}

// Refuses more channels than a connection can number, or more samples than an import holds.
bool CheckImportShape(const std::string& file, size_t line, uint64_t channels, uint64_t samplesPerChannel,
                      std::string& error) {
    if (channels > static_cast<uint64_t>(kImportMaxChannels)) {
        error =
            ImportLineError(file, line,
                            ImportMessage(kImportTooManyChannelsKey,
                                          {std::to_string(channels), std::to_string(kImportMaxChannels)}));
        return false;
    }
    if (channels * samplesPerChannel > kImportMaxSamples) {
        error = ImportFileError(file,
                                ImportMessage(kImportTooManySamplesKey,
                                              {std::to_string(channels), std::to_string(samplesPerChannel)}));
        return false;
    }
    return true;
}

// Whether the rows of a table begin with a date-time field.
enum class TRowTime : uint8_t { None, Field };

// Number samples of rows 0 .. rowCount - 1, row r from line firstLine + r of the input, read through the
// tally. With TRowTime::Field the first field of a row is its date-time, read into times[r] when `times` is
// given; the fields after it are the samples of the series in order.
bool ParseNumberRows(const TImportText& input, size_t firstLine, std::vector<TImportSeries>& series,
                     size_t rowCount, TImportTally& tally, TWorkProgress* progress,
                     TRowTime time = TRowTime::None, std::vector<double>* times = nullptr) {
    for (TImportSeries& s : series) s.Values.assign(rowCount, 0.0f);
    if (times != nullptr) times->assign(rowCount, 0.0);
    return ForEachImportRowPiece(rowCount, progress, [&](size_t first, size_t end) {
        for (size_t r = first; r < end; ++r) {
            const size_t index = firstLine - 1 + r;
            TImportRow row(LineAt(input.Lines, index + 1), tally, input.lineNumber(index));
            if (time == TRowTime::Field) {
                if (times != nullptr)
                    (*times)[r] = row.time();
                else
                    row.text();
            }
            for (TImportSeries& s : series) s.Values[r] = row.number();
            row.end();
        }
    });
}

// A plain CSV is read at its commas. A data line whose bare field still holds another usual separator (";"
// or a tab between characters) was written with that separator: read at the commas, its numbers would run
// together ("1;2;3" read as 123), so the file is refused with the first such line named.
bool CheckCommaSeparated(const std::string& file, const std::vector<std::string_view>& lines,
                         std::string& error) {
    for (size_t n = 1; n < lines.size(); ++n) {
        if (lines[n].find_first_of(";\t") == std::string_view::npos) continue;
        TImportFields fields(lines[n]);
        while (!fields.done()) {
            const std::string_view field = fields.next();
            const size_t separator = field.find_first_of(";\t");
            // A quoted text may hold any character; only a bare field counts.
            if (separator == std::string_view::npos || fields.lastQuoted()) continue;
            error = ImportLineError(
                file, n + 1, ImportMessage(kImportSeparatorKey, {field[separator] == ';' ? ";" : "TAB"}));
            return false;
        }
    }
    return true;
}

TImportRead Cancelled() {
    TImportRead read;
    read.Cancelled = true;
    return read;
}

TImportRead ReadPlainCsv(const TImportSource& source, TImportReading& reading, TWorkProgress* progress) {
    TImportRead read;
    const std::string& file = source.Files.front();
    TImportText input;
    if (reading.open(0, input, read.Error) != TImportTextStatus::Read) return read;
    const std::vector<std::string_view>& lines = input.Lines;
    const size_t columns = CountImportFields(lines[0]);
    const size_t rows = lines.size() - 1;
    if (!CheckImportShape(file, 1, columns, rows, read.Error)) return read;
    if (!CheckCommaSeparated(file, lines, read.Error)) return read;
    TImportConnection connection = NewImportConnectionWithSeries(
        kImportConnectionNumber, source.CsvTimeBase, ImportFileTitle(file), static_cast<int32_t>(columns));
    TImportFields names(lines[0]);
    for (size_t k = 1; k <= columns; ++k) {
        NameFieldChannel(connection.Connection.Number, static_cast<int>(k));
        connection.Connection.Channels[k].Name =
            CutToFieldWidth(std::string(names.next()), kImportNameCapacity, "Name");
    }
    if (!ParseNumberRows(input, 2, connection.Series, rows, reading.tally(), progress)) return Cancelled();

    read.Data.StartTime = source.Now;
    read.Data.TimeBaseMs = source.CsvTimeBase;
    read.Data.FrameCount = source.FrameCounter;
    read.Data.Connections.push_back(std::move(connection));
    read.Settings.ClearFileNameParts = true;
    read.Ok = true;
    return read;
}

enum class TExportedColumn : uint8_t { Number, Bit, Text };

TImportRead ReadExportedCsv(const TImportSource& source, TImportReading& reading, TWorkProgress* progress) {
    TImportRead read;
    const std::string& file = source.Files.front();
    TImportText input;
    if (reading.open(0, input, read.Error) != TImportTextStatus::Read) return read;
    const std::vector<std::string_view>& lines = input.Lines;
    if (lines.size() < kExportedFirstDataLine - 1) {
        read.Error = ImportFileError(
            file, ImportMessage(kImportExportedLinesKey,
                                {std::to_string(lines.size()), std::to_string(kExportedFirstDataLine - 1)}));
        return read;
    }
    // The names line begins with the empty time field and ends with a "," after the last name.
    const size_t fields = CountImportFields(LineAt(lines, kExportedNamesLine));
    const size_t columns = fields >= 2 ? fields - 2 : 0;
    const size_t rows = lines.size() - (kExportedFirstDataLine - 1);
    if (!CheckImportShape(file, kExportedNamesLine, columns, rows, read.Error)) return read;
    const double period = SafeStrToFloat(GetDelimitedField(LineAt(lines, kExportedPeriodLine), 2, ","));
    if (!(period > 0)) {
        read.Error = ImportLineError(file, kExportedPeriodLine, ImportMessage(kImportPeriodKey, {"ms"}));
        return read;
    }
    const std::string note = ImportFileTitle(file) + "_realtime";
    TImportConnection connection =
        NewImportConnectionWithSeries(kImportConnectionNumber, period, note, static_cast<int32_t>(columns));
    TImportFields names(LineAt(lines, kExportedNamesLine));
    TImportFields notes(LineAt(lines, kExportedNotesLine));
    TImportFields units(LineAt(lines, kExportedUnitsLine));
    TImportFields types(LineAt(lines, kExportedTypesLine));
    TImportFields lengths(LineAt(lines, kExportedLengthsLine));
    for (TImportFields* fields : {&names, &notes, &units, &types, &lengths}) fields->skip(1);
    std::vector<TExportedColumn> kinds(columns, TExportedColumn::Number);
    for (size_t k = 1; k <= columns; ++k) {
        TChannelRecord& channel = connection.Connection.Channels[k];
        NameFieldChannel(connection.Connection.Number, static_cast<int>(k));
        TImportSeries& series = connection.Series[k - 1];
        channel.Name = CutToFieldWidth(std::string(names.next()), kImportNameCapacity, "Name");
        channel.AdrNote = CutToFieldWidth(std::string(notes.next()), kImportNoteCapacity, "Adr/note");
        channel.Unit = CutToFieldWidth(std::string(units.next()), kCsvUnitCapacity, "Unit");
        const std::string type = CutToFieldWidth(std::string(types.next()), kCsvTypeCapacity, "Type");
        const int32_t length = SafeStrToInt(lengths.next());
        const std::string lowerType = LowerAscii(type);
        channel.Len = static_cast<uint16_t>(std::clamp<int32_t>(length, 0, kImportMaxTextLen));
        if (lowerType == "bit") {
            kinds[k - 1] = TExportedColumn::Bit;
            channel.Type = type;
            channel.IsBit = 1;
            channel.TypeCode = kSignalKindBit;
            series.HasRange = false;
        } else if (lowerType == "char") {
            if (length < 0) {
                read.Error = ImportLineError(
                    file, kExportedLengthsLine,
                    ImportMessage(kImportTextLengthKey, {std::to_string(k), std::to_string(length)}));
                return read;
            }
            kinds[k - 1] = TExportedColumn::Text;
            channel.Type = type;
            channel.IsString = 1;
            channel.TypeCode = kSignalKindText;
            series.HasRange = false;
        }
        if (kinds[k - 1] == TExportedColumn::Text)
            series.Records.assign(rows * channel.Len, ' ');
        else
            series.Values.assign(rows, 0.0f);
    }
    std::vector<double> times(rows, 0.0);
    const bool done = ForEachImportRowPiece(rows, progress, [&](size_t first, size_t end) {
        for (size_t r = first; r < end; ++r) {
            const size_t index = kExportedFirstDataLine - 1 + r;
            TImportRow row(LineAt(lines, index + 1), reading.tally(), input.lineNumber(index));
            times[r] = row.time();
            for (size_t j = 0; j < columns; ++j) {
                TImportSeries& series = connection.Series[j];
                switch (kinds[j]) {
                    case TExportedColumn::Text: {
                        const std::string_view field = row.text();
                        const size_t width = connection.Connection.Channels[j + 1].Len;
                        std::memcpy(series.Records.data() + r * width, field.data(),
                                    std::min(width, field.size()));
                        break;
                    }
                    case TExportedColumn::Bit:
                        series.Values[r] = row.integer() >= 1 ? 1.0f : 0.0f;
                        break;
                    case TExportedColumn::Number:
                        series.Values[r] = row.number();
                        break;
                }
            }
            row.end();
        }
    });
    if (!done) return Cancelled();

    read.Data.StartTime = rows > 0 ? times.front() : source.Now;
    read.Data.TimeBaseMs = period;
    read.Data.FrameCount = static_cast<uint32_t>(rows);
    read.Data.HasTimeBlock = true;
    read.Data.SampleTimes = std::move(times);
    read.Data.Connections.push_back(std::move(connection));
    read.Settings.ClearFileNameParts = true;
    read.Settings.DataFileSuffix = note;
    read.Ok = true;
    return read;
}

// The output of the text-file import: the folder of the first file, named as a file; a drive ("C:")
// loses its colon.
std::string TextFilesOutputName(const std::vector<std::string>& files) {
    if (files.empty()) return {};
    const std::string& first = files.front();
    const size_t separator = first.find_last_of("\\/");
    std::string name = separator == std::string::npos ? std::string() : first.substr(0, separator);
    if (name.size() <= 2) std::erase(name, ':');
    if (LowerAscii(name).ends_with(kImportDataExtension)) return name;
    return name + kImportDataExtension;
}

bool IsTextFileSeparator(char c) {
    return c == ',' || c == '\t' || c == '\n';
}

TImportRead ReadTextFiles(const TImportSource& source, TImportReading& reading, TWorkProgress* progress) {
    TImportRead read;
    const std::string output = TextFilesOutputName(source.Files);
    const std::string& firstFile = source.Files.front();
    if (!CheckImportShape(firstFile, 1, source.Files.size(), 0, read.Error)) return read;
    TImportConnection connection = NewImportConnectionWithSeries(
        kImportConnectionNumber, source.CsvTimeBase, output, static_cast<int32_t>(source.Files.size()));
    if (progress != nullptr) progress->setTotal(source.Files.size());
    TImportTally& tally = reading.tally();
    uint64_t samples = 0;
    std::string firstRefusal;  // why the first unreadable file gave no sample
    bool anyText = false;
    for (size_t k = 1; k <= source.Files.size(); ++k) {
        if (progress != nullptr && progress->cancelled()) return Cancelled();
        const std::string& file = source.Files[k - 1];
        NameFieldChannel(connection.Connection.Number, static_cast<int>(k));
        connection.Connection.Channels[k].Name =
            CutToFieldWidth(ImportFileTitle(file), kImportNameCapacity, "Name");
        TImportText input;
        std::string error;
        const TImportTextStatus status = reading.open(k - 1, input, error);
        // A file that cannot be read gives a channel without samples; one that is no text is refused.
        if (status != TImportTextStatus::Read && status != TImportTextStatus::Unreadable) {
            read.Error = error;
            return read;
        }
        if (firstRefusal.empty() && status == TImportTextStatus::Unreadable) firstRefusal = error;
        anyText = anyText || !input.Text.empty();
        std::vector<float>& values = connection.Series[k - 1].Values;
        const std::string_view text = input.Text;
        size_t start = 0;
        size_t line = 1;
        for (size_t i = 0; i < text.size(); ++i) {
            if (!IsTextFileSeparator(text[i])) continue;
            values.push_back(tally.number(TrimImportField(text.substr(start, i - start)), k - 1, line));
            start = i + 1;
            if (text[i] == '\n') ++line;
        }
        // What follows the last separator is no value.
        if (!TrimImportField(text.substr(start)).empty()) tally.note(TImportFault::LeftOut, k - 1, line);
        samples += values.size();
        if (samples > kImportMaxSamples) {
            read.Error = ImportFileError(file, ImportMessage(kImportFilesTooLargeKey));
            return read;
        }
        if (progress != nullptr) progress->advance();
    }
    // Files that are empty or unreadable give channels without samples; when every file is one of them,
    // nothing is imported, for the reason of the first.
    if (!anyText) {
        read.Error = !firstRefusal.empty() ? firstRefusal : ImportMessage(kImportEmptyKey, {firstFile});
        return read;
    }
    read.Data.StartTime = source.Now;
    read.Data.TimeBaseMs = source.CsvTimeBase;
    read.Data.FrameCount = source.FrameCounter;
    read.Data.Connections.push_back(std::move(connection));
    read.Settings.ClearFileNameParts = true;
    read.Ok = true;
    return read;
}

// The step of a written date-time in ms: 1 for a time with three decimals of the second, 1000 for one
// without decimals.
double StampResolutionMs(std::string_view stamp) {
    const size_t colon = stamp.rfind(':');
    const size_t dot = stamp.find('.', colon == std::string_view::npos ? 0 : colon);
    if (dot == std::string_view::npos) return 1000.0;
    int digits = 0;
    for (size_t i = dot + 1; i < stamp.size() && stamp[i] >= '0' && stamp[i] <= '9'; ++i) ++digits;
    return 1000.0 / std::pow(10.0, digits);
}

double LineDateTime(const std::vector<std::string_view>& lines, size_t lineNumber) {
    return ParseDateTimeText(TImportFields(LineAt(lines, lineNumber)).next());
}

double LineStampResolutionMs(const std::vector<std::string_view>& lines, size_t lineNumber) {
    return StampResolutionMs(TImportFields(LineAt(lines, lineNumber)).next());
}

// The period of two lines' date-times. Their difference in days carries the rounding of both (a 10 ms file
// gives 10.000449 ms, which puts the millionth sample half a second late), so it is rounded to the step in
// which the times are written.
double StampPeriodMs(std::string_view firstLine, std::string_view secondLine) {
    const std::string first(TImportFields(firstLine).next());
    const std::string second(TImportFields(secondLine).next());
    const double difference = (ParseDateTimeText(second) - ParseDateTimeText(first)) * kMsPerDay;
    const double resolution = std::min(StampResolutionMs(first), StampResolutionMs(second));
    const double rounded = std::round(difference / resolution) * resolution;
    return rounded > 0 ? rounded : difference;
}

// How far a step of written times may lie from the period and still belong to an even run: one written
// step (the rounding of the two times), or half a period where that is more (no line skipped).
double EvenStepTolerance(double periodMs, double resolutionMs) {
    return std::max(resolutionMs, periodMs / 2) * (1 + 1e-9);
}

// The value with the fewest decimals that lies within `tolerance` of `value`.
double WithFewestDecimals(double value, double tolerance) {
    constexpr int kMostDecimals = 9;
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        const double rounded = std::round(value * scale) / scale;
        if (std::abs(rounded - value) <= tolerance) return rounded;
    }
    return value;
}

// The period of a realtime CSV over the whole run of its data lines' times. Written more coarsely than the
// period (2.5 ms in whole milliseconds: steps of 2 and 3 ms), the step of two lines is off by up to one
// written step, and every sample after it drifts by that much; the run from the first to the last time
// gives the period to a fraction of that. The run counts only where it is even: the step of lines 8 and 9
// (headStep, written in steps of headResolution) and every step of two data lines lie within
// EvenStepTolerance of the run's period. A line that skips a time breaks it, and the step of lines 8 and 9
// stays the period. The period is given with the fewest decimals that keep the last sample within one
// written step and one period of the last line's time (the written times are rounded by as much).
class TRealtimeRun {
public:
    TRealtimeRun(const std::vector<std::string_view>& lines, size_t rows, double headStep,
                 double headResolution)
        : rows_(rows) {
        if (rows < 2) return;
        const size_t lastLine = kRealtimeFirstDataLine + rows - 1;
        period_ = (LineDateTime(lines, lastLine) - LineDateTime(lines, kRealtimeFirstDataLine)) * kMsPerDay /
                  static_cast<double>(rows - 1);
        resolution_ = std::max(LineStampResolutionMs(lines, kRealtimeFirstDataLine),
                               LineStampResolutionMs(lines, lastLine));
        if (!(period_ > 0) || std::abs(headStep - period_) > EvenStepTolerance(period_, headResolution))
            period_ = 0;
    }
    // Whether the run may give the period: then every line's time is needed to see that it is even.
    bool possible() const { return period_ > 0; }
    // The period, or 0 when the times of the lines do not run evenly.
    double periodMs(const std::vector<double>& times) const {
        if (!possible() || times.size() != rows_) return 0;
        const double tolerance = EvenStepTolerance(period_, resolution_);
        for (size_t i = 1; i < times.size(); ++i)
            if (std::abs((times[i] - times[i - 1]) * kMsPerDay - period_) > tolerance) return 0;
        return WithFewestDecimals(period_, std::min(resolution_, period_) / static_cast<double>(rows_ - 1));
    }

private:
    size_t rows_;
    double period_ = 0;
    double resolution_ = 0;
};

TImportRead ReadRealtimeCsv(const TImportSource& source, TImportReading& reading, TWorkProgress* progress) {
    TImportRead read;
    const std::string& file = source.Files.front();
    TImportText input;
    if (reading.open(0, input, read.Error) != TImportTextStatus::Read) return read;
    const std::vector<std::string_view>& lines = input.Lines;
    if (lines.size() < kRealtimeMinLines) {
        read.Error = ImportFileError(
            file, ImportMessage(kImportRealtimeLinesKey,
                                {std::to_string(lines.size()), std::to_string(kRealtimeMinLines)}));
        return read;
    }
    const size_t columns = CountImportFields(lines[0]) - 1;
    const size_t dataLines = lines.size() - std::min(lines.size(), kRealtimeFirstDataLine - 1);
    const size_t rows = std::min(dataLines, kRealtimeImportMaxSamples);
    TImportTally& tally = reading.tally();
    if (dataLines > rows)
        tally.note(TImportFault::LinesLeftOut, 0, input.lineNumber(kRealtimeFirstDataLine - 1 + rows),
                   dataLines - rows);
    if (!CheckImportShape(file, 1, columns, rows, read.Error)) return read;
    TImportConnection connection =
        NewImportConnectionWithSeries(kImportConnectionNumber, kRealtimeDefaultTimeBase,
                                      ImportFileTitle(file) + "_realtime", static_cast<int32_t>(columns));
    TImportFields names(LineAt(lines, 1));
    TImportFields notes(LineAt(lines, 2));
    TImportFields fieldTexts(LineAt(lines, 3));
    TImportFields units(LineAt(lines, 4));
    TImportFields types(LineAt(lines, 5));
    TImportFields lengths(LineAt(lines, 6));
    TImportFields groups(LineAt(lines, 7));
    for (TImportFields* fields : {&names, &notes, &fieldTexts, &units, &types, &lengths, &groups})
        fields->skip(1);
    for (size_t k = 1; k <= columns; ++k) {
        TChannelRecord& channel = connection.Connection.Channels[k];
        NameFieldChannel(connection.Connection.Number, static_cast<int>(k));
        channel.Name = CutToFieldWidth(std::string(names.next()), kImportNameCapacity, "Name");
        channel.AdrNote = CutToFieldWidth(std::string(notes.next()), kImportNoteCapacity, "Adr/note");
        channel.Field = CutToFieldWidth(std::string(fieldTexts.next()), kCsvFieldCapacity, "Field");
        channel.Unit = CutToFieldWidth(std::string(units.next()), kCsvUnitCapacity, "Unit");
        // Every column carries singles: a text or bit type would make the samples unreadable, so such a
        // column is stored as a number.
        const std::string type = CutToFieldWidth(NormalizeTypeName(types.next()), kCsvTypeCapacity, "Type");
        const bool number = TypeNameToKind(type) == kValueKindNumber;
        channel.Type = number ? type : "REAL";
        channel.TypeCode = kSignalKindNumber;
        const int32_t length = SafeStrToInt(lengths.next());
        channel.Len =
            static_cast<uint16_t>(length > kImportMaxTextLen || length < 0 ? kImportMaxTextLen : length);
        channel.Group = CutToFieldWidth(std::string(groups.next()), kCsvGroupCapacity, "Group");
    }
    double headStep = 0;
    double headResolution = 0;
    if (lines.size() >= kRealtimeSecondTimeLine) {
        // The period comes from these two times: they must be date-times.
        for (const size_t line : {kRealtimeFirstTimeLine, kRealtimeSecondTimeLine})
            tally.time(TImportFields(LineAt(lines, line)).next(), 0, input.lineNumber(line - 1));
        headStep =
            StampPeriodMs(LineAt(lines, kRealtimeFirstTimeLine), LineAt(lines, kRealtimeSecondTimeLine));
        headResolution = std::max(LineStampResolutionMs(lines, kRealtimeFirstTimeLine),
                                  LineStampResolutionMs(lines, kRealtimeSecondTimeLine));
    }
    const TRealtimeRun run(lines, rows, headStep, headResolution);
    // The data lines state their times unless the first leaves its time empty (then the import's moment
    // starts an even run) or one of them is no date-time (told as such, and the run stays even).
    bool timesStated = rows > 0 && !TImportFields(LineAt(lines, kRealtimeFirstDataLine)).next().empty();
    const uint64_t notTimesBefore = tally.count(TImportFault::NotTime);
    std::vector<double> lineTimes;
    if (!ParseNumberRows(input, kRealtimeFirstDataLine, connection.Series, rows, tally, progress,
                         TRowTime::Field, run.possible() || timesStated ? &lineTimes : nullptr))
        return Cancelled();
    timesStated = timesStated && tally.count(TImportFault::NotTime) == notTimesBefore;
    double timeBase = kRealtimeDefaultTimeBase;
    bool keepLineTimes = false;
    if (lines.size() >= kRealtimeSecondTimeLine) {
        const double runPeriod = run.periodMs(lineTimes);
        timeBase = runPeriod > 0 ? runPeriod : headStep;
        if (!(timeBase > 0)) {
            read.Error =
                ImportLineError(file, kRealtimeSecondTimeLine,
                                ImportMessage(kImportTimeOrderKey, {std::to_string(kRealtimeFirstTimeLine)}));
            return read;
        }
        // Times that do not run evenly are kept as the file states them, when each is later than the one
        // before; a time that steps back refuses the file.
        if (runPeriod <= 0 && timesStated && lineTimes.size() == rows) {
            const double tolerance =
                EvenStepTolerance(timeBase, LineStampResolutionMs(lines, kRealtimeFirstDataLine));
            size_t firstUneven = 0;
            uint64_t uneven = 0;
            for (size_t i = 1; i < rows; ++i) {
                const size_t line = input.lineNumber(kRealtimeFirstDataLine - 1 + i);
                if (!(lineTimes[i] > lineTimes[i - 1])) {
                    read.Error = ImportLineError(
                        file, line, ImportMessage(kImportTimeOrderKey, {std::to_string(line - 1)}));
                    return read;
                }
                if (std::abs((lineTimes[i] - lineTimes[i - 1]) * kMsPerDay - timeBase) > tolerance) {
                    if (uneven++ == 0) firstUneven = line;
                }
            }
            if (uneven != 0) {
                tally.note(TImportFault::UnevenTimes, 0, firstUneven, uneven);
                keepLineTimes = true;
            }
        }
    }
    connection.Connection.PeriodMs = timeBase;

    // The first data line's time starts the samples; read with the rows, or else on its own.
    double start = source.Now;
    if (!lineTimes.empty())
        start = lineTimes.front();
    else if (rows > 0)
        start = tally.time(TImportFields(LineAt(lines, kRealtimeFirstDataLine)).next(), 0,
                           input.lineNumber(kRealtimeFirstDataLine - 1));
    read.Data.SampleTimes.resize(rows);
    for (size_t i = 0; i < rows; ++i)
        read.Data.SampleTimes[i] =
            keepLineTimes ? lineTimes[i] : start + static_cast<double>(i) * timeBase / kMsPerDay;
    read.Data.StartTime = start;
    read.Data.TimeBaseMs = timeBase;
    read.Data.FrameCount = static_cast<uint32_t>(rows);
    read.Data.HasTimeBlock = true;
    read.Data.Connections.push_back(std::move(connection));
    read.Settings.CsvTimeBase = timeBase;
    read.Ok = true;
    return read;
}

// The fields of a row-wise line: each text that a "," ends; what follows the last "," is no field.
std::vector<std::string_view> RowFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t comma = line.find(','); comma != std::string_view::npos; comma = line.find(',', start)) {
        fields.push_back(TrimImportField(line.substr(start, comma - start)));
        start = comma + 1;
    }
    return fields;
}

TImportRead ReadRowWiseCsv(const TImportSource& source, TImportReading& reading, TWorkProgress* progress) {
    TImportRead read;
    const std::string& file = source.Files.front();
    // Only lines that a line feed ends count; the first is a header.
    TImportText input;
    if (reading.open(0, input, read.Error) != TImportTextStatus::Read) return read;
    const std::vector<std::string_view>& lines = input.Lines;
    TImportTally& tally = reading.tally();
    const size_t channels = lines.empty() ? 0 : lines.size() - 1;
    if (!CheckImportShape(file, 2, channels, 0, read.Error)) return read;
    TImportConnection connection = NewImportConnectionWithSeries(
        kRowImportConnectionNumber, source.CsvTimeBase, std::filesystem::path(file).stem().string(),
        static_cast<int32_t>(channels));
    if (progress != nullptr) progress->setTotal(channels);
    double start = source.Now;
    double timeBase = source.CsvTimeBase;
    uint64_t samples = 0;
    for (size_t k = 1; k <= channels; ++k) {
        if (progress != nullptr && progress->cancelled()) return Cancelled();
        const size_t lineNumber = k + 1;
        const std::vector<std::string_view> fields = RowFields(lines[k]);
        auto field = [&fields](int n) {
            return n >= 1 && static_cast<size_t>(n) <= fields.size() ? std::string(fields[n - 1])
                                                                     : std::string();
        };
        TChannelRecord& channel = connection.Connection.Channels[k];
        NameFieldChannel(connection.Connection.Number, static_cast<int>(k));
        channel.Name = CutToFieldWidth(field(1), kImportNameCapacity, "Name");
        channel.AdrNote = CutToFieldWidth(field(2), kImportNoteCapacity, "Adr/note");
        channel.Unit = CutToFieldWidth(field(3), kCsvUnitCapacity, "Unit");
        channel.CodeA = CutToFieldWidth(field(4), 15, "CodeA");
        channel.NameA = CutToFieldWidth(field(5), 50, "NameA");
        channel.CodeB = CutToFieldWidth(field(6), 15, "CodeB");
        channel.NameB = CutToFieldWidth(field(7), 50, "NameB");
        channel.CodeC = CutToFieldWidth(field(8), 15, "CodeC");
        channel.NameC = CutToFieldWidth(field(9), 80, "NameC");
        channel.Id = CutToFieldWidth(field(10), 10, "id");
        start = tally.time(field(11), 0, lineNumber);
        timeBase = static_cast<double>(tally.number(field(12), 0, lineNumber)) * 1000.0;
        const int32_t count = tally.integer(field(13), 0, lineNumber);
        if (count < 0) {
            read.Error = ImportLineError(file, lineNumber,
                                         ImportMessage(kImportNegativeCountKey, {std::to_string(count)}));
            return read;
        }
        samples += static_cast<uint64_t>(count);
        if (samples > kImportMaxSamples) {
            read.Error = ImportLineError(file, lineNumber,
                                         ImportMessage(kImportCountTooLargeKey, {std::to_string(count)}));
            return read;
        }
        std::vector<float>& values = connection.Series[k - 1].Values;
        values.assign(static_cast<size_t>(count), 0.0f);
        const size_t listed =
            fields.size() >= kRowFirstSampleField ? fields.size() - (kRowFirstSampleField - 1) : 0;
        for (size_t i = 0; i < std::min(listed, values.size()); ++i)
            values[i] = tally.number(fields[kRowFirstSampleField - 1 + i], 0, lineNumber);
        // Samples the count promises but the line lacks are 0; listed ones beyond the count are left out.
        if (listed < values.size()) tally.note(TImportFault::Missing, 0, lineNumber, values.size() - listed);
        for (size_t i = values.size(); i < listed; ++i)
            if (!fields[kRowFirstSampleField - 1 + i].empty())
                tally.note(TImportFault::LeftOut, 0, lineNumber);
        if (progress != nullptr) progress->advance();
    }
    if (!(timeBase > 0)) {
        read.Error = ImportLineError(file, channels + 1, ImportMessage(kImportPeriodKey, {"s"}));
        return read;
    }
    connection.Connection.PeriodMs = timeBase;
    read.Data.StartTime = start;
    read.Data.TimeBaseMs = timeBase;
    read.Data.FrameCount = source.FrameCounter;
    read.Data.Connections.push_back(std::move(connection));
    read.Settings.CsvTimeBase = timeBase;
    read.Settings.ClearFileNameParts = true;
    read.Ok = true;
    return read;
}

// Each import, the rules by which it reads its inputs as text, and its reader.
struct TCsvImporter {
    TCsvImportKind Kind;
    TImportTextRules Rules;
    TImportRead (*Read)(const TImportSource&, TImportReading&, TWorkProgress*);
};

constexpr TImportTextRules kCsvRules{};
constexpr TCsvImporter kCsvImporters[] = {
    {TCsvImportKind::Plain, kCsvRules, ReadPlainCsv},
    {TCsvImportKind::Exported, kCsvRules, ReadExportedCsv},
    {TCsvImportKind::TextFiles, {.Lines = TImportLineRule::Whole, .MayBeEmpty = true}, ReadTextFiles},
    {TCsvImportKind::Realtime, {.SemicolonsAsCommas = true}, ReadRealtimeCsv},
    {TCsvImportKind::RowWise, {.Lines = TImportLineRule::LineFeeds}, ReadRowWiseCsv},
};

}  // namespace

std::string CsvImportOutputName(TCsvImportKind kind, const std::vector<std::string>& files) {
    if (files.empty()) return {};
    const std::string& input = files.front();
    switch (kind) {
        case TCsvImportKind::Plain:
            return WithoutLastFour(input) + kImportDataExtension;
        case TCsvImportKind::Exported:
        case TCsvImportKind::Realtime:
            return WithoutLastFour(input) + "_realtime" + kImportDataExtension;
        case TCsvImportKind::TextFiles:
            return TextFilesOutputName(files);
        case TCsvImportKind::RowWise:
            return std::filesystem::path(input).replace_extension(kImportDataExtension).string();
    }
    return {};
}

TImportRead ReadCsvImport(TCsvImportKind kind, const TImportSource& source, TWorkProgress* progress) {
    if (source.Files.empty()) return {};
    for (const TCsvImporter& importer : kCsvImporters) {
        if (importer.Kind != kind) continue;
        TImportReading reading(source.Files, importer.Rules);
        return reading.finish(importer.Read(source, reading, progress));
    }
    return {};
}

}  // namespace qor
