/*
 * Makes up the signals of one simulated connection and has them recorded by the same writer that
 * records real frames. WriteSimulationDataFile keeps the writer's global settings in a
 * TGenerationScope, replaces them for the run and builds a separate configuration with the
 * connection at index 1. For each sample, Advance moves the signals on, FillRawFrame lays them out
 * as raw bytes, WriteSimulationData turns these into a ring frame and WriteFrame takes it. The
 * replaced settings stay in force until the function returns, and the error text is composed while
 * they still hold.
 */
#include "app/SimulationDataFile.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/TemplateFolders.h"
#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/RecordingTrigger.h"
#include "model/BcdDateTime.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// One sample period as a fraction of a day, the unit in which times are added up here.
constexpr double kSampleDays = kSimulationPeriodMs / kMsPerDay;
constexpr int32_t kCoilNumberEverySamples = 30000;
constexpr int32_t kOrderEverySamples = 10;
// Added to the sample index for the order text: sample 20 gives 1000000020, whose ten digits fill
// the order channel's length exactly.
constexpr int32_t kOrderBase = 1000000000;
constexpr int32_t kGroupDraws = 20;
constexpr uint8_t kFrameStartByte = 254;
constexpr uint8_t kFrameTagByte = 253;

// First and Last both belong to the range, so {20, 35} covers sixteen channels, one for each of
// the counter's low sixteen bits.
struct TChannelRange {
    int16_t First;
    int16_t Last;
    const char* Type;
    const char* Unit;  // nullptr keeps "mm"
};

// Types and units by channel range; the rest of every channel is the default record.
constexpr TChannelRange kChannelRanges[] = {
    {1, 1, "DINT", "V"},         {2, 9, "REAL", "V"},          {10, 15, "INT", "V"},
    {16, 18, "REAL", "V"},       {19, 19, "WORD", "V"},        {20, 35, "BIT", nullptr},
    {36, 40, "CHAR", nullptr},   {41, 43, "REAL", nullptr},    {44, 51, "BIT", nullptr},
    {52, 56, "CHAR", nullptr},   {57, 58, "DINT", nullptr},    {59, 60, "DWORD", nullptr},
    {61, 61, "SINT", nullptr},   {62, 62, "BYTE", nullptr},    {63, 63, "INT", nullptr},
    {64, 64, "WORD", nullptr},   {65, 65, "DOUBLE", nullptr},  {66, 66, "DATETIM", nullptr},
    {67, 67, "STRING", nullptr}, {68, 68, "LSTRING", nullptr},
};

// Channels that are not in the table below keep the "CH" and number that BuildSimulationConnection
// gives them first.
struct TSimulationChannelName {
    int16_t Channel;
    const char* Name;
};

constexpr TSimulationChannelName kChannelNames[] = {
    {1, "CH1_Sawtooth"},
    {2, "CH2_A"},
    {3, "CH3_B"},
    {4, "CH4_C"},
    {13, "CH13_Square wave"},
    {16, "CH16_x"},
    {17, "CH17_y"},
    {18, "CH18_z"},
    {19, "CH19_Triangle wave"},
    {36, "CH36_CoilNo"},
    {37, "CH37_SteelGrade"},
    {38, "CH38_ThicknessSet"},
    {39, "CH39_WidthSet"},
    {40, "CH40_Order"},
    {52, "CH52_CoilNo"},
    {53, "CH53_SteelGrade"},
    {54, "CH54_ThicknessSet"},
    {55, "CH55_WidthSet"},
    {56, "CH56_Order"},
    {57, "CH57_DINT"},
    {58, "CH58_DINT"},
    {59, "CH59_DWORD"},
    {60, "CH60_DWORD"},
    {61, "CH61_SINT"},
    {62, "CH62_BYTE"},
    {63, "CH63_INT"},
    {64, "CH64_WORD"},
    {65, "CH65_DOUBLE"},
    {66, "CH66_DATETIME"},
    {67, "CH67_STRING=CH57"},
    {68, "CH68_LSTRING=CH59"},
};

// Coil number, steel grade, thickness, width and order: the lengths of the two text groups.
constexpr uint16_t kTextGroupLengths[] = {12, 10, 5, 4, 10};
// The first of five neighbouring channels: group A takes 36 to 40, group B 52 to 56, both in the
// order of the lengths above.
constexpr int16_t kTextGroupA = 36;
constexpr int16_t kTextGroupB = 52;

