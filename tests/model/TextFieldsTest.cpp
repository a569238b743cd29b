/*
 * Checks the small text, number and list-sorting helpers of model/TextFields.h by comparing their
 * results with fixed expected values. Several tests walk a table of inputs and name the failing
 * input in the message; the others make single calls. The cases lean on the edges: missing fields,
 * unclosed brackets, limits in the wrong order, NaN and the smallest 32-bit integer. The list
 * comparison also depends on the shared switch ListSortAscending, which its test changes and then
 * puts back.
 */
#include "model/TextFields.h"

#include "main/TestSupport.h"
#include "model/ConversionError.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qor {
namespace {

// Fields count from 1. A field number of 0, below 0 or past the last field gives an empty text,
// and so does an empty delimiter. Two delimiters in a row enclose an empty field: in "a,,b" field
// 2 is empty and field 3 is "b".
TEST(GetDelimitedField, CutsAndTrimsFields) {
    const struct {
        const char* text;
        int field;
        const char* delimiter;
        const char* expected;
    } cases[] = {
        {"a, b ,c", 2, ",", "b"},   {"a, b ,c", 1, ",", "a"},
        {"a, b ,c", 3, ",", "c"},   {"a,b,c", 4, ",", ""},
        {"a,b,", 3, ",", ""},       {"a,,b", 2, ",", ""},
        {"a,,b", 3, ",", "b"},      {"a,b", 1, "", ""},
        {"", 1, ",", ""},           {"abc", 1, ",", "abc"},
        {"abc", 2, ",", ""},        {"a;b", 2, ";,", "b"},  // only the first delimiter character counts
        {"\t x \r\n", 1, ",", "x"}, {"a,b", 0, ",", ""},
        {"a,b", -1, ",", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDelimitedField(c.text, c.field, c.delimiter), c.expected)
            << "text '" << c.text << "' field " << c.field;
    }
}

TEST(GetDelimitedField, WorksOnTextsBeyond65535Characters) {
    // Builds "0,1,2," up to "19999,", 108890 characters in all, so field n holds the number n - 1.
    // Field 19001 starts at offset 102890, more than a 16-bit position can hold. The closing comma
    // leaves field 20001 present but empty, while 20002 lies past the end; both read as empty.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",";
    ASSERT_GT(text.size(), 70000u);
    EXPECT_EQ(GetDelimitedField(text, 19001, ","), "19000");
    EXPECT_EQ(GetDelimitedField(text, 20001, ","), "");
    EXPECT_EQ(GetDelimitedField(text, 20002, ","), "");
    EXPECT_EQ(CountCommas(text), 20000u);
}

TEST(TextHelpers, PathsBracketsAndBlanks) {
    EXPECT_EQ(GetFileNamePart("c:\\data\\run 1.dat"), "run 1.dat");
    EXPECT_EQ(GetFileNamePart("/home/user/run.dat"), "run.dat");
    EXPECT_EQ(GetFileNamePart("run.dat"), "run.dat");
    EXPECT_EQ(GetFileNamePart("folder\\"), "");
    // A bracket taken off leaves a blank, so the length stays the same. Inner brackets stay, and a
    // closing bracket is replaced only when the text also opens with one: "a[b]" comes back
    // unchanged.
    EXPECT_EQ(StripOuterBrackets("[3:12]"), " 3:12 ");
    EXPECT_EQ(StripOuterBrackets("[a]+[b]"), " a]+[b ");
    EXPECT_EQ(StripOuterBrackets("[abc"), " abc");
    EXPECT_EQ(StripOuterBrackets("a[b]"), "a[b]");
    EXPECT_EQ(StripOuterBrackets(""), "");
    // Spaces are removed everywhere, but the tab before X stays.
    EXPECT_EQ(RemoveBlanksLower(" [3:AI12] + Max(\tX) "), "[3:ai12]+max(\tx)");
    // The expected text is split into two literals because an "a" straight after \xE3 would be
    // read as one more hex digit of the escape.
    EXPECT_EQ(RemoveBlanksLower("\xC4\xE3 A"),
              "\xC4\xE3"
              "a");  // GBK bytes stay
}

// A part without a number gives 0 instead of an error, as both halves of "[x:y]" show. Letters
// before the channel digits are skipped, so "ai12" gives 12, and a bare "12" is a connection with
// channel 0.
TEST(ChannelReferences, ConnectionAndChannelNumbers) {
    const struct {
        const char* reference;
        int32_t connection;
        int32_t channel;
    } cases[] = {
        {"[12:3]", 12, 3}, {"[3:ai12]", 3, 12}, {"[3:di12]", 3, 12}, {"[-1:7]", -1, 7},
        {"[ym:4]", 0, 4},  {"12", 12, 0},       {"[x:y]", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRefConnectionNumber(c.reference), c.connection) << c.reference;
        EXPECT_EQ(GetRefChannelNumber(c.reference), c.channel) << c.reference;
    }
}

TEST(ChannelReferences, IntermediateNumberIsStrict) {
    EXPECT_EQ(GetYmRefNumber("[ym:7]"), 7);
    EXPECT_EQ(GetYmRefNumber("[ym:123]"), 123);
    // Here a malformed reference throws rather than giving 0, since 0 could not be told from a
    // real number. Even "1.5" is refused instead of being cut to 1.
    for (const char* bad : {"[ym:x]", "[ym:]", "[ym", "", "[ym:1.5]"}) {
        EXPECT_THROW(GetYmRefNumber(bad), ConversionError) << bad;
    }
}

TEST(TextHelpers, ChannelIdAndSmallRoutines) {
    EXPECT_EQ(FormatChannelId(3, 12), "3:CH12");
    EXPECT_EQ(FormatChannelId(-1, 0), "-1:CH0");
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    // With the limits the wrong way round the upper one is tested first: 7 is above 5 and gives 5,
    // while 3 is not above 5 but below 10 and gives 10.
    EXPECT_EQ(ClampInt(7, 10, 5), 5);
    EXPECT_EQ(ClampInt(3, 10, 5), 10);
    EXPECT_EQ(ClampInt(3, 0, 5), 3);
    // NaN compares false with both limits, so the result for it has to be fixed: it is the lower
    // limit.
    EXPECT_EQ(ClampSingle(std::numeric_limits<float>::quiet_NaN(), -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(ClampSingle(2.5f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
    EXPECT_EQ(PassChannelIndex(1, 3, 17, "name"), 17);
}

// The result can be negative because the remainder takes the sign of the dividend. For 12 and -18
// the pairs run (12, -18), (-18, 12), (12, -6), (-6, 0), which gives -6. A zero argument gives the
// other one back.
TEST(Gcd, EuclidWithDividendSignedRemainder) {
    const struct {
        int32_t a, b, expected;
    } cases[] = {
        {12, 18, 6},
        {18, 12, 6},
        {7, 0, 7},
        {0, 7, 7},
        {0, 0, 0},
        {-12, 18, 6},
        {12, -18, -6},
        {-12, -18, -6},
        {std::numeric_limits<int32_t>::min(), -1, -1},  // would trap as a 32-bit remainder
        {std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(Gcd(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

TEST(CompareListViewItems, SortsByColumnInTheChosenDirection) {
    // Column 0 is the item's own text and column 1 the first sub-item. The values make the orders
    // differ: 9 is below 100 as a number, but "9" sorts after "100" as a text.
    const TListItemTexts small{"b.dat", {"9", "2024"}};
    const TListItemTexts large{"a.dat", {"100", "2023"}};
    const TListItemTexts bare{"c.dat", {}};
    const bool saved = ListSortAscending;

    ListSortAscending = true;
    EXPECT_LT(CompareListViewItems(small, large, 1), 0);  // numbers, not texts
    EXPECT_GT(CompareListViewItems(small, large, 0), 0);
    EXPECT_GT(CompareListViewItems(small, large, 2), 0);
    EXPECT_EQ(CompareListViewItems(small, small, 2), 0);
    EXPECT_GT(CompareListViewItems(small, bare, 2), 0);  // a missing sub-item reads as empty
    const TListItemTexts top{"x", {"2147483647"}};
    // The true difference is 4294967294, which wraps to -2 in 32 bits and would turn the order
    // round.
    const TListItemTexts bottom{"y", {"-2147483647"}};
    EXPECT_GT(CompareListViewItems(top, bottom, 1), 0);  // the difference does not overflow

    // The same pairs must now compare with the opposite sign.
    ListSortAscending = false;
    EXPECT_GT(CompareListViewItems(small, large, 1), 0);
    EXPECT_LT(CompareListViewItems(small, large, 0), 0);
    EXPECT_LT(CompareListViewItems(top, bottom, 1), 0);
    ListSortAscending = saved;
}

}  // namespace
}  // namespace qor
