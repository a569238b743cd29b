// Tag-list imports (WinCC, single-file WinCC, KEPServerEX) and the Device.ini export, checked against
// iconv and Python's configparser where those tools are on the machine.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringEncoder>

#include "main/TestSupport.h"
#include "model/DeviceIniExport.h"
#include "model/LastErrorText.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "model/TagImports.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest {
namespace {

// The importers write their results into globals of namespace qor, so the fixture resets that
// state before a test and the tests read it back afterwards. The scratch folder belongs to the
// fixture object, and GoogleTest builds a new one for every test.
class TagImports : public ::testing::Test {
protected:
    void SetUp() override {
        // Connections are counted from 1: element 0 is a placeholder, and ConnectionCount leaves
        // it out. A test that sets up one connection therefore resizes the vector to 2.
        qor::Connections.assign(1, qor::TConnection{});
        qor::ConnectionCount = 0;
        qor::LastErrorText.clear();
        // Several tests switch the language, which also selects the code page of the texts.
        // TearDown puts it back even when an ASSERT or a skip leaves the test early.
        savedLanguage_ = qor::CurrentLang;
    }
    void TearDown() override { qor::CurrentLang = savedLanguage_; }
    // A WinCC export: connection and tag lines (CR LF ends; each line carries one character more that the
    // reader drops).
    void writeWinCC(const std::vector<std::string>& connections, const std::vector<std::string>& tags) {
        std::string cex = "'header;\r\n", vex = "'header;\r\n@internal;\r\n";
        for (const auto& line : connections) cex += line + ";\r\n";
        for (const auto& line : tags) vex += line + ";\r\n";
        // The three files share the stem "plant". A test hands the importer one of them, and the
        // importer finds the others by their suffixes.
        writeText(scratch.file("plant_cex.csv"), cex);
        // The _dex file has to exist but may be empty: the import in the first test still ends
        // with kImportDone.
        writeText(scratch.file("plant_dex.csv"), "");
        writeText(scratch.file("plant_vex.csv"), vex);
    }
    ScratchDir scratch;
    int16_t savedLanguage_ = 0;
};

TEST_F(TagImports, WinCCAddressesTypesAndConnections) {
    writeWinCC({"PLC1,TCP/IP,x,\"a,192.168.0.5,c,d,2\"", "PLC2,OMS+,x,\"a,10.0.0.1,c,d,3\"", "Empty,MPI,x,y"},
               {"Level,PLC1,sym1,\"DB10,DBB4\",x,2,0", "Total,PLC1,sym2,\"DB10,DD4\",x,8,0",
                "Flag,PLC2,sym3,\"DB10,D4.1\",x,1,0", "Text,PLC2,sym4,\"DB2,DBB0\",x,10,12",
                "Lost,Nowhere,sym5,DB1,x,4,0"});
    // The last tag names a connection that is not in the _cex file. It is left out without failing
    // the import and without creating a connection, so the count below stays 3.
    ASSERT_EQ(qor::ImportWinCCTags(scratch.file("plant_vex.csv")), qor::kImportDone) << qor::LastErrorText;
    ASSERT_EQ(qor::ConnectionCount, 3);
    const qor::TConnection& plc1 = qor::Connections[1];
    EXPECT_EQ(plc1.Number, 1000);
    EXPECT_EQ(plc1.Kind, 21);
    EXPECT_EQ(plc1.PlcAddress, "192.168.0.5");
    EXPECT_EQ(plc1.CpuSlot, 2);
    EXPECT_EQ(qor::Connections[2].Kind, 27);
    EXPECT_EQ(qor::Connections[3].Kind, 25);
    EXPECT_EQ(qor::Connections[3].ChannelCount, 0);
    ASSERT_EQ(plc1.ChannelCount, 2);
    // The comma becomes a dot and the short operand forms are written out: DD4 turns into DBD4 and
    // D4.1 into DBX4.1, while DBB4 stays. The type follows from the number after the x: 2 is SINT,
    // 1 is BIT, and 10 is STRING with its length, 12, in the last field.
    EXPECT_EQ(plc1.Channels[1].AdrNote, "DB10.DBB4");
    EXPECT_EQ(plc1.Channels[1].Type, "SINT");
    EXPECT_EQ(plc1.Channels[2].AdrNote, "DB10.DBD4");
    const qor::TConnection& plc2 = qor::Connections[2];
    EXPECT_EQ(plc2.Channels[1].AdrNote, "DB10.DBX4.1");
    EXPECT_EQ(plc2.Channels[1].Type, "BIT");
    EXPECT_EQ(plc2.Channels[2].Type, "STRING");
    EXPECT_EQ(plc2.Channels[2].Len, 12);
    EXPECT_EQ(qor::SystemIni.Days, 30);
}

TEST_F(TagImports, AFailedImportLeavesTheConfigurationAsItWas) {
    // A connection numbered 7 stands for the existing configuration. Imported ones are numbered
    // from 1000, so a 7 that survives shows that nothing was replaced.
    qor::Connections.resize(2);
    qor::Connections[1].Number = 7;
    qor::ConnectionCount = 1;
    writeText(scratch.file("plant.csv"), "PLC1,TCP/IP,x,y\r\n");
    EXPECT_EQ(qor::ImportWinCCTags(scratch.file("plant.csv")), qor::kImportNotWinCCFile);
    EXPECT_NE(qor::LastErrorText.find("is not a normal WinCC tag file!"), std::string::npos);
    writeText(scratch.file("other_cex.csv"), "PLC1,TCP/IP,x,y\r\n");
    // The text is the same as in plant.csv, but the _cex suffix gets past the name check. The
    // import then stops because the files that belong to it are not in the folder.
    EXPECT_EQ(qor::ImportWinCCTags(scratch.file("other_cex.csv")), qor::kImportFileMissing);
    // 101 connections are refused.
    std::vector<std::string> many;
    for (int k = 0; k < 101; ++k) many.push_back("C" + std::to_string(k) + ",TCP/IP,x,y");
    writeWinCC(many, {});
    EXPECT_EQ(qor::ImportWinCCTags(scratch.file("plant_cex.csv")), qor::kImportTooLarge);
    EXPECT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Number, 7);
}

