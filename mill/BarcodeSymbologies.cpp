/*
 * Turns text into a string of element characters: '0' to '3' are spaces, '5' to '8' bars and 'A'
 * to 'D' short bars, the place in the range being an index into ElementWidths. EncodeBarcode is
 * the way in: it limits the ratio, fills ElementWidths, checks numeric types and picks an encoder.
 * Code 128 and Code 93 are first built as digits of alternating bar and space widths, which
 * WidthsToElements converts. ElementWidths is one global table, so its values belong to the latest
 * call, and another encoding before drawing replaces them.
 */
#include "mill/BarcodeSymbologies.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qor {

// barType is used directly as the index, so the row order must match the type constants. The flag
// makes EncodeBarcode refuse text with a character other than 0 to 9.
const std::array<TBCdata, kBarTypeCount> SymbologyTable = {{
    {"Code25 interleaved", true},
    {"Code25 industrial", true},
    {"Code25 matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", false},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", false},
}};

std::array<int32_t, 4> ElementWidths = {1, 2, 3, 4};

namespace {

// EAN/UPC digit sets in element form.
const char* const kSetL[10] = {"2605", "1615", "1516", "0805", "0526",
                               "0625", "0508", "0706", "0607", "2506"};
// Set G is set R read backwards: "7150" gives "0517" for 0. Sets L and G start with a space and
// end with a bar, set R the other way round, so digits and guards keep alternating.
const char* const kSetG[10] = {"0517", "0616", "1606", "0535", "1705",
                               "0715", "3505", "1525", "2515", "1507"};
const char* const kSetR[10] = {"7150", "6160", "6061", "5350", "5071",
                               "5170", "5053", "5251", "5152", "7051"};
// The choice of sets in the left half spells the first EAN13 digit, which has no bars of its own:
// 'A' picks kSetL, 'B' picks kSetG.
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// 'E' stands for the reversed kSetR pattern and 'o' for kSetL. Each row starts with 'E', which
// lets EncodeUPCSupp5 skip that letter and use the other five.
const char* const kUpcEParity[10] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                     "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};
const char* const k2of5Weights[10] = {"00110", "10001", "01001", "11000", "00101",
                                      "10100", "01100", "00011", "10010", "01010"};

// Elements holds nine alternating elements from bar to bar, so the encoder must add a narrow space
// between characters. Check is the value summed for the check character.
struct TCode39Row {
    char Char;
    const char* Elements;
    int Check;
};
// '*' frames the symbol and shares Check 0 with '0'; the search for a check character meets '0'
// first because of the row order.
const TCode39Row kCode39[44] = {
    {'0', "505160605", 0},  {'1', "605150506", 1},  {'2', "506150506", 2},  {'3', "606150505", 3},
    {'4', "505160506", 4},  {'5', "605160505", 5},  {'6', "506160505", 6},  {'7', "505150606", 7},
    {'8', "605150605", 8},  {'9', "506150605", 9},  {'A', "605051506", 10}, {'B', "506051506", 11},
    {'C', "606051505", 12}, {'D', "505061506", 13}, {'E', "605061505", 14}, {'F', "506061505", 15},
    {'G', "505051606", 16}, {'H', "605051605", 17}, {'I', "506051605", 18}, {'J', "505061605", 19},
    {'K', "605050516", 20}, {'L', "506050516", 21}, {'M', "606050515", 22}, {'N', "505060516", 23},
    {'O', "605060515", 24}, {'P', "506060515", 25}, {'Q', "505050616", 26}, {'R', "605050615", 27},
    {'S', "506050615", 28}, {'T', "505060615", 29}, {'U', "615050506", 30}, {'V', "516050506", 31},
    {'W', "616050505", 32}, {'X', "515060506", 33}, {'Y', "615060505", 34}, {'Z', "516060505", 35},
    {'-', "515050606", 36}, {'.', "615050605", 37}, {' ', "516050605", 38}, {'*', "515060605", 0},
    {'$', "515151505", 39}, {'/', "515150515", 40}, {'+', "515051515", 41}, {'%', "505151515", 42},
};

// Full-ASCII forms of codes 0..127 in Code 39 (shifts '$', '%', '/', '+') and in Code 93 (shifts written
// '[' for ($), ']' for (%), '{' for (/) and '}' for (+)).
std::string fullAscii(int code, char dollar, char percent, char slash, char plus, bool code93) {
    auto two = [](char shift, char c) { return std::string{shift, c}; };
    if (code == 0) return two(percent, 'U');
    if (code >= 1 && code <= 26) return two(dollar, static_cast<char>('A' + code - 1));
    if (code >= 27 && code <= 31) return two(percent, static_cast<char>('A' + code - 27));
    if (code == ' ') return " ";
    // Code 93 has its own patterns for '-' and '.', so this test must come before the 33 to 47
    // range, which would turn '-' into the slash shift and 'M'.
    if (code93 && (code == '-' || code == '.')) return std::string(1, static_cast<char>(code));
    if (code >= 33 && code <= 47) return two(slash, static_cast<char>('A' + code - 33));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    if (code == ':') return two(slash, 'Z');
    if (code >= ';' && code <= '?') return two(percent, static_cast<char>('F' + code - ';'));
    if (code == '@') return two(percent, 'V');
    if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code));
    if (code >= '[' && code <= '_') return two(percent, static_cast<char>('K' + code - '['));
    if (code == '`') return two(percent, 'W');
    if (code >= 'a' && code <= 'z') return two(plus, static_cast<char>('A' + code - 'a'));
    if (code >= '{' && code <= '~') return two(percent, static_cast<char>('P' + code - '{'));
    return two(percent, 'T');  // DEL
}

