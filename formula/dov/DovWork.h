#pragma once
// What the DOV import works on: copies of the acquisition configuration and of the logical signals, which
// the import puts in place as a whole when it is done (the online threads read the published configuration
// and never see a table half changed), and the lookups of the import over those copies.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/LogicalSignalList.h"
#include "model/LogWriter.h"
#include "model/Systems.h"

namespace qor {

struct TDovWork {
    TConfiguration Configuration;
    std::vector<TLogical> Logicals;  // 1-based like LogicalSignals
    int32_t LogicalCount = 0;
    LogMemo* Memo = nullptr;  // also shown there when given

    TConnection& connection(int32_t index) { return Configuration.Connections[static_cast<size_t>(index)]; }
};

// Channel and logical-signal numbers the import creates stay within what a reference can name.
inline constexpr int32_t kMaxDovChannels = 30000;
// The kind code of the logical-signal pseudo-connection (connection number -1).
inline constexpr uint16_t kLogicalsConnectionKind = 25;

// Widths of the texts of channels and DOV records.
inline constexpr size_t kDovNameWidth = 160;
inline constexpr size_t kDovNoteWidth = 63;
inline constexpr size_t kDovUnitWidth = 12;
inline std::string DovCut(const std::string& text, size_t width) {
    return text.substr(0, width);
}

// Index of the first connection 1..ConnectionCount with that number; 0 when none.
int16_t FindWorkConnection(const TDovWork& work, int32_t number);
// The channel found by its NormalizeSignalName form: for number -1 among logical signals 1..LogicalCount
// (the logical's number), otherwise among the channels of every connection with that number; 0 for an
// empty name, a number below -1 or no match.
int16_t FindWorkChannelByName(const TDovWork& work, int32_t number, std::string_view name);
// The name a pass channel carries: the normalised text, followed by "-" and k when passCount is above 1.
std::string BuildDovPassName(std::string_view text, int k, int passCount);
// The first channel of the connections with that number whose normalised name equals BuildDovPassName;
// 0 when none.
int16_t FindDovPassChannel(const TDovWork& work, int32_t number, std::string_view text, int k, int passCount);
// Index of the connection with that number; for -1 the pseudo-connection "Logicals" is created when
// missing; 0 for any other missing number.
int16_t FindOrAddConnectionByNumber(TDovWork& work, int32_t number);
// A new empty channel at the end of the connection; 0 when the connection holds the most it may.
int16_t AppendWorkChannel(TDovWork& work, int16_t connectionIndex);
// A new empty logical signal after the last one; 0 when there are as many as a reference can name.
int32_t AppendWorkLogical(TDovWork& work);
// The text, then "." and the addition, cut to 63 characters; unchanged when it already ends so, so that
// importing again does not repeat a note.
std::string AppendDovNote(const std::string& note, const std::string& addition);
// One log line of the import to the daily log file (and the memo).
void LogDov(const TDovWork& work, const char* tag, int32_t code, const std::string& text);
// printf-style formatting of the log texts.
std::string DovFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qor
