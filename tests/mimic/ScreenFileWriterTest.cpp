// The screen file writer against its reader and against Python's configparser.
#include <gtest/gtest.h>

#include <filesystem>

#include "MimicTestSupport.h"
#include "main/TestSupport.h"
#include "mimic/MimicConverters.h"
#include "mimic/ScreenFileReader.h"
#include "mimic/ScreenFileWriter.h"
#include "model/UnitLang.h"
#include "platform/IniFile.h"

namespace qor {
namespace {

// Holds the model that save() writes, filled by hand or by ReadScreenFile, and the scratch folder
// for the files. What was written is then checked by reading it back or through parsed().
class ScreenFileWriter : public ::testing::Test {
protected:
    void SetUp() override { mimic_test::ConfigureConnection(7); }
    // An ASSERT cannot be used in a function that returns a value, so a failed write is recorded
    // with its error and the path is returned all the same.
    std::string save(const std::string& name, const TScreenWindowState& window = {}) {
        const std::string path = scratch.file(name);
        std::string error;
        EXPECT_TRUE(WriteScreenFile(path, model, window, error)) << error;
        return path;
    }
    // configparser's view of a file: the sections in order, then the keys of the sections asked for.
    std::string parsed(const std::string& path, const std::string& sections) {
        const std::string script = scratch.file("parse.py");
        // Setting optionxform to str keeps the case of the keys, which would otherwise be lowered,
        // so their exact spelling can be compared. latin-1 gives every byte a character, so no
        // content of the file fails to decode.
        qortest::writeText(script,
                           "import configparser, sys\n"
                           "c = configparser.ConfigParser(interpolation=None)\n"
                           "c.optionxform = str\n"
                           "c.read(sys.argv[1], encoding='latin-1')\n"
                           "print(','.join(c.sections()))\n"
                           "for s in sys.argv[2].split(','):\n"
                           "    print(s + ':' + ';'.join(k + '=' + v for k, v in c[s].items()))\n");
        int exitCode = -1;
        const std::string output =
            qortest::runCommand("/usr/bin/python3 " + script + " " + path + " " + sections, &exitCode);
        EXPECT_EQ(exitCode, 0) << output;
        return output;
    }
    qortest::ScratchDir scratch;
    TMimicScreenModel model;
};

TEST_F(ScreenFileWriter, AnEmptyScreenHasTheThreeGeneralSections) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
    TScreenWindowState window;
    window.tgtPort = 65535;
    window.Top = 10;
    window.Width = 800;
    // The scroll offset is added to the saved width: 800 + 40 gives the Width=840 expected below,
    // while Left stays 0.
    window.ScrollX = 40;
    const std::string out = parsed(save("empty.dmc", window), "Number,MPC,Position");
    // Kinds without elements are still written, with a count of 0. The order of sections and keys
    // is part of the comparison.
    EXPECT_EQ(
        out,
        "Number,MPC,Position\n"
        "Number:HMI_Frame_len=0;LabelA=0;BevelA=0;EditA=0;RectangleA=0;RectangleB=0;RectangleC=0;ShapeA=0;"
        "ButtonA=0;CheckBoxA=0;RadioButtonA=0;LabeledEditA=0;LineA=0;RMTraceShapeA=0;FMTraceShapeA=0;"
        "DCTraceShapeA=0;CircleA=0;LabelTraceIdA=0;RMTraceA=0;FMTraceA=0;DCTraceA=0;RMTraceShapeB=0;"
        "FMTraceShapeB=0;DCTraceShapeB=0;CircleB=0;LabelTraceIdB=0;RMTraceB=0;FMTraceB=0;DCTraceB=0\n"
        "MPC:tgtIP=;tgtPort=65535\n"
        "Position:Top=10;Left=0;Height=0;Width=840\n");
    TMimicScreenModel read;
    // 65535 comes back unchanged; narrowed to a signed 16-bit number it would be -1.
    EXPECT_EQ(ReadScreenFile(scratch.file("empty.dmc"), read).tgtPort, 65535);
}

TEST_F(ScreenFileWriter, ValuesAreWrittenAsTheReaderTakesThem) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
    auto edit = MakeDefaultElement(MimicKind::EditA);
    // The single nearest to 0.1 is written with 15 significant digits, 0.100000001490116, which is
    // enough to read the same single back below.
    edit->Bound.offset = 0.1f;
    edit->Font.Style = fsBold;
    // The text shown at the time of the save is what the file gets as Caption.
    edit->ShownText = "12.5";
    edit->Left = 5;
    model.add(MimicKind::EditA, std::move(edit));
    model.add(MimicKind::EditA, MakeDefaultElement(MimicKind::EditA));
    model.add(MimicKind::EditA, MakeDefaultElement(MimicKind::EditA));
    // Removing the middle element leaves a hole instead of moving the third one down, so the list
    // still has three slots.
    model.remove(static_cast<uint8_t>(MimicKind::EditA), 1);
    TScreenWindowState window;
    window.tgtIP = "300.1.1.1";
    window.ScrollX = 7;
    const std::string path = save("values.dmc", window);
    const std::string out = parsed(path, "EditA0,EditA1");
    // Left is saved relative to the unscrolled screen: 5 + ScrollX 7 gives 12.
    EXPECT_NE(out.find("offset=0.100000001490116;factor=1;dec=0;Left=12;"), std::string::npos) << out;
    // The blank before the style names stays in the file (configparser, like the reader, trims it).
    EXPECT_NE(qortest::readText(path).find("Font.Style= fsBold\r\n"), std::string::npos);
    EXPECT_NE(out.find("Caption=12.5;"), std::string::npos) << out;
    // The hole is written as a section whose one key is id=-1, which the reader turns back into an
    // empty slot.
    EXPECT_NE(out.find("EditA1:id=-1\n"), std::string::npos) << out;