// These texts are padded with spaces to the lengths 10, 5 and 4 of their channels, so no zero
// bytes remain in the frame behind them.
const char kSteelGrade[] = "Q235      ";
const char kThickness[] = "5.75 ";
const char kWidth[] = "1500";

// Pads with zeros on the left: 7 with width 2 gives "07". A number longer than the width is kept
// whole.
std::string SimulationDigits(int value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

// "yyyymmddhhmm"
std::string CoilNumberText(double time) {
    // Four digits of the year and two each for the other four parts make twelve characters, the
    // length of the coil number channels. Seconds are dropped.
    const TDateTimeParts t = DecodeDateTime(time);
    return SimulationDigits(t.year, 4) + SimulationDigits(t.month, 2) + SimulationDigits(t.day, 2) +
           SimulationDigits(t.hour, 2) + SimulationDigits(t.minute, 2);
}

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the whole text would have needed, which can exceed the buffer,
    // so it is cut to 63. An error, a negative result, gives an empty string.
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// Writes the values of one raw frame at the channels' raw offsets, in their natural sizes; anything that
// would not fit the buffer is left out.
class TRawFrameWriter {
public:
    // Only refers to the connection and the buffer and owns neither; both must outlive the writer.
    TRawFrameWriter(const TConnection& connection, uint8_t* raw, size_t bytes)
        : connection_(connection), raw_(raw), bytes_(bytes) {}

    // A value too large for the channel's type wraps instead of being limited: 200 in type 11 is
    // stored as -56, and 40000 in type 1 as -25536. The casts through the unsigned type of the
    // same size keep just the low bits.
    void integer(int16_t channel, int64_t value) const {
        const TChannelRecord* record = at(channel);
        if (record == nullptr) return;
        switch (record->TypeCode) {
            case 0:
                put<uint8_t>(*record, static_cast<uint8_t>(value));
                break;
            case 11:
                put<int8_t>(*record, static_cast<int8_t>(static_cast<uint8_t>(value)));
                break;
            case 1:
                put<int16_t>(*record, static_cast<int16_t>(static_cast<uint16_t>(value)));
                break;
            case 3:
                put<uint16_t>(*record, static_cast<uint16_t>(value));
                break;
            case 2:
                put<int32_t>(*record, static_cast<int32_t>(static_cast<uint32_t>(value)));
                break;
            case 4:
                put<uint32_t>(*record, static_cast<uint32_t>(value));
                break;
            default:
                // Floating-point channels are passed on to real(), which in turn sends integer
                // channels here, so a caller need not know which of the two the channel is.
                real(channel, static_cast<double>(value));
                break;
        }
    }
    void real(int16_t channel, double value) const {
        const TChannelRecord* record = at(channel);
        if (record == nullptr) return;
        if (record->TypeCode == 6 || record->TypeCode == 10)
            put<double>(*record, value);
        else if (record->TypeCode == 5)
            put<float>(*record, static_cast<float>(value));
        else
            integer(channel, static_cast<int64_t>(std::trunc(value)));
    }
    void bit(int16_t channel, bool on) const {
        const TChannelRecord* record = at(channel);
        if (record == nullptr || !on || !fits(*record, 1)) return;
        // The bit is added with OR because neighbouring channels share the byte; bit number 3 adds
        // 8. An off bit is not written at all, so the buffer must have been zeroed before.
        raw_[record->RawOffset] |= static_cast<uint8_t>(1u << (record->BitNumber & 7));
    }
    // The text's first Len characters; a shorter text leaves the rest zero.
    void text(int16_t channel, const std::string& value) const {
        const TChannelRecord* record = at(channel);
        // Room is needed for the full Len even when the text is shorter, so a channel that reaches
        // past the buffer's end is left out whole.
        if (record == nullptr || !fits(*record, record->Len)) return;
        std::memcpy(raw_ + record->RawOffset, value.data(), std::min<size_t>(value.size(), record->Len));
    }

private:
    // Channels are numbered from 1 and slot 0 is none, so the number is also the index and the
    // table must be longer than it.
    const TChannelRecord* at(int16_t channel) const {
        if (channel < 1 || channel > connection_.ChannelCount ||
            static_cast<size_t>(channel) >= connection_.Channels.size())
            return nullptr;
        return &connection_.Channels[channel];
    }
    bool fits(const TChannelRecord& record, size_t size) const {
        // A negative offset is turned away before the cast, which would make a huge number of it.
        return record.RawOffset >= 0 && static_cast<size_t>(record.RawOffset) + size <= bytes_;
    }
    template <typename T>
    void put(const TChannelRecord& record, T value) const {
        if (fits(record, sizeof(T))) putLE<T>(raw_, static_cast<size_t>(record.RawOffset), value);
    }

    const TConnection& connection_;
    uint8_t* raw_;
    size_t bytes_;
};

// Reads a value of `size` bytes, reversed first when the source swaps bytes.
template <typename T>
T ReadRaw(const uint8_t* at, bool swap) {
    uint8_t bytes[sizeof(T)];
    // Works on a copy: the address in the frame need not be aligned for T, and the reversal must
    // not change the raw frame.
    std::memcpy(bytes, at, sizeof(T));
    if (swap) std::reverse(bytes, bytes + sizeof(T));
    return getLE<T>(bytes, 0);
}

// Brings a raw value of any of these types to double, by the same codes that TRawFrameWriter uses
// when writing. One-byte types have nothing to swap, and a code without a case gives 0. 64-bit
// integers beyond 2^53 lose their lowest digits in the double.
double RawNumber(uint8_t typeCode, const uint8_t* at, bool swap) {
    switch (typeCode) {
        case 0:
            return at[0];
        case 11:
            return static_cast<int8_t>(at[0]);
        case 1:
            return ReadRaw<int16_t>(at, swap);
        case 3:
            return ReadRaw<uint16_t>(at, swap);
        case 2:
            return ReadRaw<int32_t>(at, swap);
        case 4:
            return ReadRaw<uint32_t>(at, swap);
        case 5:
            return ReadRaw<float>(at, swap);
        case 6:
        case 10:
            return ReadRaw<double>(at, swap);
        case 18:
            return static_cast<double>(ReadRaw<int64_t>(at, swap));
        case 19:
            return static_cast<double>(ReadRaw<uint64_t>(at, swap));
        default:
            return 0;
    }
}

// Replaces what the generation changes and puts it back when it ends, however it ends.
class TGenerationScope {
public:
    TGenerationScope()
        : dataDir_(DataDir),
          durationMs_(DataFileDurationMs),
          fileName_(DOVFilename),
          triggerMode_(TriggerMode),
          triggerConnectionIndex_(TriggerConnectionIndex),
          serverDir_(ServerDir) {
        // The prefix and suffix are read under the settings' mutex, as they are written under it
        // below and in PrepareWriterSettings.
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        prefix_ = DataFilePrefix;
        suffix_ = DataFileSuffix;
    }
    // The trigger state is reset after the old trigger settings are back, so that it starts afresh
    // under them. UseGivenStartTime and MonitorFeedOff are not restored to a kept value but
    // switched off.
    ~TGenerationScope() {
        {
            std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
            DataFilePrefix = prefix_;
            DataFileSuffix = suffix_;
        }
        DataDir = dataDir_;
        DataFileDurationMs = durationMs_;
        DOVFilename = fileName_;
        TriggerMode = triggerMode_;
        TriggerConnectionIndex = triggerConnectionIndex_;
        ResetTriggerState();
        ServerDir = serverDir_;
        UseGivenStartTime = false;
        MonitorFeedOff = false;
    }
    // Not copyable, since a second object would put the settings back a second time.
    TGenerationScope(const TGenerationScope&) = delete;
    TGenerationScope& operator=(const TGenerationScope&) = delete;

private:
    std::string dataDir_;
    int32_t durationMs_;
    TQDR_fn fileName_;
    int16_t triggerMode_;
    int16_t triggerConnectionIndex_;
    std::string serverDir_;
    std::string prefix_;
    std::string suffix_;
};

// The failure of the run that the one message tells: the data file's own, or that of the folder it was to be
// made in; else the first the writers met (the recorder's daily log beside it fails for the same reason).
const TWriteOutcome* RunFailure(const std::vector<TWriteOutcome>& failures, const std::string& fileName) {
    // Looks in three passes, from the most telling failure to the least. The pointer returned
    // points into `failures` and is good only as long as that vector is.
    for (const TWriteOutcome& failure : failures)
        if (failure.FileName == fileName) return &failure;
    for (const TWriteOutcome& failure : failures)
        if (!failure.FileName.empty() && fileName.rfind(failure.FileName + "/", 0) == 0) return &failure;
    return failures.empty() ? nullptr : &failures.front();
}

// Why the file could not be written, in one message: the system's reason when the folder takes no file, or
// the reason a writer met (a folder of the day that could not be made is named itself); else the daily log
// holds it, unless that cannot be written either.
std::string SimulationWriteFailure(const std::string& folder, const std::string& fileName,
                                   const std::vector<TWriteOutcome>& failures) {
    // The test also fails for a folder that does not exist, so a wrong folder is reported here
    // before the writers' own failures are searched.
    if (::access(mapWindowsPath(folder).c_str(), W_OK) != 0)
        return FileRoadText(kSimulationFolderKey, {ShownFileName(folder), SystemReason(errno)});
    if (const TWriteOutcome* failure = RunFailure(failures, fileName)) {
        const std::string reason = SystemReason(failure->Error);
        // Without a file name the failure met is told with the file's message; a failure under
        // another name than the data file's is told as that of a folder.
        return failure->FileName == fileName || fileName.empty()
                   ? FileRoadText(kSimulationFailedKey, {ShownFileName(failure->FileName), reason})
                   : FileRoadText(kSimulationFolderKey, {ShownFileName(failure->FileName), reason});
    }
    const std::string shown = fileName.empty() ? ShownFileName(folder) : ShownFileName(fileName);
    const std::string log = LogFolder();
    // Reached when no writer reported a failure. The log is pointed to only if its folder is known
    // and takes files.
    if (log.empty() || ::access(mapWindowsPath(log).c_str(), W_OK) != 0)
        return FileRoadText(kSimulationNotWrittenKey, {shown});
    return FileRoadText(kSimulationLogKey, {shown, ShownFileName(log)});
}

bool FolderExists(const std::string& folder) {
    std::error_code error;
    // The form with an error code returns false for a folder that is missing or cannot be looked
    // at, where the other form would throw.
    return !folder.empty() && std::filesystem::is_directory(mapWindowsPath(folder), error);
}

std::string ChooseDataFolder(const TSimulationOptions& options) {
    // A folder given in the options is taken without a test; when it cannot be written, the run's
    // result says so. The data folder in use must exist, otherwise the program folder takes its
    // place.
    if (!options.DataFolder.empty()) return options.DataFolder;
    if (FolderExists(DataDir)) return DataDir;
    return ExeDir;
}

// The writer names the file from these settings: no prefix, the suffix "Simu", no file-name signals, and
// no trigger that could start a second file in the middle.
void PrepareWriterSettings(const std::string& folder) {
    {
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        DataFilePrefix.clear();
        DataFileSuffix = "Simu";
    }
    DataDir = folder;
    DataFileDurationMs = kSimulationDurationMs;
    for (TQDR_Var& part : DOVFilename.ProductIdParts) part = TQDR_Var{};
    for (TQDR_Var& part : DOVFilename.SpecParts) part = TQDR_Var{};
    TriggerMode = kTriggerNone;
    TriggerConnectionIndex = 0;
    ResetTriggerState();
    ServerDir = MappedFolder(ExeDir);
}

// The simulated connection as a table of its own, which the writer records; the configuration in use is
// not touched.
std::shared_ptr<const TConfiguration> SimulationConfiguration(std::mt19937& random) {
    TConfiguration configuration;
    // Slot 0 is an empty connection, because connections are counted from 1: the table has two
    // entries while ConnectionCount is 1.
    configuration.Connections.assign(1, TConnection{});
    configuration.Connections.push_back(BuildSimulationConnection(random));
    configuration.ConnectionCount = 1;
    configuration.BasePeriodMs = kSimulationPeriodMs;
    // Comes after the connection and the base period are filled in and before the table becomes
    // const. The caller relies on the frame sizes as they stand after this call.
    FinishConnectionSetup(configuration);
    return std::make_shared<const TConfiguration>(std::move(configuration));
}

void PrepareWriter(const std::shared_ptr<const TConfiguration>& configuration, double firstFrameTime) {
    ResetWriteBuffers(configuration);
    // This list starts at 0, unlike Connections: the one simulated connection has its zeroed last
    // frame at index 0 and its record at index 1.
    LastConnectionFrames.assign(1, std::vector<uint8_t>(configuration->Connections[1].RingFrameBytes, 0));
    for (std::vector<double>& times : WriterCommonTimes) times.clear();
    WriterFrameCount = 0;
    FileStartTime = NullTime;
    DataFileCreating = 0;
    NewDataFileRequest = -1;
    // Stays on until the last frame is written; WriteSimulationDataFile switches it off before the
    // flush.
    MonitorFeedOff = true;
    // The time is set before the flag that puts it to use.
    GivenStartTime = firstFrameTime;
    UseGivenStartTime = true;
}

}  // namespace

