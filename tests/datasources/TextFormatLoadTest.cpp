// Text-header files of formats 18, 19 and 20 loaded as the program loads them: opened through the data
// file opening and read into the shown curves by the curve loading, with the computed frame times of the
// realtime clock for formats 19 and 20.
#include "datasources/DataFileInfo.h"
#include "datasources/SampleFileTest.h"
#include "datasources/TextSampleFixtures.h"
#include "model/DateTime.h"

namespace qortest::datafile {
namespace {

// The connection and channel the opening made of the header entry named `name`.
bool FindChannel(const std::string& name, int32_t& connection, int16_t& channel) {
    for (int32_t c = 1; c <= qor::ConnectionCount; ++c)
        for (size_t k = 1; k < qor::Connections[c].Channels.size(); ++k)
            if (qor::Connections[c].Channels[k].Name == name) {
                connection = qor::Connections[c].Number;
                channel = static_cast<int16_t>(k);
                return true;
            }
    return false;
}

class TextFormatLoad : public SampleFileTest {
protected:
    // Shows the channel as the only curve of area 1 and loads all curves.
    void showAndLoad(const std::string& name) {
        int32_t connection = 0;
        int16_t channel = 0;
        ASSERT_TRUE(FindChannel(name, connection, channel)) << name;
        qor::TCurveSlot& slot = qor::CurveSlots[1][1];
        slot.ConnectionNumber = connection;
        slot.ChannelNumber = channel;
        slot.BufferIndex = 1;
        slot.ValueKind = 5;
        slot.Gain = 1;
        slot.ConnectionIndex = 1;
        qor::AreaCurveCounts[1] = 1;
        qor::AreaCount = 1;
        qor::EnsureCurveBufferIndex(1);
        qor::LoadAllCurveData(0);
    }
};

TEST_F(TextFormatLoad, Format18) {
    std::string header;
    open("f18.dat", Format18File({NumberChannel18(2 * 65536 + 1, "INT", {5, -3, 7})}, header));
    ASSERT_EQ(qor::OpenedDataFiles[0].Format, qor::kFormatCommon18);
    showAndLoad("c1");
    EXPECT_EQ(Values(1), (std::vector<float>{5, -3, 7}));
    EXPECT_DOUBLE_EQ(Info(1).DataMax, 7);
    EXPECT_DOUBLE_EQ(Info(1).DataMin, -3);
}

class ChainFormatLoad : public TextFormatLoad, public ::testing::WithParamInterface<int16_t> {};

// Five frames of 2 ms: with the realtime clock the common times are computed from the start time, the
// clock and the frame count, and the samples are the same as without it.
TEST_P(ChainFormatLoad, SamplesAndComputedFrameTimes) {
    const int16_t format = GetParam();
    BlockChainWriter chain;
    const uint32_t second = chain.addBlock({ChainRecord("REAL", format, 2, 2.5)});
    const uint32_t first = chain.addBlock({ChainRecord("REAL", format, 3, 1.5)}, second);
    const std::string address = format == 19 ? std::to_string(first) : EncodeBlockAddress(first);
    std::string header = ChainHeaderText({{77, "REAL", address}});
    header.replace(header.find("frames:1000"), 11, "frames:5");
    // The channel is sampled at the frame clock: one sample per frame.
    const std::string type = "$QOR_Typ:REAL\r\n";
    header.insert(header.find(type) + type.size(), "$QOR_Tbase:0.002\r\n");
    const std::string path =
        writeFile("chain.dat", TextDataFile(format, header, TextPlacement::Trailing, chain.bytes()));
    for (const bool realtime : {false, true}) {
        SCOPED_TRACE(realtime ? "realtime clock" : "sample period");
        ASSERT_TRUE(qor::OpenDataFiles(0, path, false));
        ASSERT_EQ(qor::OpenedDataFiles[0].Format, format);
        ASSERT_EQ(qor::OpenedDataFiles[0].FrameCount, 5);
        qor::UseRealtimeClock = realtime;
        showAndLoad("n77");
        EXPECT_EQ(Values(1), (std::vector<float>{1.5f, 1.5f, 1.5f, 2.5f, 2.5f}));
        if (!realtime) continue;
        EXPECT_TRUE(qor::OpenedDataFiles[0].RealtimeClock);
        const double start = qor::OpenedDataFiles[0].StartTime;
        EXPECT_DOUBLE_EQ(start, qor::EncodeDateTime(2021, 3, 5, 14, 7, 9, 250));
        const std::vector<double>& times = qor::CommonTimeStamps[0];
        ASSERT_EQ(times.size(), 5u);
        for (size_t k = 0; k < times.size(); ++k)
            EXPECT_NEAR((times[k] - start) * qor::kMsPerDay, 2.0 * static_cast<double>(k), 1e-3) << k;
        EXPECT_DOUBLE_EQ(qor::DataBeginTime, times.front());
        EXPECT_DOUBLE_EQ(qor::DataEndTime, times.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ChainFormatLoad, ::testing::Values(int16_t{19}, int16_t{20}),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                             return "Format" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace qortest::datafile
