/*
 * Provides the lookups and appends by which the import reads and grows its copies of the
 * connections, channels and logicals. The lists are 1-based, with 0 as the answer for not found or
 * full, and their vectors are longer than the counts, so the counts decide what is in use. An
 * append may move the elements of the list it grows, which ends the validity of references into
 * that list.
 */
#include "formula/dov/DovWork.h"

#include <cstdarg>
#include <cstdio>

namespace qor {

namespace {
// Lists grow by this much more than needed, so a series of appends does not resize the vector each
// time.
constexpr size_t kChannelSpare = 2000;
constexpr size_t kLogicalSpare = 1000;
constexpr size_t kConnectionSpare = 100;
}  // namespace

int16_t FindWorkConnection(const TDovWork& work, int32_t number) {
    const TConfiguration& configuration = work.Configuration;
    // The second condition guards against a count that is larger than the list behind it.
    for (int32_t i = 1;
         i <= configuration.ConnectionCount && static_cast<size_t>(i) < configuration.Connections.size(); ++i)
        if (configuration.Connections[static_cast<size_t>(i)].Number == number)
            return static_cast<int16_t>(i);
    return 0;
}

// For -1 the logicals are searched directly, so signals not yet mirrored into the
// pseudo-connection are found too.
int16_t FindWorkChannelByName(const TDovWork& work, int32_t number, std::string_view name) {
    const std::string wanted = NormalizeSignalName(name);
    // An empty name would otherwise match the first channel without a name.
    if (wanted.empty() || number < -1) return 0;
    if (number == -1) {
        for (int32_t n = 1; n <= work.LogicalCount && static_cast<size_t>(n) < work.Logicals.size(); ++n)
            if (NormalizeSignalName(work.Logicals[static_cast<size_t>(n)].Name) == wanted)
                return static_cast<int16_t>(n);
        return 0;
    }
    return FindDovPassChannel(work, number, name, 0, 0);
}

// The suffix is added after normalising: pass 2 of 3 ends in "-2", while a pass count of 0 or 1
// leaves the plain name.
std::string BuildDovPassName(std::string_view text, int k, int passCount) {
    std::string name = NormalizeSignalName(text);
    if (passCount > 1) name += "-" + std::to_string(k);
    return name;
}

// Searches channels even for number -1, so a logical is found here only once it has a channel.
int16_t FindDovPassChannel(const TDovWork& work, int32_t number, std::string_view text, int k,
                           int passCount) {
    const std::string wanted = BuildDovPassName(text, k, passCount);
    const TConfiguration& configuration = work.Configuration;
    for (int32_t i = 1;
         i <= configuration.ConnectionCount && static_cast<size_t>(i) < configuration.Connections.size();
         ++i) {
        const TConnection& connection = configuration.Connections[static_cast<size_t>(i)];
        // The search goes on after a connection without a match, since several connections may
        // share a number.
        if (connection.Number != number) continue;
        for (int32_t ch = 1;
             ch <= connection.ChannelCount && static_cast<size_t>(ch) < connection.Channels.size(); ++ch)
            if (NormalizeSignalName(connection.Channels[static_cast<size_t>(ch)].Name) == wanted)
                return static_cast<int16_t>(ch);
    }
    return 0;
}

int16_t FindOrAddConnectionByNumber(TDovWork& work, int32_t number) {
    if (const int16_t found = FindWorkConnection(work, number); found > 0) return found;
    TConfiguration& configuration = work.Configuration;
    if (number != -1 || configuration.ConnectionCount >= INT16_MAX) return 0;
    const int32_t index = ++configuration.ConnectionCount;
    if (configuration.Connections.size() <= static_cast<size_t>(index))
        configuration.Connections.resize(static_cast<size_t>(index) + kConnectionSpare);
    TConnection& connection = work.connection(index);
    connection = TConnection{};
    connection.Number = -1;
    connection.Kind = kLogicalsConnectionKind;
    connection.PeriodMs = configuration.BasePeriodMs;
    connection.Note = "Logicals";
    // Only the unused slot 0, as channels are numbered from 1.
    connection.Channels.resize(1);
    return static_cast<int16_t>(index);
}

int16_t AppendWorkChannel(TDovWork& work, int16_t connectionIndex) {
    TConnection& connection = work.connection(connectionIndex);
    if (connection.ChannelCount >= kMaxDovChannels) return 0;
    // The limit tested above keeps this increment within int16_t.
    const int16_t channel = ++connection.ChannelCount;
    if (connection.Channels.size() <= static_cast<size_t>(channel))
        connection.Channels.resize(static_cast<size_t>(channel) + kChannelSpare);
    connection.Channels[static_cast<size_t>(channel)] = TChannelRecord{};
    return channel;
}

int32_t AppendWorkLogical(TDovWork& work) {
    if (work.LogicalCount >= kMaxDovChannels) return 0;
    const int32_t n = ++work.LogicalCount;
    if (work.Logicals.size() <= static_cast<size_t>(n))
        work.Logicals.resize(static_cast<size_t>(n) + kLogicalSpare);
    // The element may hold a record of an earlier, longer list: a new signal starts empty.
    work.Logicals[static_cast<size_t>(n)] = TLogical{};
    return n;
}

// "A" with "B" gives "A.B", and adding "B" again changes nothing. Where the cut has shortened the
// addition, the end no longer matches, but a repeated call is cut back to the same 63 characters.
std::string AppendDovNote(const std::string& note, const std::string& addition) {
    const std::string tail = "." + addition;
    if (note == addition) return note;
    if (note.size() >= tail.size() && note.compare(note.size() - tail.size(), tail.size(), tail) == 0)
        return note;
    return (note + tail).substr(0, kDovNoteWidth);
}

void LogDov(const TDovWork& work, const char* tag, int32_t code, const std::string& text) {
    WriteLogLine(true, tag, code, text, work.Memo);
}

std::string DovFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring call uses up its argument list, so it gets a copy and the original remains for
    // the writing call.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size includes the terminating null, which lands on the string's own terminator; a
    // negative length, a format error, gives an empty text.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace qor