TEST_F(TagImports, KepServerFilesBecomeOneConnectionEach) {
    std::vector<std::string> files;
    for (const char* name : {"Line1", "Line2", "Line3"}) {
        files.push_back(scratch.file(std::string(name) + ".csv"));
        writeText(files.back(),
                  "Tag Name,Address,Data Type;\r\n\"Speed\",\"40001\",\"Float\";\r\n"
                  "\"Run\",\"00001\",\"Boolean\";\r\n");
    }
    // A missing file among readable ones is passed over: the call still returns true with three
    // connections. With nothing but a missing file, as at the end of this test, it returns false.
    files.push_back(scratch.file("absent.csv"));
    ASSERT_TRUE(qor::ImportKepServerTags(files));
    ASSERT_EQ(qor::ConnectionCount, 3);
    // Numbers start at 1000 and rise by 100 per file, and the file name without its extension
    // becomes the Note.
    EXPECT_EQ(qor::Connections[1].Number, 1000);
    EXPECT_EQ(qor::Connections[2].Number, 1100);
    EXPECT_EQ(qor::Connections[3].Number, 1200);
    EXPECT_EQ(qor::Connections[3].Note, "Line3");
    // The file has three lines, but the "Tag Name" header is not counted as a channel.
    ASSERT_EQ(qor::Connections[1].ChannelCount, 2);
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "Speed");
    EXPECT_EQ(qor::Connections[1].Channels[1].AdrNote, "40001");
    EXPECT_FALSE(qor::ImportKepServerTags({scratch.file("absent.csv")}));
}

TEST_F(TagImports, Utf16FilesAreDecodedAsIconvDoes) {
    if (!haveProgram("iconv")) GTEST_SKIP() << "iconv is missing";
    qor::CurrentLang = 1;  // GBK texts
    const QString text =
        QString::fromUtf8("\"温度\",\"40001\",\"Float\";\r\n\"Druck é\",\"1\",\"Word\";\r\n");
    // The byte order mark is needed here because "iconv -f UTF-16" takes the byte order from it.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(text);
    const std::string file = scratch.file("utf16.csv");
    writeBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    int code = 0;
    const std::string expected = runCommand("iconv -f UTF-16 -t GBK '" + file + "'", &code);
    ASSERT_EQ(code, 0);
    qor::TTextInput input;
    // The decoded text is compared before the import runs, so a decoding error shows apart from a
    // parsing error.
    ASSERT_EQ(qor::ReadTextInput(file, input), qor::TTextInputStatus::Read);
    EXPECT_EQ(input.Text, expected);
    ASSERT_TRUE(qor::ImportKepServerTags({file}));
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "\xCE\xC2\xB6\xC8");  // GBK of the first name
}

