#pragma once
// The one check of every number and address field of every window (WindowNumberFields.h reads a window's
// fields through it). Every such field has a rule: what its stored field can hold (whole numbers, double or single precision, an IPv4 address) and the range its
// meaning allows. A text the rule refuses gets a message that names the field and the range; nothing is
// rounded, clamped or cut silently. The hints beside the fields show the same range (NumberRangeText).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qor {

// The property (true) of an edit the rule reads, for the tools that look for the number fields of a window.
inline constexpr char kNumberRuleProperty[] = "qorNumberRule";

enum class TNumberKind : unsigned char {
    Whole,    // decimal digits (with "0x" hexadecimal where the rule allows it)
    Real,     // stored in double precision
    Single,   // stored in single precision: beyond its range, or so close to 0 that it would be stored as 0,
              // is refused
    Address,  // an IPv4 address of four numbers 0..255
};

// How 0 stands to the range: inside it as any number, accepted besides it (a "0 = off" field whose other
// values begin above 0), or refused (0 would be read back as another value).
enum class TZeroRule : unsigned char { InRange, Also, Never };

struct TNumberRule {
    TNumberKind Kind = TNumberKind::Whole;
    double Min = 0;
    double Max = 0;
    bool EmptyAllowed = false;  // an empty field stores 0 (or no address)
    TZeroRule Zero = TZeroRule::InRange;
    bool Hex = false;         // a whole number may be written "0x..."
    bool HexDigits = false;   // the digits are hexadecimal, with or without "0x" (the bounds are shown so)
    bool DashSuffix = false;  // an address may end in "-" and a number, as the configuration reader allows
    size_t MaxChars = 0;      // the stored text keeps this many characters (0: any); a longer one is cut
    std::vector<std::string> Prefixes;  // texts that may stand before the number ("%MW"), in any case

    bool operator==(const TNumberRule&) const = default;
};

TNumberRule WholeRule(double min, double max);
TNumberRule RealRule(double min, double max);
// The whole single-precision range, or the part of it from min to max.
TNumberRule SingleRule();
TNumberRule SingleRule(double min, double max);
TNumberRule AddressRule();
// The rule with an empty text accepted.
TNumberRule Optional(TNumberRule rule);

// True with the value of a text the rule accepts (0 for an accepted empty text); false otherwise.
bool ReadNumberField(const std::string& text, const TNumberRule& rule, double& value);

// The text as a refusal quotes it: its first kRefusalQuoteChars characters, "..." after them where it is
// longer (a message box keeps its size whatever was typed). The text is cut at a character's end.
inline constexpr size_t kRefusalQuoteChars = 40;
std::string RefusalQuote(const std::string& text);

// Empty when the text (trimmed) is accepted; otherwise the message naming the field by its label, the text
// and the range.
std::string NumberFieldRefusal(const std::string& label, const std::string& text, const TNumberRule& rule);
// The same for a field that showed `shown`: a text left as it was shown is never refused, so that a value a
// file held is kept as it stands - unless the field's rule changed since (`sameRule` false: another field the
// rule follows, such as the style or the kind, was changed), when the text is checked by its new rule.
std::string ChangedFieldRefusal(const std::string& label, const std::string& text, const std::string& shown,
                                const TNumberRule& rule, bool sameRule = true);

// What Enter leaves in a field: `normal`, the field's normal form of the text, where the rule accepts the
// text and the normal form stores the same value; the text as typed otherwise, so that Enter never turns a
// text the field cannot hold into one it can (Ok names it), nor changes the value typed.
std::string EnterFieldText(const std::string& text, const std::string& normal, const TNumberRule& rule);

// A window's number field as typed: the caption that names it, its text and its rule.
struct TTypedNumber {
    std::string Label;
    std::string Text;
    TNumberRule Rule;
    // What the field showed when the window opened, where a value held before may lie outside the rule:
    // left as shown, it is kept (ChangedFieldRefusal).
    std::optional<std::string> Shown = std::nullopt;
};
struct TTypedRefusal {
    size_t Field = 0;     // index of the refused field among those checked
    std::string Message;  // NumberFieldRefusal's message; empty when every field is accepted
    explicit operator bool() const { return !Message.empty(); }
};
// A window's OK: the first field (in the order given) that its rule refuses. A window stores nothing while
// this names a field; it shows the message and puts the focus there.
TTypedRefusal FirstNumberRefusal(const std::vector<TTypedNumber>& fields);
// The value of a text FirstNumberRefusal accepted (0 for an accepted empty text).
double AcceptedNumber(const std::string& text, const TNumberRule& rule);
// The value of a text a window's OK let through, where the window's logic reads it: read as the rule reads
// its kind whatever the range (and, for a single, whatever digits its form claims), so that a text left as
// shown (a value held before, outside the range, or in a form of more digits than a single holds) keeps the
// value it shows. 0 for an empty text or one the rule cannot read. Code beside a window reads what the
// window hands it so, never with a lenient conversion.
double TypedNumber(const std::string& text, const TNumberRule& rule);

// What OK stores from a field that showed `shown`, the window's form of the value `held`: `held` where the
// text (trimmed) is still that form - a form may show fewer digits than the value has, or a range cut for
// showing - so that OK without an edit changes nothing; the typed text's value (TypedNumber) otherwise, in
// single precision for a Single rule, as it is stored. A field shown empty holds no value to keep. Every window that shows a kept number in a form of its own
// reads its OK through this (TNumberEdits::keptValue for the edits it holds).
double KeptNumber(const std::string& text, const std::string& shown, double held, const TNumberRule& rule);
// Whether KeptNumber keeps the held value: the text (trimmed) is the form shown, and that form is not empty.
// For a value kept in other units than the field shows (seconds shown, milliseconds kept).
bool LeftAsShown(const std::string& text, const std::string& shown);

// The range as the hints show it: "15 ~ 1080", "0, 10 ~ 60000"; empty for an address.
std::string NumberRangeText(const TNumberRule& rule);

}  // namespace qor
