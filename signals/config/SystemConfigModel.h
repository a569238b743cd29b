#pragma once
// The rules of the System.ini editor that tests reach without its window: the ranges of its number fields,
// the normal forms in which the editor stores what the user typed, the trigger comparison box, the duplicate
// Modbus address check and the names given to unnamed channels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/NumberFieldChecks.h"

namespace qor {

// The rules of the editor's number fields (the hints beside the first three show the same ranges).
TNumberRule TimeLengthMinutesRule();  // "Time length", minutes: 1..480
TNumberRule HistoryDaysRule();        // "Days of history data": 15..1080
TNumberRule FreeSpaceRule();          // free disk space in GB: 20..5000
TNumberRule DatabaseCycleRule();      // "Database cycle": 0 (off) or 10..60000
TNumberRule BasePeriodRule();         // the common base period in ms
TNumberRule ConnectionNumberRule();   // a connection number a setting refers to
TNumberRule ChannelNumberRule();      // a channel number a setting refers to (0: none)
TNumberRule IpPortRule();             // a TCP or UDP port
TNumberRule CloudSecondsRule();       // "CloudRT": seconds, 0 off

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
