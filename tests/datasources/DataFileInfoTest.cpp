/*
 * Checks how a data file is recognised by its first bytes and what GetRawDataFileInfo takes from
 * it: start time, clock, frame count, number of connections and, for text formats, the header
 * text. The tests write small files with the shared builders and open them through info(), which
 * works on the global CandidateDataFiles and DataFileHeaderTexts. The later tests cover files
 * still being written, the reuse of an entry, and failures, which empty the whole candidate list
 * and go either to a message box or to the log, depending on the owner window.
 */
#include "datasources/DataFileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "datasources/DataFileTestSupport.h"
#include "datasources/OpenedDataFiles.h"
#include "model/DateTime.h"
#include "model/TextFields.h"

namespace qortest::datafile {
namespace {

using qor::CandidateDataFiles;
using qor::DataFileHeaderTexts;

std::string bytesText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(IdentifyDataFileFormat, FirstTwentyBytes) {
    struct Case {
        std::string head;
        int16_t format;
    };
    // The text formats are recognised by how the file begins, so "QOR2" alone is enough. "QOR"
    // without its digit and "qor2" in small letters give 0, the answer for an unknown file. The
    // binary signatures must match in all 20 characters.
    const std::vector<Case> cases = {
        {"QORCommon1 and more text", 18},
        {"QOR1 header", 19},
        {"QOR1xxxxxV1xxxxxxxxx", 19},
        {"QOR2", 20},  // shorter than 20 bytes
        {"QOR3 header", 30},
        {"QOR", 0},
        {"", 0},
        {"qor2", 0},
        {std::string("rDdfvcbvrdrf^&@!58@") + "R", 0},               // one character off
        {std::string("rDdfvcbvrdrf^&@!58@r") + "\x01\x02rest", 80},  // signature followed by anything
    };
    for (const Case& c : cases) EXPECT_EQ(qor::IdentifyDataFileFormat(c.head), c.format) << c.head;
    // Goes through the signature table itself, so a newly added row is covered at once. Two rows
    // with the same text but different formats could not both pass here.
    for (const qor::TDataFileSignature& signature : qor::DataFileSignatures) {
        EXPECT_EQ(signature.text.size(), qor::kSignatureLength);
        EXPECT_EQ(qor::IdentifyDataFileFormat(std::string(signature.text) + "tail"), signature.format);
    }
    // A zero byte inside the first 20 bytes ends the text that is compared with the signatures.
    std::string cut(qor::DataFileSignature(80));
    cut[10] = '\0';
    EXPECT_EQ(qor::IdentifyDataFileFormat(cut), 0);
}

TEST(IdentifyDataFileFormat, HandlesThatNameNoFile) {
    // Handle 0 is what a voided entry holds. Asking for its format must give 0, like an unknown
    // file, and must not fail.
    EXPECT_EQ(qor::IdentifyDataFileFormat(int32_t{0}), 0);
    EXPECT_EQ(qor::IdentifyDataFileFormat(int32_t{-1}), 0);
}

TEST(ExtractFileNumber, LeadingDigitsOfTheFileName) {
    EXPECT_EQ(qor::ExtractFileNumber("/data/20210305_1.dat"), "20210305");
    // Both kinds of slash end the folder part, so paths in Windows form work on every platform.
    EXPECT_EQ(qor::ExtractFileNumber("c:\\data\\20210305_1.dat"), "20210305");
    EXPECT_EQ(qor::ExtractFileNumber("x1.dat"), "");
    // The digits need something behind them. A name that consists of digits alone gives an empty
    // text and not "123".
    EXPECT_EQ(qor::ExtractFileNumber("123"), "");
    EXPECT_EQ(qor::ExtractFileNumber(""), "");
}

class RawDataFileInfo : public DataFileTest {
protected:
    // Opens the file at list position 0 and returns its candidate entry.
    const qor::TOpenedDataFile& info(const std::string& path, qor::TOwnerWindow owner = 0) {
        // The count must cover position 0 before the call, and a failed call sets it back to 0.
        // The reference returned names the global entry, so a second info() changes what an
        // earlier reference shows. With the default owner 0 a failure goes to the log instead of a
        // box.
        qor::CandidateDataFileCount = 1;
        qor::GetRawDataFileInfo(owner, path, 0);
        return CandidateDataFiles[0];
    }
};

TEST_F(RawDataFileInfo, BinaryHeaderFacts) {
    BinaryHeaderFacts facts;
    facts.startTime = qor::EncodeDateTime(2021, 3, 5, 14, 7, 9, 250);
    // The binary header holds the clock in milliseconds, so 2 comes out as 2. Text headers give it
    // in seconds, where "0.002" leads to the same result.
    facts.clock = 2;
    facts.frameCount = 123456;
    FixtureConnection connection;
    connection.analog.resize(2);
    const std::string path =
        writeFile("v2.dat", BinaryDataFile(80, SectionLayout::Version2, {connection, connection}, facts));
    const qor::TOpenedDataFile& file = info(path);
    EXPECT_EQ(file.Format, 80);
    EXPECT_NE(file.Handle, 0);
    EXPECT_EQ(file.FileName, path);
    EXPECT_EQ(file.ListIndex, 0);
    EXPECT_DOUBLE_EQ(file.StartTime, facts.startTime);
    EXPECT_EQ(file.FileConnectionCount, 2);
    EXPECT_DOUBLE_EQ(file.Clock, 2);
    EXPECT_EQ(file.FrameCount, 123456);
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(RawDataFileInfo, StartTimeThatIsNoNumberReadsAsZero) {
    BinaryHeaderFacts facts;
    // NaN is unequal to every number and makes each ordered comparison false, so a plain range
    // check could let it through. The entry must hold 0 instead.
    facts.startTime = std::nan("");
    const std::string path = writeFile("nan.dat", BinaryDataFile(68, SectionLayout::Format68, {}, facts));
    EXPECT_EQ(info(path).StartTime, 0);
}

TEST_F(RawDataFileInfo, FileNameIsKeptToTwoHundredFiftyCharacters) {
    // One name of 240 characters stays below the usual limit of 255 for a single name, yet the
    // whole path becomes longer than the 250 characters an entry keeps.
    const std::string folder = scratch_.file(std::string(240, 'f'));
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/a.dat";
    writeBytes(path, BinaryDataFile(80, SectionLayout::Version2, {}));
    const qor::TOpenedDataFile& file = info(path);
    EXPECT_EQ(file.Format, 80);  // opened with the whole name
    EXPECT_EQ(file.FileName, path.substr(0, 250));
}

TEST_F(RawDataFileInfo, LeadingTextSectionIsReadFromItsOffset) {
    TextHeaderLayout layout;
    layout.clk = "0.002";
    layout.frames = "4711";
    layout.modules = {{3, "Stand 1", ""}, {4, "Stand 2", ""}};
    const std::string header = TextHeader19(layout);
    const std::string path = writeFile("lead.dat", TextDataFile(19, header));
    const qor::TOpenedDataFile& file = info(path);
    EXPECT_EQ(file.Format, 19);
    EXPECT_EQ(file.FrameCount, 4711);
    EXPECT_DOUBLE_EQ(file.Clock, 2);
    EXPECT_EQ(file.FileConnectionCount, 2);
    EXPECT_DOUBLE_EQ(file.StartTime, qor::EncodeDateTime(2021, 3, 5, 14, 7, 9, 250));
    ASSERT_EQ(DataFileHeaderTexts.size(), 1u);
    // Compares only the length of the header, because the buffer is longer than the text it holds.
    EXPECT_EQ(DataFileHeaderTexts[0].substr(0, header.size()), header);
    EXPECT_EQ(DataFileHeaderTexts[0][header.size()], '\0');  // zeros behind the text
    // HeaderStart lies 100 characters before "frames:" but not below 0. Taking the maximum first
    // keeps the unsigned subtraction from wrapping: a position of 500 gives 400, and a position of
    // 60 gives 100 - 100 = 0.
    EXPECT_EQ(file.HeaderStart, static_cast<int32_t>(std::max<size_t>(header.find("frames:"), 100) - 100));
}

TEST_F(RawDataFileInfo, OffsetZeroReadsFromTheFileStart) {
    // The last argument is the section offset stored in the file. With 0 the header text starts at
    // the first byte of the file, so the buffer is compared with all the bytes written and not
    // just with the header part.
    Bytes bytes = TextDataFile(19, "clk:0.004\r\nframes:7\r\n", TextPlacement::Leading, {}, 0);
    const std::string path = writeFile("zero.dat", bytes);
    info(path);
    EXPECT_EQ(DataFileHeaderTexts[0].substr(0, bytes.size()), bytesText(bytes));
    EXPECT_EQ(CandidateDataFiles[0].FrameCount, 7);
    EXPECT_DOUBLE_EQ(CandidateDataFiles[0].Clock, 4);
}

TEST_F(RawDataFileInfo, LeadingSectionStopsAtEightMillionBytes) {
    std::string header = "clk:0.002\r\nframes:9\r\n";
    // The blanks carry the text past the limit of 8,000,000 bytes, while the keys at its front
    // remain within reach.
    header.resize(9000000, ' ');
    const std::string path = writeFile("big.dat", TextDataFile(19, header, TextPlacement::Leading, {}, 0));
    info(path);
    EXPECT_GE(DataFileHeaderTexts[0].size(), qor::kLeadingHeaderBytes);
    EXPECT_LT(DataFileHeaderTexts[0].size(), 8100000u);
    // The file has a blank at this place, so a zero proves that reading stopped at the limit and
    // that padding follows. The upper bound above allows for that padding but not for the other
    // million bytes.
    EXPECT_EQ(DataFileHeaderTexts[0][qor::kLeadingHeaderBytes], '\0');
}

TEST_F(RawDataFileInfo, TrailingTextSectionRunsToTheFileEnd) {
    // Byte 8 holds 1,000,000 in a 1,200,000-byte file: the section is the last 200,000 bytes.
    std::string header = "beginheader:\r\nclk:0.01\r\nframes:55\r\nModule_name_1:A\r\n";
    header.resize(200000, ' ');
    // The filler has 32 bytes less than a million because 32 bytes stand in front of it, which
    // puts the section at exactly 1,000,000. The filler value 0xAB is no ASCII character, so a
    // section begun too early would show in the comparison below.
    const std::string path =
        writeFile("trail.dat", TextDataFile(20, header, TextPlacement::Trailing, Bytes(1000000 - 32, 0xAB)));
    const qor::TOpenedDataFile& file = info(path);
    EXPECT_EQ(file.Format, 20);
    EXPECT_EQ(file.FrameCount, 55);
    EXPECT_DOUBLE_EQ(file.Clock, 10);
    EXPECT_EQ(file.FileConnectionCount, 1);
    EXPECT_EQ(DataFileHeaderTexts[0].substr(0, header.size()), header);
}

// A file the recorder is still writing says "frames:1000000000" and repeats its header near its end.
class UnfinishedFile : public RawDataFileInfo,
                       public ::testing::WithParamInterface<std::pair<int64_t, int64_t>> {};

TEST_P(UnfinishedFile, HeaderIsTakenFromTheTail) {
    const auto [fileSize, tailStart] = GetParam();
    const std::string path = scratch_.file("unfinished.dat");
    writeBytes(path, TextDataFile(19, "beginheader:\r\nclk:0.002\r\nframes:1000000000\r\n"));
    // Clock, frame count and module all differ from what the front of the file says, so the
    // results tell which of the two headers was used.
    const std::string tail =
        "beginheader:\r\nclk:0.005\r\nframes:321\r\nModule_name_7:Tail\r\nQORKeyInfo:\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY);
    // Growing the file this way fills the gap with zeros without writing millions of bytes. The
    // repeated header is then placed at tailStart, which must be the very byte where the reader
    // begins, since the last check expects the tail at index 0 of the buffer.
    ASSERT_EQ(::ftruncate(fd, fileSize), 0);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), tailStart), static_cast<ssize_t>(tail.size()));
    ::close(fd);