// Fills the channels in layers, each overwriting the one before: defaults for all, types and units
// by range, names, text lengths and last the single exceptions. Moving the defaults further down
// would wipe the rest out.
TConnection BuildSimulationConnection(std::mt19937& random) {
    TConnection connection;
    connection.Number = kSimulationConnectionNumber;
    connection.ChannelCount = kSimulationChannelCount;
    connection.PeriodMs = kSimulationPeriodMs;
    connection.Kind = kSimulationConnectionKind;
    connection.SwapMode = 0;
    connection.PlcAddress = "192.168.0.10";
    connection.ServerAddress = "192.168.0.20";
    connection.Note = "Simu";
    // One slot more than there are channels, so that a channel's number is its index.
    connection.Channels.resize(static_cast<size_t>(kSimulationChannelCount) + 1);
    for (int16_t n = 1; n <= kSimulationChannelCount; ++n) {
        TChannelRecord& channel = connection.Channels[n];
        channel.Name = "CH" + std::to_string(n);
        channel.Unit = "mm";
        channel.Type = "REAL";
        channel.Offset = 0;
        channel.Gain = 1.0f;
        channel.ALM = 1;
        channel.HH = 900;
        channel.HI = 30;
        channel.LO = -500;
        channel.LL = -860;
    }
    for (const TChannelRange& range : kChannelRanges) {
        for (int16_t n = range.First; n <= range.Last; ++n) {
            connection.Channels[n].Type = range.Type;
            if (range.Unit != nullptr) connection.Channels[n].Unit = range.Unit;
        }
    }
    for (const TSimulationChannelName& name : kChannelNames)
        connection.Channels[name.Channel].Name = name.Name;
    for (int16_t group : {kTextGroupA, kTextGroupB}) {
        for (int k = 0; k < 5; ++k) connection.Channels[group + k].Len = kTextGroupLengths[k];
    }
    // The note is the sphere that TSimulationSignals::Advance follows: centre (500, 300, 300) and
    // radius 200, with y as the value solved for.
    connection.Channels[17].AdrNote = "(y-300)^2 = 200^2 - (x-500)^2 - (z-300)^2";
    connection.Channels[56].AdrNote = "CHAR";
    connection.Channels[58].Gain = 0.2876f;
    connection.Channels[60].Gain = 0.6198f;
    // The two lengths match the field widths 10 and 20 with which FillRawFrame prints these texts.
    connection.Channels[67].Len = 10;
    connection.Channels[68].Len = 20;

    std::uniform_int_distribution<int> channelDraw(0, kSimulationChannelCount - 1);
    std::uniform_int_distribution<int> groupDraw(0, 6);
    for (int k = 0; k < kGroupDraws; ++k) {
        const int channel = channelDraw(random);
        // A channel drawn twice keeps the later group, so twenty draws may name fewer than twenty.
        // The channel is drawn before the group from the same generator; another order would
        // change what a given seed produces.
        connection.Channels[static_cast<size_t>(channel)].Group = "Group" + std::to_string(groupDraw(random));
    }
    return connection;
}

