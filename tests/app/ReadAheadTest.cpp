// The texts read ahead on a worker at the start: the window's own set-up meets the worker's reading (or finds
// it done) and takes the texts the resources hold, in every built-in language.
#include <gtest/gtest.h>

#include "app/ReadAhead.h"
#include "model/LangTextData.h"
#include "model/UnitLang.h"

namespace qortest::app {
namespace {

TEST(ReadAhead, TheWindowTakesTheTextsReadAhead) {
    qor::StartReadingAhead();
    qor::InitLanguageTexts();  // as the window does, while the worker may still be reading
    EXPECT_EQ(qor::LangText(0, qor::LangSection::File, 4), "Save analysis as");
    const qor::BuiltInTexts& ahead = qor::BuiltInTextsFromResources();
    const qor::BuiltInTexts inPlace = qor::LoadBuiltInTexts(":/lang");
    EXPECT_TRUE(ahead.problems.empty());
    EXPECT_EQ(ahead.fileCount, inPlace.fileCount);
    for (size_t language = 0; language < ahead.languages.size(); ++language) {
        const qor::TLangStr& read = ahead.languages[language];
        const qor::TLangStr& expected = inPlace.languages[language];
        EXPECT_EQ(read.File, expected.File) << language;
        EXPECT_EQ(read.Label, expected.Label) << language;
        EXPECT_EQ(read.Message, expected.Message) << language;
        EXPECT_EQ(read.ShowTip, expected.ShowTip) << language;
        EXPECT_EQ(read.SoftName, expected.SoftName) << language;
    }
    qor::WaitForFontConfiguration();
}

}  // namespace
}  // namespace qortest::app