// Indexed by symbol value; 103 to 105 are the start symbols. A row has six widths, an even number,
// which keeps bars on even positions when rows are joined.
const char* const kCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232",
};
constexpr const char* kCode128Stop = "2331112";

// The position of a character is its value in the check sums, 10 for 'A', and its row in kCode93.
// The last four are the shift characters that fullAscii writes.
const char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
const char* const kCode93[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};

const char* const kPostNet[10] = {"5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
                                  "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1"};

struct TCodabarRow {
    char Char;
    const char* Elements;
};
// Seven elements from bar to bar; the encoder adds the narrow gap. Rows 'A' and 'B' must stay,
// since EncodeCodabar uses their patterns without a null test.
const TCodabarRow kCodabar[20] = {
    {'0', "5050516"}, {'1', "5050615"}, {'2', "5051506"}, {'3', "6150505"}, {'4', "5060515"},
    {'5', "6050515"}, {'6', "5150506"}, {'7', "5150605"}, {'8', "5160505"}, {'9', "6051505"},
    {'-', "5051605"}, {'$', "5061505"}, {':', "6050606"}, {'/', "6060506"}, {'.', "6060605"},
    {'+', "5060606"}, {'A', "5061515"}, {'B', "5151506"}, {'C', "5051516"}, {'D', "5051615"},
};

// A non-digit counts as 0: the encoders may be called without the numeric check of EncodeBarcode.
int digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The string-to-integer conversion of the check digits: a text that is not a whole number in the 32-bit
// range is refused with the conversion's own message.
int64_t toInteger(const std::string& text) {
    const auto refuse = [&]() { return BarcodeError("'" + text + "' is not a valid integer value"); };
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) throw refuse();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') throw refuse();
        value = value * 10 + digit(text[i]);
        // Testing inside the loop keeps the 64-bit value from overflowing on long input. One above
        // the 32-bit maximum passes here because -2147483648 is valid; the last test refuses
        // +2147483648.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) throw refuse();
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        throw refuse();
    return value;
}

// Set G of a digit: its set R pattern read backwards.
std::string reversed(const char* s) {
    const std::string forward(s);
    return std::string(forward.rbegin(), forward.rend());
}

// The check digit of the GS1 modulo-10 sum (the last character of CheckDigitModulo10).
char gs1CheckDigit(const std::string& text) {
    return CheckDigitModulo10(text).back();
}

int32_t roundHalfEven(double v) {
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    // Written as a negated range test so that NaN fails it too and gives 0, as values outside 32
    // bits do; converting those would be undefined.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return 0;
    return static_cast<int32_t>(r);
}

