/*
 * Exercises IniFile and the single-value profile functions against real files in a scratch folder.
 * A typical test writes raw bytes, opens them with an IniFile, edits that object in memory, calls
 * updateFile, and then checks the result through the file's bytes or a second IniFile. The second
 * object matters because it sees what reached the disk, not what the first one still holds in
 * memory. The byte comparisons also pin the line ends: a rewritten file has CR LF throughout, even
 * where the input had LF. The profile functions take the file name on each call, so their writes
 * need no updateFile.
 */
#include "platform/IniFile.h"

#include "main/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace qor;
using qortest::readText;
using qortest::ScratchDir;
using qortest::writeText;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Returns the full path, so a test can pass it to IniFile and later to readText. Two files in
    // one test need different names.
    std::string fileWith(const std::string& text, const std::string& name = "test.ini") {
        std::string fileName = dir.file(name);
        writeText(fileName, text);
        return fileName;
    }

    // As a fixture member it is built anew for each test and outlives the IniFile objects local to
    // the test body.
    ScratchDir dir;
};

TEST_F(IniFileTest, ReadsWithProfileSemantics) {
    // LF and CR LF lines mixed; 0xC4/0xE4 are Windows-1252 letters that must not be folded like A..Z.
    IniFile ini(
        fileWith("orphan=before any section\n"
                 "[Main]\r\n"
                 "Name=first\r\n"
                 "name=second\n"
                 "  Spaced Key  =  padded value  \n"
                 "Quoted=\"  kept blanks  \"\n"
                 "Single='x'\n"
                 "Unbalanced=\"x'\n"
                 "Empty=\n"
                 "; Comment=not a key\n"
                 "# Hash=not a key\n"
                 "no equals sign here\n"
                 "\xC4=upper\n"
                 "\xE4=lower\n"
                 "Gbk=\xCE\xC4\xBC\xFE\n"
                 "[main]\n"
                 "Name=hidden section\n"
                 "Other=hidden too\n"));

    // The "<default>" marker separates a missing key from a stored empty value: "Empty" must give
    // "", while the commented keys and the key of the repeated section must give the marker.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Main", "Name", "first"},
        {"MAIN", "NAME", "first"},
        {"main", "spaced key", "padded value"},
        {"Main", "Quoted", "  kept blanks  "},
        {"Main", "Single", "x"},
        {"Main", "Unbalanced", "\"x'"},
        {"Main", "Empty", ""},
        {"Main", "; Comment", "<default>"},
        {"Main", "# Hash", "<default>"},
        {"Main", "no equals sign here", "<default>"},
        {"Main", "\xC4", "upper"},
        {"Main", "\xE4", "lower"},
        {"Main", "Gbk", "\xCE\xC4\xBC\xFE"},
        {"Main", "Other", "<default>"},
        {"", "orphan", "<default>"},
        {"Missing", "Name", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected) << c.section << " / " << c.key;

    // A key with nothing after its equals sign still exists.
    EXPECT_TRUE(ini.valueExists("main", "EMPTY"));
    EXPECT_FALSE(ini.valueExists("main", "Other"));
    // Keys come in file order with their stored spelling. The second "name" is folded into the
    // first, and neither comments nor the line without an equals sign appear.
    EXPECT_EQ(ini.readSection("Main"),
              (std::vector<std::string>{"Name", "Spaced Key", "Quoted", "Single", "Unbalanced", "Empty",
                                        "\xC4", "\xE4", "Gbk"}));
    // "[main]" is the same section as "[Main]" and is listed once; the orphan line before the
    // first header creates no unnamed section.
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"Main"}));
}