// The counter given is the value before the first sample: Advance moves it on before the first
// frame is filled.
TSimulationSignals::TSimulationSignals(double firstFrameTime, int16_t counterStart)
    : firstFrameTime_(firstFrameTime), counter_(counterStart) {}

// Called once per sample, with i rising from 0, before FillRawFrame. The counter, the walk and the
// running numbers build on the previous call, while the time comes from i alone.
void TSimulationSignals::Advance(int32_t i) {
    // Multiplied from the start rather than added up step by step, so rounding errors do not pile
    // up over a long file.
    time_ = firstFrameTime_ + i * kSampleDays;
    counter_ =
        counter_ == kSimulationCounterHigh ? kSimulationCounterLow : static_cast<int16_t>(counter_ + 1);

    // Scans a plane line by line: z falls from 600 to 0 in steps of 8, which is 76 samples, then x
    // goes up by one. After x = 1000 it starts again at 1, and turned_ stays set from then on.
    walkZ_ -= 8;
    if (walkZ_ < 0) {
        walkZ_ = 600;
        ++walkX_;
        if (walkX_ > 1000) {
            walkX_ = 1;
            turned_ = true;
        }
    }
    const double d = std::pow(walkX_ - 500.0, 2) + std::pow(walkZ_ - 300.0, 2);
    // Only points within the circle of radius 200 around (500, 300) lie on the sphere; outside it
    // the last point is held. At x = 500 and z = 300, d is 0 and the rise 200, so y is 500 in the
    // first pass and 100 once turned_ is set. At x = 300 and z = 300, d is 40000 and y is 300.
    if (d <= 40000) {
        const double rise = std::sqrt(40000 - d);
        sphereX_ = walkX_;
        sphereY_ = turned_ ? 300 - rise : 300 + rise;
        sphereZ_ = walkZ_;
    }

    // Sample 0 meets both conditions, so the texts are filled from the first frame on. The second
    // coil number is that of four minutes later, 4 / (24 * 60) of a day.
    if (i % kCoilNumberEverySamples == 0) {
        coilNumberA_ = CoilNumberText(time_);
        coilNumberB_ = CoilNumberText(time_ + 4.0 / (24 * 60));
    }
    if (i % kOrderEverySamples == 0) order_ = Printf("%10d", i + kOrderBase);

    d57_ += 10000;
    d58_ += 20000;
    d59_ += 30000;
    d60_ += 40000;
    ++b61_;
    ++b62_;
    ++w63_;
    ++w64_;
    f65_ += 10000.0;
    f66_ += 20000.0;
}