std::string upcEPattern(const std::string& digits6, const char* row, bool swapped) {
    std::string elements = "505";
    for (int i = 0; i < 6; ++i) {
        const bool even = (row[i] == 'E') != swapped;
        const int d = digit(digits6[static_cast<size_t>(i)]);
        elements += even ? reversed(kSetR[d]) : kSetL[d];
    }
    return elements + "050505";
}

// The check digit gets no bars: it selects the row of kUpcEParity. Without the check option the
// seventh character is taken as it stands: "0123457" draws 012345 with row 7, "EoEoEo".
std::string encodeUPCE(const std::string& text, TCheckSum checkSum, std::string& displayText, bool swapped) {
    const std::string padded = PadLeftZeros(7, text);
    const std::string six = padded.substr(0, 6);
    char check = padded[6];
    if (checkSum == csModulo10) {
        check = gs1CheckDigit(six);
        displayText = six + check;
    }
    return upcEPattern(six, kUpcEParity[digit(check)], swapped);
}

}  // namespace

// The third and fourth widths come from the rounded wide width, not from module: module 2 and
// ratio 2.5 give 2, 5, 7 and 10, with 15 / 2 cut to 7. At ratio 2 the entries are 1, 2, 3 and 4
// modules.
void SetElementWidths(int32_t module, double ratio) {
    const int32_t w1 = roundHalfEven(module * ratio);
    ElementWidths = {module, w1, (3 * w1) / 2, 2 * w1};
}

std::string BarTypeName(int barType) {
    if (barType < 0 || barType >= kBarTypeCount) return std::string();
    return SymbologyTable[static_cast<size_t>(barType)].Name;
}

std::string ApplyCheckSum(TCheckSum kind, const std::string& text) {
    return kind == csModulo10 ? CheckDigitModulo10(text) : text;
}

// Weights 3 and 1 alternate from the right, so the last digit counts three times whatever the
// length. "1234567" sums to 60; the outer % 10 then turns 10 - 0 into 0 rather than 10. A
// character that is not a digit makes toInteger throw.
std::string CheckDigitModulo10(const std::string& text) {
    int64_t sum = 0;
    bool three = true;
    for (size_t i = text.size(); i-- > 0;) {
        sum += toInteger(std::string(1, text[i])) * (three ? 3 : 1);
        three = !three;
    }
    const int check = static_cast<int>((10 - sum % 10) % 10);
    return text + static_cast<char>('0' + check);
}

// The last character is a placeholder that gets replaced, so callers append one first. The weights
// are 3 and 9 from the right and the remainder is used directly: "123450" sums 15 + 36 + 9 + 18 +
// 3 = 81 and becomes "123451".
std::string AppendSupplementCheckDigit(const std::string& text) {
    const std::string rest = text.empty() ? text : text.substr(0, text.size() - 1);
    int64_t sum = 0;
    bool three = true;
    for (size_t i = rest.size(); i-- > 0;) {
        sum += toInteger(std::string(1, rest[i])) * (three ? 3 : 9);
        three = !three;
    }
    return rest + static_cast<char>('0' + sum % 10);
}

// Longer text comes back uncut, so callers that need a fixed length must test or cut it
// themselves.
std::string PadLeftZeros(size_t length, const std::string& text) {
    return text.size() >= length ? text : std::string(length - text.size(), '0') + text;
}

int32_t DigitSum(int64_t n) {
    int32_t sum = 0;
    for (; n > 0; n /= 10) sum += static_cast<int32_t>(n % 10);
    return sum;
}

// Even positions are bars and odd ones spaces: adding 4 turns '2' into '6', subtracting 1 turns it
// into '1', so "212222" becomes "606161". The widths must be '1' to '4' to stay inside the element
// alphabet.
std::string WidthsToElements(const std::string& widths) {
    std::string elements;
    elements.reserve(widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        elements += static_cast<char>(i % 2 == 0 ? widths[i] + 4 : widths[i] - 1);
    return elements;
}

// The first digit of a pair sets five bars and the second the five spaces that follow them: "12"
// gives "6051505061" between start and stop.
std::string Encode2of5Interleaved(const std::string& text) {
    std::string elements = "5050";
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const char* bars = k2of5Weights[digit(text[i])];
        const char* spaces = k2of5Weights[digit(text[i + 1])];
        for (int j = 0; j < 5; ++j) {
            elements += bars[j] == '1' ? '6' : '5';
            elements += spaces[j] == '1' ? '1' : '0';
        }
    }
    return elements + "605";
}

