/*
 * Encodes and decodes the two files through which a monitoring client and its server talk, and
 * does the client's work on both. UpdateMonitorRequestFile adds the channels on show to the
 * client's request file; TMonitorDataReader looks at the data file, compares the counter in its
 * head with the caller's last one and hands out a block only after two equal reads. In both
 * layouts the head stays unscrambled, because its counter is the key to the rest. The reader's
 * public calls lock its mutex, and readBlock relies on them for that.
 */
#include "online/MonitorFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "datasources/CoordinationFlags.h"
#include "datasources/FormulaHooks.h"
#include "datasources/OnlineState.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/ProgramFolders.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "online/ClockSteps.h"
#include "online/OnlineData.h"
#include "online/OnlineKeystream.h"
#include "online/PositionalIo.h"
#include "online/RingCopy.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/ReadOpening.h"

namespace qor {

// While this is empty, no request file is written.
std::string MonitorId;
// Kept from the last update, so the deletion finds that file even if ServerDir has changed since.
std::string MonitorRequestFileName;
TMonitorDataReader MonitorDataFile;

namespace {

constexpr size_t kBufferHeadroom = 102400;
constexpr size_t kBufferGrowth = 204800;
constexpr int kRequestRefList = 2;  // the formula engine's reference list of the request file

std::string MonitorJoinFolder(const std::string& folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    return folder + "\\";
}

// An entry is packed without gaps into 4 + 2 + 1 + 2 + 1 = 10 bytes. No begins at the odd offset
// 7, so the fields are placed one by one; copying the struct would bring its padding along.
void PutItem(uint8_t* target, const TMonItem& item) {
    putLE<int32_t>(target, 0, item.port);
    putLE<int16_t>(target, 4, item.tag);
    target[6] = item.AI_DI;
    putLE<int16_t>(target, 7, item.No);
    target[9] = item.flag;
}

// Reads the offsets that PutItem writes; a change to one needs the same change in the other.
TMonItem GetItem(const uint8_t* source) {
    return {getLE<int32_t>(source, 0), getLE<int16_t>(source, 4), source[6], getLE<int16_t>(source, 7),
            source[9]};
}

// The flag is not compared, so an entry taken from the old file is recognised whatever its flag
// says.
void AddUnique(std::vector<TMonItem>& items, const TMonItem& item) {
    const auto same = [&](const TMonItem& x) {
        return x.port == item.port && x.tag == item.tag && x.AI_DI == item.AI_DI && x.No == item.No;
    };
    if (std::none_of(items.begin(), items.end(), same)) items.push_back(item);
}

void AddLogicalSources(const TConfiguration& configuration, const TCurveSlot& slot,
                       std::vector<TMonItem>& items) {
    // A logical curve has no channel of its own. Its expression is expanded first, so that the
    // references collected from it are those of the channels behind it, and each of them is
    // requested. The slot is read here, so the caller holds the curve data lock.
    FormulaHooks& formula = FormulaHooksInUse();
    const std::string expression =
        formula.expandLogicalRefs(RemoveBlanksLower(BoundLogicalExpression(formula, slot)));
    for (const std::string& reference : formula.collectExprRefs(expression, kRequestRefList)) {
        const int16_t index = FindConnectionIndex(configuration, GetRefConnectionNumber(reference));
        const int32_t channel = GetRefChannelNumber(reference);
        const TChannelRecord* found = ConfiguredChannel(configuration, index, channel);
        // References without a configured channel are left out, and the connection table below is
        // indexed only after one was found.
        if (found == nullptr) continue;
        const TChannelRecord& record = *found;
        AddUnique(items,
                  {configuration.Connections[index].Number, index,
                   ChannelValueKind(record.TypeCode, record.TypeDetail), static_cast<int16_t>(channel), 0});
    }
}

// The shown channels added to the list, each (number, index, kind, channel) once, the index their
// connection's place in the server's table. The live drawing counts the areas and curves on its thread: they
// are read under the curve data lock.
void AddShownChannels(const TConfiguration& configuration, std::vector<TMonItem>& items) {
    const TCurveDataLock lock = LockCurveData();
    // The counts are held within the arrays, and a negative one gives no pass at all. Areas and
    // slots are numbered from 1.
    const int32_t areas = std::clamp(AreaCount, 0, kAreaCount);
    for (int32_t a = 1; a <= areas; ++a) {
        const int32_t slots = std::clamp(AreaCurveCounts[a], 0, kSlotsPerArea);
        for (int32_t s = 1; s <= slots; ++s) {
            const TCurveSlot& slot = CurveSlots[a][s];
            if (slot.SourceKind == kLogicalSourceKind)
                AddLogicalSources(configuration, slot, items);
            else if (const int16_t index = FindConnectionIndex(configuration, slot.ConnectionNumber);
                     index > 0 && slot.ChannelNumber > 0)  // by its number, as the logicals' sources
                AddUnique(items, {slot.ConnectionNumber, index, slot.ValueKind, slot.ChannelNumber, 0});
        }
    }
}

}  // namespace

// A list of 40000 entries is stored as its first 32767. An empty list gives the head alone, which
// decodes to no entries and is passed over by the feeder.
std::vector<uint8_t> EncodeMonitorRequest(const std::vector<TMonItem>& items, uint32_t keyCounter) {
    // The count is an i16 in the file: a longer list is cut rather than wrapped.
    const size_t count = std::min<size_t>(items.size(), INT16_MAX);
    std::vector<uint8_t> image(kMonitorRequestHeadBytes + count * kMonItemBytes);
    putLE<uint32_t>(image.data(), 0, keyCounter);
    // Applying the mask a second time restores the count, which is how the decoder undoes it.
    putLE<uint16_t>(image.data(), 4, static_cast<uint16_t>(count ^ kMonitorCountMask));
    for (size_t i = 0; i < count; ++i)
        PutItem(image.data() + kMonitorRequestHeadBytes + i * kMonItemBytes, items[i]);
    // The same call with the same counter reverses this in DecodeMonitorRequest.
    ScrambleOnline(image.data() + kMonitorRequestHeadBytes, count * kMonItemBytes, keyCounter);
    return image;
}

std::optional<std::vector<TMonItem>> DecodeMonitorRequest(const uint8_t* bytes, size_t size) {
    // Tested before anything is read, and it also keeps the subtraction below from wrapping
    // around.
    if (bytes == nullptr || size < kMonitorRequestHeadBytes) return std::nullopt;
    const uint32_t keyCounter = getLE<uint32_t>(bytes, 0);
    const int16_t count = static_cast<int16_t>(getLE<uint16_t>(bytes, 4) ^ kMonitorCountMask);
    // A count with its top bit set reads as negative and is refused. Bytes behind the counted
    // entries are ignored, so a file longer than its list still decodes.
    if (count < 0 || size - kMonitorRequestHeadBytes < static_cast<size_t>(count) * kMonItemBytes)
        return std::nullopt;
    // The input is constant, so the unscrambling works on a copy.
    std::vector<uint8_t> entries(bytes + kMonitorRequestHeadBytes,
                                 bytes + kMonitorRequestHeadBytes + count * kMonItemBytes);
    ScrambleOnline(entries.data(), entries.size(), keyCounter);
    std::vector<TMonItem> items(static_cast<size_t>(count));
    for (size_t i = 0; i < items.size(); ++i) items[i] = GetItem(entries.data() + i * kMonItemBytes);
    return items;
}

// Gives the same layout that TMonitorFeeder::BuildMonitorData makes in place, so the two have to
// change together.
std::vector<uint8_t> EncodeMonitorData(const std::vector<uint8_t>& payload, uint32_t blockCounter) {
    std::vector<uint8_t> image(kMonitorDataHeadBytes + payload.size());
    putLE<uint32_t>(image.data(), 0, blockCounter);
    putLE<uint32_t>(image.data(), 4, static_cast<uint32_t>(payload.size()) ^ kMonitorLengthMask);
    std::copy(payload.begin(), payload.end(), image.begin() + kMonitorDataHeadBytes);
    ScrambleOnline(image.data() + kMonitorDataHeadBytes, payload.size(), blockCounter);
    return image;
}

// ---- Monitor id ----

std::string MakeMonitorIdFrom(const std::string& computerName, const TDateTimeParts& t) {
    // At most 16 bytes of the computer name count, and fewer if a zero byte comes earlier.
    std::string name = computerName.substr(0, std::min<size_t>(computerName.size(), 16));
    name = name.substr(0, name.find('\0'));
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d%03d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    // The stamp normally has 4 + 5 * 2 + 3 = 17 digits, so even an empty name leaves text to work
    // on and the remainder below never divides by zero.
    const std::string text = name + stamp;
    const size_t length = text.size();
    uint8_t a[81];
    // Fills all 81 places by repeating the text, moved on by one place with a 0 in front. For a
    // text of 20 bytes a[0] is 0, a[1] is text[0], a[19] is text[18] and a[20] is 0 again; the
    // last byte goes unused.
    for (size_t i = 0; i < 81; ++i) {
        const size_t k = i % length;
        a[i] = k == 0 ? 0 : static_cast<uint8_t>(text[k - 1]);
    }
    // Each row holds two places in a, all within 0 to 80, and a constant. Changing a row or the
    // order of the rows gives other ids for the same input.
    static constexpr uint8_t kMix[15][3] = {
        {6, 75, 0xF9},  {2, 32, 0x07},  {0, 16, 0x2A},  {32, 6, 0xD6},  {76, 62, 0x7C},
        {56, 13, 0x89}, {3, 24, 0xE2},  {43, 51, 0x11}, {80, 71, 0x67}, {11, 80, 0x09},
        {80, 1, 0x89},  {38, 29, 0x21}, {22, 30, 0xAB}, {62, 21, 0x3D}, {73, 46, 0x65},
    };
    std::string id;
    for (const auto& mix : kMix) {
        char hex[4];
        // Small values get no leading zero: 10 becomes "a", not "0a". The 15 rows therefore give
        // an id of 15 to 30 characters, and each piece fits into hex with its end mark.
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(a[mix[0]] ^ a[mix[1]] ^ mix[2]));
        id += hex;
    }
    return id;
}

