#pragma once
// Common ground of the sample-reader and curve-loading tests: data files written from their layout into
// the scratch folder, opened through the real opening, and read into curve buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "datasources/DataFileTestSupport.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReadersV32.h"
#include "datasources/SampleBlocks.h"
#include "datasources/SampleFixtures.h"
#include "model/CurveModel.h"
#include "model/Systems.h"

namespace qortest::datafile {

inline FixtureChannel Channel(const std::string& name, const std::string& type = "REAL") {
    FixtureChannel channel;
    channel.name = name;
    channel.type = type;
    channel.len = type == "CHAR" ? 10 : 4;
    return channel;
}

// A connection of format 80 (whole channel records) with the given channels.
inline FixtureConnection Connection80(int32_t number, std::vector<FixtureChannel> channels, uint16_t kind = 8,
                                      double periodMs = 10) {
    FixtureConnection connection;
    connection.number = number;
    connection.kind = kind;
    connection.periodMs = periodMs;
    connection.note = "Connection " + std::to_string(number);
    connection.analog = std::move(channels);
    return connection;
}

// Format 80 head (header and connection section) of the connections.
inline Bytes Head80(const std::vector<FixtureConnection>& connections, double startTime = 44260.5) {
    BinaryHeaderFacts facts;
    facts.startTime = startTime;
    return BinaryDataFile(80, SectionLayout::Version2, connections, facts);
}

class SampleFileTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        resetLoadState();
    }
    void TearDown() override {
        resetLoadState();
        DataFileTest::TearDown();
    }
    static void resetLoadState() {
        qor::UseRealtimeClock = false;
        qor::MonitoringOn = false;
        qor::RealtimeDataMode = false;
        qor::LogicalVarSources.clear();
        qor::TimeStampedConnections.clear();
        qor::ReleaseBlockIndexes();
    }

    std::string open(const std::string& name, const Bytes& bytes) {
        const std::string path = writeFile(name, bytes);
        EXPECT_TRUE(qor::OpenDataFiles(0, path, false)) << name;
        return path;
    }

    // A request for channel `channel` of connection index 1 of row 0 into buffer 1.
    static qor::TSampleReadRequest Request(int16_t channel, uint8_t valueKind = 5, int16_t buffer = 1) {
        qor::TSampleReadRequest request;
        request.FileRow = 0;
        request.ConnectionIndex = 1;
        request.ConnectionNumber = qor::Connections.size() > 1 ? qor::Connections[1].Number : 0;
        request.TypeCode = qor::Connections.size() > 1 ? static_cast<uint8_t>(qor::Connections[1].Kind) : 0;
        request.ChannelNumber = channel;
        request.ValueKind = valueKind;
        request.BufferIndex = buffer;
        request.Offset = 0;
        request.Gain = 1;
        return request;
    }

    // Area 1 shows channel c of connection 1 in buffer c, of value kind kinds[c - 1], for every kind given.
    static void ShowChannelsInAreaOne(const std::vector<uint8_t>& kinds) {
        const auto count = static_cast<int16_t>(kinds.size());
        for (int16_t c = 1; c <= count; ++c) {
            qor::TCurveSlot& slot = qor::CurveSlots[1][c];
            slot.ConnectionNumber = 1;
            slot.ChannelNumber = c;
            slot.BufferIndex = c;
            slot.ValueKind = kinds[static_cast<size_t>(c - 1)];
            slot.Gain = 1;
        }
        qor::AreaCurveCounts[1] = count;
        qor::AreaCount = 1;
    }

    static std::vector<float> Values(int buffer) {
        if (static_cast<size_t>(buffer) >= qor::CurveValues.size()) return {};
        return qor::CurveValues[buffer];
    }
    static const qor::TCurveBufferInfo& Info(int buffer) { return qor::CurveBufferInfos[buffer]; }

    // The samples of a buffer are exactly its counted ones.
    static void ExpectConsistent(int buffer) {
        const size_t values =
            static_cast<size_t>(buffer) < qor::CurveValues.size() ? qor::CurveValues[buffer].size() : 0;
        const size_t texts =
            static_cast<size_t>(buffer) < qor::CurveStrings.size() ? qor::CurveStrings[buffer].size() : 0;
        EXPECT_EQ(static_cast<size_t>(qor::CurveBufferInfos[buffer].SampleCount), std::max(values, texts))
            << buffer;
    }
};

}  // namespace qortest::datafile