std::string Encode2of5Industrial(const std::string& text) {
    std::string elements = "606050";
    for (char c : text)
        for (const char* w = k2of5Weights[digit(c)]; *w; ++w) elements += *w == '1' ? "60" : "50";
    return elements + "605060";
}

// Three bars and two spaces carry the digit, and the narrow space added after them separates it
// from the next bar: 1 gives "605060". The '7' in the frame takes the third width.
std::string Encode2of5Matrix(const std::string& text) {
    std::string elements = "705050";
    for (char c : text) {
        const char* w = k2of5Weights[digit(c)];
        for (int j = 0; j < 5; ++j) {
            const bool wide = w[j] == '1';
            elements += j % 2 == 0 ? (wide ? '6' : '5') : (wide ? '1' : '0');
        }
        elements += '0';
    }
    return elements + "70505";
}

std::string EncodeCode39(const std::string& text, TCheckSum checkSum) {
    const auto find = [](char c) -> const TCode39Row* {
        for (const TCode39Row& row : kCode39)
            if (row.Char == c) return &row;
        return nullptr;
    };
    std::string elements = std::string(find('*')->Elements) + "0";
    int sum = 0;
    for (char c : text) {
        const TCode39Row* row = find(c);
        if (row == nullptr) continue;
        elements += std::string(row->Elements) + "0";
        sum += row->Check;
    }
    if (checkSum == csModulo10) {
        for (const TCode39Row& row : kCode39) {
            // The check character is the one with value sum % 43: "AB" gives 10 + 11 = 21, so 'L'
            // is added. It is drawn but not passed back for display.
            if (row.Check == sum % 43) {
                elements += std::string(row.Elements) + "0";
                break;
            }
        }
    }
    return elements + find('*')->Elements;
}

std::string EncodeCode39Extended(const std::string& text, TCheckSum checkSum) {
    std::string plain;
    // unsigned char keeps bytes above 127 from turning negative where char is signed, so the test
    // drops them before fullAscii sees them.
    for (unsigned char c : text)
        if (c <= 127) plain += fullAscii(c, '$', '%', '/', '+', false);
    return EncodeCode39(plain, checkSum);
}

// Builds start symbol, data, check symbol and stop as width digits. The start value enters the sum
// once and the values after it are weighted 1, 2, 3 and so on: "A" in set B gives 104 + 33 = 137,
// and 137 % 103 = 34 is the check symbol.
std::string EncodeCode128(int barType, const std::string& text, TCheckSum checkSum,
                          std::string& displayText) {
    const bool setA = barType == bcCode128A || barType == bcCodeEAN128A;
    const bool setC = barType == bcCode128C || barType == bcCodeEAN128C;
    const bool ean = barType >= bcCodeEAN128A && barType <= bcCodeEAN128C;
    const int start = setA ? 103 : setC ? 105 : 104;
    std::string widths = kCode128[start];
    int64_t sum = start;
    int64_t weight = 1;
    // Must be called in drawing order, since the weight grows with each call. value indexes
    // kCode128 without a range test.
    const auto add = [&](int value) {
        widths += kCode128[value];
        sum += value * weight;
        ++weight;
    };
    std::string data = text;
    if (ean) {
        add(102);  // FNC1
        if (checkSum == csModulo10) data = CheckDigitModulo10(data);
    }
    if (setC) {
        // A set C symbol holds two digits, so an odd length gets a leading zero: "123" becomes 01
        // and 23. Padding comes after the check digit is added, as that changes the length.
        if (data.size() % 2 != 0) data = "0" + data;
        for (size_t i = 0; i < data.size(); i += 2) {
            const std::string pair = data.substr(i, 2);
            int value = 0;
            // These letter pairs stand for the function values 100 to 102 and must start at an
            // even place in data. An unknown pair keeps value 0, drawn as 00.
            if (pair == "CB")
                value = 100;
            else if (pair == "CA")
                value = 101;
            else if (pair == "F1")
                value = 102;
            else if (pair[0] >= '0' && pair[0] <= '9' && pair[1] >= '0' && pair[1] <= '9')
                value = digit(pair[0]) * 10 + digit(pair[1]);
            add(value);
        }
    } else {
        // Set A holds space to '_', set B space to '~'; the function codes are reached through 195..202.
        const int lastPrintable = barType == bcCode128A ? 63 : 94;
        for (unsigned char c : data) {
            // A character that neither branch accepts keeps value 0, which is the space.
            int value = 0;
            if (c >= 195 && c <= 202)
                value = c - 100;
            else if (c >= 32 && c - 32 <= lastPrintable)
                value = c - 32;
            add(value);
        }
    }
    widths += kCode128[sum % 103];
    widths += kCode128Stop;
    // The shown text includes the check digit and leading zero added above.
    displayText = data;
    return WidthsToElements(widths);
}