void TSimulationSignals::FillRawFrame(const TConnection& connection, uint8_t* raw, size_t rawBytes) const {
    // Zeroed first because the writer relies on it: bit() never clears a bit, and text() leaves
    // the rest of a short text as it finds it.
    std::memset(raw, 0, rawBytes);
    const TRawFrameWriter put(connection, raw, rawBytes);
    const double c = counter_;
    // Three sines of one frequency, the second and third ahead by 2 pi / 3 and 4 pi / 3, like the
    // phases of a three-phase current. One period lasts 2 pi / 0.023, about 273 counts.
    const double a = 1000 * std::sin(0.023 * c + 0.5);
    const double b = 1000 * std::sin(0.023 * c + 0.5 + 2.0943951023931510233);
    const double cc = 1000 * std::sin(0.023 * c + 0.5 + 4.1887902047863020466);
    const double s6 = 800 * std::sin(0.0055 * c) * std::cos(0.36 * c + 8);
    const double s7 = 700 * std::sin(0.049 * c) * std::sin(0.08 * c + 2);
    const double s10 = 1000 * std::sin(0.02 * c + 1) * std::sin(0.1 * c + 1.5);
    const double s12 = 1000 * std::sin(0.25 * c + 1) * std::sin(0.22 * c + 0.5);

    put.integer(1, counter_);
    put.real(2, a);
    put.real(3, b);
    put.real(4, cc);
    put.real(5, 900 * std::sin(0.0025 * c) * std::sin(0.3 * c + 1));
    put.real(6, s6);
    put.real(7, s7);
    put.real(8, 600 * std::sin(0.03 * c) * std::sin(0.06 * c + 2));
    put.real(9, 400 * std::sin(0.09 * c) * std::sin(0.08 * c));
    put.real(10, s10);
    put.real(11, 1000 * std::sin(0.9 * c) * std::sin(0.008 * c + 3));
    put.real(12, s12);
    // A period of 50 counts: remainders 0 to 24 give 0, and 25 to 49 give 1. abs() keeps the
    // remainder from turning negative with the counter.
    put.integer(13, std::abs(counter_) % 50 > 24 ? 1 : 0);
    put.real(14, a + s6);
    put.real(15, b - s7);
    put.real(16, sphereX_);
    put.real(17, sphereY_);
    put.real(18, sphereZ_);
    // The sign is dropped because this channel is a WORD, which holds no negative number: -5 is
    // written as 5.
    put.integer(19, std::abs(counter_));
    const auto lowBits = static_cast<uint16_t>(counter_);
    // Bit k goes to channel 20 + k: a counter of 5 switches on channels 20 and 22, and one of -1
    // all sixteen.
    for (int k = 0; k < 16; ++k) put.bit(static_cast<int16_t>(20 + k), (lowBits >> k) & 1u);
    const std::string textsA[] = {coilNumberA_, kSteelGrade, kThickness, kWidth, order_};
    const std::string textsB[] = {coilNumberB_, kSteelGrade, kThickness, kWidth, order_};
    // Both arrays follow the order of kTextGroupLengths, so text k meets the channel with its
    // length. The groups differ in the coil number alone.
    for (int k = 0; k < 5; ++k) {
        put.text(static_cast<int16_t>(kTextGroupA + k), textsA[k]);
        put.text(static_cast<int16_t>(kTextGroupB + k), textsB[k]);
    }
    put.real(41, cc - s6 + s7);
    put.real(42, a + s10 - s12);
    put.real(43, a + c);
    for (int k = 0; k < 8; ++k) put.bit(static_cast<int16_t>(44 + k), (lowBits >> k) & 1u);
    put.integer(57, d57_);
    put.integer(58, d58_);
    put.integer(59, d59_);
    put.integer(60, d60_);
    put.integer(61, b61_);
    put.integer(62, b62_);
    put.integer(63, w63_);
    put.integer(64, w64_);
    put.real(65, f65_);
    put.real(66, f66_);
    // Text twins of channels 57 and 59, printed from the same numbers and padded on the left with
    // spaces.
    put.text(67, Printf("%10d", static_cast<int32_t>(d57_)));
    put.text(68, Printf("%20u", static_cast<unsigned>(d59_)));
}

