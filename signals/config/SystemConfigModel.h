#pragma once
// The rules of the System.ini editor that tests reach without its window: the clamps and normal forms in
// which the editor stores what the user typed, the trigger comparison box, the duplicate Modbus address
// check and the names given to unnamed channels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// "Time length" in minutes as typed, stored in milliseconds: 1..480 minutes.
int32_t StoredTimeLengthMs(std::string_view minutesText);
// "Days of history data": 15..1080.
int32_t StoredHistoryDays(std::string_view text);
// Free disk space in GB: 20..5000.
int32_t StoredFreeSpace(std::string_view text);
// "Database cycle": the 16-bit value, then above 60000 becomes 60000, 1..9 become 10, 0 stays 0.
uint16_t StoredDatabaseCycle(std::string_view text);

// The trigger comparison box: items ">", "=", "<"; the item a stored code shows (1 and above ">", 0 "=",
// below 0 "<") and the code an item stores. An unchanged item keeps a stored code, so a trigger that is
// off (-2) stays off.
int TriggerItemOfCode(int16_t code);
int16_t TriggerCodeOfItem(int item, int16_t storedCode);

// "%d.%d.%d.%d" of the first four "."-fields, each read as an integer (missing ones 0).
std::string NormalizedDottedQuad(std::string_view text);
// A file-copy source: the first five ","-fields, trimmed, joined by "," (missing ones empty).
std::string NormalizedFileCopySource(std::string_view text);

// The duplicate Modbus addresses of the configuration: groups of lines "%d, %d, %s" (connection number,
// channel number, address without "%", lower-cased and trimmed), each group led by the first channel of
// its address. Empty addresses are never listed.
std::vector<std::string> ModbusDuplicateLines();
// Names every channel whose trimmed name is empty "Con%dCH%d"; returns how many were named.
int ReplaceEmptyChannelNames();

}  // namespace qor

namespace qor {

// The parts of a database connection string that the data-link dialog asks for.
struct TDataLinkFields {
    std::string Provider;
    std::string DataSource;
    std::string UserName;
    std::string Password;
    std::string InitialCatalog;
};
// "Provider=...;Data Source=...;..." with the parts that are not empty; ";" and "=" inside a value are
// quoted with double quotes.
std::string ComposeConnectionString(const TDataLinkFields& fields);

}  // namespace qor