std::string EncodeCode93(const std::string& text) {
    std::string widths = "111141";
    std::vector<int> values;
    for (char c : text) {
        // For '\0' strchr would find the closing zero of the table and give the value 47, one past
        // the last row of kCode93.
        const char* p = c == '\0' ? nullptr : std::strchr(kCode93Chars, c);
        if (p == nullptr) throw BarcodeError(text + " : Code_93 bad data.");
        values.push_back(static_cast<int>(p - kCode93Chars));
        widths += kCode93[values.back()];
    }
    int64_t c = 0, k = 0;
    const size_t n = values.size();
    // Weights run from 1 to 20 for c and 1 to 15 for k, then start over. k gives the last
    // character weight 2 because c, standing to its right, takes weight 1. "AB" gives c = 11 + 20
    // = 31 and k = 22 + 30 + 31 = 83, which is 36 after % 47.
    for (size_t i = 0; i < n; ++i) {  // i counts from the rightmost character
        const int v = values[n - 1 - i];
        c += v * static_cast<int64_t>(i % 20 + 1);
        k += v * static_cast<int64_t>((i + 1) % 15 + 1);
    }
    c %= 47;
    k = (k + c) % 47;
    widths += kCode93[c];
    widths += kCode93[k];
    widths += "1111411";
    return WidthsToElements(widths);
}

std::string EncodeCode93Extended(const std::string& text) {
    std::string plain;
    for (unsigned char c : text)
        if (c <= 127) plain += fullAscii(c, '[', ']', '{', '}', true);
    return EncodeCode93(plain);
}

// Appends a check digit without an option to leave it out. The digits at index 0, 2, 4 and so on
// are summed; the others form a number that is doubled and has its digits summed. "1234" gives 1 +
// 3 = 4, then 24 * 2 = 48 adds 12, and the total 16 makes the check digit 4.
std::string EncodeMSI(const std::string& text) {
    std::string elements = "60";
    const auto put = [&](int d) {
        for (int bit = 3; bit >= 0; --bit) elements += (d >> bit) & 1 ? "60" : "51";
    };
    int sum = 0;
    std::string evenDigits;
    for (size_t i = 0; i < text.size(); ++i) {
        put(digit(text[i]));
        if (i % 2 == 0)
            sum += digit(text[i]);
        else
            evenDigits += text[i];
    }
    // The digit sum of twice the number the even-position digits form, taken digit by digit so that a
    // long text cannot overflow.
    int doubled = 0;
    int carry = 0;
    // Long multiplication by 2 from the right: "79" gives 8, 5 and a last carry of 1, the digits
    // of 158.
    for (size_t i = evenDigits.size(); i-- > 0;) {
        const int d = digit(evenDigits[i]) * 2 + carry;
        doubled += d % 10;
        carry = d / 10;
    }
    doubled += carry;
    const int value = (doubled + sum) % 10;
    put(value > 0 ? 10 - value : 0);
    return elements + "515";
}

std::string EncodePostNet(const std::string& text) {
    std::string elements = "51";
    for (char c : text) elements += kPostNet[digit(c)];
    return elements + "5";
}

std::string EncodeCodabar(const std::string& text) {
    const auto find = [](char c) -> const char* {
        for (const TCodabarRow& row : kCodabar)
            if (row.Char == c) return row.Elements;
        return nullptr;
    };
    std::string elements = std::string(find('A')) + "0";
    // A character outside the set has no pattern: it is left out, like the other skipping symbologies.
    for (char c : text)
        if (const char* e = find(c)) elements += std::string(e) + "0";
    return elements + find('B');
}