TEST_F(TagImports, FilesNotOfTheirKindAreRefusedWithOneMessageAndChangeNothing) {
    qor::InitLanguageTexts();
    // The expected message parts below are English, so the language is fixed.
    qor::CurrentLang = 0;
    qor::Connections.resize(2);
    qor::Connections[1].Number = 7;
    qor::ConnectionCount = 1;
    std::string noise(600, '\0');
    uint32_t state = 99;
    // The fixed seed makes the same noise in every run. The shift takes bits 23 to 30, since the
    // low bits of such a generator repeat after short periods. The first state is 1873839200,
    // which gives the byte 223.
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 23);
    const std::string foreignText = "just some words\r\nand more of them\r\n";
    struct Input {
        const char* Name;
        std::string Bytes;
        const char* Says;  // a part of the one message
    };
    const Input inputs[] = {{"empty", "", "is empty"},
                            {"random bytes", noise, "is not a text file"},
                            {"a text of another kind", foreignText, "is not a file of this kind: its lines 1, 2"}};
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.Name);
        const std::string file = scratch.file("tags.csv");
        writeText(file, input.Bytes);
        // Cleared before each import, so that a message left by the call before cannot satisfy the
        // checks.
        qor::LastErrorText.clear();
        EXPECT_FALSE(qor::ImportKepServerTags({file}));
        EXPECT_NE(qor::LastErrorText.find(input.Says), std::string::npos) << qor::LastErrorText;
        EXPECT_NE(qor::LastErrorText.find(file), std::string::npos);
        qor::LastErrorText.clear();
        EXPECT_FALSE(qor::ImportWinCCTagList(file));
        // Only the third input has a name that starts with 'a'. Its message differs between the
        // importers, while the empty and the random input are reported in the same words by all of
        // them.
        EXPECT_NE(qor::LastErrorText.find(input.Name[0] == 'a' ? "is not a file of this kind" : input.Says),
                  std::string::npos)
            << qor::LastErrorText;
        // The exports as S7 and as OPC tell the same true reason for the file chosen, whatever its name.
        for (auto* import : {&qor::ImportWinCCTags, &qor::ImportWinCCTagsAsOpc}) {
            qor::LastErrorText.clear();
            EXPECT_NE(import(file), qor::kImportDone);
            EXPECT_NE(qor::LastErrorText.find(input.Name[0] == 'a' ? "is not a normal WinCC tag file" : input.Says),
                      std::string::npos)
                << qor::LastErrorText;
        }
        writeWinCC({"PLC1,TCP/IP,x,y"}, {"Level,PLC1,sym1,DB1,x,2,0"});
        // A complete valid set is written first and then its _vex file is overwritten. The chosen
        // _cex file is good, so the error must come from the file that goes with it.
        writeText(scratch.file("plant_vex.csv"), input.Bytes);
        qor::LastErrorText.clear();
        EXPECT_EQ(qor::ImportWinCCTags(scratch.file("plant_cex.csv")), qor::kImportFileError);
        EXPECT_NE(qor::LastErrorText.find(input.Says), std::string::npos) << qor::LastErrorText;
        // No raw bytes of the file reach the message.
        for (const char c : qor::LastErrorText) EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 || c == '\r');
        EXPECT_EQ(qor::ConnectionCount, 1);
        EXPECT_EQ(qor::Connections[1].Number, 7);
    }
}