TEST_F(IniFileTest, CutsValuesAt2047Characters) {
    std::string longValue(3000, 'a');
    // Index 2046 is the last character that may survive. A cut one too early would lose the 'b',
    // and one too late would add another 'a' after it.
    longValue[2046] = 'b';
    std::string exact(2047, 'c');
    IniFile ini(fileWith("[S]\nLong=" + longValue + "\nExact=" + exact + "\nQuoted=\"" + exact + "\"\n"));
    EXPECT_EQ(ini.readString("S", "Long", ""), longValue.substr(0, 2047));
    EXPECT_EQ(ini.readString("S", "Exact", ""), exact);
    // With its quotes the stored text has 2049 characters, yet all 2047 inner ones come back, so
    // the quotes must go before the length is limited.
    EXPECT_EQ(ini.readString("S", "Quoted", ""), exact);
}

TEST_F(IniFileTest, ReadsNumbersTolerantly) {
    IniFile ini(
        fileWith("[N]\n"
                 "dec= 42 \nneg=-7\nhex=0x1F\nupperhex=0XfF\ndollar=$10\nallbits=0xFFFFFFFF\n"
                 "max=2147483647\nmin=-2147483648\nbeyond=2147483648\nhexbeyond=0x100000000\n"
                 "trailing=12abc\nword=yes\nfraction=1.5\nbare=0x\nempty=\n"
                 "point=0.25\ncomma=0,25\nexp=1.5E-3\nbig=1e20\nplus=+2.5\nbad=1.2.3\ngrouped=1,000,5\n"));
    // The default of -99 is not stored under any key, so getting it means the text was rejected.
    // Hexadecimal may fill all 32 bits, so 0xFFFFFFFF reads as -1, but decimal 2147483648 is one
    // past INT_MAX and is refused instead of wrapping to a negative number.
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {
        {"dec", 42},       {"neg", -7},        {"hex", 31},       {"upperhex", 255},
        {"dollar", 16},    {"allbits", -1},    {"max", INT_MAX},  {"min", INT_MIN},
        {"beyond", -99},   {"hexbeyond", -99}, {"trailing", -99}, {"word", -99},
        {"fraction", -99}, {"bare", -99},      {"empty", -99},    {"missing", -99},
    };
    for (const IntCase& c : ints) EXPECT_EQ(ini.readInteger("N", c.key, -99), c.expected) << c.key;

    // A single comma counts as the decimal point, so "0,25" is 0.25. A second separator, as in
    // "1.2.3" or "1,000,5", rejects the whole text; no leading part of it is used.
    struct FloatCase {
        const char* key;
        double expected;
    } floats[] = {
        {"point", 0.25}, {"comma", 0.25}, {"exp", 1.5e-3}, {"big", 1e20},   {"plus", 2.5},
        {"dec", 42},     {"bad", -1},     {"word", -1},    {"grouped", -1}, {"missing", -1},
    };
    for (const FloatCase& c : floats) EXPECT_DOUBLE_EQ(ini.readFloat("N", c.key, -1), c.expected) << c.key;

    // Booleans are integers: any non-zero number is true, a non-number gives the default.
    EXPECT_TRUE(ini.readBool("N", "word", true));
    // The same key is read with both defaults, which shows that the answer is the default and not
    // a fixed value for text that is no number.
    EXPECT_FALSE(ini.readBool("N", "word", false));
    EXPECT_TRUE(ini.readBool("N", "neg", false));
    EXPECT_FALSE(ini.readBool("N", "empty", false));
}

TEST_F(IniFileTest, WritesNumbersInTheirStoredForm) {
    std::string fileName = dir.file("numbers.ini");
    IniFile ini(fileName);
    ini.writeInteger("N", "int", -12);
    ini.writeBool("N", "on", true);
    ini.writeBool("N", "off", false);
    // Very small and very large magnitudes are included because a fixed number of decimals would
    // lose them: 1e-7 would become 0.000000 with six.
    const double values[] = {600000, 0.1, 1e-7, 123456.789, -2.5e200};
    for (size_t i = 0; i < std::size(values); ++i) ini.writeFloat("N", "f" + std::to_string(i), values[i]);
    ASSERT_TRUE(ini.updateFile()) << ini.errorText();

    IniFile back(fileName);
    EXPECT_EQ(back.readString("N", "int", ""), "-12");
    EXPECT_EQ(back.readString("N", "on", ""), "1");
    EXPECT_EQ(back.readString("N", "off", ""), "0");
    // Plain digits are expected here, although "6e+05" would be shorter.
    EXPECT_EQ(back.readString("N", "f0", ""), "600000");
    EXPECT_EQ(back.readString("N", "f1", ""), "0.1");
    // EXPECT_EQ instead of EXPECT_DOUBLE_EQ: the stored text must give back exactly the same
    // double, with no rounding allowance.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(back.readFloat("N", "f" + std::to_string(i), 0), values[i]) << i;
}