std::string EncodeEAN8(const std::string& text, TCheckSum checkSum) {
    std::string digits;
    if (checkSum == csModulo10) {
        // With the check option the last seven digits are kept and the eighth is computed:
        // "1234567" becomes "12345670". Without it the text must bring eight itself, shorter text
        // being padded and longer text refused.
        digits = PadLeftZeros(7, text);
        digits = CheckDigitModulo10(digits.substr(digits.size() - 7));
    } else {
        digits = PadLeftZeros(8, text);
    }
    if (digits.size() != 8) throw BarcodeError("EAN8 : Invalid barcode length.");
    std::string elements = "505";
    for (int i = 0; i < 4; ++i) elements += kSetL[digit(digits[static_cast<size_t>(i)])];
    elements += "05050";
    for (int i = 4; i < 8; ++i) elements += kSetR[digit(digits[static_cast<size_t>(i)])];
    return elements + "505";
}

std::string EncodeEAN13(const std::string& text, TCheckSum checkSum) {
    // With the check option up to twelve digits are accepted; a thirteenth makes fourteen with the
    // check digit and throws below.
    const std::string digits =
        checkSum == csModulo10 ? CheckDigitModulo10(PadLeftZeros(12, text)) : PadLeftZeros(13, text);
    if (digits.size() != 13) throw BarcodeError("EAN13 : Invalid barcode length.");
    const char* parity = kEan13Parity[digit(digits[0])];
    std::string elements = "505";
    // Digit 0 has set the parity, so drawing starts at digit 1: a leading 3 gives "AABBBA", sets
    // L, L, G, G, G, L.
    for (int i = 1; i <= 6; ++i) {
        const int d = digit(digits[static_cast<size_t>(i)]);
        elements += parity[i - 1] == 'A' ? kSetL[d] : kSetG[d];
    }
    elements += "05050";
    for (int i = 7; i <= 12; ++i) elements += kSetR[digit(digits[static_cast<size_t>(i)])];
    return elements + "505";
}

std::string EncodeUPCA(const std::string& text, TCheckSum checkSum, std::string& displayText) {
    // With the check option the eleven data digits are padded as eleven, so that a text typed without
    // its check digit keeps all of its own digits.
    std::string digits = PadLeftZeros(checkSum == csModulo10 ? 11 : 12, text);
    if (checkSum == csModulo10) {
        // Cutting to eleven drops a typed check digit and computes it anew: "123456789019" becomes
        // "123456789012".
        digits = CheckDigitModulo10(digits.substr(0, 11));
        displayText = digits;
    }
    std::string elements = "505";
    for (int i = 0; i < 6; ++i) elements += kSetL[digit(digits[static_cast<size_t>(i)])];
    elements += "05050";
    for (int i = 6; i < 12; ++i) elements += kSetR[digit(digits[static_cast<size_t>(i)])];
    return elements + "505";
}

std::string EncodeUPCE0(const std::string& text, TCheckSum checkSum, std::string& displayText) {
    return encodeUPCE(text, checkSum, displayText, false);
}

std::string EncodeUPCE1(const std::string& text, TCheckSum checkSum, std::string& displayText) {
    return encodeUPCE(text, checkSum, displayText, true);
}

std::string EncodeUPCSupp2(const std::string& text, TCheckSum checkSum, std::string& displayText) {
    const std::string digits = PadLeftZeros(2, text);
    static const char* const kParity[4] = {"oo", "oE", "Eo", "EE"};
    // The value modulo 4 picks the sets, so the pattern confirms the digits: "07" gives 3, "EE".
    const char* parity = kParity[toInteger(digits) % 4];
    if (checkSum == csModulo10) {
        const std::string five = digits.substr(0, 5);
        displayText = five + AppendSupplementCheckDigit(five + "0").back();
    }
    const auto set = [&](int i) {
        const int d = digit(digits[static_cast<size_t>(i)]);
        return parity[i] == 'E' ? reversed(kSetR[d]) : std::string(kSetL[d]);
    };
    return "506" + set(0) + "05" + set(1);
}

