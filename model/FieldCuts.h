#pragma once
// Texts stored into fields of a fixed width. A text longer than its field is cut at a whole character, and
// the cut is noted; so is a text that a writer had to change to store it (a comma, colon or line break
// made a blank). A save or import gathers what it changed in a TFieldChangeLog and tells it in one message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct TFieldChange {
    std::string Channel;  // "3:CH12", or empty where no channel was named
    std::string Field;    // the column caption of Config.csv ("Name", "Unit", "Field", ...)
    std::string Given;    // the text as it came
    std::string Kept;     // the text as stored
    bool Cut = false;     // cut to the width; else blanks took the place of characters
};

// Gathers the changes noted on this thread while it lives. A log opened inside another hands its changes
// to the outer one when it ends, so that a command tells them once.
class TFieldChangeLog {
public:
    TFieldChangeLog();
    ~TFieldChangeLog();
    TFieldChangeLog(const TFieldChangeLog&) = delete;
    TFieldChangeLog& operator=(const TFieldChangeLog&) = delete;

    const std::vector<TFieldChange>& Changes() const { return changes_; }
    // One text telling every change, in the chosen language; empty when nothing changed.
    std::string Message() const;

private:
    friend void NoteFieldChange(TFieldChange change);
    friend void NameFieldChannel(int32_t connectionNumber, int channelNumber);
    TFieldChangeLog* outer_;
    std::string channel_;
    std::vector<TFieldChange> changes_;
};

// Names the channel whose fields are stored next, for the changes noted after it (until the next call or
// the end of the log). Nothing happens without a log.
void NameFieldChannel(int32_t connectionNumber, int channelNumber);

// Notes a change into the innermost log of this thread; nothing happens without a log.
void NoteFieldChange(TFieldChange change);

// The text cut to at most `width` bytes at a character boundary (never half a double-byte character); a
// cut is noted under `field`. Every text stored into a field of a fixed width goes through here.
std::string CutToFieldWidth(std::string_view text, size_t width, std::string_view field);

// Notes that `given` was stored as `kept` in `field` (a writer's blanks), when the two differ.
void NoteFieldBlanks(std::string_view field, std::string_view given, std::string_view kept);

}  // namespace qor
