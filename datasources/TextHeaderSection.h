#pragma once
// The connection section of the text-header formats 18, 19 and 20: keyword lines that name the modules
// (connections), the groups and the channels. The header text is scanned position by position; a key is
// recognised wherever it starts, and reading its value moves the scan behind the value's line.
#include <cstddef>
#include <string>
#include <string_view>

#include "datasources/DataFileInfo.h"
#include "datasources/FileConfiguration.h"

namespace qor {

// The value of a key: the text from keyPosition + keyLength to the next line end (CR LF or a lone LF, not
// included); scanPosition moves behind the line end. Without a line end before the last two characters of
// the buffer the value is empty and scanPosition stays.
std::string ReadHeaderValue(std::string_view buffer, size_t keyPosition, size_t keyLength,
                            size_t& scanPosition);

// The trimmed text up to its first blank; empty for a blank or empty text.
std::string FirstWord(std::string_view text);

// The connection number that a format 19/20 channel id names: below FFFFFF the id shifted right by 6;
// otherwise bits 16..27, plus 4096 when bit 28 is set.
int32_t ConnectionNumberFromChannelId(uint32_t id);

// Canonical type of a format 18 "$QOR_Typ:" value ("STRING80" -> "STRING"; unknown names -> "REAL").
std::string Format18TypeName(std::string_view value);

// Reads the modules and channels of a format 18, 19 or 20 header text into the table. False (with the
// reason) when the header breaks a model limit: more than 30,000 channels in one module or more modules
// than a connection count can hold. Everything else a header holds is read tolerantly.
bool ReadTextHeaderSection(TDataFileFormat format, std::string_view header, TFileConfiguration& out,
                           std::string& problem);

}  // namespace qor
