// What a job met in boxes nobody saw is told on the notice line as the boxes worded it; at a language switch
// each sentence becomes the same entry of the shown language, also one that names a file or gives a reason.
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <initializer_list>
#include <string>

#include "app/AppTestSupport.h"
#include "app/shell/ReportJobTexts.h"
#include "curves/PanelState.h"
#include "model/FileRoadTexts.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

// The test switches the process-wide language and charset, so each run puts back 0 and 1, the same
// pair as kEnglish, before the base class tears down; otherwise a later test would start in
// Chinese.
class ReportJobTexts : public AppTest {
protected:
    void TearDown() override {
        qor::CurrentLang = 0;
        qor::UiCharset = 1;
        AppTest::TearDown();
    }
};

// The two values travel as a pair because decoding a table text and rewording a telling both take
// the language together with its charset.
struct TLanguage {
    int Lang;
    int Charset;
};
constexpr TLanguage kEnglish{0, 1};
constexpr TLanguage kSimplified{1, 134};

// Takes the language as an argument instead of reading CurrentLang, so expected texts of both
// languages can be built whichever one is shown.
QString entry(TLanguage language, qor::LangSection section, int key) {
    return qor::toQString(qor::LangText(language.Lang, section, key), language.Lang, language.Charset);
}

// The Label entry with its "%1", "%2", ... filled.
QString sentence(TLanguage language, int key, std::initializer_list<QString> fillings) {
    // Fillings go in one after another over the whole text: with {name, reason}, "%1" becomes the
    // name first, then "%2" the reason. A filling that itself held "%2" would be altered by the
    // next round, so the names used here hold no percent sign.
    QString text = entry(language, qor::LangSection::Label, key);
    int number = 1;
    for (const QString& filling : fillings) text.replace(QStringLiteral("%") + QString::number(number++), filling);
    return text;
}

TEST_F(ReportJobTexts, ABoxSentenceNamingAFileFollowsTheLanguageBothWays) {
    using S = qor::LangSection;
    const QString file = QStringLiteral("/plant/coil 7.dat");
    // Holds both ": " and "; ", which the cases below also use to join a caption to its sentence
    // and one box to the next; cutting at every such mark would split the name.
    const QString oddName = QStringLiteral("/plant/coil 7: first; run.dat");  // the breaks of a told line
    const auto caption = [](TLanguage l) { return entry(l, S::Message, 0); };  // "System information"
    // The reason is a table entry inside another entry, so a right rewording has to change both
    // the outer sentence and its filling while the name stays.
    const auto unreadable = [](TLanguage l, const QString& name) {
        return sentence(l, qor::kFileUnreadableKey, {name, sentence(l, qor::kReasonPermissionKey, {})});
    };
    // One function builds the telling for either language, so the two texts of a case differ only
    // in their table entries and never in file names or separators.
    const struct {
        const char* Case;
        std::function<QString(TLanguage l)> Told;
    } cases[] = {
        {"a box naming the file with the system's reason",
         [&](TLanguage l) { return caption(l) + ": " + unreadable(l, file); }},
        {"the same, the name holding the breaks",
         [&](TLanguage l) { return caption(l) + ": " + unreadable(l, oddName); }},
        {"two boxes, one naming the kind the file is not",
         [&](TLanguage l) {
             return caption(l) + ": " + sentence(l, qor::kFileMissingKey, {file}) + "; " + caption(l) + ": " +
                    sentence(l, qor::kFileNotOfKindKey, {file, sentence(l, qor::kKindAnalysisFileKey, {})});
         }},
        {"the file on a line of its own above the message",
         [&](TLanguage l) {
             return caption(l) + ": " + file + "\r\r" + entry(l, S::Message, qor::ReportJobMessageKey::DataFileMissing);
         }},
        {"the data layer's reason, lines joined as the log joins them",
         [&](TLanguage l) { return sentence(l, qor::ReportJobTextKey::OtherFileShown, {oddName}) + " | " + file; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QString english = c.Told(kEnglish);
        const QString chinese = c.Told(kSimplified);
        // Were both texts equal, a rewording that changed nothing would pass unnoticed.
        ASSERT_NE(english, chinese);
        // The globals choose the target language; the language the text was worded in is passed as
        // arguments.
        qor::CurrentLang = kSimplified.Lang;
        qor::UiCharset = kSimplified.Charset;
        EXPECT_EQ(qor::WordedInCurrentLanguage(english, kEnglish.Lang, kEnglish.Charset).toStdString(),
                  chinese.toStdString());
        qor::CurrentLang = kEnglish.Lang;
        qor::UiCharset = kEnglish.Charset;
        EXPECT_EQ(qor::WordedInCurrentLanguage(chinese, kSimplified.Lang, kSimplified.Charset).toStdString(),
                  english.toStdString());
    }
    // A text of no entry stays as it is.
    qor::CurrentLang = kSimplified.Lang;
    qor::UiCharset = kSimplified.Charset;
    // The last text holds all three separators, ": ", " | " and "; ", yet no entry, so splitting
    // and rejoining must give it back unchanged.
    for (const QString& plain : {file, oddName, QStringLiteral("12.5: x7 | y; z")})
        EXPECT_EQ(qor::WordedInCurrentLanguage(plain, kEnglish.Lang, kEnglish.Charset), plain);
}

}  // namespace
}  // namespace qortest::app
