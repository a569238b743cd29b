#pragma once
// The one road by which a text file comes into the program: imports, report job files, Config.csv, tag
// lists and DOV files all take their text from here (the ini files keep the line rules of their own reader).
//
// The bytes are decoded by what they show: UTF-8 with or without its byte-order mark, UTF-16LE and
// UTF-16BE with their mark or, without one, where the zero bytes of their plain characters show the byte
// order; anything else is taken as text of the language's code page. Decoded text goes to the code page the
// program stores its texts in (GBK for the Chinese languages, Windows-1252 otherwise); a character that code
// page cannot hold is stored as "?" and its line is noted, so that the user can be told which names
// changed. Bytes that no text holds (a NUL, or more than one control character in a hundred bytes) refuse
// the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ReadOpening.h"

namespace qor {

// Label keys of the texts below; %1, %2, ... as noted.
enum TTextInputKey : int {
    kTextInputNotTextKey = 810,      // %1: the file
    kTextInputEmptyKey = 837,        // %1: the file
    kTextInputFileFrameKey = 878,    // %1: the file, %2: what is wrong with it
    kTextInputUnreadableKey = 879,   // %1: the system's reason
    kTextInputChangedKey = 1170,     // %1: the file, %2: how many lines, %3: the first line, %4: its text
    kTextInputNotOfKindKey = 1171,   // %1: the file, %2: the first lines that could not be read
};

enum class TTextInputStatus : uint8_t { Read, Unreadable, Empty, NotText };
enum class TTextEncoding : uint8_t { CodePage, Utf8, Utf16Le, Utf16Be };

// A line whose characters the stored code page could not all hold.
struct TChangedTextLine {
    size_t Line = 0;   // counted from 1
    std::string Text;  // as stored, with "?" in place of what was lost
};

struct TTextInput {
    std::string Text;  // in the stored code page, without a byte-order mark
    TTextEncoding Encoding = TTextEncoding::CodePage;
    bool HadMark = false;
    size_t ChangedLineCount = 0;
    std::vector<TChangedTextLine> FirstChangedLines;  // the first few of them
    // Unreadable: why the one opening for reading did not open it (missing, a folder, not a file, refused by
    // the system with its errno).
    TReadOpeningStatus Opening = TReadOpeningStatus::Opened;
    int Error = 0;
};

// The file read by the one opening for reading (platform/ReadOpening.h) and decoded as above, for the
// language (0..3) whose code page the text is stored in.
TTextInputStatus ReadTextInput(const std::string& fileName, TTextInput& input);
TTextInputStatus ReadTextInput(const std::string& fileName, TTextInput& input, int lang);
// The bytes of the file by the one opening (an empty file too): Read, or Unreadable with input's Opening
// and Error telling why.
TTextInputStatus ReadTextInputBytes(const std::string& fileName, std::string& bytes, TTextInput& input);
// The same for bytes already read.
TTextInputStatus DecodeTextInput(std::string bytes, TTextInput& input, int lang);
// A file whose lines are file names (a report job): decoded as above, but the text is kept as the system
// spells names (UTF-8), whatever the shown language; text of the code page is taken from the language's.
TTextInputStatus ReadTextInputAsFileNames(const std::string& fileName, TTextInput& input, int lang);

// Whether decoded bytes are text: no NUL, and besides TAB, LF, VT, FF, CR and the end mark SUB of old
// editors at most one control character in a hundred bytes.
bool IsTextBytes(std::string_view bytes);

// The lines of a text: each ends at CR LF, LF or CR alike. A text that ends with a line end has no empty
// line after it; a last line without an end counts unless `endedOnly` (formats whose last line counts only
// when it is ended).
std::vector<std::string_view> SplitTextLines(std::string_view text, bool endedOnly = false);

// Every CR that no LF follows becomes LF: for the readers that find their lines by the line feed (the
// length and the places of the text stay as they are).
void LoneCarriageReturnsToLineFeeds(std::string& text);

// The text that refuses a file that did not read (status other than Read), from the text table in the
// chosen language, naming the file.
std::string TextInputRefusal(TTextInputStatus status, const std::string& fileName, const TTextInput& input);
// The text that tells which lines lost characters the stored code page lacks; empty when none did.
std::string TextInputChangedNotice(const std::string& fileName, const TTextInput& input);

}  // namespace qor