// Turns one connection's raw frame into the ring layout: numbers become 4-byte floats, texts and
// bit bytes are copied. False means an unknown row, a missing buffer, a negative argument or a
// channel that does not fit. In that last case the channels before it have already been written.
bool WriteSimulationData(const TConfiguration& configuration, int32_t row, int32_t length, int32_t rawOffset,
                         int32_t frameOffset, const uint8_t* raw, size_t rawBytes, uint8_t* frame,
                         size_t frameBytes) {
    const TConnection* found = ConfiguredConnection(configuration, row);
    if (found == nullptr) return false;
    if (raw == nullptr || frame == nullptr || rawOffset < 0 || frameOffset < 0 || length < 0) return false;
    const TConnection& connection = *found;
    // When all channels are REAL and no bytes are swapped, the raw bytes already are the ring's
    // floats, so the block is copied in one go. This is the one path that copies by `length`; the
    // other goes by the channels' own offsets.
    if (connection.SwapMode == 0 && connection.AllReal != 0) {
        if (static_cast<size_t>(rawOffset) + length > rawBytes ||
            static_cast<size_t>(frameOffset) + length > frameBytes)
            return false;
        std::memcpy(frame + frameOffset, raw + rawOffset, static_cast<size_t>(length));
        return true;
    }
    const bool swap = connection.SwapMode > 0;
    // The smaller of the stated count and the table's last index, so a count larger than the table
    // does not lead past its end.
    const int32_t last =
        std::min<int32_t>(connection.ChannelCount, static_cast<int32_t>(connection.Channels.size()) - 1);
    for (int32_t n = 1; n <= last; ++n) {
        const TChannelRecord& channel = connection.Channels[n];
        const size_t from =
            static_cast<size_t>(rawOffset) + static_cast<size_t>(std::max<int16_t>(channel.RawOffset, 0));
        const size_t to =
            static_cast<size_t>(frameOffset) + static_cast<size_t>(std::max<int16_t>(channel.RingOffset, 0));
        const bool copied = channel.TypeCode == 7 || channel.TypeCode == 9;  // texts and bit bytes as they are
        const size_t readBytes = RawValueBytes(channel.TypeCode, channel.Len);
        if (readBytes == 0) continue;  // a type that is not converted
        // A number takes four bytes in the ring whatever its raw size: a DOUBLE shrinks from eight
        // and a BYTE grows from one. Whole numbers above 16777216 may be rounded in the float.
        const size_t writeBytes = copied ? readBytes : sizeof(float);
        if (from + readBytes > rawBytes || to + writeBytes > frameBytes) return false;
        if (copied) {
            std::memcpy(frame + to, raw + from, readBytes);
        } else {
            putLE<float>(frame, to, static_cast<float>(RawNumber(channel.TypeCode, raw + from, swap)));
        }
    }
    return true;
}

