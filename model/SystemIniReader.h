#pragma once
// Reading System.ini into the system settings (model/SystemSettings.h).
//
// The server's own parser decides the format, so this is a parser of the same kind, not an ini-file
// library: a key is found only at the very start of a line ("Key=" with nothing before it and no blank
// before the "="), anywhere in the text; sections play no part, and when a key stands twice the first one
// wins. Its value is the rest of the line, at most 255 characters, and most settings take only the text
// before the value's first comma, so that what follows is a comment.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qor {

// Reads System.ini in the program folder (ExeDir) whole into ConfigTextBuffer and parses it. A missing or
// unreadable file counts as empty: every setting then takes the value it gets for a missing key. The buffer
// keeps the text afterwards.
void ReadSystemIni();

// Reads every setting from ConfigTextBuffer, looking each key up over the positions start .. start+length-1.
// Resolves signal references against the Connections loaded at the time of the call.
void ParseSystemIni(int32_t start, int32_t length);

// Position just after the "=" of the first line of ConfigTextBuffer that begins with the key followed by
// "=", trying the line-feed positions start .. end; 0 when there is none. The value (up to the line's CR LF,
// at most 255 characters, cut at a zero byte) goes to value when given.
int32_t FindIniKeyInSection(int32_t start, int32_t end, std::string_view key, std::string* value);

// The text with every occurrence of each of the given texts removed in turn (case-sensitive); an empty
// text removes nothing.
std::string RemoveSubstrings(std::string_view text, std::initializer_list<std::string_view> parts);

}  // namespace qor
