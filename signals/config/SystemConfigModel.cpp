/*
 * Supplies the limits for numeric settings, converts settings between stored and edited form, and
 * runs two scans over the configuration held in memory. The rule functions and the text
 * conversions keep no state: each result depends on the arguments and on constants. The duplicate
 * scan and the channel naming both walk the global Connections from index 1, but only the naming
 * writes to it. Blank checks share one trimming helper, so a text of spaces and tabs counts as
 * empty throughout.
 */
#include "signals/config/SystemConfigModel.h"

#include <algorithm>
#include <unordered_map>

#include "model/ConnectionNumberBound.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"

namespace qor {

namespace {

constexpr double kMaxTimeLengthMinutes = 480;
constexpr double kMaxChannelNumber = 30000;
constexpr size_t kChannelNameWidth = 160;

std::string trimmedText(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Reduces an address to the form in which two spellings compare equal: percent signs go, ASCII
// capitals become lower case, and the ends are trimmed last, so "% MW10" and "mw10" both give
// "mw10". Blanks inside the address stay and still tell addresses apart.
std::string modbusKey(const std::string& address) {
    std::string key;
    for (char c : address)
        if (c != '%') key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return trimmedText(key);
}

}  // namespace

TNumberRule TimeLengthMinutesRule() {
    return WholeRule(1, kMaxTimeLengthMinutes);
}

TNumberRule HistoryDaysRule() {
    return WholeRule(15, 1080);
}

TNumberRule FreeSpaceRule() {
    return WholeRule(20, 5000);
}

// Zero is accepted besides the range 10 to 60000, so 0 passes while 5 does not.
TNumberRule DatabaseCycleRule() {
    TNumberRule rule = WholeRule(10, 60000);
    rule.Zero = TZeroRule::Also;
    return rule;
}

TNumberRule BasePeriodRule() {
    return RealRule(MinBasePeriodMs, MaxBasePeriodMs);
}

TNumberRule ConnectionNumberRule() {
    return WholeRule(0, kMaxConnectionNumber);
}

TNumberRule ChannelNumberRule() {
    return WholeRule(0, kMaxChannelNumber);
}

TNumberRule IpPortRule() {
    return WholeRule(0, 65535);
}

TNumberRule CloudSecondsRule() {
    return WholeRule(0, 32767);
}

int TriggerItemOfCode(int16_t code) {
    return code >= 1 ? 0 : code == 0 ? 1 : 2;
}

// Several codes share one item, so the stored code is kept while the item still matches it: a
// stored 5 shows as item 0 and comes back as 5, not 1. Only a changed item yields the plain code
// 1, 0 or -1.
int16_t TriggerCodeOfItem(int item, int16_t storedCode) {
    if (item == TriggerItemOfCode(storedCode)) return storedCode;
    return item == 0 ? 1 : item == 1 ? 0 : -1;
}

std::string NormalizedDottedQuad(std::string_view text) {
    std::string out;
    for (int field = 1; field <= 4; ++field) {
        if (field > 1) out += '.';
        out += std::to_string(SafeStrToInt(GetDelimitedField(text, field, ".")));
    }
    return out;
}

// Exactly five fields come out, joined by four commas; a sixth field is dropped.
std::string NormalizedFileCopySource(std::string_view text) {
    std::string out;
    for (int field = 1; field <= 5; ++field) {
        if (field > 1) out += ',';
        out += GetDelimitedField(text, field, ",");
    }
    return out;
}

std::vector<std::string> ModbusDuplicateLines() {
    struct TEntry {
        int32_t Connection;
        int16_t Channel;
        std::string Address;
    };
    std::vector<TEntry> entries;
    // The count is capped by the last valid index. An empty vector gives -1, so the loop does not
    // run.
    const int connections = std::min<int>(ConnectionCount, static_cast<int>(Connections.size()) - 1);
    for (int i = 1; i <= connections; ++i) {
        const TConnection& connection = Connections[i];
        const int channels =
            std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
        for (int j = 1; j <= channels; ++j)
            entries.push_back(
                {connection.Number, static_cast<int16_t>(j), modbusKey(connection.Channels[j].ModbusAdr)});
    }
    // One pass groups the entries by address in list order; groups are listed in the order of their first
    // entry.
    std::unordered_map<std::string, std::vector<size_t>> groups;
    // Pointers to the map's keys stay valid when it rehashes, and they preserve the first-seen
    // order that an unordered map would lose.
    std::vector<const std::string*> order;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (entries[k].Address.empty()) continue;
        auto [it, added] = groups.try_emplace(entries[k].Address);
        if (added) order.push_back(&it->first);
        it->second.push_back(k);
    }
    std::vector<std::string> lines;
    for (const std::string* address : order) {
        const std::vector<size_t>& members = groups[*address];
        if (members.size() < 2) continue;
        // With "%MW10" on channel 2 and "mw10" on channel 5 of connection 1, the lines are "1, 2,
        // mw10" and "1, 5, mw10": the compared form is printed, not the original spelling.
        for (size_t k : members)
            lines.push_back(std::to_string(entries[k].Connection) + ", " +
                            std::to_string(entries[k].Channel) + ", " + entries[k].Address);
    }
    return lines;
}

int ReplaceEmptyChannelNames() {
    int named = 0;
    const int connections = std::min<int>(ConnectionCount, static_cast<int>(Connections.size()) - 1);
    for (int i = 1; i <= connections; ++i) {
        TConnection& connection = Connections[i];
        const int channels =
            std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
        for (int j = 1; j <= channels; ++j) {
            std::string& name = connection.Channels[j].Name;
            if (!trimmedText(name).empty()) continue;
            // The name uses the connection's Number, not its index, so channel 12 of connection
            // number 3 becomes "Con3CH12".
            name = ("Con" + std::to_string(connection.Number) + "CH" + std::to_string(j))
                       .substr(0, kChannelNameWidth);
            ++named;
        }
    }
    return named;
}

}  // namespace qor

namespace qor {

// Joins the filled fields in a fixed order and leaves out blank ones with their keys, so no stray
// separator appears.
std::string ComposeConnectionString(const TDataLinkFields& fields) {
    const std::pair<const char*, const std::string*> parts[] = {{"Provider", &fields.Provider},
                                                                {"Password", &fields.Password},
                                                                {"User ID", &fields.UserName},
                                                                {"Initial Catalog", &fields.InitialCatalog},
                                                                {"Data Source", &fields.DataSource}};
    std::string text;
    for (const auto& [key, value] : parts) {
        const std::string trimmed = trimmedText(*value);
        if (trimmed.empty()) continue;
        if (!text.empty()) text += ';';
        // A semicolon would end the pair and an equals sign could be read as a key separator, so
        // such values are quoted: the source "a;b" gives Data Source="a;b".
        const bool quoted = trimmed.find_first_of(";=") != std::string::npos;
        text += std::string(key) + "=" + (quoted ? "\"" + trimmed + "\"" : trimmed);
    }
    return text;
}

}  // namespace qor
