#pragma once
// Connections and ring frames for the tests of the data-file writer and the recording trigger.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "model/BcdDateTime.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qortest {

struct ChannelSpec {
    std::string Type;
    uint16_t Len = 0;
    std::string Name = {};
};

inline qor::TConnection MakeConnection(int32_t number, uint16_t kind, double periodMs,
                                       const std::vector<ChannelSpec>& specs) {
    qor::TConnection connection;
    connection.Number = number;
    connection.Kind = kind;
    connection.PeriodMs = periodMs;
    connection.Note = "Conn" + std::to_string(number);
    connection.ChannelCount = static_cast<int16_t>(specs.size());
    connection.Channels.resize(specs.size() + 1);
    for (size_t n = 0; n < specs.size(); ++n) {
        qor::TChannelRecord& channel = connection.Channels[n + 1];
        channel.Type = specs[n].Type;
        channel.Len = specs[n].Len;
        channel.Name = specs[n].Name.empty() ? "CH" + std::to_string(n + 1) : specs[n].Name;
        channel.Gain = 1;
    }
    return connection;
}

// Replaces the configuration and derives the frame layout.
inline void InstallConnections(const std::vector<qor::TConnection>& connections) {
    qor::Connections.assign(1, qor::TConnection{});
    qor::Connections.insert(qor::Connections.end(), connections.begin(), connections.end());
    qor::ConnectionCount = static_cast<int32_t>(connections.size());
    qor::FinishConnectionSetup();
}

// The builders' start with the writer: the connections installed, buffers sized, empty time lists (the
// builders clear the common one; a run ends with both lists written and emptied), no file open, a file
// requested for the first frame.
inline void BeginWriterRun(const std::vector<qor::TConnection>& connections) {
    InstallConnections(connections);
    qor::ResetWriteBuffers();
    for (std::vector<double>& times : qor::WriterCommonTimes) times.clear();
    for (auto& sets : qor::WriterConnectionTimes)
        for (std::vector<uint8_t>& times : sets) times.clear();
    qor::LastConnectionFrames.assign(qor::ConnectionCount, {});
    for (int32_t r = 1; r <= qor::ConnectionCount; ++r)
        qor::LastConnectionFrames[r - 1].resize(qor::Connections[r].RingFrameBytes);
    qor::FileStartTime = qor::NullTime;
    qor::DataFileCreating = 0;
    qor::NewDataFileRequest = -1;
    qor::MonitorFeedOff = true;
}

// One ring frame of connection row `row`: 254, 253, the connection number, the BCD time, then the values.
class RingFrame {
public:
    RingFrame(int32_t row, double time) : row_(row), bytes_(qor::Connections[row].RingFrameBytes, 0) {
        bytes_[0] = 254;
        bytes_[1] = 253;
        qor::putLE<int32_t>(bytes_.data(), 2, qor::Connections[row].Number);
        const qor::TBcdDateTime bcd = qor::DateTimeToBcd(time);
        std::memcpy(bytes_.data() + 6, bcd.data(), bcd.size());
    }
    RingFrame& number(int channel, float value) {
        qor::putLE<float>(bytes_.data(), position(channel), value);
        return *this;
    }
    RingFrame& bit(int channel, bool on) {
        const uint8_t mask = static_cast<uint8_t>(1u << record(channel).BitNumber);
        uint8_t& byte = bytes_[position(channel)];
        byte = on ? (byte | mask) : (byte & ~mask);
        return *this;
    }
    RingFrame& byte(int channel, uint8_t value) {
        bytes_[position(channel)] = value;
        return *this;
    }
    RingFrame& text(int channel, const std::string& value) {
        std::memcpy(bytes_.data() + position(channel), value.data(), value.size());
        return *this;
    }
    const uint8_t* data() const { return bytes_.data(); }
    int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    const qor::TChannelRecord& record(int channel) const { return qor::Connections[row_].Channels[channel]; }
    size_t position(int channel) const { return qor::kFrameHeaderBytes + record(channel).RingOffset; }

    int32_t row_;
    std::vector<uint8_t> bytes_;
};

}  // namespace qortest
