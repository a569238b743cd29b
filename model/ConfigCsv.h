#pragma once
// Reading Config.csv, the recording server's acquisition configuration in text form: one section per
// connection, whose name is the connection line, a caption line and one "CHn=" line per channel. The
// connection-line formatter lives here too, because the configuration writer and the signal trees share it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Systems.h"
#include "model/TextInput.h"

namespace qor {

// Bytes delivered by the last configuration file read.
extern int64_t ReadByteCount;

// Validation codes of a connection line.
inline constexpr int kHeaderValid = 0;
inline constexpr int kHeaderBadNumber = 1;
inline constexpr int kHeaderBadChannelCount = 2;
inline constexpr int kHeaderBadPeriod = 4;
inline constexpr int kHeaderBadKind = 6;

// Most connections one configuration holds.
inline constexpr int32_t kMaxConnections = 100;

// A message the load has for the user (a connection line that fails its checks, a connection beyond the
// hundredth, a connection whose frame cannot be laid out). The caller shows it; without a reporter the
// messages only go to the log.
using TConfigMessageReporter = std::function<void(const std::string& caption, const std::string& text)>;

// Reads the file into Connections and runs FinishConnectionSetup; true on success. A file that does not read
// as text (ReadTextInput), and one that is no Config.csv (ForeignConfigCsvLines), give false with the one
// message in LastErrorText, and change nothing.
bool LoadConfigCsv(const std::string& fileName, const TConfigMessageReporter& report = {});
// The text of a Config.csv as the reader takes it (ReadTextInput); a file that needed no conversion is
// taken byte for byte. ReadConfigCsvText: false with the refusal in LastErrorText; `changed` gets what
// TextInputChangedNotice tells.
TTextInputStatus ReadConfigCsvInput(const std::string& fileName, std::string& text, TTextInput& input);
bool ReadConfigCsvText(const std::string& fileName, std::string& text, std::string* changed = nullptr);
// The first lines (counted from 1) of a text that is no Config.csv: one in which no section is a valid
// connection or a system section. Empty for a text that is one.
struct TConfigCsvLayout;
std::vector<size_t> ForeignConfigCsvLines(std::string_view text, const TConfigCsvLayout& layout);

// 0 for a valid connection line, else the code of the last failing check (number, channel count, period,
// kind, in this order).
int ValidateConnectionHeader(std::string_view sectionName);
// The message of a non-zero validation code in the current language ("" for 0).
std::string ConnectionHeaderMessage(int code);

// Fills the connection from the 20 fields of the line, sizes its channel array to ChannelCount + 1 and gives
// the channels their defaults (CAN names and BYTE type for kind 41, REAL for an empty type, gain 1 for 0).
void ParseConnectionHeader(std::string_view line, TConnection& connection);

// Where the reader takes each part of a Config.csv text, as byte positions into it: the one scan that the
// reader reads by and that a save rewrites by, so that both take the same line for the same channel.
struct TConfigCsvChannelPlace {
    size_t Begin = 0;   // the "CH<n>=" the search found
    size_t Fields = 0;  // just after its "="
    size_t End = 0;     // the line end (CR or LF) or the end of the text
};
struct TConfigCsvSectionPlace {
    size_t LineStart = 0;  // the "["
    size_t NameEnd = 0;    // the "]" (the name may run over line ends, as the scan takes it)
    size_t BodyStart = 0;  // the line feed after the section line (or the end of the text)
    size_t BodyEnd = 0;    // the line feed before the next section line, or the end of the text
    std::string Name;
    int Code = kHeaderValid;  // ValidateConnectionHeader of the name
    int Connection = 0;       // the table entry read from it (1..100); 0: a section that is not read
    // 1-based, for channels 1..the connection line's count: the line each channel is read from; none: the
    // channel is not found and takes its defaults.
    std::vector<std::optional<TConfigCsvChannelPlace>> Channels;
};
struct TConfigCsvLayout {
    std::vector<TConfigCsvSectionPlace> Sections;  // every accepted section, in file order
    bool OverLimit = false;  // a valid connection section beyond the hundredth: it and all after are not read
    // The text with the commas of bracketed parts protected as the reader protects them (same length).
    std::string Protected;
};
TConfigCsvLayout ConfigCsvLayout(std::string_view text);

// The tokenizer of Config.csv lines, shared by the reader and by the save that rewrites single fields of
// a file, so that both see the same fields.
//
// A connection line (a section name) splits at every comma; the reader trims each field. The fields are
// views into `line`, untrimmed.
std::vector<std::string_view> SplitConnectionLine(std::string_view line);
// The fields of a channel line from the text after "CH<n>=" up to the line end (excluded): the first
// character is skipped (the writer puts a comma there), fields 1 to 47 end at a comma that is not inside a
// "[" ... "]" pair, and field 48 (Expressions) runs to the line end, commas included. At least one field
// (possibly empty); untrimmed views into `text`.
std::vector<std::string_view> SplitChannelFields(std::string_view text);

// The 20 fields of the connection line as the writer formats them (FormatConnectionLine joins them).
std::vector<std::string> ConnectionLineFields(const TConnection& connection);
// The connection line as the writer puts it between "[" and "]"; trailing empty fields are dropped.
std::string FormatConnectionLine(const TConnection& connection);
// "number:note".
std::string FormatConnectionRef(const TConnection& connection);

// The connections a Config.csv text holds as the reader takes them (valid connection lines, at most 100).
int CountConfigCsvConnections(const std::string& text);

// The connection numbers that more than one of connections 1..count use (an older file), ascending.
std::vector<int32_t> DuplicateConnectionNumbers(const std::vector<TConnection>& table, int count);

// The one-field readers of the connection line (fields counted from 1; trimmed; missing fields are empty).
int32_t ConnectionNumberField(std::string_view line);
int32_t ChannelCountField(std::string_view line);
double PeriodField(std::string_view line);
int32_t KindField(std::string_view line);
uint8_t SwapModeField(std::string_view line);
std::array<uint8_t, 4> Ipv4Field(std::string_view line, int field);

}  // namespace qor