std::string EncodeUPCSupp5(const std::string& text, TCheckSum checkSum, std::string& displayText) {
    const std::string digits = PadLeftZeros(5, text);
    const std::string five = digits.substr(0, 5);
    const char check = AppendSupplementCheckDigit(five + "0").back();
    // Five digits need five letters, so the leading 'E' is skipped: "12345" has check digit 1, row
    // "EEoEoo", leaving "EoEoo".
    const char* parity = kUpcEParity[digit(check)] + 1;
    if (checkSum == csModulo10) displayText = five + check;
    std::string elements = "506";
    for (int i = 0; i < 5; ++i) {
        if (i > 0) elements += "05";
        const int d = digit(five[static_cast<size_t>(i)]);
        elements += parity[i] == 'E' ? reversed(kSetR[d]) : std::string(kSetL[d]);
    }
    return elements;
}

// ratio is an in-out value: the caller gets back the limited one that ElementWidths was computed
// from. Not all encoders write displayText, so callers should fill it beforehand, as
// DrawBarcodeImage does with the plain text.
void EncodeBarcode(int barType, const std::string& text, int32_t module, double& ratio, TCheckSum checkSum,
                   std::string& displayText, std::string& elements) {
    // The symbologies that draw with two widths only have a usable ratio of 2 to 3.
    const bool clamped = (barType >= bcCode_2_5_interleaved && barType <= bcCode39Extended) ||
                         (barType >= bcCodeCodabar && barType <= bcCodeUPC_Supp5);
    // The range tests above rely on the order of the type constants. A ratio of 5 becomes 3; the
    // matrix type has its own lower limit, so 2 becomes 2.25 there.
    if (clamped) {
        const double low = barType == bcCode_2_5_matrix ? 2.25 : 2.0;
        if (ratio < low) ratio = low;
        if (ratio > 3.0) ratio = 3.0;
    }
    // Runs before the text is checked, so ElementWidths has changed even when the call then
    // throws.
    SetElementWidths(module, ratio);
    // The bounds test guards the table index; an unknown type goes on to the default case and
    // throws there. Empty text passes the loop.
    if (barType >= 0 && barType < kBarTypeCount && SymbologyTable[static_cast<size_t>(barType)].NumericOnly) {
        for (char c : text)
            if (c < '0' || c > '9') throw BarcodeError(text + " : Barcode must be numeric.");
    }
    switch (barType) {
        case bcCode_2_5_interleaved:
            elements = Encode2of5Interleaved(text);
            break;
        case bcCode_2_5_industrial:
            elements = Encode2of5Industrial(text);
            break;
        case bcCode_2_5_matrix:
            elements = Encode2of5Matrix(text);
            break;
        case bcCode39:
            elements = EncodeCode39(text, checkSum);
            break;
        case bcCode39Extended:
            elements = EncodeCode39Extended(text, checkSum);
            break;
        case bcCode128A:
        case bcCode128B:
        case bcCode128C:
        case bcCodeEAN128A:
        case bcCodeEAN128B:
        case bcCodeEAN128C:
            elements = EncodeCode128(barType, text, checkSum, displayText);
            break;
        case bcCode93:
            elements = EncodeCode93(text);
            break;
        case bcCode93Extended:
            elements = EncodeCode93Extended(text);
            break;
        case bcCodeMSI:
            elements = EncodeMSI(text);
            break;
        case bcCodePostNet:
            elements = EncodePostNet(text);
            break;
        case bcCodeCodabar:
            elements = EncodeCodabar(text);
            break;
        case bcCodeEAN8:
            elements = EncodeEAN8(text, checkSum);
            break;
        case bcCodeEAN13:
            elements = EncodeEAN13(text, checkSum);
            break;
        case bcCodeUPC_A:
            elements = EncodeUPCA(text, checkSum, displayText);
            break;
        case bcCodeUPC_E0:
            elements = EncodeUPCE0(text, checkSum, displayText);
            break;
        case bcCodeUPC_E1:
            elements = EncodeUPCE1(text, checkSum, displayText);
            break;
        case bcCodeUPC_Supp2:
            elements = EncodeUPCSupp2(text, checkSum, displayText);
            break;
        case bcCodeUPC_Supp5:
            elements = EncodeUPCSupp5(text, checkSum, displayText);
            break;
        default:
            throw BarcodeError("Wrong barcode type.");
    }
}

}  // namespace qor