    const qor::TOpenedDataFile& file = info(path);
    EXPECT_EQ(file.FrameCount, 321);
    EXPECT_DOUBLE_EQ(file.Clock, 5);
    EXPECT_EQ(file.FileConnectionCount, 1);
    EXPECT_EQ(DataFileHeaderTexts[0].substr(0, tail.size()), tail);
}

// For 30,000,000 bytes the tail begins at 30,000,000 - 8,000,000 = 22,000,000. A file of 3,000,000
// bytes is shorter than such a tail, so it is read from its middle, 1,500,000.
INSTANTIATE_TEST_SUITE_P(Sizes, UnfinishedFile,
                         ::testing::Values(std::pair<int64_t, int64_t>{30000000,
                                                                       22000000},  // last 8,000,000 bytes
                                           std::pair<int64_t, int64_t>{3000000, 1500000}));  // second half

TEST_F(RawDataFileInfo, UnfinishedFileWithoutARepeatedHeaderHasNoFrames) {
    const std::string path = writeFile("open.dat", TextDataFile(19, "clk:0.002\r\nframes:1000000000\r\n"));
    // The count 1000000000 stands for "not finished" and must not be handed on as a real number of
    // frames.
    EXPECT_EQ(info(path).FrameCount, 0);
}

TEST_F(RawDataFileInfo, ClockAndStartTimeTexts) {
    struct Case {
        std::string clk;
        std::string startTime;
        double clockMs;
        double start;
    };
    // The clock is turned from seconds into milliseconds: "1" gives 1000, while "0.0005" is half a
    // millisecond and comes out as 0. The start time may use other separators between its parts,
    // but a part that is no number or a day that does not exist makes it 0.
    const std::vector<Case> cases = {
        {"0.002", "05.03.2021 14:07:09.250", 2, qor::EncodeDateTime(2021, 3, 5, 14, 7, 9, 250)},
        {"0.0005", "05/03/2021-14-07-09-250", 0, qor::EncodeDateTime(2021, 3, 5, 14, 7, 9, 250)},
        {"1", "31.02.2021 14:07:09.250", 1000, 0},  // no 31 February
        {"junk", "xx.03.2021 14:07:09.250", 0, 0},
    };
    for (const Case& c : cases) {
        TextHeaderLayout layout;
        layout.clk = c.clk;
        layout.startTime = c.startTime;
        const std::string path = writeFile("clk.dat", TextDataFile(20, TextHeader19(layout)));
        const qor::TOpenedDataFile& file = info(path);
        EXPECT_DOUBLE_EQ(file.Clock, c.clockMs) << c.clk;
        EXPECT_DOUBLE_EQ(file.StartTime, c.start) << c.startTime;
    }
}