std::string MakeMonitorId() {
    // The array is zeroed and its last byte is kept out of the call, so the name is terminated
    // even when it was cut.
    char name[256] = {};
    // Without a computer name the id is empty rather than made from the time alone.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "";
    return MakeMonitorIdFrom(name, DecodeDateTime(NowDateTime()));
}

// ---- Request file ----

std::string ComposeMonitorRequestFileName(const std::string& serverDir, const std::string& id) {
    return mapWindowsPath(MonitorJoinFolder(serverDir) + kMonitorRequestFolder + "\\" + id + ".mon");
}

void UpdateMonitorRequestFile() {
    // The server serves the list by its own table, which the online side reads.
    const TConfigurationRound configuration;
    if (!MonitoringOn || configuration->ConnectionCount == 0 || MonitorId.empty()) return;
    {
        // The lock is held for this test only and taken again in AddShownChannels, so the drawing
        // does not wait while the folder and the old file are handled.
        const TCurveDataLock lock = LockCurveData();
        if (AreaCount <= 0) return;
    }
    MonitorRequestFileName = ComposeMonitorRequestFileName(ServerDir, MonitorId);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(MonitorRequestFileName).parent_path();
    std::filesystem::create_directory(folder, error);  // in the server folder, which must exist
    // This test decides, not the result of the creation: a folder that was already there is as
    // good as a new one.
    if (!std::filesystem::is_directory(folder, error)) return;
    const int fd = OpenFileInPlace(MonitorRequestFileName, TInPlaceOpening::Kept);
    if (fd < 0) return;  // told by the writer

    // The entries already in the file stay: the list only grows until the file is deleted.
    std::vector<TMonItem> items;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        std::vector<uint8_t> image(std::min(static_cast<size_t>(info.st_size), kMaxMonitorRequestBytes));
        const ssize_t got = ReadAllAt(fd, image.data(), image.size(), 0);
        if (got > 0) {
            // An old list that does not decode is dropped, and the file is then written from the
            // shown channels alone.
            if (auto old = DecodeMonitorRequest(image.data(), static_cast<size_t>(got)))
                items = std::move(*old);
        }
    }
    // Row 0 is no connection, so a table of size 1 has nothing to look up; the old entries are
    // still written back.
    if (configuration->Connections.size() > 1) AddShownChannels(*configuration, items);
    const std::vector<uint8_t> image = EncodeMonitorRequest(items, NewOnlineKeyCounter());
    WriteFileAt(fd, MonitorRequestFileName, image.data(), image.size(), 0);
    ::close(fd);
}

