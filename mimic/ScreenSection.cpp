/*
 * Turns the text of a screen file section into values: comma lists into trimmed fields, and
 * binding keys into a TBoundValue.
 */
#include "mimic/ScreenSection.h"

#include "model/Systems.h"

namespace qor {

std::vector<std::string> SplitScreenList(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string field = text.substr(start, end - start);
        const size_t first = field.find_first_not_of(" \t");
        const size_t last = field.find_last_not_of(" \t");
        // A blank field is kept as an empty string so later fields hold their index: "a, ,b,"
        // gives "a", "", "b".
        fields.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first + 1));
        start = end + 1;
    }
    return fields;
}

void ReadBindingKeys(const TScreenSection& r, TBoundValue& b) {
    b.Port = r.integer("Port", 0);
    // Derived from the port just read, so Port must be set first.
    b.ConnectionNo = FindConnectionIndex(b.Port);
    b.Channel = static_cast<int16_t>(r.integer("Channel", 0));
    b.Pos = r.integer("Pos", 0);
    b.VarLen = static_cast<uint8_t>(r.integer("VarLen", 0));
    b.Bit = static_cast<uint8_t>(r.integer("Bit", 0));
    b.chType = static_cast<uint8_t>(r.integer("chType", 0));
    // Missing keys here keep what b already holds, unlike the zeros above.
    b.offset = r.real("offset", b.offset);
    b.factor = r.real("factor", b.factor);
    b.dec = static_cast<uint8_t>(r.integer("dec", b.dec));
}

}  // namespace qor
