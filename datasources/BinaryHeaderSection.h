#pragma once
// The connection section of the binary data formats: connection records, each followed by its channel
// records, in the layout of the file's format (32, 33, 68/70, the old layout of 80/86/88 marked "ENTR",
// and the current layout of 80/86/88 in versions 1, 2 and older).
#include <cstdint>
#include <string>

#include "datasources/DataFileInfo.h"
#include "datasources/FileConfiguration.h"

namespace qor {

// Reads the section of an open binary data file whose fixed header gives connectionCount connections.
// False (with the reason) when the section is damaged: a record that is not there in whole, a negative
// connection count, or a channel count outside 0..30,000. Formats without a section (30, 69) give an empty
// table. Nothing is read past the file's end, and no memory is taken for records the file cannot hold.
// sectionEnd, when given, gets the file offset just after the section (where the samples begin).
bool ReadBinaryHeaderSection(TDataFileFormat format, int32_t handle, int32_t connectionCount,
                             TFileConfiguration& out, std::string& problem, int64_t* sectionEnd = nullptr);

// Where the connection section of a binary file starts: 66 for the current layout of 80, 86 and 88
// (bytes 66..69 not "ENTR"), 30 otherwise.
int64_t BinarySectionStart(TDataFileFormat format, int32_t handle);

}  // namespace qor
