// The simulation data file written with the program's own writer and read back through the data-file
// opening and the format-80 reader.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "app/SimulationCommand.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "platform/ByteLayout.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/SystemReason.h"

namespace qortest::app {
namespace {

// Writes simulation data files, opens them again and checks the samples that come back. The round
// trip runs from writeSimulation through open, which fills the program-wide tables of files and
// connections, to load, which puts one channel into an area and finds its buffer, and on to
// numbers or texts, which copy that buffer. A file must therefore be open before a channel is
// loaded. The remaining tests call the generator's parts directly: the settings it must put back,
// the byte conversion, the drawn configuration and the telling of a failed write.
const double kStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);

class SimulationDataFile : public AppTest {
protected:
    // Opens the file as the open road does and returns the record of the channel in the opened table.
    void open(const std::string& file) { ASSERT_TRUE(qor::OpenDataFiles(kOwner, file, false)); }

    // Loads one channel of connection row 1 into a new area and returns its buffer index.
    int load(int16_t number) {
        // Takes the area after the last one in use, so each channel loaded gets an area of its own
        // and its curve is number 1 there. With nothing loaded yet the first call uses area 1 and
        // the next one area 2.
        const int area = qor::CountUsedAreas() + 1;
        // The ASSERT macros leave with a plain return and cannot stand in a function that returns
        // a value, so a failed add is only recorded here and the lookup below still runs.
        EXPECT_TRUE(qor::AddCurveToArea(kOwner, qor::SimulationChannelCurve(number, 1), area));
        return qor::CurveSlots[area][1].BufferIndex;
    }
    // Returns a copy, so a test can hold several channels side by side while further loads change
    // the program's buffers.
    std::vector<float> numbers(int16_t channel) { return qor::CurveValues[load(channel)]; }
    // Text samples without the blanks the reader pads them with.
    std::vector<std::string> texts(int16_t channel) {
        std::vector<std::string> samples = qor::CurveStrings[load(channel)];
        // For a text of blanks alone the search gives npos, and npos + 1 is 0, so the whole text
        // is erased. Leading blanks stay, which the right-aligned numbers of channels 67 and 68
        // depend on.
        for (std::string& text : samples) text.erase(text.find_last_not_of(' ') + 1);
        return samples;
    }
};

TEST_F(SimulationDataFile, TenMinutesOfFramesFourMillisecondsApart) {
    const std::string file = writeSimulation(kStart, qor::kSimulationSampleCount);
    open(file);
    ASSERT_EQ(qor::OpenedDataFileCount, 1);
    const qor::TOpenedDataFile& opened = qor::OpenedDataFiles[0];
    // 150,000 frames of 4 ms each are 600 seconds, the ten minutes of the test's name.
    EXPECT_EQ(opened.FrameCount, 150000);
    EXPECT_EQ(opened.Clock, 4.0);
    // The first frame is stamped one period after the start, not at the start itself. Times are in
    // days, so the tolerance of 1e-9 is about 0.09 ms, far below the 4 ms being checked.
    EXPECT_NEAR(opened.StartTime, kStart + 4.0 / qor::kMsPerDay, 1e-9);
    ASSERT_EQ(qor::ConnectionCount, 1);
    // Connections and channels count from 1; slot 0 of both tables is only a placeholder.
    const qor::TConnection& connection = qor::Connections[1];
    EXPECT_EQ(connection.Number, 1008);
    EXPECT_EQ(connection.ChannelCount, 68);
    EXPECT_EQ(connection.Note, "Simu");
    EXPECT_EQ(connection.Channels[1].Name, "CH1_Sawtooth");
    EXPECT_EQ(connection.Channels[68].Name, "CH68_LSTRING=CH59");
    EXPECT_EQ(connection.RawFrameBytes, qor::kFrameHeaderBytes + qor::kSimulationRawDataBytes);

    // The sphere channels stay on their sphere.
    const std::vector<float> x = numbers(16), y = numbers(17), z = numbers(18);
    ASSERT_EQ(x.size(), 150000u);
    ASSERT_EQ(y.size(), x.size());
    ASSERT_EQ(z.size(), x.size());
    int changes = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        // The sphere has its centre at (500, 300, 300) and a radius of 200, so the squared
        // distance is 200 * 200 = 40000. The tolerance of 1 takes up the rounding of the float
        // samples.
        const double r2 = std::pow(x[i] - 500.0, 2) + std::pow(y[i] - 300.0, 2) + std::pow(z[i] - 300.0, 2);
        ASSERT_NEAR(r2, 40000.0, 1.0) << i;
        // A point standing still would also pass the sphere check, so the samples that move in x
        // or z are counted too.
        if (i > 0 && (x[i] != x[i - 1] || z[i] != z[i - 1])) ++changes;
    }
    EXPECT_GT(changes, 1000);
    // 150,000 frames have 149,999 gaps between them, so the first and last sample lie 599,996 ms
    // apart, not the full 600,000.
    EXPECT_NEAR((qor::DataEndTime - qor::DataBeginTime) * qor::kMsPerDay, 149999 * 4.0, 1.0);