    TMimicScreenModel read;
    const TScreenFileInfo info = ReadScreenFile(path, read);
    EXPECT_EQ(info.tgtIP, "");
    ASSERT_EQ(read.list(MimicKind::EditA).size(), 3u);
    EXPECT_FALSE(read.list(MimicKind::EditA)[1]);
    EXPECT_EQ(read.list(MimicKind::EditA)[2]->Bound.id, 2);  // slot numbers survive a save and a load
    EXPECT_EQ(read.list(MimicKind::EditA)[0]->Bound.offset, 0.1f);
    EXPECT_EQ(read.list(MimicKind::EditA)[0]->Font.Style, fsBold);
}

// A screen of every kind, read, saved over its own file and saved again: nothing changes, not even the
// trace-id table that the writer carries over, the binding keys of kinds whose reader does not use them, or
// a value longer than a profile read would hand out.
TEST_F(ScreenFileWriter, ALoadAndASaveChangeNothing) {
    const std::string longCaption(3000, 'x');
    const std::string path = scratch.file("plant.dmc");
    std::string text =
        "[Number]\r\nLabelA=1\r\nShapeA=1\r\nLineA=1\r\nRMTraceShapeA=1\r\nFMTraceShapeB=1\r\n"
        "DCTraceShapeA=1\r\nCircleA=1\r\nLabelTraceIdB=1\r\nRMTraceB=1\r\nTraceIdCoilId=1\r\n"
        "[LabelA0]\r\nCaption=" +
        longCaption +
        "\r\n[ShapeA0]\r\nPort=7\r\nChannel=2\r\nPos=130\r\nVarLen=1\r\nBit=3\r\nchType=9\r\ndec=3\r\n"
        "offset=1.5\r\nfactor=2\r\n"
        "[LineA0]\r\nLineStyle=4\r\nchType=7\r\nVarLen=20\r\n"
        "[RMTraceShapeA0]\r\nWholeLeft=100\r\nWholeRight=700\r\nWholeRightPos=60\r\nZoneLen=12.5\r\n"
        "TailPosPort=7\r\nTailPosChannel=1\r\n"
        "[FMTraceShapeB0]\r\nZoneName=F1\r\nLRPort=7\r\nLRChannel=3\r\n"
        "[DCTraceShapeA0]\r\nStripTailSpeedPort=7\r\nStripTailSpeedChannel=5\r\n"
        "[CircleA0]\r\nDeviceName=Shear\r\nCenterPos=30\r\nWidth=20\r\n"
        "[LabelTraceIdB0]\r\nZoneName=RM\r\nSmallint3Name=Pump\r\nSmallint3Port=7\r\n"
        "[RMTraceB0]\r\nZoneNum=3\r\nZoneWidth=10,20,5\r\nZoneName=a,b,c\r\n"
        "[TraceIdCoilId0]\r\nTraceIdPort=5,5,,5\r\nTraceIdChannel=1,2\r\n";
    qortest::writeText(path, text);
    ReadScreenFile(path, model);
    // The first save brings the handwritten text into the writer's own form, with keys the text
    // leaves out. Only the second round is compared, against the result of the first, since the
    // handwritten text itself would differ.
    save("plant.dmc");
    const std::string first = qortest::readText(path);
    ReadScreenFile(path, model);
    save("plant.dmc");
    EXPECT_EQ(qortest::readText(path), first);

    // "Save as" to a new name keeps the trace-id table, and the new file reads back the same screen.
    save("copy.dmc");
    TMimicScreenModel copy;
    ReadScreenFile(scratch.file("copy.dmc"), copy);
    const std::string copied = qortest::readText(scratch.file("copy.dmc"));
    // save() writes the fixture's model, so the screen read from copy.dmc is swapped in for the
    // save and swapped out again. The checks below then still find it in copy, and the comparison
    // shows that the new file also survives a load and a save unchanged.
    std::swap(copy, model);
    save("copy.dmc");
    std::swap(copy, model);
    EXPECT_EQ(qortest::readText(scratch.file("copy.dmc")), copied);
    ASSERT_EQ(copy.TraceIdCoilIdList.size(), 1u);
    EXPECT_EQ(copy.TraceIdCoilIdList[0].TraceIdPort.size(), 2u);  // up to the first empty field
    EXPECT_EQ(copy.list(MimicKind::LabelA)[0]->Caption, longCaption);
    const TMimicElement& shape = *copy.list(MimicKind::ShapeA)[0];
    EXPECT_EQ(shape.Bound.Pos, 130);
    EXPECT_EQ(shape.Bound.chType, 9);
    EXPECT_EQ(shape.Bound.dec, 3);
    EXPECT_EQ(shape.Bound.factor, 2.0f);
    EXPECT_EQ(shape.Bound.offset, 1.5f);
    EXPECT_EQ(copy.list(MimicKind::DCTraceShapeA)[0]->StripTailSpeed.Channel, 5);
    EXPECT_EQ(copy.list(MimicKind::LineA)[0]->LineStyle, 4);

    IniFile ini(path);
    // The frame length is the true sum: ShapeA a bit (1), LineA a text of 20, the six tracking elements 4
    // each.
    EXPECT_EQ(ini.readInteger("Number", "HMI_Frame_len", 0), 1 + 20 + 4 * 5);
    // Number lists are rewritten with three decimals, and both kinds of list end in a comma:
    // "10,20,5" becomes "10.000,20.000,5.000,".
    EXPECT_EQ(ini.readString("RMTraceB0", "ZoneWidth", ""), "10.000,20.000,5.000,");
    EXPECT_EQ(ini.readString("RMTraceB0", "ZoneName", ""), "a,b,c,");
}

