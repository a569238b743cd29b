#pragma once
// The checks of the editors' number fields: a field takes only what its stored field can hold, and a
// refused entry gets a message that names the field and what it allows (nothing is changed silently).
#include <string>

namespace qor {

struct TNumberRule {
    double Min = 0;
    double Max = 0;
    bool Integer = false;       // decimal, or hexadecimal with "0x"
    bool EmptyAllowed = false;  // an empty field stores 0
};

// The single-precision range of the float fields of a channel record.
TNumberRule FloatFieldRule();

// Empty when the text (trimmed) is a number within the rule; otherwise the message naming the field by
// its label, the text and the range.
std::string NumberFieldRefusal(const std::string& label, const std::string& text, const TNumberRule& rule);

// Empty for an empty text or four numbers 0..255 separated by "." (not all 255, which the configuration
// reader takes for no address); otherwise the message.
std::string Ipv4FieldRefusal(const std::string& label, const std::string& text);

}  // namespace qor
