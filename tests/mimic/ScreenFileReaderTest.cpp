/*
 * Exercises ReadScreenFile with small INI texts that are written to a scratch folder and read into
 * a TMimicScreenModel. The checks then look at two results: the element slots per kind in the
 * model, and the values of the whole file in the returned TScreenFileInfo. Connection number 7 is
 * configured before reading, because a Port is resolved against the global connection table. The
 * last test compares positions and bindings with what Python's configparser prints for the same
 * file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "MimicTestSupport.h"
#include "main/TestSupport.h"
#include "mimic/MimicConverters.h"
#include "mimic/ScreenFileReader.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

class ScreenFileReader : public ::testing::Test {
protected:
    void SetUp() override { mimic_test::ConfigureConnection(7); }
    // Reads into the fixture's one model, so a second call in a test meets the elements the first
    // one left there.
    TScreenFileInfo read(const std::string& name, const std::string& text) {
        const std::string path = scratch.file(name);
        qortest::writeText(path, text);
        return ReadScreenFile(path, model);
    }
    qortest::ScratchDir scratch;
    TMimicScreenModel model;
};

TEST_F(ScreenFileReader, CountsMissingSectionsAndEmptySlots) {
    const TScreenFileInfo info = read("a.dmc",
                                      "[Number]\r\nLabelA=3\r\nEditA=2\r\nShapeA=-4\r\nHMI_Frame_len=9\r\n"
                                      "[LabelA0]\r\nid=0\r\nCaption=Line 1\r\nLeft=5\r\nTop=6\r\n"
                                      "[LabelA2]\r\nid=7\r\nCaption=Line 3\r\n"
                                      "[EditA0]\r\nid=-1\r\n");
    // LabelA=3 with sections 0 and 2 gives three slots: section 2 is still within the count, and
    // the gap at slot 1 is filled with a default element.
    const TElementSlots& labels = model.list(MimicKind::LabelA);
    ASSERT_EQ(labels.size(), 3u);
    for (const auto& label : labels) ASSERT_TRUE(label);
    EXPECT_EQ(labels[0]->Caption, "Line 1");
    EXPECT_EQ(labels[0]->Left, 5);
    EXPECT_EQ(labels[1]->Height, 21);  // a missing section reads with the defaults
    EXPECT_EQ(labels[1]->Width, 120);
    EXPECT_EQ(labels[2]->Bound.id, 2);    // the slot number, whatever the file says
    EXPECT_EQ(labels[0]->BevelShape, 6);  // no Shape key: no bevel
    // A count beyond the sections the file holds makes no elements of nothing but defaults.
    ASSERT_EQ(model.list(MimicKind::EditA).size(), 1u);
    // id=-1 marks an empty slot. It keeps its place in the list, so the list has one entry whose
    // pointer is null.
    EXPECT_FALSE(model.list(MimicKind::EditA)[0]);
    EXPECT_TRUE(model.list(MimicKind::ShapeA).empty());  // a negative count is no list
    EXPECT_FALSE(info.DrawingSurfaceActive);
    EXPECT_EQ(info.Title, scratch.file("a.dmc") + " - Digital meters");
}

// A screen file opened that holds no text is refused with the reason of an opening: the user opened it, so
// the box does not speak of merging into it or of choosing another name to save under.
TEST_F(ScreenFileReader, AFileWithoutTextIsRefusedWithTheReasonOfAnOpening) {
    InitLanguageTexts();
    // CurrentLang is global and decides the wording of the refusal. The checks look for words of
    // one language, so a fixed one is set, and the previous one is put back after them.
    const int16_t savedLanguage = CurrentLang;
    CurrentLang = 0;
    // The length is given because the text holds zero bytes: built from the bare literal, the
    // string would end after "PNG". The 18 bytes include the [Number] header and the zero after
    // it, so a section name alone does not make the file text.
    const TScreenFileInfo info = read("binary.dmc", std::string("\x89PNG\0\0\x01\xff\xfe[Number]\0", 18));
    ASSERT_TRUE(info.Refused);
    EXPECT_NE(info.Refusal.find(scratch.file("binary.dmc")), std::string::npos) << info.Refusal;
    EXPECT_EQ(info.Refusal.find("merged"), std::string::npos) << info.Refusal;
    EXPECT_EQ(info.Refusal.find("another name"), std::string::npos) << info.Refusal;
    CurrentLang = savedLanguage;
}

// Positions and sizes at the ends of the whole numbers are read within the screen's limit, so that no sum
// the screen makes of them (a far edge, a zone's labels) leaves the whole numbers.
TEST_F(ScreenFileReader, ExtremePositionsAndSizesAreReadWithinTheLimit) {
    // 2147483647 and -2147483648 are the ends of a 32-bit int. Taken as they stand, Left + Width
    // of ShapeA0 would be 4294967294, which no int holds; 1e30 in the zone keys is far beyond that
    // range too.
    read("x.dmc",
         "[Number]\nShapeA=1\nRMTraceShapeA=1\nFMTraceShapeA=1\n"
         "[ShapeA0]\nLeft=2147483647\nTop=-2147483648\nWidth=2147483647\nHeight=2147483647\n"
         "BorderWidth=2147483647\n"
         "[RMTraceShapeA0]\nLeft=2147483647\nTop=2147483647\nWidth=9\nHeight=2147483647\n"
         "WholeLeft=2147483647\nWholeRight=-2147483648\nWholeRightPos=1\nZoneLeftPos=1e30\nZoneLen=1e30\n"
         "[FMTraceShapeA0]\nTop=-2147483648\nWholeLeft=-2147483648\nWholeRightPos=1\nZoneLeftPos=-1e30\n");
    // The two tracking kinds have Top and WholeLeft at opposite ends, so the limit is tried in
    // both directions.
    for (const MimicKind kind : {MimicKind::ShapeA, MimicKind::RMTraceShapeA, MimicKind::FMTraceShapeA}) {
        ASSERT_EQ(model.list(kind).size(), 1u);
        const TMimicElement& e = *model.list(kind)[0];
        for (const int value : {e.Left, e.Top, e.Width, e.Height, e.BorderWidth})
            EXPECT_LE(std::abs(value), kMimicCoordinateLimit) << static_cast<int>(kind);
        // What the screen places from them is a sum of a few, far from the ends of the whole numbers.
        for (const int value : {e.ShownLeft, e.ShownWidth})
            EXPECT_LE(std::abs(value), 4 * kMimicCoordinateLimit) << static_cast<int>(kind);
        for (const TOwnedLabel& label : e.Labels)
            EXPECT_LE(std::abs(label.Top) + std::abs(label.Left), 4 * kMimicCoordinateLimit)
                << static_cast<int>(kind);
    }
}

TEST_F(ScreenFileReader, EditDefaultsAndBinding) {
    read("b.dmw",
         "[Number]\nEditA=1\nLabelA=1\n[LabelA0]\nPort=7\n[EditA0]\nPort=7\nChannel=70001\ndec=258\n");
    // EditA0 gives only Port, Channel and dec, so the size, caption, bevel, colours and factor
    // checked here are the defaults of the kind.
    const TMimicElement& edit = *model.list(MimicKind::EditA)[0];
    EXPECT_EQ(edit.Width, 80);
    EXPECT_EQ(edit.Height, 21);
    EXPECT_EQ(edit.Caption, "999");
    EXPECT_EQ(edit.BevelShape, 0);
    EXPECT_EQ(edit.BevelStyle, 0);
    EXPECT_EQ(edit.Color, kLightGrey);
    EXPECT_EQ(edit.WarningColor, kYellow);
    EXPECT_EQ(edit.AlarmColor, kRed);
    EXPECT_EQ(edit.Bound.factor, 1.0f);
    // ConnectionNo is the index in Connections, not the connection's number: Port 7 is found at
    // index 1.
    EXPECT_EQ(edit.Bound.ConnectionNo, 1);
    // 70001 is 65536 + 4465, so 4465 remains. It is kept although the connection has only seven
    // channels.
    EXPECT_EQ(edit.Bound.Channel, static_cast<int16_t>(70001 & 0xFFFF));
    EXPECT_EQ(edit.Bound.dec, 2);  // low 8 bits
    const TMimicElement& label = *model.list(MimicKind::LabelA)[0];
    EXPECT_EQ(label.Bound.Port, 7);
    // A label keeps its Port but is not bound by it: ConnectionNo stays 0 although connection 7
    // exists.
    EXPECT_EQ(label.Bound.ConnectionNo, 0);
}

TEST_F(ScreenFileReader, FlagsOfTheOperatorAndLabelKinds) {
    read("c.dmc",
         "[Number]\nButtonA=3\nLabelA=2\nShapeA=2\nRadioButtonA=1\n"
         "[ButtonA0]\nReadOnly=1\n[ButtonA1]\nReadOnly=0\n[ButtonA2]\nCaption=x\n"
         "[LabelA0]\nTransparent=2\n[LabelA1]\nTransparent=1\n"
         "[ShapeA0]\nBorderWidth=0\n[ShapeA1]\nShape=stCircle\n"
         "[RadioButtonA0]\nString1=Off\nString3=On\nFont.Style=fsBold\n");
    const TElementSlots& buttons = model.list(MimicKind::ButtonA);
    // For buttons the key works in the opposite sense: ReadOnly=1 gives false, while 0 or no key
    // gives true.
    EXPECT_FALSE(buttons[0]->ReadOnly);
    EXPECT_TRUE(buttons[1]->ReadOnly);
    EXPECT_TRUE(buttons[2]->ReadOnly);
    // Transparent=2 does not count as set; 1 does.
    EXPECT_FALSE(model.list(MimicKind::LabelA)[0]->Transparent);
    EXPECT_TRUE(model.list(MimicKind::LabelA)[1]->Transparent);
    // A written 0 is kept, whereas a missing BorderWidth, as in ShapeA1, gives 1.
    EXPECT_EQ(model.list(MimicKind::ShapeA)[0]->BorderWidth, 0);
    EXPECT_EQ(model.list(MimicKind::ShapeA)[1]->BorderWidth, 1);
    EXPECT_EQ(model.list(MimicKind::ShapeA)[1]->ShapeType, 5);
    const TMimicElement& radio = *model.list(MimicKind::RadioButtonA)[0];
    // String2 is missing between String1 and String3, and an empty item stands in for it, so "On"
    // keeps its index 2.
    EXPECT_EQ(radio.Items, (std::vector<std::string>{"Off", "", "On"}));
    EXPECT_EQ(radio.Font.Style, fsBold);
}

TEST_F(ScreenFileReader, GeneralSections) {
    struct Case {
        const char* mpc;
        std::string ip;
        int16_t port;
    };
    // 300 is too large for a part of an address and 10.1.1 has only three parts, so both give an
    // empty tgtIP. Port 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and a missing port
    // gives 0.
    for (const Case& c : {Case{"tgtIP=300.1.1.1\ntgtPort=70000\n", "", 4464}, Case{"tgtIP=10.1.1\n", "", 0},
                          Case{"tgtIP=192.168.0.9\ntgtPort=502\n", "192.168.0.9", 502}}) {
        const TScreenFileInfo info = read("d.dmc", std::string("[MPC]\n") + c.mpc);
        EXPECT_EQ(info.tgtIP, c.ip) << c.mpc;
        EXPECT_EQ(info.tgtPort, c.port) << c.mpc;
    }
    TScreenFileInfo info =
        read("e.dmc", "[Position]\nTop=0\nLeft=0\nHeight=600\nWidth=0\n[Number]\nCircleB=1\n");
    // HasPosition is true although Top, Left and Width are all 0, so it does not depend on those
    // values being non-zero.
    EXPECT_TRUE(info.HasPosition);
    EXPECT_EQ(info.Height, 600);
    EXPECT_TRUE(info.DrawingSurfaceActive);
    EXPECT_EQ(info.BackgroundPicture, "");
    // The background is a .bmp with the screen file's base name in the same folder, reported only
    // if it exists. That is why the first read gave an empty path and the same file read again now
    // gives one.
    qortest::writeText(scratch.file("e.bmp"), "BM");
    info = ReadScreenFile(scratch.file("e.dmc"), model);
    EXPECT_EQ(info.BackgroundPicture, scratch.file("e.bmp"));

    // A missing file yields a fresh result with no position and zero counts, with nothing left
    // over from the reads before.
    info = ReadScreenFile(scratch.file("missing.dmc"), model);
    EXPECT_FALSE(info.HasPosition);
    for (int count : info.Counts) EXPECT_EQ(count, 0);
}

TEST_F(ScreenFileReader, ASecondFileRemovesEveryElementOfTheFirst) {
    read("f.dmc", "[Number]\nLineA=2\nCheckBoxA=1\n[LineA1]\nid=1\n[CheckBoxA0]\nid=0\n");
    EXPECT_TRUE(model.list(MimicKind::LineA)[1]);
    // This file names neither LineA nor CheckBoxA, so their lists can only be empty if reading
    // clears the whole model first, not just the kinds the new file counts.
    read("g.dmc", "[Number]\nLabelA=1\n[LabelA0]\nCaption=A\n");
    EXPECT_TRUE(model.list(MimicKind::LineA).empty());
    EXPECT_TRUE(model.list(MimicKind::CheckBoxA).empty());
    EXPECT_EQ(model.list(MimicKind::LabelA).size(), 1u);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The reader against Python's configparser (no interpolation) on a screen file with CR LF lines, blanks
// around values, mixed-case keys and quoted texts.
TEST(ScreenFileOracle, ElementsMatchConfigParser) {
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
    mimic_test::ConfigureConnection(7);
    qortest::ScratchDir scratch;
    const std::string path = scratch.file("oracle.dmc");
    qortest::writeText(
        path,
        "[Number]\r\nEditA=3\r\n"
        "[EditA0]\r\nid=0\r\nleft = 12\r\nTOP=34\r\nWidth=90\r\nHeight=22\r\nPort=7\r\nChannel=3\r\n"
        "[EditA1]\r\nid=1\r\nLeft=-4\r\nTop=100\r\nWidth=70\r\nHeight=19\r\nPort=8\r\nChannel=2\r\n"
        "[EditA2]\r\nid=2\r\nLeft=0\r\nTop=0\r\nWidth=1\r\nHeight=1\r\nPort=7\r\nChannel=1\r\n");
    const std::string script = scratch.file("oracle.py");
    // configparser lowers key names by default, both when parsing and on lookup, so "left = 12"
    // and "TOP=34" are found as Left and Top.
    qortest::writeText(
        script,
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1])\n"
        "for n in range(int(c['Number']['EditA'])):\n"
        "    s = c['EditA%d' % n]\n"
        "    print(' '.join(s[k] for k in ('Left','Top','Width','Height','Port','Channel')))\n");
    int exitCode = -1;
    const std::string output = qortest::runCommand("/usr/bin/python3 " + script + " " + path, &exitCode);
    ASSERT_EQ(exitCode, 0) << output;

    TMimicScreenModel model;
    ReadScreenFile(path, model);
    std::string ours;
    // Builds the same line per element as the script prints, with the six values in the same
    // order, so the two texts can be compared whole. Each section has an id of 0 or more, so no
    // slot is null here.
    for (const auto& e : model.list(MimicKind::EditA))
        ours += std::to_string(e->Left) + " " + std::to_string(e->Top) + " " + std::to_string(e->Width) +
                " " + std::to_string(e->Height) + " " + std::to_string(e->Bound.Port) + " " +
                std::to_string(e->Bound.Channel) + "\n";
    EXPECT_EQ(ours, output);
    EXPECT_EQ(model.list(MimicKind::EditA)[0]->Bound.ConnectionNo, 1);
    EXPECT_EQ(model.list(MimicKind::EditA)[1]->Bound.ConnectionNo, 0);  // connection 8 is not configured
}

}  // namespace
}  // namespace qor