TEST_F(IniFileTest, AddsKeysAndSectionsInOrderAndKeepsOtherLines) {
    std::string fileName = fileWith(
        "; settings of the test\n"
        "[First]\n"
        "Alpha=1\n"
        "  ; a comment inside\n"
        "stray line\n"
        "\n"
        "[Second]\n"
        "Beta = 2\n");
    IniFile ini(fileName);
    EXPECT_TRUE(ini.writeString("first", "New", "n"));         // end of its section, before the blank line
    EXPECT_TRUE(ini.writeString("FIRST", "ALPHA", "one"));     // replaced, the stored spelling stays
    EXPECT_TRUE(ini.writeString("Third", "Gamma", "3"));       // new section at the end
    EXPECT_TRUE(ini.writeString("Fourth", "Delta", "4"));      // and the next after it
    EXPECT_TRUE(ini.writeString("Third", "Epsilon", "\xE4"));  // back into a new section
    EXPECT_TRUE(ini.writeString("Second", "Zeta", "z"));       // at the end of the file's former last section
    ASSERT_TRUE(ini.updateFile()) << ini.errorText();

    // Untouched lines keep their text, including the blanks in "Beta = 2", and change only their
    // line ends. Each new section gets one blank line before its header.
    EXPECT_EQ(readText(fileName),
              "; settings of the test\r\n"
              "[First]\r\n"
              "Alpha=one\r\n"
              "  ; a comment inside\r\n"
              "stray line\r\n"
              "New=n\r\n"
              "\r\n"
              "[Second]\r\n"
              "Beta = 2\r\n"
              "Zeta=z\r\n"
              "\r\n"
              "[Third]\r\n"
              "Gamma=3\r\n"
              "Epsilon=\xE4\r\n"
              "\r\n"
              "[Fourth]\r\n"
              "Delta=4\r\n");
}

TEST_F(IniFileTest, WritesGoToTheFirstOfDuplicates) {
    std::string fileName = fileWith("[A]\nk=1\nk=2\n[a]\nk=3\nm=4\n");
    IniFile ini(fileName);
    ini.writeString("a", "K", "x");
    ini.writeString("a", "m", "y");  // the m of the hidden second section does not count
    ASSERT_TRUE(ini.updateFile());
    // Only the first k changes; k=2 and the whole second section stay as they were. The new m goes
    // directly above "[a]", as there is no blank line to stay in front of.
    EXPECT_EQ(readText(fileName), "[A]\r\nk=x\r\nk=2\r\nm=y\r\n[a]\r\nk=3\r\nm=4\r\n");
}

TEST_F(IniFileTest, EraseAndDelete) {
    std::string fileName = fileWith("[File]\n[Keep]\nk=1\nK=2\nj=3\n[Gone]\nx=1\n[gone]\ny=2\n");
    IniFile ini(fileName);
    EXPECT_FALSE(ini.sectionExists("File"));  // a header without keys does not count
    EXPECT_TRUE(ini.sectionExists("keep"));
    // The empty "File" section is listed here even though sectionExists denies it, so the two
    // calls are not interchangeable.
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"File", "Keep", "Gone"}));

    // Both "[Gone]" and "[gone]" must go. If only the first were removed, the second would no
    // longer be hidden and y=2 would become readable.
    ini.eraseSection("GONE");
    // Duplicates of a key go together for the same reason: with only k=1 removed, K=2 would take
    // its place and valueExists would still be true.
    ini.deleteKey("Keep", "k");
    EXPECT_FALSE(ini.sectionExists("Gone"));
    EXPECT_FALSE(ini.valueExists("Keep", "K"));
    EXPECT_EQ(ini.readSection("Keep"), (std::vector<std::string>{"j"}));
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(readText(fileName), "[File]\r\n[Keep]\r\nj=3\r\n");
}