    // The coil numbers change every 30,000 samples (two minutes).
    const std::vector<std::string> coil = texts(36);
    ASSERT_EQ(coil.size(), 150000u);
    // The text is the start time down to the minute. 30,000 samples of 4 ms are 120 seconds, so
    // index 29999 still has 1000 at its end and index 30000 has 1002.
    EXPECT_EQ(coil[0], "202403051000");
    EXPECT_EQ(coil[29999], coil[0]);
    EXPECT_EQ(coil[30000], "202403051002");
}

TEST_F(SimulationDataFile, CountersRunAndWrapThroughTheReaders) {
    // The counter starts at 19990 and is stepped before a sample is written, so index 0 holds
    // 19991. Index 8 reaches 19999 and index 9 falls to -20000, which puts the wrap well inside
    // the 300 samples.
    open(writeSimulation(kStart, 300, 19990));
    const std::vector<float> sawtooth = numbers(1);
    ASSERT_EQ(sawtooth.size(), 300u);
    EXPECT_EQ(sawtooth[0], 19991);
    EXPECT_EQ(sawtooth[8], 19999);
    EXPECT_EQ(sawtooth[9], -20000);  // the counter wraps
    EXPECT_EQ(sawtooth[10], -19999);

    const std::vector<float> triangle = numbers(19);
    const std::vector<float> square = numbers(13);
    const std::vector<float> bit3 = numbers(23);
    for (size_t i = 0; i < sawtooth.size(); ++i) {
        const int c = static_cast<int>(sawtooth[i]);
        EXPECT_EQ(triangle[i], std::abs(c)) << i;
        // The square wave is low for 25 counts and high for the next 25. At 19991 the remainder is
        // 41, giving 1; at -20000 it is 0, giving 0.
        EXPECT_EQ(square[i], std::abs(c) % 50 > 24 ? 1 : 0) << i;
        // The cast gives the 16-bit pattern of a negative count: -20000 becomes 45536, whose bit 3
        // is 0. For 19999 the shift gives 2499, which is odd, so the bit is 1.
        EXPECT_EQ(bit3[i], (static_cast<uint16_t>(c) >> 3) & 1) << i;
    }

    // Counters of every width wrap at their widths.
    const std::vector<float> sint = numbers(61);
    // This counter does not follow the 19990 given above: index 126 holds 127, and one step later
    // the signed byte turns to -128.
    EXPECT_EQ(sint[126], 127);
    EXPECT_EQ(sint[127], -128);
    const std::vector<float> byte = numbers(62);
    // The unsigned byte uses its full range, so it turns to 0 only after 255, at index 255.
    EXPECT_EQ(byte[254], 255);
    EXPECT_EQ(byte[255], 0);
    EXPECT_EQ(numbers(57)[2], 30000);
    EXPECT_EQ(numbers(65)[1], 20000);
}

TEST_F(SimulationDataFile, TextChannelsCarryTheirTexts) {
    open(writeSimulation(kStart, 20, 0));
    const std::vector<std::string> order = texts(40);
    ASSERT_EQ(order.size(), 20u);
    EXPECT_EQ(order[0], "1000000000");
    EXPECT_EQ(order[9], "1000000000");
    // The order number holds for ten samples and then goes up by ten, so index 9 still has the
    // first number.
    EXPECT_EQ(order[10], "1000000010");
    EXPECT_EQ(texts(52)[0], "202403051004");  // coil number B: four minutes later
    EXPECT_EQ(texts(53)[0], "Q235");
    EXPECT_EQ(texts(55)[0], "1500");
    // STRING, CHAR and LSTRING alike: their texts, not zeros.
    EXPECT_EQ(texts(67)[0], "     10000");
    // Fifteen blanks and five digits make a text of 20 characters, with the number at the right
    // end.
    EXPECT_EQ(texts(68)[1], std::string(15, ' ') + "60000");
    EXPECT_EQ(texts(56)[0], "1000000000");
}

