/*
 * Fills by hand the global tables the sample readers work from, makes read requests against them
 * and hands back what a read left in the curve buffers. The tables are shared globals, so SetUp
 * brings their state to a known start before each test. Connections must be added before openRow,
 * which stores the current connection count in the row. request() copies period, length, offset
 * and gain at the moment of the call, so changes made through channel() must come first.
 */
#include "datasources/ReaderTestSupport.h"

#include "datasources/CompressedIndex.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"

namespace qortest::datafile {

void ReaderTest::SetUp() {
    DataFileTest::SetUp();
    qor::ClearCompressedIndexCache();
    qor::BeginSampleLoadGeneration();
    qor::DataSourceMode = qor::kDataSourceOnlineCfg;
    qor::ResetTimeSentinels();
    // Begin lies after end, so the time range starts out empty.
    qor::DataBeginTime = qor::FarFutureTime;
    qor::DataEndTime = qor::NullTime;
}

int ReaderTest::addConnection(int32_t number, double periodMs, int16_t analogChannels) {
    qor::TConnection connection;
    connection.Number = number;
    connection.PeriodMs = periodMs;
    connection.AnalogChannelCount = analogChannels;
    // Element 0 is a placeholder, so that the channels added later are numbered from 1.
    connection.Channels.resize(1);
    qor::Connections.push_back(connection);
    // Row 0 of Connections is not counted: with that row alone present, the first call makes the
    // size 2, the count 1 and the returned index 1.
    qor::ConnectionCount = static_cast<int32_t>(qor::Connections.size()) - 1;
    return qor::ConnectionCount;
}

int16_t ReaderTest::addChannel(int index, const std::string& name, const std::string& type, uint16_t len) {
    qor::TConnection& connection = qor::Connections[index];
    qor::TChannelRecord record;
    record.Name = name;
    record.Type = type;
    record.Len = len;
    record.Gain = 1;
    connection.Channels.push_back(record);
    connection.ChannelCount = static_cast<int16_t>(connection.Channels.size() - 1);
    return connection.ChannelCount;
}

qor::TChannelRecord& ReaderTest::channel(int index, int16_t number) {
    return qor::Connections[index].Channels[number];
}

int ReaderTest::openRow(const std::string& path, int16_t format, int32_t frames, double clock,
                        double startTime) {
    const int row = qor::OpenedDataFileCount;
    if (qor::OpenedDataFiles.size() <= static_cast<size_t>(row)) qor::OpenedDataFiles.resize(row + 1);
    // Taken only after the resize, which may move the rows in memory.
    qor::TOpenedDataFile& file = qor::OpenedDataFiles[row];
    file.Handle = qor::OpenDataFileForReading(path);
    file.FileName = path;
    file.Format = format;
    file.FrameCount = frames;
    file.Clock = clock;
    file.StartTime = startTime;
    // List position and row are the same here, so setHeaderText files a row's text under the row's
    // own number.
    file.ListIndex = static_cast<int16_t>(row);
    file.FileConnectionCount = static_cast<int16_t>(qor::ConnectionCount);
    qor::OpenedDataFileCount = row + 1;
    return row;
}

void ReaderTest::setHeaderText(int row, const std::string& text) {
    const size_t position = static_cast<size_t>(qor::OpenedDataFiles[row].ListIndex);
    if (qor::DataFileHeaderTexts.size() <= position) qor::DataFileHeaderTexts.resize(position + 1);
    qor::DataFileHeaderTexts[position] = text + std::string(qor::kHeaderBufferPadding, '\0');
}

qor::TSampleReadRequest ReaderTest::request(int row, int32_t connection, int16_t channel, int32_t buffer,
                                            uint8_t valueKind) const {
    qor::TSampleReadRequest request;
    request.FileRow = static_cast<int16_t>(row);
    request.ConnectionNumber = connection;
    request.ChannelNumber = channel;
    request.BufferIndex = buffer;
    request.ValueKind = valueKind;
    request.ConnectionIndex = qor::FindConnectionIndex(connection);
    // Without a match in the table, period, length, offset and gain keep the defaults of the
    // request.
    if (request.ConnectionIndex > 0) {
        const qor::TConnection& owner = qor::Connections[request.ConnectionIndex];
        request.PeriodMs = owner.PeriodMs;
        if (channel > 0 && static_cast<size_t>(channel) < owner.Channels.size()) {
            request.Len = owner.Channels[channel].Len;
            request.Offset = owner.Channels[channel].Offset;
            request.Gain = owner.Channels[channel].Gain;
        }
    }
    return request;
}

std::vector<float> ReaderTest::values(int32_t buffer) {
    // A negative buffer number becomes a huge one in the cast, so it gives an empty vector just
    // like a number beyond the end.
    return static_cast<size_t>(buffer) < qor::CurveValues.size() ? qor::CurveValues[buffer]
                                                                 : std::vector<float>{};
}

std::vector<std::string> ReaderTest::texts(int32_t buffer) {
    return static_cast<size_t>(buffer) < qor::CurveStrings.size() ? qor::CurveStrings[buffer]
                                                                  : std::vector<std::string>{};
}

int32_t ReaderTest::sampleCount(int32_t buffer) {
    // The buffer must exist already, as the number is used directly as an index.
    return qor::CurveBufferInfos[buffer].SampleCount;
}

}  // namespace qortest::datafile