TEST_F(IniFileTest, RefusesWhatAProfileFileCannotHold) {
    std::string original = "[S]\nk=1\n";
    std::string fileName = fileWith(original);
    IniFile ini(fileName);
    // Each case would break the line structure: a line break splits the entry, "[k" looks like a
    // header, ";k" like a comment, and in "a=b=v" the end of the key is lost.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"", "k", "v"},   {"S\n", "k", "v"}, {"S", "", "v"},           {"S", "a=b", "v"},  {"S", "[k", "v"},
        {"S", ";k", "v"}, {"S", "k\r", "v"}, {"S", "k", "two\nlines"}, {"S", "k", "cr\r"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.section << " / " << c.key;
        EXPECT_FALSE(ini.errorText().empty());
    }
    // A refused write leaves the object unmodified, so updateFile succeeds with nothing to do. The
    // LF line ends compared below prove that the file was not rewritten.
    EXPECT_FALSE(ini.modified());
    EXPECT_TRUE(ini.updateFile());
    EXPECT_EQ(readText(fileName), original);
}

TEST_F(IniFileTest, SectionNamesEndAtTheLastBracket) {
    // The name runs to the last bracket of the line, so "[b]c]" is "b]c", and the text after the
    // bracket in "[Plain] ; note" is ignored.
    const std::string fileName = fileWith("[a[1]] \n k=1\n[Plain] ; note\nk=2\n[b]c]\nk=3\n");
    IniFile ini(fileName);
    EXPECT_EQ(ini.readSections(), (std::vector<std::string>{"a[1]", "Plain", "b]c"}));
    EXPECT_EQ(ini.readString("A[1]", "k", ""), "1");
    EXPECT_EQ(ini.readString("plain", "k", ""), "2");
    // Written names with brackets come back as they were, and a second write finds the section.
    ASSERT_TRUE(ini.writeString("a[1]", "k", "4"));
    // This header is stored as "[x]y[]"; ending at the first bracket would read it back as "x".
    ASSERT_TRUE(ini.writeString("x]y[", "k", "5"));
    ASSERT_TRUE(ini.updateFile()) << ini.errorText();
    IniFile back(fileName);
    EXPECT_EQ(back.readSections(), (std::vector<std::string>{"a[1]", "Plain", "b]c", "x]y["}));
    EXPECT_EQ(back.readString("a[1]", "k", ""), "4");
    EXPECT_EQ(back.readString("x]y[", "k", ""), "5");
}

TEST_F(IniFileTest, WriteFileCreatesAnEmptyProfile) {
    const std::string fileName = dir.file("empty.ini");
    IniFile ini(fileName);
    EXPECT_TRUE(ini.updateFile());
    EXPECT_FALSE(std::filesystem::exists(fileName)) << "nothing changed: nothing written";
    // Unlike updateFile, writeFile writes even when nothing was changed.
    EXPECT_TRUE(ini.writeFile()) << ini.errorText();
    EXPECT_EQ(readText(fileName), "");
}

