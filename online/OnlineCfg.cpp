#include "online/OnlineCfg.h"

#include <QBuffer>

#include <array>
#include <filesystem>
#include <utility>
#include <vector>

#include "model/AlarmStartTimes.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigTextBuffer.h"
#include "model/ConfigurationSnapshot.h"
#include "model/ConnectionImage.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr const char* kCfgLogTag = "LoadOnlineCfg";

// The pieces of a channel record that format 1 stores, as (offset, bytes) in the whole record.
constexpr std::array<std::pair<size_t, size_t>, 11> kChannelPieces = {{
    {0, 565},
    {565, 100},  // Expressions: length byte and the first 99 characters
    {821, 27},   // TableName: length byte and 26 characters
    {950, 31},   // TableNote: length byte and 30 characters
    {1079, 16},  // CodeA
    {1095, 51},  // NameA
    {1146, 16},  // CodeB
    {1162, 51},  // NameB
    {1213, 16},  // CodeC
    {1229, 81},  // NameC
    {1310, 11},  // Id
}};

bool Fail(const std::string& fileName, const std::string& why) {
    WriteLogLine(true, kCfgLogTag, 1, ShownFileName(fileName) + ": " + why);
    return false;
}

// Fills the covered bytes of the channel's stored form from the file, keeping the rest of the record: the
// record is written out, the pieces laid over it and read back.
bool ReadChannelPieces(QIODevice& file, TChannelRecord& channel) {
    std::vector<uint8_t> image = ChannelImage(channel);
    for (const auto& [offset, bytes] : kChannelPieces) {
        if (file.read(reinterpret_cast<char*>(image.data() + offset), static_cast<qint64>(bytes)) !=
            static_cast<qint64>(bytes))
            return false;
    }
    // A short text whose stored length exceeds what its piece held reads only the bytes that came.
    auto clampLength = [&](size_t offset, size_t pieceBytes) {
        if (image[offset] > pieceBytes - 1) image[offset] = static_cast<uint8_t>(pieceBytes - 1);
    };
    clampLength(565, 100);
    clampLength(821, 27);
    clampLength(950, 31);
    return ReadChannelImage(image, channel);
}

}  // namespace

bool LoadOnlineCfg(const std::string& fileName) {
    std::string bytes;
    int error = 0;
    const TReadOpeningStatus status = ReadWholeFile(fileName, bytes, error);
    if (status != TReadOpeningStatus::Opened) return Fail(fileName, SystemReason(error));
    QBuffer file;
    file.setData(QByteArray::fromStdString(bytes));
    file.open(QBuffer::ReadOnly);
    const qint64 fileSize = file.size();

    std::array<uint8_t, kOnlineCfgBlocksOffset> head{};
    if (file.read(reinterpret_cast<char*>(head.data()), head.size()) != static_cast<qint64>(head.size()))
        return Fail(fileName, "shorter than its head");
    const int16_t count = getLE<int16_t>(head.data(), kOnlineCfgCountOffset);
    if (count < 0 || count > kOnlineCfgMaxConnections)
        return Fail(fileName, "connection count " + std::to_string(count) + " outside 0..100");
    // The records are read into a table of their own, which replaces the working one only when the whole
    // file was read.
    TConfiguration loaded = WorkingConfiguration;
    std::vector<TConnection>& connections = loaded.Connections;
    loaded.ConnectionCount = count;
    loaded.BasePeriodMs = getLE<double>(head.data(), kOnlineCfgPeriodOffset);
    if (connections.size() < static_cast<size_t>(count) + 1)
        connections.resize(static_cast<size_t>(count) + 1);
    const uint8_t format = head[kOnlineCfgFormatOffset];

    std::vector<uint8_t> block(kConnectionImageBytes);
    for (int32_t i = 1; i <= count; ++i) {
        TConnection& connection = connections[i];
        if (file.read(reinterpret_cast<char*>(block.data()), kConnectionImageBytes) !=
            static_cast<qint64>(kConnectionImageBytes))
            return Fail(fileName, "connection " + std::to_string(i) + " cut short");
        ReadConnectionImage(block, connection);
        if (connection.ChannelCount < 0 || connection.ChannelCount > kOnlineCfgMaxChannels)
            return Fail(fileName, "channel count " + std::to_string(connection.ChannelCount) +
                                      " of connection " + std::to_string(i) + " outside 0..30000");
        const size_t channels = static_cast<size_t>(connection.ChannelCount);
        if (connection.Channels.size() < channels + 1) connection.Channels.resize(channels + 1);
        if (format == kChannelFormatWhole) {
            const qint64 bytes = static_cast<qint64>(channels * kChannelImageBytes);
            if (file.pos() + bytes > fileSize) return Fail(fileName, "channel records cut short");
            std::vector<uint8_t> all(static_cast<size_t>(bytes));
            if (file.read(reinterpret_cast<char*>(all.data()), bytes) != bytes)
                return Fail(fileName, "channel records cut short");
            for (size_t c = 1; c <= channels; ++c)
                ReadChannelImage(std::span(all).subspan((c - 1) * kChannelImageBytes, kChannelImageBytes),
                                 connection.Channels[c]);
        } else {
            for (size_t c = 1; c <= channels; ++c) {
                bool ok;
                if (format == kChannelFormatPieces) {
                    ok = ReadChannelPieces(file, connection.Channels[c]);
                } else {
                    std::vector<uint8_t> image(kChannelHeadImageBytes);
                    ok = file.read(reinterpret_cast<char*>(image.data()), kChannelHeadImageBytes) ==
                             static_cast<qint64>(kChannelHeadImageBytes) &&
                         ReadChannelHeadImage(image, connection.Channels[c]);
                }
                if (!ok) return Fail(fileName, "channel records cut short");
            }
        }
    }

    const qint64 remainder = fileSize - file.pos();
    if (remainder <= 0) return Fail(fileName, "no remainder after the connection blocks");
    const QByteArray rest = file.read(remainder);
    if (rest.size() != remainder) return Fail(fileName, "remainder cut short");
    ConfigTextBuffer.assign(rest.constData(), static_cast<size_t>(rest.size()));
    // Start times of alarms that were active when the file was written mean nothing now. The frame layout
    // comes from the file; only the ring length, and the combined frame its connections' shares make up (the
    // size of the mimic screens' frame image and of a snapshot), are derived here.
    ClearAlarmStartTimes(loaded);
    ComputeBlockCount(loaded);
    loaded.AllFramesSize = CombinedFrameBytes(loaded);
    WorkingConfiguration = std::move(loaded);
    PublishWorkingConfiguration();
    // A later save of the server's Config.csv beside it keeps the lines of what it did not change.
    RememberConfigurationAsLoaded(WorkingConfiguration,
                                  (std::filesystem::path(fileName).parent_path() / "Config.csv").string());
    return true;
}

}  // namespace qor