TEST_F(RawDataFileInfo, ModulesAreCountedUpToTheKeyInfoLine) {
    const std::string header =
        "frames:1\r\nModule_name_1:a\r\nModule_name_2:b\r\nQORKeyInfo:\r\nModule_name_3:c\r\n";
    info(writeFile("m.dat", TextDataFile(18, header)));
    EXPECT_EQ(CandidateDataFiles[0].FileConnectionCount, 2);
}

TEST_F(RawDataFileInfo, ReusedEntryKeepsNothingOfTheEarlierFile) {
    // The 500 blanks put "frames:" at position 500, so HeaderStart becomes 500 - 100 = 400.
    info(writeFile("first.dat", TextDataFile(19, std::string(500, ' ') + "frames:3\r\n")));
    EXPECT_EQ(CandidateDataFiles[0].HeaderStart, 400);
    info(writeFile("second.dat", TextDataFile(19, "clk:0.001\r\n")));
    // The second file has no "frames:" line, so nothing in it would overwrite the 400 and the 3 of
    // the first file. Both must be cleared before the new header is read.
    EXPECT_EQ(CandidateDataFiles[0].HeaderStart, 0);
    EXPECT_EQ(CandidateDataFiles[0].FrameCount, 0);
}

// The code tells the kind of failure: 1000 for a path that cannot be opened or read as a file,
// 1010 for contents that make no whole data file, and 1020 for formats that need another program.
struct FailureCase {
    const char* name;
    std::string path;  // relative to the scratch folder; empty for the file written below
    Bytes bytes;
    int32_t code;
    std::string message;  // "%1" stands for the file, in a message that names it itself
};

