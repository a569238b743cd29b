/*
 * Checks an address text by counting its dots, then reading each of four fields as an integer from
 * a copy in which "-" has become ".".
 */
#include "model/Ipv4Text.h"

#include <algorithm>
#include <string>

#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

bool IsValidIPv4(std::string_view text) {
    if (std::count(text.begin(), text.end(), '.') != 3) return false;
    std::string dotted(text);
    std::replace(dotted.begin(), dotted.end(), '-', '.');
    bool allBroadcast = true;
    for (int field = 1; field <= 4; ++field) {
        const int32_t value = SafeStrToInt(GetDelimitedField(dotted, field, "."));
        if (value < 0 || value > 255) return false;
        if (value != 255) allBroadcast = false;
    }
    return !allBroadcast;
}

}  // namespace qor