TEST_F(IniFileTest, RewriteLeavesNoTemporaryFileAndKeepsPermissions) {
    std::string fileName = fileWith("[S]\nk=1\n", "perm.ini");
    // 0640 differs from the 0644 a new file usually gets under umask 022 and from the 0600 of
    // mkstemp, so a replacement file that did not take over the old mode would show.
    std::filesystem::permissions(fileName, std::filesystem::perms(0640));
    IniFile ini(fileName);
    ini.writeString("S", "k", "2");
    ASSERT_TRUE(ini.updateFile()) << ini.errorText();

    std::vector<std::string> names;
    // The whole folder is listed, so a leftover under any name appears as a second entry.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"perm.ini"});
    EXPECT_EQ(std::filesystem::status(fileName).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(IniFile(fileName).readString("S", "k", ""), "2");
}

TEST_F(IniFileTest, ReportsFilesThatCannotBeWritten) {
    IniFile missingFolder(dir.file("no/such/folder.ini"));
    missingFolder.writeString("S", "k", "v");
    EXPECT_FALSE(missingFolder.updateFile());
    EXPECT_NE(missingFolder.errorText().find("folder.ini"), std::string::npos) << missingFolder.errorText();
    EXPECT_TRUE(missingFolder.modified());  // nothing was lost: a later updateFile may still succeed

    std::string error;
    EXPECT_FALSE(writePrivateProfileString(dir.file("no/such/folder.ini"), "S", "k", "v", &error));
    EXPECT_FALSE(error.empty());

    // A name that cannot be read is never overwritten with the little this object knows.
    std::filesystem::create_directory(dir.file("folder.ini"));
    // A directory holds this name, so there is something at the path but no text to load.
    IniFile unreadable(dir.file("folder.ini"));
    EXPECT_FALSE(unreadable.loaded());
    unreadable.writeString("S", "k", "v");
    EXPECT_FALSE(unreadable.updateFile());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));
}

TEST_F(IniFileTest, ReportsAReadOnlyFolder) {
    auto locked = dir.path() / "locked";
    std::filesystem::create_directory(locked);
    // 0500 lets the owner enter and list the folder but not create files in it.
    std::filesystem::permissions(locked, std::filesystem::perms(0500));
    // Root is not bound by mode bits. If the probe can be created, the refusal cannot be provoked,
    // so the test restores the folder and skips.
    if (std::ofstream((locked / "probe").string())) {
        std::filesystem::permissions(locked, std::filesystem::perms(0700));
        GTEST_SKIP() << "the folder permissions do not bind this user";
    }
    IniFile ini((locked / "x.ini").string());
    ini.writeString("S", "k", "v");
    // EXPECT rather than ASSERT, because a fatal failure would return before the permissions are
    // restored below, and entries cannot be removed from a folder without write permission.
    EXPECT_FALSE(ini.updateFile());
    EXPECT_FALSE(ini.errorText().empty());
    std::filesystem::permissions(locked, std::filesystem::perms(0700));
    EXPECT_FALSE(std::filesystem::exists(locked / "x.ini"));
}

TEST_F(IniFileTest, ProfileFunctionsReadAndWriteSingleValues) {
    std::string fileName = dir.file("profile.ini");
    EXPECT_EQ(getPrivateProfileString(fileName, "S", "k", "none"), "none");
    EXPECT_TRUE(writePrivateProfileString(fileName, "S", "k", "v1"));
    // The other spelling must hit the same entry: the value changes, while "[S]" and "k" keep the
    // case in which they were first written.
    EXPECT_TRUE(writePrivateProfileString(fileName, "s", "K", "v2"));
    EXPECT_EQ(getPrivateProfileString(fileName, "S", "k", "none"), "v2");
    EXPECT_EQ(readText(fileName), "[S]\r\nk=v2\r\n");

    // Writers on several threads of the process lose no value.
    std::vector<std::thread> writers;
    // Four threads add ten keys each, every thread in its own section but all in one file. Without
    // mutual exclusion two calls could start from the same contents, and the later write would
    // drop the other's key. The index t is captured by value because the loop goes on changing it;
    // the file name may be captured by reference because all threads are joined before it goes out
    // of scope.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                writePrivateProfileString(fileName, "T" + std::to_string(t), "k" + std::to_string(i), "x");
        });
    for (auto& writer : writers) writer.join();
    IniFile all(fileName);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(all.readSection("T" + std::to_string(t)).size(), 10u) << t;
}

}  // namespace
