#pragma once
// The logical (formula) signals as the data sources see them. The formula engine owns them: it loads them
// from Logicals.ini into LogicalSignals and keeps LogicalSignalCount; the lookups here only read their
// names. Declared at this level so that the channel lookups and the curve loader need nothing above it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct TLogical {
    std::string Name;
    std::string Expression;
};

extern std::vector<TLogical> LogicalSignals;  // 1-based, entry 0 unused
extern int32_t LogicalSignalCount;

// The form in which signal names are compared: A..Z lower-cased, trimmed (codes 32 and below), ":" turned
// into a blank, then six rounds of reducing two blanks to one.
std::string NormalizeSignalName(std::string_view text);

}  // namespace qor