// Tries again every 10 ms for about a second, holding up the caller meanwhile, and then gives up
// without a message. Once the file is gone, the feeder's next scan drops this client's monitor.
void DeleteMonitorRequestFile() {
    if (MonitorRequestFileName.empty()) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::error_code error;
    while (std::filesystem::exists(MonitorRequestFileName, error)) {
        if (std::filesystem::remove(MonitorRequestFileName, error) || std::chrono::steady_clock::now() >= end)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// ---- Monitor data file ----

std::string ComposeMonitorDataFileName(const std::string& serverDir, const std::string& id) {
    return mapWindowsPath(MonitorJoinFolder(serverDir) + id + ".dat");
}

TMonitorDataReader::~TMonitorDataReader() {
    Close();
}

void TMonitorDataReader::SetFileName(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting the same name again keeps the open handle and what is known about the delays.
    if (fileName == fileName_) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fileName_ = fileName;
    dating_.Forget();
}

std::string TMonitorDataReader::FileName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileName_;
}

// The file name stays, so the next read opens the file again.
void TMonitorDataReader::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    dating_.Forget();
}

bool TMonitorDataReader::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fd_ >= 0;
}

TMonitorRead TMonitorDataReader::ReadBlock(uint32_t& lastCounter, std::vector<uint8_t>& buffer,
                                           uint32_t& length, std::chrono::steady_clock::time_point& writtenAt) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken under the lock, so the looks of several threads reach dating_ in the order of their
    // times.
    const auto lookAt = PassedTimeNow();
    std::optional<std::chrono::nanoseconds> fileWrittenAt;
    const TMonitorRead read = readBlock(lastCounter, buffer, length, fileWrittenAt);
    // The time of the look stands unless a new block with a known file time is dated below. Failed
    // looks are noted as well and so move up the earliest date the next block can get.
    writtenAt = lookAt;
    // Also set when the file time is unknown, so the time of an earlier block is not taken for
    // this one's.
    if (read == TMonitorRead::NewBlock) blockFileWrittenAt_ = fileWrittenAt;
    if (read == TMonitorRead::NewBlock && fileWrittenAt)
        writtenAt = dating_.Date(lookAt, *fileWrittenAt);
    else
        dating_.NoteLook(lookAt);
    return read;
}