TEST_F(RawDataFileInfo, FailuresAreReportedAndVoidTheList) {
    // A named pipe would block the opening until some writer came; a folder is no file either.
    ASSERT_EQ(::mkfifo(scratch_.file("pipe.dat").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(scratch_.file("folder.dat").c_str(), 0700), 0);
    // Read by no user, root too: the memory of the reading process refuses a read at offset 0.
    std::filesystem::create_symlink("/proc/self/mem", scratch_.file("unreadable.dat"));
    Bytes cutHeader = BinaryFixedHeader(80, {}, 0, true);
    // At 25 bytes the signature of 20 characters is whole, so the format is recognised and the
    // failure comes from the header behind it.
    cutHeader.resize(25);
    const std::vector<FailureCase> cases = {
        {"missing", "absent.dat", {}, 1000, "\"%1\" does not exist."},
        {"named pipe", "pipe.dat", {}, 1000, "\"%1\" is not a file but a pipe or a device."},
        {"folder", "folder.dat", {}, 1000, "\"%1\" is a folder, not a file."},
        {"unreadable",
         "unreadable.dat",
         {},
         1000,
         "\"%1\" cannot be read: the disk could not be read or written (input/output error)."},
        {"empty", "", {}, 1010, "\"%1\" is empty."},
        {"not a data file", "", {'h', 'e', 'l', 'l', 'o'}, 1010, "\"%1\" is not a data file."},
        {"cut in its fixed header", "", cutHeader, 1010, "\"%1\" ends early: its header is not whole."},
        {"format 90", "", BinaryFixedHeader(90, {}, 0, true), 1020,
         "Please use QORClient.exe V9.0 to open this data file!"},
        {"format 96", "", BinaryFixedHeader(96, {}, 0, true), 1020,
         "Please use QORClient.exe V9.0 to open this data file!"},
    };
    for (const FailureCase& c : cases) {
        // Each failure runs without and with an owner window, because the message goes to the log
        // in the first case and to a box in the second, but not to both.
        for (const qor::TOwnerWindow owner : {qor::TOwnerWindow{0}, kOwner}) {
            boxes_.boxes.clear();
            // A good file at position 0 is voided with the list when position 1 fails.
            qor::CandidateDataFileCount = 2;
            qor::GetRawDataFileInfo(
                owner, writeFile("good.dat", BinaryDataFile(80, SectionLayout::Version2, {})), 0);
            // The good file must really be open at this point, or the handle 0 found after the
            // failure would prove nothing.
            ASSERT_NE(CandidateDataFiles[0].Handle, 0);
            const std::string path = c.path.empty() ? writeFile("bad.dat", c.bytes) : scratch_.file(c.path);
            // A message without "%1" does not name the file, so the box puts the path and two
            // carriage returns in front of it. The log line carries the path in both cases.
            const bool named = c.message.find("%1") != std::string::npos;
            const std::string message = named ? qor::FillTextArgs(c.message, {path}) : c.message;
            const std::string line =
                "GetRawDataFileInfo, " + std::to_string(c.code) + ", " + path + "," + message;
            // Counted beforehand because the same line may be there already: formats 90 and 96 use
            // the same path and the same message, so the second of them finds the line of the
            // first.
            const int linesBefore = logLinesWith(line);
            qor::GetRawDataFileInfo(owner, path, 1);

            EXPECT_EQ(qor::CandidateDataFileCount, 0) << c.name;
            EXPECT_EQ(CandidateDataFiles[0].Handle, 0) << c.name;
            EXPECT_EQ(CandidateDataFiles[1].Handle, 0) << c.name;
            if (owner != 0) {
                ASSERT_EQ(boxes_.boxes.size(), 1u) << c.name;
                EXPECT_EQ(boxes_.boxes[0].owner, kOwner);
                EXPECT_EQ(boxes_.boxes[0].caption, "System information");
                EXPECT_EQ(boxes_.boxes[0].text, named ? message : path + "\r\r" + message);
                EXPECT_EQ(logLinesWith(line), linesBefore);
            } else {
                EXPECT_TRUE(boxes_.boxes.empty());
                EXPECT_EQ(logLinesWith(line), linesBefore + 1) << c.name;
            }
            EXPECT_FALSE(markerExists(path)) << c.name;  // these files are not damaged data files
        }
    }
}

TEST_F(RawDataFileInfo, BoxTextsFollowTheChosenLanguageOnAnEnglishSystem) {
    qor::CurrentLang = 1;  // the set-up's system is English
    info(scratch_.file("absent.dat"), kOwner);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].caption, qor::LangText(1, qor::LangSection::Message, 0));
    // Makes sure that the chosen language has a caption of its own. If it were the English one,
    // the check above would pass even with the language ignored.
    EXPECT_NE(boxes_.boxes[0].caption, "System information");
}

}  // namespace
}  // namespace qortest::datafile
