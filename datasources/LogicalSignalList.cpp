/*
 * Holds the shared list of logical signals with its count, and brings signal names into the form
 * in which they are compared.
 */
#include "datasources/LogicalSignalList.h"

#include <algorithm>

namespace qor {

std::vector<TLogical> LogicalSignals;
int32_t LogicalSignalCount = 0;

std::string NormalizeSignalName(std::string_view text) {
    std::string name(text);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Trimmed of characters of code 32 and below, as every text of the program.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto first = std::find_if_not(name.begin(), name.end(), isBlank);
    const auto last = std::find_if_not(name.rbegin(), name.rend(), isBlank).base();
    name = first < last ? std::string(first, last) : std::string();
    // Done after the trimming, so a ":" at either end leaves a blank that stays: ":a" gives " a".
    for (char& c : name)
        if (c == ':') c = ' ';
    // Each round halves a run of blanks, rounding up (5, 3, 2, 1), so six rounds bring up to 64
    // blanks down to one.
    for (int round = 0; round < 6; ++round) {
        std::string reduced;
        reduced.reserve(name.size());
        for (size_t i = 0; i < name.size(); ++i) {
            reduced += name[i];
            if (name[i] == ' ' && i + 1 < name.size() && name[i + 1] == ' ') ++i;  // "  " -> " "
        }
        name.swap(reduced);
    }
    return name;
}

}  // namespace qor