std::optional<std::chrono::nanoseconds> TMonitorDataReader::BlockFileWrittenAt() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blockFileWrittenAt_;
}

// Moves lastCounter as ReadBlock does but leaves dating_ alone, so the block is not dated and the
// look is not noted.
TMonitorRead TMonitorDataReader::LookAtBlock(uint32_t& lastCounter, std::vector<uint8_t>& buffer, uint32_t& length) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<std::chrono::nanoseconds> fileWrittenAt;
    return readBlock(lastCounter, buffer, length, fileWrittenAt);
}

// The caller holds mutex_. lastCounter moves only for a new or an empty block, so after a bad
// length, a short read or a block being rewritten the next look tries the same block again. In
// those cases buffer may hold scrambled bytes and length is 0.
TMonitorRead TMonitorDataReader::readBlock(uint32_t& lastCounter, std::vector<uint8_t>& buffer, uint32_t& length,
                                           std::optional<std::chrono::nanoseconds>& fileWrittenAt) {
    struct stat info {};
    // A file that was deleted and written anew is opened again: the old handle would never see a block.
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || info.st_nlink == 0)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) {
        if (fileName_.empty()) return TMonitorRead::NoFile;
        // The handle is taken out of the opening object and belongs to this reader from here on.
        fd_ = OpenForReading(fileName_, {.MayBeEmpty = true}).release();
        if (fd_ < 0) return TMonitorRead::NoFile;
    }
    uint8_t head[kMonitorDataHeadBytes];
    const ssize_t got = ReadAllAt(fd_, head, sizeof head, 0);
    if (got < 0) {
        ::close(fd_);
        // The next look then opens the file afresh.
        fd_ = -1;
        return TMonitorRead::SeekFailed;
    }
    const uint32_t counter = getLE<uint32_t>(head, 0);
    // A head that is not complete yet counts as nothing new, and its counter is not used.
    if (static_cast<size_t>(got) < sizeof head || counter == lastCounter) return TMonitorRead::NoNewBlock;
    const uint32_t payload = getLE<uint32_t>(head, 4) ^ kMonitorLengthMask;
    length = 0;
    // Nothing can follow an item head in so short a payload. The counter is taken over, so the
    // same block is not reported again.
    if (payload <= kOnlineItemHeadBytes) {
        lastCounter = counter;
        return TMonitorRead::EmptyBlock;
    }
    // Checked before the buffer grows: the length is a 32-bit number, and a head caught in the
    // middle of a write could ask for up to 4 GB.
    if (::fstat(fd_, &info) != 0 || info.st_size < static_cast<off_t>(kMonitorDataHeadBytes) ||
        static_cast<uint64_t>(info.st_size) - kMonitorDataHeadBytes < payload)
        return TMonitorRead::BadLength;
    // Grows with room to spare, so slowly growing blocks seldom need a resize. For a payload of
    // 100000 a buffer of up to 202400 bytes becomes 304800, which then serves payloads up to
    // 202399 unchanged.
    if (buffer.size() <= static_cast<size_t>(payload) + kBufferHeadroom)
        buffer.resize(static_cast<size_t>(payload) + kBufferGrowth);
    const ssize_t read = ReadAllAt(fd_, buffer.data(), payload, kMonitorDataHeadBytes);
    if (read != static_cast<ssize_t>(payload)) return TMonitorRead::ShortBlock;
    // The server rewrites the file in place, so one read may mix two blocks. Head and payload are
    // read once more and must match the first read byte for byte. check_ is a member and keeps its
    // memory between looks.
    check_.resize(kMonitorDataHeadBytes + payload);
    if (ReadAllAt(fd_, check_.data(), check_.size(), 0) != static_cast<ssize_t>(check_.size()) ||
        std::memcmp(check_.data(), head, kMonitorDataHeadBytes) != 0 ||
        std::memcmp(check_.data() + kMonitorDataHeadBytes, buffer.data(), payload) != 0)
        return TMonitorRead::Rewriting;
    // Taken after the second read: the last write of the block that was found whole.
    if (::fstat(fd_, &info) == 0)
        fileWrittenAt = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    // Done only now, since the comparison above needs the bytes as they are in the file.
    ScrambleOnline(buffer.data(), payload, counter);
    lastCounter = counter;
    length = payload;
    return TMonitorRead::NewBlock;
}

}  // namespace qor
