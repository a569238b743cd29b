// Texts cut to the width of their stored field: cut at a whole character and told in one message that names
// the channel, the column and what was kept.
#include "model/FieldCuts.h"

#include <gtest/gtest.h>

#include <QString>

#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace {

using qor::TFieldChangeLog;

// The 1 selects GBK, with two bytes per Chinese character here, while the literals take three in
// UTF-8.
std::string gbkOf(const char* utf8) {
    return qor::fromQString(QString::fromUtf8(utf8), 1);
}

// Width counts bytes, not characters; Kept is the expected result.
struct TFieldCutCase {
    const char* What;
    std::string Given;
    size_t Width;
    const char* Column;
    std::string Kept;
};

// CurrentLang is global, so it is put back after each test. Language 0 is set because the messages
// are compared by their English wording.
class FieldCuts : public ::testing::Test {
protected:
    void SetUp() override {
        qor::InitLanguageTexts();
        savedLang_ = qor::CurrentLang;
        qor::CurrentLang = 0;
    }
    void TearDown() override { qor::CurrentLang = savedLang_; }

private:
    int16_t savedLang_ = 0;
};

TEST_F(FieldCuts, ATextLongerThanItsFieldIsCutAtAWholeCharacterAndTold) {
    const std::string expression = "[5:1]+[5:2]+[5:3]+[5:4]+[5:5]+[5:6]+[5:7]+[5:8]+[5:9]+[5:10]";
    ASSERT_EQ(expression.size(), 60u);
    // The six characters take 12 bytes in GBK and 18 in UTF-8. Width 11 leaves five GBK characters
    // (10 bytes); widths 12 and 13 both leave four in UTF-8. A leading m shifts the pairs, so 4
    // bytes hold m and one character, 3 bytes in all.
    const std::vector<TFieldCutCase> cases = {
        {"expression", expression, 45, "Field", expression.substr(0, 45)},
        {"name with a comma", "Speed, left", 160, "Name", "Speed, left"},  // fits: nothing is told
        {"GBK unit", gbkOf("毫米每秒平方"), 11, "Unit", gbkOf("毫米每秒平")},
        {"GBK unit, odd width", gbkOf("毫米每秒"), 5, "Unit", gbkOf("毫米")},
        {"UTF-8 unit", "毫米每秒平方", 12, "Unit", "毫米每秒"},
        {"UTF-8 unit, between bytes", "毫米每秒平方", 13, "Unit", "毫米每秒"},
        {"GBK after ASCII", "m" + gbkOf("每秒"), 4, "Unit", "m" + gbkOf("每")},
    };
    for (const TFieldCutCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The log has to exist before the cut to receive it, and a new one per case starts empty.
        TFieldChangeLog changes;
        qor::NameFieldChannel(7, 3);
        const std::string kept = qor::CutToFieldWidth(c.Given, c.Width, c.Column);
        EXPECT_EQ(kept, c.Kept);
        EXPECT_LE(kept.size(), c.Width);
        EXPECT_EQ(c.Given.compare(0, kept.size(), kept), 0);
        // Never half a character: the kept text reads whole in the encoding the given one reads in.
        if (QString::fromUtf8(c.Given).toUtf8().toStdString() == c.Given) {
            // GBK bytes come back changed from the UTF-8 round trip, which is how those cases
            // reach the other branch.
            EXPECT_EQ(QString::fromUtf8(kept).toUtf8().toStdString(), kept);
        } else {
            EXPECT_TRUE(qor::isValidGbk(kept));
        }
        if (kept == c.Given) {
            EXPECT_TRUE(changes.Changes().empty());
            EXPECT_EQ(changes.Message(), "");
            continue;
        }
        ASSERT_EQ(changes.Changes().size(), 1u);
        const std::string message = changes.Message();
        EXPECT_NE(message.find("7:CH3"), std::string::npos) << message;
        EXPECT_NE(message.find(std::string(c.Column) + ": cut to \"" + kept + "\""), std::string::npos)
            << message;
        EXPECT_NE(message.find(c.Given), std::string::npos) << message;
    }
}

TEST_F(FieldCuts, ACommandTellsEveryChangeInOneMessageInEachLanguage) {
    TFieldChangeLog command;
    {
        TFieldChangeLog inner;  // a save inside the command hands its changes on
        qor::NameFieldChannel(2, 1);
        qor::CutToFieldWidth(std::string(50, 'x'), 45, "Field");
        qor::NoteFieldBlanks("Name", "Speed, left", "Speed  left");
        qor::NoteFieldBlanks("Unit", "mm", "mm");  // unchanged: nothing to tell
    }
    // The inner log has ended by now and passed on its two changes; the third call had equal texts
    // and added none.
    ASSERT_EQ(command.Changes().size(), 2u);
    EXPECT_FALSE(command.Changes()[1].Cut);
    for (int16_t lang : {0, 1, 2}) {
        // The message is put together when asked for, so changes noted under language 0 can be
        // told in the others.
        qor::CurrentLang = lang;
        const std::string message = command.Message();
        EXPECT_EQ(message.find(qor::LangText(qor::LangSection::Label, 1220)), 0u);
        EXPECT_NE(message.find("2:CH1"), std::string::npos);
        EXPECT_NE(message.find("Speed  left"), std::string::npos);
        // A % left over would be a placeholder that was not filled in.
        EXPECT_EQ(message.find("%"), std::string::npos) << message;
        if (lang != 0) {
            EXPECT_TRUE(qor::isValidGbk(message));
        }
    }
}

TEST_F(FieldCuts, NothingIsNotedWithoutALog) {
    // The cut itself does not depend on a log, and a log made later does not pick up earlier cuts.
    EXPECT_EQ(qor::CutToFieldWidth("abcdef", 3, "Unit"), "abc");
    TFieldChangeLog later;
    EXPECT_TRUE(later.Changes().empty());
}

}  // namespace