TEST_F(SimulationDataFile, SettingsAndConfigurationComeBackAfterTheGeneration) {
    // The generator works on the same program-wide settings as the recorder, so each is given a
    // value here that can be recognised afterwards. This folder also serves the check of the
    // fallback to the program folder.
    qor::DataDir = "/no/such/folder";
    qor::DataFilePrefix = "Line1";
    qor::DataFileSuffix = "Hot";
    qor::DataFileDurationMs = 123000;
    qor::TriggerMode = qor::kTriggerGreater;
    qor::DOVFilename.ProductIdParts[0].Channel = 4;
    qor::ServerDir = "/srv/server\\";
    qor::Connections.assign(2, qor::TConnection{});
    qor::Connections[1].Number = 77;
    qor::ConnectionCount = 1;
    const std::vector<qor::TConnection> connections = qor::Connections;

    qor::TSimulationOptions options;
    options.StartTime = kStart;
    options.SampleCount = 10;
    const qor::TSimulationResult result = qor::WriteSimulationDataFile(options);
    ASSERT_TRUE(result.Ok) << result.ErrorText;
    // A data folder that does not exist puts the file below the program folder.
    EXPECT_EQ(result.FileName.rfind(scratch_.path().string() + "/2024-03-05/", 0), 0u) << result.FileName;
    // The suffix was set to Hot above, so finding Simu right before the extension shows that the
    // file was named with the generator's own suffix.
    EXPECT_NE(result.FileName.find("Simu.dat"), std::string::npos);

    EXPECT_EQ(qor::DataDir, "/no/such/folder");
    EXPECT_EQ(qor::DataFilePrefix, "Line1");
    EXPECT_EQ(qor::DataFileSuffix, "Hot");
    EXPECT_EQ(qor::DataFileDurationMs, 123000);
    EXPECT_EQ(qor::TriggerMode, qor::kTriggerGreater);
    EXPECT_EQ(qor::DOVFilename.ProductIdParts[0].Channel, 4);
    EXPECT_EQ(qor::ServerDir, "/srv/server\\");
    EXPECT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Number, 77);
}

TEST_F(SimulationDataFile, ConversionSwapsBytesAndStopsAtTheBufferEnd) {
    qor::TConnection connection;
    connection.Number = 5;
    connection.Kind = 25;
    connection.PeriodMs = 10;
    connection.SwapMode = 1;
    connection.ChannelCount = 4;
    // Five slots for four channels: numbers 1 to 4 match the indexes of the type names below, and
    // slot 0 stays empty.
    connection.Channels.resize(5);
    const char* types[] = {"", "INT", "DINT", "CHAR", "REAL"};
    for (int n = 1; n <= 4; ++n) connection.Channels[n].Type = types[n];
    connection.Channels[3].Len = 3;
    qor::Connections.assign(1, qor::TConnection{});
    qor::Connections.push_back(connection);
    qor::ConnectionCount = 1;
    // The frame sizes and channel positions read below were not set by hand; they are worked out
    // from the channel types here, so this must run before they are used. The reference is taken
    // from the table because the local connection does not receive them.
    qor::FinishConnectionSetup();
    const qor::TConnection& c = qor::Connections[1];

    std::vector<uint8_t> raw(static_cast<size_t>(c.RawFrameBytes - qor::kFrameHeaderBytes));
    // Big-endian input of 2 + 4 + 3 + 4 = 13 bytes: FF FE is -2, 00 01 00 00 is 65536, then three
    // characters, and 40 20 00 00 is 2.5. Without the swap the first would read as -257 and the
    // second as 256.
    const uint8_t bigEndian[] = {0xFF, 0xFE, 0x00, 0x01, 0x00, 0x00, 'a', 'b', 'c', 0x40, 0x20, 0x00, 0x00};
    ASSERT_EQ(raw.size(), sizeof bigEndian);
    std::memcpy(raw.data(), bigEndian, raw.size());
    std::vector<uint8_t> frame(c.RingFrameBytes, 0);
    ASSERT_TRUE(qor::WriteSimulationData(
        qor::WorkingConfiguration, 1, static_cast<int32_t>(frame.size()) - qor::kFrameHeaderBytes, 0,
        qor::kFrameHeaderBytes, raw.data(), raw.size(), frame.data(), frame.size()));
    // Numbers stand in the converted frame as little-endian floats whatever their source type, so
    // the INT and the DINT are read as float too. Characters keep their order.
    EXPECT_EQ(qor::getLE<float>(frame.data(), c.Channels[1].FramePosition), -2.0f);
    EXPECT_EQ(qor::getLE<float>(frame.data(), c.Channels[2].FramePosition), 65536.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame.data()) + c.Channels[3].FramePosition, 3),
              "abc");
    EXPECT_EQ(qor::getLE<float>(frame.data(), c.Channels[4].FramePosition), 2.5f);

    // Two bytes short of a full frame: the conversion must report failure rather than write past
    // the end.
    std::vector<uint8_t> shortFrame(frame.size() - 2, 0);
    EXPECT_FALSE(qor::WriteSimulationData(qor::WorkingConfiguration, 1, 0, 0, qor::kFrameHeaderBytes,
                                          raw.data(), raw.size(), shortFrame.data(), shortFrame.size()));
    // The table holds only the placeholder and connection 1, so number 2 must be refused.
    EXPECT_FALSE(qor::WriteSimulationData(qor::WorkingConfiguration, 2, 0, 0, 0, raw.data(), raw.size(),
                                          frame.data(), frame.size()));
}

