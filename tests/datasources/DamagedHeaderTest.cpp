// Damaged headers: every count, length and offset read from a file is checked before use. A damaged file
// is refused (a box with an owner window, a log line without one), nothing is read past its end, and no
// ".bad" marker is left: that marker stands for damaged sample blocks, and a file the server is still
// writing may look damaged for a moment.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "datasources/BinaryHeaderSection.h"
#include "datasources/DamagedFile.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/DataFileTestSupport.h"
#include "datasources/OpenedDataFiles.h"
#include "model/LogWriter.h"

namespace qortest::datafile {
namespace {

FixtureConnection smallConnection(int analog, int digital) {
    FixtureConnection c;
    c.number = 3;
    c.note = "Stand";
    for (int k = 0; k < analog; ++k) c.analog.push_back({});
    for (int k = 0; k < digital; ++k) c.digital.push_back({});
    return c;
}

struct DamagedCase {
    const char* name;
    Bytes bytes;
    std::string logTag;
};

std::vector<DamagedCase> damagedCases() {
    std::vector<DamagedCase> cases;
    const std::vector<FixtureConnection> one = {smallConnection(2, 0)};
    {
        BinaryHeaderFacts facts;
        facts.connectionCount = 1000;
        cases.push_back({"connections past the end", BinaryDataFile(80, SectionLayout::Version2, one, facts),
                         "GetConInfoFromDataFile"});
        facts.connectionCount = -5;
        cases.push_back({"negative connection count", BinaryDataFile(86, SectionLayout::Version2, one, facts),
                         "GetConInfoFromDataFile"});
    }
    for (const int32_t count : {40000, -3, 3}) {  // 3: more channels than the file holds
        std::vector<FixtureConnection> claimed = one;
        claimed[0].storedChannelCount = count;
        cases.push_back({"version 2 channel count", BinaryDataFile(80, SectionLayout::Version2, claimed),
                         "GetConInfoFromDataFile"});
        cases.push_back({"old layout channel count", BinaryDataFile(88, SectionLayout::Old, claimed),
                         "GetConInfoFromDataFile"});
    }
    {
        std::vector<FixtureConnection> negative = one;
        negative[0].storedChannelCount = -2;  // the analog count of the older formats
        cases.push_back({"format 68 negative analog count",
                         BinaryDataFile(68, SectionLayout::Format68, negative), "GetConInfoFromDataFile"});
        std::vector<FixtureConnection> many = {smallConnection(0, 8)};
        many[0].storedChannelCount = 29999;  // plus 8 bits: beyond 30,000
        cases.push_back({"format 32 channel count", BinaryDataFile(32, SectionLayout::Format32, many),
                         "GetConInfoFromDataFile"});
    }
    TextHeaderLayout layout;
    layout.modules = {{1, "A", ""}};
    const std::string header = TextHeader19(layout);
    cases.push_back({"text offset past the end",
                     TextDataFile(19, header, TextPlacement::Trailing, Bytes(100, 1), 100000),
                     "GetRawDataFileInfo"});
    cases.push_back({"negative text offset",
                     TextDataFile(20, header, TextPlacement::Trailing, Bytes(100, 1), -1),
                     "GetRawDataFileInfo"});
    {
        std::string many = "beginheader:\r\nclk:0.002\r\nModule_name_1:A\r\nendheader:\r\n";
        for (int k = 0; k <= 30000; ++k) many += "beginchannel:64\r\n";
        cases.push_back({"text module with 30,001 channels", TextDataFile(19, many + "endASCII:\r\n"),
                         "GetConInfoFromDataFile"});
    }
    return cases;
}

class DamagedHeader : public DataFileTest {
protected:
    // Opens a damaged file twice: it is refused both times, with the box for the opening with an owner and
    // the log line for the one without; the file is not marked.
    void expectRefusedUnmarked(const std::string& path, const std::string& tag, const std::string& what) {
        boxes_.boxes.clear();
        EXPECT_FALSE(qor::OpenDataFiles(kOwner, path, false)) << what;
        EXPECT_FALSE(qor::OpenDataFiles(0, path, false)) << what;
        EXPECT_FALSE(markerExists(path)) << what;
        EXPECT_EQ(logLinesWith(tag + ", "), 1) << what << "\n" << logText();
        EXPECT_EQ(boxes_.boxes.size(), 1u) << what;
        EXPECT_EQ(qor::OpenedDataFileCount, 0) << what;
        for (const qor::TOpenedDataFile& candidate : qor::CandidateDataFiles)
            EXPECT_EQ(candidate.Handle, 0) << what;
    }
};

TEST_F(DamagedHeader, TableOfDamagedHeaders) {
    int n = 0;
    for (const DamagedCase& c : damagedCases()) {
        // The log starts empty for each case, so that its lines are counted alone.
        std::filesystem::remove_all(scratch_.path() / "log");
        std::filesystem::create_directory(scratch_.path() / "log");
        const std::string path = writeFile("case" + std::to_string(n++) + ".dat", c.bytes);
        expectRefusedUnmarked(path, c.logTag, c.name);
    }
}

TEST_F(DamagedHeader, TrailingSectionTooLargeForAHeaderIsNotRead) {
    // Byte 8 says the text starts at 33 of a 70 MB file: that would read nearly the whole file as text.
    const std::string path =
        writeFile("huge.dat", TextDataFile(19, "clk:0.002\r\n", TextPlacement::Trailing, {1}, 33));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::ftruncate(fd, 70 * 1024 * 1024), 0);
    ::close(fd);
    expectRefusedUnmarked(path, "GetRawDataFileInfo", "huge trailing section");
}

TEST_F(DamagedHeader, FilesCutAnywhereAreRefusedAndNeverReadPastTheirEnd) {
    struct Family {
        int16_t format;
        SectionLayout layout;
        std::vector<FixtureConnection> connections;
    };
    const std::vector<Family> families = {
        {32, SectionLayout::Format32, {smallConnection(1, 8)}},
        {33, SectionLayout::Format33, {smallConnection(1, 8)}},
        {70, SectionLayout::Format68, {smallConnection(1, 8)}},
        {86, SectionLayout::Old, {smallConnection(1, 0)}},
        {80, SectionLayout::Version2, {smallConnection(1, 0)}},
        {80, SectionLayout::Version1, {smallConnection(1, 0)}},
        {88, SectionLayout::VersionOther, {smallConnection(1, 0)}},
    };
    for (const Family& family : families) {
        const Bytes whole = BinaryDataFile(family.format, family.layout, family.connections);
        const std::string path = writeFile("whole.dat", whole);
        ASSERT_TRUE(qor::OpenDataFiles(0, path, false)) << family.format;
        // Every length through the fixed header and the first connection record, then every 23rd byte
        // through the channels, and the last.
        const size_t recordEnd = static_cast<size_t>(qor::BinarySectionStart(family.format, -1)) + 400;
        for (size_t length = 0; length < whole.size();
             length = length < recordEnd || length + 1 == whole.size()
                          ? length + 1
                          : std::min(length + 23, whole.size() - 1)) {
            const std::string cut = writeFile("cut.dat", Bytes(whole.begin(), whole.begin() + length));
            std::filesystem::remove(cut + ".bad");
            EXPECT_FALSE(qor::OpenDataFiles(0, cut, false)) << family.format << " cut at " << length;
            EXPECT_FALSE(markerExists(cut)) << family.format << " cut at " << length;
        }
    }
}

TEST_F(DamagedHeader, TextLengthBytesBeyondTheirFieldsAreCut) {
    // Every length byte of the records says 255: the texts end at their fields, nothing spills over.
    Bytes bytes = BinaryDataFile(68, SectionLayout::Format68, {smallConnection(1, 0)});
    const size_t connection = 30;
    const size_t channel = connection + 117;
    for (const size_t at : {connection + 18, connection + 34, connection + 50, channel, channel + 63,
                            channel + 114, channel + 131, channel + 138})
        bytes[at] = 255;
    const std::string path = writeFile("long.dat", bytes);
    ASSERT_TRUE(qor::OpenDataFiles(0, path, false));
    const qor::TConnection& c = qor::Connections[1];
    EXPECT_EQ(c.PlcAddress.size(), 15u);
    EXPECT_EQ(c.ServerAddress.size(), 15u);
    EXPECT_EQ(c.Note.size(), 48u);
    EXPECT_EQ(c.Channels[1].Name.size(), 62u);
    EXPECT_EQ(c.Channels[1].AdrNote.size(), 46u);
    EXPECT_EQ(c.Channels[1].Unit.size(), 6u);
    EXPECT_FALSE(markerExists(path));
}

TEST(DamageMarker, LogsOnlyWhileTheFileIsUnmarked) {
    ScratchDir scratch;
    qor::SetLogFolder((scratch.path() / "log").string());
    const std::string data = scratch.file("D.dat");
    EXPECT_EQ(qor::DamageMarkerName(data), data + ".bad");
    EXPECT_TRUE(qor::MarkDataFileBad(data, 3, 12));
    EXPECT_FALSE(qor::MarkDataFileBad(data, 3, 13));
    EXPECT_FALSE(qor::MarkDataFileBadBlock(data, 3, "speed"));
    EXPECT_TRUE(qor::IsDataFileMarkedDamaged(data));
    EXPECT_EQ(std::filesystem::file_size(data + ".bad"), 0u);
    const std::string log = [&] {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "log"))
            text += readText(entry.path().string());
        return text;
    }();
    EXPECT_NE(log.find(", sRead, 1010, \"" + data + "\", 3:12!\r\n"), std::string::npos) << log;
    for (const std::string& message : logMessages(log))
        EXPECT_EQ(message.find(", 3:13!"), std::string::npos) << "a marked file is not logged again: " << message;
    std::filesystem::remove(data + ".bad");
    EXPECT_TRUE(qor::MarkDataFileBadBlock(data, 3, "speed"));
    qor::SetLogFolder("");
}

}  // namespace
}  // namespace qortest::datafile
