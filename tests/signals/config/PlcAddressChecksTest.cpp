// The four address checks and IsDigitSpan, as a table of addresses the channel editor meets.
#include <gtest/gtest.h>

#include <string>

#include "signals/config/PlcAddressChecks.h"

namespace qor {
namespace {

// Feeds table rows to CheckChannelAddress, so a new address case needs only a new row. The Kind of
// a row picks the check, Valid is the expected answer, and the loop also reads the flag that tells
// whether a check ran. The span and character counting helpers are tested apart from the table, on
// bare strings.
struct TAddressCase {
    int Kind;
    const char* Type;
    const char* Address;
    // Must fit int16_t, to which the loop narrows it. It decides rows of kind 29: STRING "ABC"
    // passes with 82 and fails with 83.
    int Length;
    bool Valid;
};

// Kinds 1, 3, 21, 27 go to the S7 check, 23 and 31 to the Modbus one, 18 to SRTP, 29 to tag names.
const TAddressCase kAddressCases[] = {
    {23, "REAL", "%MW64968", 0, true},
    {23, "REAL", "%MW64969", 0, false},
    {23, "REAL", "%MW0", 0, false},
    {31, "BIT", "%M65408", 0, true},
    {31, "BIT", "%MW5", 0, false},
    {23, "DATETIME", "%MW1", 0, false},
    {23, "DATETIME", "", 0, true},
    {23, "INT", "%IW00012", 0, true},
    {18, "STRING", "", 0, false},
    {18, "INT", "%R32640", 0, true},
    {18, "INT", "%R32641", 0, false},
    {18, "DWORD", "%W33554432", 0, true},
    {18, "BIT", "%SA128", 0, true},
    {18, "BIT", "%SA129", 0, false},
    {18, "BIT", "%G7680", 0, true},
    {18, "bit", "%I1", 0, false},
    {18, "INT", "%AQ1", 0, true},
    {18, "INT", "%W99999999999", 0, false},
    {21, "INT", "piw 256", 0, true},
    {1, "INT", "PIW256", 0, false},
    {1, "STRING", "PIB10", 0, true},
    {3, "REAL", "DB10.DBD4", 0, true},
    {3, "REAL", "DB10.DBW4", 0, false},
    {3, "REAL", "DB10.DBD4.0", 0, false},
    {27, "BIT", "M10.7", 0, true},
    {27, "BIT", "M10.8", 0, false},
    {27, "BIT", "M10", 0, false},
    {27, "BIT", "DB5.DBX3.7", 0, true},
    {27, "BIT", "DB5.DBX3", 0, false},
    {21, "DATETIME", "", 0, false},
    {21, "DATETIME", "MB100", 0, true},
    {21, "WORD", "", 0, true},
    {1, "BYTE", "QB7", 0, true},
    {1, "CHAR", "DB1.DBW2", 0, true},
    {29, "LSTRING", "ABC[1]", 20, false},
    {29, "WORD", "ABC[1]", 20, true},
    {29, "WORD", "A]B[", 20, false},
    {29, "STRING", "ABC", 83, false},
    {29, "STRING", "ABC", 82, true},
    {29, "CHAR", "A", 1, false},
    {29, "CHAR", "", 1, true},
    {29, "WORD", "A[1][2]", 1, false},
    {4, "REAL", "anything at all", 0, true},
    {19, "BIT", "???", 0, true},
};

TEST(PlcAddressChecks, AddressTable) {
    for (const TAddressCase& c : kAddressCases) {
        // Declared inside the loop so that a true left by one row cannot pass for the result of
        // the next.
        bool checked = false;
        EXPECT_EQ(CheckChannelAddress(c.Kind, c.Type, c.Address, static_cast<int16_t>(c.Length), &checked),
                  c.Valid)
            << "kind " << c.Kind << " " << c.Type << " " << c.Address << " " << c.Length;
        EXPECT_EQ(checked, c.Kind != 4 && c.Kind != 19);
    }
}

TEST(PlcAddressChecks, DigitSpans) {
    EXPECT_FALSE(IsDigitSpan("%MW", 4, 3));  // shorter than the first position
    EXPECT_TRUE(IsDigitSpan("%MW1", 4, 3));  // an empty span
    // Positions count from 1 and include both ends: in "%MW12" the span 4 to 5 is "12", and in
    // "%MW1A" position 5 is the letter that fails.
    EXPECT_TRUE(IsDigitSpan("%MW12", 4, 5));
    EXPECT_FALSE(IsDigitSpan("%MW1A", 4, 5));
    EXPECT_FALSE(IsDigitSpan("%MW1", 4, 9));  // beyond the end
    EXPECT_EQ(CountChar("DB5.DBX3.7", "."), 2);
    EXPECT_EQ(CountChar("abc", ""), 0);
}

}  // namespace
}  // namespace qor
