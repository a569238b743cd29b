#pragma once
// Opening data files: one file, several files in a row (mode 2: one shared configuration, the curves read
// from every file in turn) or several side by side (mode 3, compare: each file keeps its own connection
// table and groups). The opening reads every header, refuses the list when a file cannot be read, sorts
// the files by start time and publishes them in OpenedDataFiles with DataSourceMode.
#include <cstdint>
#include <string>
#include <string_view>

#include "datasources/MessageBoxHook.h"

namespace qor {

// 0 for the empty text, else the number of delimiter characters + 1.
int32_t CountDelimitedFields(std::string_view text, char delimiter);

// Opens the files of a ","-separated list (names trimmed). True when they are open and their connection
// sections read: the previously opened files are closed, the new ones published in OpenedDataFiles (rows
// ordered by start time), FileStartTime is the first row's start, Connections holds the first row's
// configuration, and DataSourceMode is 3 with compare, else 2. With rebuildGroups the signal groups are
// built again (and each row's own groups with compare).
//
// False, with everything published before left as it was (opened files, Connections, DataSourceMode,
// curve slots), when curves are being loaded or drawn (no message), when a file of the list cannot be
// opened, is not a data file, belongs to a newer format or has a damaged header (each reported), or when
// no file of the list has a format that can be read (files of the formats 30 and 69 are refused with a
// message). The files of the failed list are closed.
//
// A file that ends early (cut short, or still being written) is opened for what it holds, and a message
// names it and what is missing (DataFileEnd.h).
bool OpenDataFiles(TOwnerWindow owner, const std::string& fileList, bool compare, bool rebuildGroups = true);

// Whether OpenDataFiles would get past the files' headers: each file of the list can be opened, is a data
// file with a whole header, and at least one is of a format this program reads. What fails is reported as
// OpenDataFiles reports it; nothing published changes and the files are closed again. Asked before a
// command stops what runs (monitoring) for an opening.
bool DataFilesCanBeOpened(TOwnerWindow owner, const std::string& fileList);

}  // namespace qor