TEST_F(SimulationDataFile, ConfigurationHasEveryTypeAndTwentyGroupDraws) {
    std::mt19937 random(3);
    const qor::TConnection connection = qor::BuildSimulationConnection(random);
    EXPECT_EQ(connection.Kind, 25);
    EXPECT_EQ(connection.PeriodMs, 4.0);
    int grouped = 0;
    // Slot 0 is walked as well, so a group that landed there would still be counted.
    for (int n = 0; n <= 68; ++n) {
        const std::string& group = connection.Channels[n].Group;
        if (group.empty()) continue;
        ++grouped;
        EXPECT_EQ(group.rfind("Group", 0), 0u);
        EXPECT_LT(n, 68);  // channel 68 is never drawn
    }
    EXPECT_GE(grouped, 1);
    // Twenty draws may hit the same channel more than once, so the number of grouped channels has
    // only bounds: 20 when all differ, fewer with repeats.
    EXPECT_LE(grouped, 20);
    EXPECT_EQ(connection.Channels[13].Name, "CH13_Square wave");
    EXPECT_EQ(connection.Channels[17].AdrNote, "(y-300)^2 = 200^2 - (x-500)^2 - (z-300)^2");
    EXPECT_EQ(connection.Channels[58].Gain, 0.2876f);
    EXPECT_EQ(connection.Channels[66].Type, "DATETIM");
    EXPECT_EQ(connection.Channels[25].Type, "BIT");
    EXPECT_EQ(connection.Channels[25].Unit, "mm");
    EXPECT_EQ(connection.Channels[10].Unit, "V");
    EXPECT_EQ(connection.Channels[1].HH, 900);
    EXPECT_EQ(connection.Channels[1].LL, -860);
}

// The program's telling of a failed write in place: a box, as the window shows it.
void ShowToldWriteFailure(const qor::TWriteOutcome& outcome) {
    // The box lands in the same list as the program's other boxes, so a log failure told on its
    // own would raise the count above one.
    qor::ShowMessageBox(0, "told", qor::AppendFailedMessage(outcome));
}

TEST_F(SimulationDataFile, AFolderThatCannotBeMadeIsToldInOneBoxWithItsOwnReason) {
    // The folder of the day cannot be made (a folder that takes no file) and the recorder's daily log cannot
    // be written either: one failure, told once, with the folder's reason, in the shown language.
    const std::filesystem::path folder = scratch_.path() / "数据 目录";
    std::filesystem::create_directories(folder);
    // A folder standing at the log file's own path makes every attempt to open that file for
    // writing fail.
    std::filesystem::create_directories(scratch_.path() / "log" /
                                        qor::DailyLogFileName(std::chrono::system_clock::now(), "", "Simu"));
    qor::SetAppendFailureReporter(ShowToldWriteFailure);
    for (const int lang : {0, 1}) {
        qor::CurrentLang = lang;
        boxes_.boxes.clear();
        // The failure is injected rather than made with folder permissions, which would not stop a
        // run under an account that may write everywhere.
        qor::InjectWriteFault({qor::TWriteStep::Folder, 1, EACCES});
        qor::TSimulationOptions options;
        options.StartTime = kStart;
        options.SampleCount = 10;
        options.DataFolder = folder.string();
        EXPECT_FALSE(qor::CreateAndOpenSimulationDataFile(kOwner, options));
        qor::InjectWriteFault({});
        std::string told;
        for (const RecordedBox& box : boxes_.boxes) told += " | " + box.Text;
        ASSERT_EQ(boxes_.boxes.size(), 1u) << lang << told;
        const QString text = qor::toQString(boxes_.boxes.front().Text, lang);
        EXPECT_TRUE(text.contains(qor::toQString(qor::SystemReason(EACCES), lang))) << text.toStdString();
        // ENOENT is what opening a file inside the folder that was never made would give. Finding
        // it would mean that a later failure had replaced the first reason.
        EXPECT_FALSE(text.contains(qor::toQString(qor::SystemReason(ENOENT), lang))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString((folder / "2024-03-05").string()))) << text.toStdString();
        EXPECT_EQ(text, qor::toQString(qor::FileRoadText(qor::kSimulationFolderKey,
                                                         {qor::ShownFileName((folder / "2024-03-05").string()),
                                                          qor::SystemReason(EACCES)}),
                                       lang));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
    qor::SetAppendFailureReporter(nullptr);
    qor::CurrentLang = 0;
}

}  // namespace
}  // namespace qortest::app
