// Every field of a byte limit keeps whole characters: a multibyte name across the limit loses the
// character that would be split, never half of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datasources/ImportDataFile.h"
#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConnectionImage.h"
#include "model/ShortString.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/ByteLayout.h"
#include "platform/CharBoundary.h"

namespace qor {
namespace {

bool IsWholeUtf8(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (bytes == 0 || at + bytes > text.size()) return false;
        for (size_t k = 1; k < bytes; ++k)
            if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return false;
        at += bytes;
    }
    return true;
}

// "é" is two bytes, "中" three: a name of `prefix` ASCII letters followed by these runs across the limit.
std::string MultibyteName(size_t prefix, const std::string& character, size_t count) {
    std::string name(prefix, 'a');
    for (size_t i = 0; i < count; ++i) name += character;
    return name;
}

TEST(CharBoundary, CutsEachEncodingBetweenItsCharacters) {
    const std::string utf8 = MultibyteName(1, "\xE4\xB8\xAD", 3);  // a + three 3-byte characters
    EXPECT_EQ(CutAtCharBoundary(utf8, 4), utf8.substr(0, 4));
    EXPECT_EQ(CutAtCharBoundary(utf8, 5), utf8.substr(0, 4));
    EXPECT_EQ(CutAtCharBoundary(utf8, 6), utf8.substr(0, 4));
    EXPECT_EQ(CutAtCharBoundary(utf8, 7), utf8.substr(0, 7));
    const std::string gbk = "a\xD6\xD0\xCE\xC4";  // a + two GBK characters (not UTF-8)
    EXPECT_EQ(CutAtCharBoundary(gbk, 2), "a");
    EXPECT_EQ(CutAtCharBoundary(gbk, 4), "a\xD6\xD0");
    const std::string latin = "caf\xE9 s";  // Windows-1252, neither UTF-8 nor GBK: one byte a character
    EXPECT_EQ(CutAtCharBoundary(latin, 4), "caf\xE9");
    // A Latin text that reads as GBK as well keeps whole pairs: a character fewer, never half of one.
    EXPECT_EQ(CutAtCharBoundary("caf\xE9s", 4), "caf");
    EXPECT_EQ(CutAtCharBoundary("short", 160), "short");
    EXPECT_EQ(CutAtCharBoundary("", 0), "");
}

class NameFieldCut : public ::testing::Test {
protected:
    void SetUp() override {
        InitLanguageTexts();
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
    }
    void TearDown() override {
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        FinishConnectionSetup();
    }
    qortest::ScratchDir scratch;
};

struct TNameField {
    const char* Field;
    size_t Limit;
    std::function<std::string(const std::string& name, qortest::ScratchDir& scratch)> Store;
};

std::string ThroughChannelImage(const std::string& name, std::string TChannelRecord::*field) {
    TChannelRecord written;
    written.*field = name;
    TChannelRecord read;
    EXPECT_TRUE(ReadChannelImage(ChannelImage(written), read));
    return read.*field;
}

std::string ThroughConnectionImage(const std::string& name, std::string TConnection::*field) {
    TConnection written;
    written.*field = name;
    TConnection read;
    EXPECT_TRUE(ReadConnectionImage(ConnectionImage(written), read));
    return read.*field;
}

// Config.csv is read as text and kept in the stored code page, so its name field is cut between two
// characters of that code page (GBK here: two bytes a Chinese character).
std::string ThroughConfigCsv(const std::string& name, qortest::ScratchDir& scratch) {
    qortest::writeText(scratch.file("Config.csv"),
                       "[1,1CH,10ms,,21S,Hall]\r\nNo,Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM\r\nCH1=," +
                           name + ",a,u,4,0,1,REAL,0\r\n");
    EXPECT_TRUE(LoadConfigCsv(scratch.file("Config.csv"), [](const std::string&, const std::string&) {}));
    return ConnectionCount >= 1 ? Connections[1].Channels[1].Name : std::string();
}

TEST_F(NameFieldCut, EveryByteLimitedFieldKeepsWholeCharacters) {
    const std::vector<TNameField> fields = {
        {"channel record Name", 160,
         [](const std::string& n, qortest::ScratchDir&) {
             return ThroughChannelImage(n, &TChannelRecord::Name);
         }},
        {"channel record AdrNote", 63,
         [](const std::string& n, qortest::ScratchDir&) {
             return ThroughChannelImage(n, &TChannelRecord::AdrNote);
         }},
        {"channel record Unit", 12,
         [](const std::string& n, qortest::ScratchDir&) {
             return ThroughChannelImage(n, &TChannelRecord::Unit);
         }},
        {"channel record TableNote", 120,
         [](const std::string& n, qortest::ScratchDir&) {
             return ThroughChannelImage(n, &TChannelRecord::TableNote);
         }},
        {"connection record Note", 63,
         [](const std::string& n, qortest::ScratchDir&) {
             return ThroughConnectionImage(n, &TConnection::Note);
         }},
        {"imported channel Name", kImportNameCapacity,
         [](const std::string& n, qortest::ScratchDir&) { return NewImportChannel(n).Name; }},
        {"short string of 48", 48,
         [](const std::string& n, qortest::ScratchDir&) {
             TShortString<48> text;
             text.assign(n);
             return text.str();
         }},
    };
    for (const TNameField& field : fields) {
        SCOPED_TRACE(field.Field);
        // Every way a character of two or three bytes can lie across the limit.
        for (const std::string& character : {std::string("\xC3\xA9"), std::string("\xE4\xB8\xAD")})
            for (size_t shift = 0; shift < character.size(); ++shift) {
                const std::string name =
                    MultibyteName(field.Limit - character.size() * 4 + shift, character, 8);
                const std::string stored = field.Store(name, scratch);
                EXPECT_TRUE(IsWholeUtf8(stored)) << stored.size();
                EXPECT_LE(stored.size(), field.Limit);
                EXPECT_GT(stored.size() + character.size(), field.Limit);
                EXPECT_EQ(stored, name.substr(0, stored.size()));
            }
    }
}

TEST_F(NameFieldCut, AConfigCsvNameIsCutBetweenTwoStoredCharacters) {
    const int16_t language = CurrentLang;
    CurrentLang = 1;  // Simplified Chinese: GBK
    for (size_t shift = 0; shift < 2; ++shift) {
        SCOPED_TRACE(shift);
        const size_t prefix = 160 - 8 + shift;
        std::string name(prefix, 'a');
        for (int n = 0; n < 8; ++n) name += "\xD6\xD0";  // GBK for U+4E2D
        const std::string stored = ThroughConfigCsv(name, scratch);
        EXPECT_LE(stored.size(), 160u);
        EXPECT_GT(stored.size() + 2, 160u);
        EXPECT_EQ((stored.size() - prefix) % 2, 0u);
        EXPECT_EQ(stored, name.substr(0, stored.size()));
    }
    CurrentLang = language;
}

}  // namespace
}  // namespace qor
