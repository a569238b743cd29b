#include "mill/BarcodeSymbologies.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace qor;

namespace {

struct TEncoded {
    std::string Elements;
    std::string Display;
    double Ratio = 2.0;
};

TEncoded encode(int type, const std::string& text, TCheckSum cs = csNone, double ratio = 2.0,
                int module = 1) {
    TEncoded e;
    e.Display = text;
    e.Ratio = ratio;
    EncodeBarcode(type, text, module, e.Ratio, cs, e.Display, e.Elements);
    return e;
}

std::string failure(int type, const std::string& text, TCheckSum cs = csNone) {
    try {
        encode(type, text, cs);
    } catch (const BarcodeError& e) {
        return e.what();
    }
    return "(no failure)";
}

// Total width in modules at ratio 2 (element widths 1..4).
int modules(const std::string& elements) {
    int sum = 0;
    for (char c : elements) sum += (c >= '5' && c <= '8') ? c - '4' : (c >= 'A' ? c - '@' : c - '0' + 1);
    return sum;
}

TEST(BarcodeSymbologiesTest, Ean13DigitsParityAndCheckDigit) {
    // "590123412345" gets the check digit 7; first digit 5 selects the parity row "ABBAAB".
    EXPECT_EQ(CheckDigitModulo10("590123412345"), "5901234123457");
    const TEncoded e = encode(bcCodeEAN13, "590123412345", csModulo10);
    EXPECT_EQ(e.Display, "590123412345");  // the shown text does not gain the check digit
    EXPECT_EQ(modules(e.Elements), 95);
    // Digit 2 ('9') in set L, digit 3 ('0') in set G.
    EXPECT_EQ(e.Elements.substr(0, 11),
              "505"
              "2506"
              "0517");

    // An empty text without the option is thirteen zeros; five digits with it are padded to twelve.
    EXPECT_EQ(encode(bcCodeEAN13, "").Elements, encode(bcCodeEAN13, "0000000000000").Elements);
    EXPECT_EQ(encode(bcCodeEAN13, "12345", csModulo10).Elements,
              encode(bcCodeEAN13, CheckDigitModulo10("000000012345")).Elements);
}

TEST(BarcodeSymbologiesTest, Failures) {
    struct TCase {
        int Type;
        std::string Text;
        TCheckSum Cs;
        std::string Message;
    } cases[] = {
        {bcCodeEAN13, "12345678901234", csNone, "EAN13 : Invalid barcode length."},
        {bcCodeEAN13, "1234567890123", csModulo10, "EAN13 : Invalid barcode length."},
        {bcCodeEAN8, "123456789", csNone, "EAN8 : Invalid barcode length."},
        {bcCodeEAN13, "12a", csNone, "12a : Barcode must be numeric."},
        {bcCodeEAN13, " 123 ", csNone, " 123  : Barcode must be numeric."},
        {bcCode93, "abc", csNone, "abc : Code_93 bad data."},
        {23, "1", csNone, "Wrong barcode type."},
        {-1, "1", csNone, "Wrong barcode type."},
        {bcCodeEAN128C, "12x", csModulo10, "'x' is not a valid integer value"},
    };
    for (const TCase& c : cases) EXPECT_EQ(failure(c.Type, c.Text, c.Cs), c.Message) << c.Text;
}

TEST(BarcodeSymbologiesTest, ElementWidthsFromModuleAndRatio) {
    struct TCase {
        int Module;
        double Ratio;
        std::array<int32_t, 4> Widths;
    } cases[] = {{1, 2.0, {1, 2, 3, 4}}, {1, 2.5, {1, 2, 3, 4}},   {1, 2.6, {1, 3, 4, 6}},
                 {2, 2.0, {2, 4, 6, 8}}, {3, 2.5, {3, 8, 12, 16}}, {1, 3.5, {1, 4, 6, 8}}};
    for (const TCase& c : cases) {
        SetElementWidths(c.Module, c.Ratio);
        EXPECT_EQ(ElementWidths, c.Widths) << c.Module << " " << c.Ratio;
    }
}

TEST(BarcodeSymbologiesTest, RatioClampedPerSymbology) {
    struct TCase {
        int Type;
        double Ratio;
        double Used;
    } cases[] = {{bcCodeEAN13, 1.5, 2.0}, {bcCodeEAN13, 3.5, 3.0}, {bcCode_2_5_matrix, 2.0, 2.25},
                 {bcCode128B, 1.5, 1.5},  {bcCode93, 4.0, 4.0},    {bcCodeCodabar, 5.0, 3.0}};
    for (const TCase& c : cases) EXPECT_EQ(encode(c.Type, "12", csNone, c.Ratio).Ratio, c.Used) << c.Type;
}

TEST(BarcodeSymbologiesTest, Code128) {
    // Odd C text gains a leading zero; the display shows the data as encoded.
    const TEncoded c = encode(bcCode128C, "12345");
    EXPECT_EQ(c.Display, "012345");
    // start C, 01, 23, 45, check (105 + 1*1 + 23*2 + 45*3) mod 103 = 81, stop
    EXPECT_EQ(c.Elements, WidthsToElements("211232"
                                           "222122"
                                           "312131"
                                           "113123"
                                           "121142"
                                           "2331112"));
    // Every symbol is 11 modules, the stop 13.
    EXPECT_EQ(modules(c.Elements), 11 * 5 + 13);
    // EAN-128 puts FNC1 after the start and appends the GS1 check digit with the option.
    const TEncoded ean = encode(bcCodeEAN128C, "1234", csModulo10);
    EXPECT_EQ(ean.Display, "012348");
    EXPECT_EQ(ean.Elements.substr(6, 6), WidthsToElements("411131"));
    // Characters outside set A become spaces; lower case is in set B.
    EXPECT_EQ(encode(bcCode128A, "a").Elements, encode(bcCode128A, " ").Elements);
    EXPECT_NE(encode(bcCode128B, "a").Elements, encode(bcCode128B, " ").Elements);
}

TEST(BarcodeSymbologiesTest, AddOnsAndUpc) {
    // The five-digit add-on "12345": check digit 1, parity row of 1 letters 2..6 = "EoEoo".
    EXPECT_EQ(AppendSupplementCheckDigit("123450"), "123451");
    const TEncoded five = encode(bcCodeUPC_Supp5, "12345", csModulo10);
    EXPECT_EQ(five.Display, "123451");
    // 'E' (set G) for digit 1 is set R read backwards: "6160" -> "0616".
    EXPECT_EQ(five.Elements,
              "506"
              "0616"
              "05"
              "1516"
              "05"
              "0535"
              "05"
              "0526"
              "05"
              "0625");
    const TEncoded two = encode(bcCodeUPC_Supp2, "34", csModulo10);  // 34 mod 4 = 2: "Eo"
    EXPECT_EQ(two.Elements,
              "506"
              "0535"
              "05"
              "0526");
    EXPECT_EQ(two.Display, "349");
    const TEncoded upca = encode(bcCodeUPC_A, "03600029145", csModulo10);
    EXPECT_EQ(upca.Display, "036000291452");
    EXPECT_EQ(modules(upca.Elements), 95);
    const TEncoded e0 = encode(bcCodeUPC_E0, "123456", csModulo10);
    EXPECT_EQ(e0.Display, "0123457");
    EXPECT_EQ(modules(e0.Elements), 51);
}

TEST(BarcodeSymbologiesTest, OtherSymbologies) {
    // Interleaved: an odd last digit is ignored.
    EXPECT_EQ(encode(bcCode_2_5_interleaved, "123").Elements, encode(bcCode_2_5_interleaved, "12").Elements);
    // Code 39: start and stop only for an empty text; lower case vanishes, not so in the extended set.
    EXPECT_EQ(encode(bcCode39, "").Elements,
              "5150606050"
              "515060605");
    EXPECT_EQ(encode(bcCode39, "aB").Elements, encode(bcCode39, "B").Elements);
    EXPECT_EQ(encode(bcCode39Extended, "a").Elements, encode(bcCode39, "+A").Elements);
    // Code 39 check character: (10 + 11 + 12) mod 43 = 33 -> 'X'.
    EXPECT_EQ(encode(bcCode39, "ABC", csModulo10).Elements, encode(bcCode39, "ABCX").Elements);
    // Code 93: "TEST93" has the check characters "+6" (C = 41, K = 6).
    EXPECT_EQ(encode(bcCode93, "TEST93").Elements.substr(6 * 7, 12), WidthsToElements("113121121311"));
    EXPECT_EQ(encode(bcCode93Extended, "a").Elements, encode(bcCode93, "}A").Elements);
    // MSI "1234": odd digits 1 + 3, even digits 24 doubled 48 -> 12; (12 + 4) mod 10 = 6 -> check 4.
    EXPECT_EQ(encode(bcCodeMSI, "1234").Elements,
              "60"
              "51515160"
              "51516051"
              "51516060"
              "51605151"
              "51605151"
              "515");
    EXPECT_EQ(encode(bcCodePostNet, "01").Elements,
              "51"
              "5151A1A1A1"
              "A1A1A15151"
              "5");
    EXPECT_EQ(encode(bcCodeEAN8, "123456789", csModulo10).Elements, encode(bcCodeEAN8, "34567890").Elements);
}

TEST(BarcodeSymbologiesTest, TablesAreWellFormed) {
    // Every Code 128 symbol is 11 modules wide: a wrong digit in the table shows here before any scan.
    for (int v = 0; v < 100; ++v) {
        const std::string pair{char('0' + v / 10), char('0' + v % 10)};
        EXPECT_EQ(modules(encode(bcCode128C, pair).Elements), 11 * 3 + 13) << pair;
    }
    // Code 93 symbols are 9 modules wide: start, one character, two checks, stop with its bar.
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"))
        EXPECT_EQ(modules(encode(bcCode93, std::string(1, c)).Elements), 9 * 4 + 10) << c;
    EXPECT_EQ(BarTypeName(bcCodeEAN13), "EAN13");
    EXPECT_EQ(BarTypeName(bcCodeCodabar), "Codebar");
    EXPECT_EQ(DigitSum(0), 0);
    EXPECT_EQ(DigitSum(-5), 0);
    EXPECT_EQ(DigitSum(987), 24);
    EXPECT_EQ(PadLeftZeros(3, "12345"), "12345");
}

}  // namespace