TEST_F(TagImports, ChineseNamesSurviveGbkAndUtf16WithoutAMark) {
    qor::CurrentLang = 1;
    // The lines end in a lone CR, which must separate them too: two channels are expected below.
    const QString text = QString::fromUtf8("\"温度\",\"40001\",\"Float\";\r\"压力\",\"1\",\"Word\";\r");
    QStringEncoder gbk("GBK");
    // Without the WriteBom flag no mark is written, so the reader has to recognise UTF-16 and its
    // byte order from the content.
    QStringEncoder utf16(QStringConverter::Utf16BE);
    for (const QByteArray& bytes : {QByteArray(gbk.encode(text)), QByteArray(utf16.encode(text))}) {
        const std::string file = scratch.file("names.csv");
        writeBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(qor::ImportKepServerTags({file})) << qor::LastErrorText;
        ASSERT_EQ(qor::Connections[1].ChannelCount, 2);
        EXPECT_EQ(qor::Connections[1].Channels[1].Name, "\xCE\xC2\xB6\xC8");
        EXPECT_EQ(qor::Connections[1].Channels[2].Name, "\xD1\xB9\xC1\xA6");
    }
}

TEST_F(TagImports, DeviceIniNumbersUnnamedChannelsPerSection) {
    qor::Connections.resize(2);
    qor::TConnection& c = qor::Connections[1];
    c.Number = 3000;
    c.ChannelCount = 9;
    // Channels count from 1 like connections, so nine channels need ten elements.
    c.Channels.resize(10);
    c.Channels[1].Name = "Speed";
    c.Channels[1].Group = "Drives";
    c.Channels[5].Group = "Drives";
    c.Channels[9].Group = "Drives";
    qor::ConnectionCount = 1;
    const std::string file = scratch.file("Device.ini");
    std::string error;
    ASSERT_TRUE(qor::ExportDeviceIni(file, error)) << error;
    // The second export merges into the file of the first. The named channel keeps its single
    // entry, while the unnamed channels 5 and 9 get the next free numbers: 1 and 2 the first time,
    // 3 and 4 the second.
    ASSERT_TRUE(qor::ExportDeviceIni(file, error)) << error;
    if (!haveProgram("python3")) GTEST_SKIP() << "python3 is missing";
    int code = 0;
    // Setting optionxform to str keeps the case of "Speed", which configparser would otherwise
    // lower. By default the parser also raises an error on a duplicate key, so a zero exit code
    // shows that the keys are unique.
    const std::string out = runCommand(
        "python3 -c \"import configparser,sys; p=configparser.ConfigParser(); p.optionxform=str; "
        "p.read(sys.argv[1]); "
        "print(';'.join(k+'='+v for k,v in p['Drives'].items()))\" '" +
            file + "'",
        &code);
    ASSERT_EQ(code, 0);
    // A value is the connection number and the channel index: [3000:5] is channel 5 of connection
    // 3000.
    EXPECT_EQ(out, "Speed=[3000:1];1=[3000:5];2=[3000:9];3=[3000:5];4=[3000:9]\n");
}

// "Export Device.ini" onto a file that is not text (a data file, a template) merges nothing into it, and the
// box says that it is not a text file, in the shown language.
TEST_F(TagImports, DeviceIniIsNeverMergedIntoAFileThatIsNotText) {
    qor::InitLanguageTexts();
    qor::Connections.resize(2);
    qor::Connections[1].ChannelCount = 1;
    qor::Connections[1].Channels.resize(2);
    qor::Connections[1].Channels[1].Group = "Drives";
    qor::ConnectionCount = 1;
    const std::string file = scratch.file("template.qor");
    const std::vector<uint8_t> binary = {'Q', 'O', 'R', 0, 1, 2, 0xff, 0};
    const struct {
        int Lang;
        QString Says;
    } languages[] = {{0, QStringLiteral("is not a text file")},
                     {1, QStringLiteral("不是文本文件")},
                     {2, QStringLiteral("不是文字檔案")}};
    for (const auto& language : languages) {
        qor::CurrentLang = static_cast<int16_t>(language.Lang);
        // Written anew for each language, so that every round starts from the same bytes and the
        // comparison below stands on its own.
        writeBytes(file, binary);
        std::string error;
        EXPECT_FALSE(qor::ExportDeviceIni(file, error));
        EXPECT_EQ(readBytes(file), binary);
        // The error is a byte string in the code page of the shown language, so it must be decoded
        // with the language that was set during the export.
        const QString shown = qor::toQString(error, qor::CurrentLang);
        EXPECT_TRUE(shown.contains(language.Says) && shown.contains(QStringLiteral("template.qor")))
            << shown.toStdString();
    }
    qor::CurrentLang = 0;
}

}  // namespace
}  // namespace qortest