TSimulationResult WriteSimulationDataFile(const TSimulationOptions& options) {
    TSimulationResult result;
    std::mt19937 random(options.Seed.value_or(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
    // value_or evaluates its argument even when a counter start is given, so the generator moves
    // on either way. The groups drawn later therefore depend on the seed alone.
    const int16_t counterStart = options.CounterStart.value_or(
        static_cast<int16_t>(std::uniform_int_distribution<int>(0, 9999)(random)));
    const double commandTime = options.StartTime.value_or(NowDateTime());
    // The first frame lies one period after the command's time.
    const double firstFrameTime = commandTime + kSampleDays;

    TGenerationScope scope;
    // What the recorder meets is told once, in the result's message, not once per file it touched.
    TWriteFailuresTaken taken;
    // The folder is chosen before the call replaces DataDir, which the choice may read.
    PrepareWriterSettings(ChooseDataFolder(options));
    const std::shared_ptr<const TConfiguration> simulation = SimulationConfiguration(random);
    const TConnection& connection = simulation->Connections[1];
    // The frame must be longer than its header, otherwise no room is left for channel data and the
    // data length passed below would not be positive.
    if (connection.FrameLayoutRefused || connection.RingFrameBytes <= kFrameHeaderBytes) {
        result.ErrorText = "The simulated connection has no frame layout.";
        return result;
    }
    PrepareWriter(simulation, firstFrameTime);

    const size_t frameBytes = connection.RingFrameBytes;
    // The raw buffer holds the channel data without a header. The max() keeps the subtraction from
    // going below zero when the raw frame is shorter than the header.
    std::vector<uint8_t> raw(
        static_cast<size_t>(std::max<int16_t>(connection.RawFrameBytes, kFrameHeaderBytes)) -
        kFrameHeaderBytes);
    std::vector<uint8_t> frame(frameBytes);
    TSimulationSignals signals(firstFrameTime, counterStart);
    bool written = true;
    // Ends at the first frame that WriteFrame refuses. The frame buffer is used again for each
    // sample, so it is cleared before it is filled.
    for (int32_t i = 0; i < options.SampleCount && written; ++i) {
        signals.Advance(i);
        signals.FillRawFrame(connection, raw.data(), raw.size());
        std::fill(frame.begin(), frame.end(), 0);
        frame[0] = kFrameStartByte;
        frame[1] = kFrameTagByte;
        // The header so far is bytes 0 and 1 for the two marks and 2 to 5 for the connection
        // number; the time in BCD follows from byte 6, and the channel data start after
        // kFrameHeaderBytes.
        putLE<int32_t>(frame.data(), 2, connection.Number);
        const TBcdDateTime bcd = DateTimeToBcd(signals.Time());
        std::memcpy(frame.data() + 6, bcd.data(), bcd.size());
        WriteSimulationData(*simulation, 1, static_cast<int32_t>(frameBytes) - kFrameHeaderBytes, 0,
                            kFrameHeaderBytes, raw.data(), raw.size(), frame.data(), frame.size());
        // The sample's time goes in ahead of its frame, into the buffer set that is active at this
        // moment; the index is read again for each sample.
        WriterCommonTimes[static_cast<size_t>(ActiveBufferSet)].push_back(signals.Time());
        written = WriteFrame(1, kDataFrameKind, frame.data(), static_cast<int32_t>(frame.size()));
    }
    MonitorFeedOff = false;
    // Flushed even when a frame was refused. The given start time stays in use until this is done,
    // and the file's name is read afterwards.
    const bool flushed = FlushDataFile(ActiveBufferSet);
    UseGivenStartTime = false;
    result.FileName = CurrentDataFileName;
    result.Ok = written && flushed && !result.FileName.empty();
    if (!result.Ok) {
        // DataDir still names the run's folder here, since `scope` puts the old one back only on
        // return. The failures are read for the message before they are claimed.
        result.ErrorText = SimulationWriteFailure(DataDir, result.FileName, taken.failures());
        taken.claim();
    }
    return result;
}

// Describes a channel of connection 1 in the configuration in use, not in the table built for a
// run, so that configuration must already hold the connection. A number beyond its channel table
// makes at() throw.
TNewCurve SimulationChannelCurve(int16_t number, int16_t curveNumber) {
    const TConnection& connection = Connections.at(1);
    const TChannelRecord& channel = connection.Channels.at(static_cast<size_t>(number));
    TNewCurve curve;
    curve.Name = channel.Name;
    curve.Comment = channel.AdrNote;
    curve.Unit = channel.Unit;
    curve.ConnectionChannelCount = connection.ChannelCount;
    curve.ConnectionNumber = connection.Number;
    // Text is tested before bit; a channel that is neither counts as a number.
    curve.ValueKind = channel.IsString ? kValueKindText : channel.IsBit ? kValueKindBit : kValueKindNumber;
    curve.ChannelNumber = number;
    curve.ConnectionIndex = 1;
    curve.Len = static_cast<int16_t>(channel.Len);
    curve.Offset = channel.Offset;
    curve.Gain = channel.Gain;
    curve.PeriodMs = connection.PeriodMs;
    curve.TypeCode = channel.TypeCode;
    curve.CurveNumber = curveNumber;
    curve.Dec = channel.Dec;
    return curve;
}

}  // namespace qor