TEST(ScreenSavePath, TheChosenFilterGivesTheExtension) {
    struct Case {
        const char* chosen;
        int filter;
        const char* path;
    };
    // Filter 1 stands for .dmc and filter 2 for .dmw. The extension is added unless the name
    // already ends in it, and .DMC counts as .dmc. An extension of the other kind is not replaced,
    // so /s/a.dmc with filter 2 becomes /s/a.dmc.dmw.
    for (const Case& c : {Case{"/s/plant", 1, "/s/plant.dmc"}, Case{"/s/plant.DMC", 1, "/s/plant.DMC"},
                          Case{"/s/plant.dmw", 1, "/s/plant.dmw.dmc"}, Case{"/s/a.dmc", 2, "/s/a.dmc.dmw"},
                          Case{"/s/a.dmw", 2, "/s/a.dmw"}, Case{"abc", 1, "abc.dmc"}})
        EXPECT_EQ(ScreenSavePath(c.chosen, c.filter), c.path) << c.chosen << " " << c.filter;
}

TEST_F(ScreenFileWriter, AFileThatCannotBeWrittenIsReported) {
    InitLanguageTexts();
    std::string error;
    // The folder does not exist and the writer does not create it, so the write fails, and the
    // error has to name the full path.
    const std::string path = scratch.file("missing/folder/x.dmc");
    EXPECT_FALSE(WriteScreenFile(path, model, {}, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
}  // namespace qor
