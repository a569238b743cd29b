#pragma once
// Linear barcodes: a text and a symbology become an element string, one character per bar or space:
// '0'..'3' spaces of width w0..w3, '5'..'8' full bars, 'A'..'D' short bars (the lower two fifths of the
// bar height). The four widths are set from the module width and the wide-to-narrow ratio by every
// encoding; an element string is measured and drawn with the widths of the encoding that produced it.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qor {

enum TBarType : int {
    bcCode_2_5_interleaved,
    bcCode_2_5_industrial,
    bcCode_2_5_matrix,
    bcCode39,
    bcCode39Extended,
    bcCode128A,
    bcCode128B,
    bcCode128C,
    bcCode93,
    bcCode93Extended,
    bcCodeMSI,
    bcCodePostNet,
    bcCodeCodabar,
    bcCodeEAN8,
    bcCodeEAN13,
    bcCodeUPC_A,
    bcCodeUPC_E0,
    bcCodeUPC_E1,
    bcCodeUPC_Supp2,
    bcCodeUPC_Supp5,
    bcCodeEAN128A,
    bcCodeEAN128B,
    bcCodeEAN128C,
};
constexpr int kBarTypeCount = 23;

enum TCheckSum : int { csNone, csModulo10 };
enum TOrientation : int { toLeftRight, toRightLeft, toTopBottom, toBottomTop };
enum TTextShow : int { tsNone, tsBarCode, tsBarType, tsBoth };
enum TTextPosition : int { tpTopLeft, tpTopRight, tpTopCenter, tpBottomLeft, tpBottomRight, tpBottomCenter };

struct TBCdata {
    const char* Name;
    bool NumericOnly;
};
extern const std::array<TBCdata, kBarTypeCount> SymbologyTable;

// Every failure of an encoding; what() is the message shown to the user.
class BarcodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// w0..w3 in pixels, set by every encoding. Held wider than a byte so that a large module or ratio cannot
// wrap to a negative width.
extern std::array<int32_t, 4> ElementWidths;
void SetElementWidths(int32_t module, double ratio);

// The single entry: clamps the ratio (in the caller's variable), sets the element widths, checks the
// characters of numeric-only symbologies and runs the symbology's encoder. displayText arrives holding the
// caller's text and is replaced only by the symbologies that show something else.
void EncodeBarcode(int barType, const std::string& text, int32_t module, double& ratio, TCheckSum checkSum,
                   std::string& displayText, std::string& elements);

std::string BarTypeName(int barType);
std::string ApplyCheckSum(TCheckSum kind, const std::string& text);
std::string CheckDigitModulo10(const std::string& text);
std::string AppendSupplementCheckDigit(const std::string& text);
std::string PadLeftZeros(size_t length, const std::string& text);
int32_t DigitSum(int64_t n);
// Width digits '1'..'4' (bar first, alternating) into element characters.
std::string WidthsToElements(const std::string& widths);

// The encoders; the display text is written only by those that change it.
std::string Encode2of5Interleaved(const std::string& text);
std::string Encode2of5Industrial(const std::string& text);
std::string Encode2of5Matrix(const std::string& text);
std::string EncodeCode39(const std::string& text, TCheckSum checkSum);
std::string EncodeCode39Extended(const std::string& text, TCheckSum checkSum);
std::string EncodeCode128(int barType, const std::string& text, TCheckSum checkSum, std::string& displayText);
std::string EncodeCode93(const std::string& text);
std::string EncodeCode93Extended(const std::string& text);
std::string EncodeMSI(const std::string& text);
std::string EncodePostNet(const std::string& text);
std::string EncodeCodabar(const std::string& text);
std::string EncodeEAN8(const std::string& text, TCheckSum checkSum);
std::string EncodeEAN13(const std::string& text, TCheckSum checkSum);
std::string EncodeUPCA(const std::string& text, TCheckSum checkSum, std::string& displayText);
std::string EncodeUPCE0(const std::string& text, TCheckSum checkSum, std::string& displayText);
std::string EncodeUPCE1(const std::string& text, TCheckSum checkSum, std::string& displayText);
std::string EncodeUPCSupp2(const std::string& text, TCheckSum checkSum, std::string& displayText);
std::string EncodeUPCSupp5(const std::string& text, TCheckSum checkSum, std::string& displayText);

}  // namespace qor
