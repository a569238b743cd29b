#pragma once
// Positioned reads from an open data file (a file descriptor held in TOpenedDataFile::Handle). Reads never
// move a shared file position, so that several readers may use one handle one after another without
// seeking.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ReadOpening.h"

namespace qor {

// True for a handle that names an open file (neither 0 nor -1).
bool IsOpenDataFileHandle(int32_t handle);

// Opens a file for reading when it exists (other programs may go on reading and writing it); -1 when it
// cannot be opened, with the true reason in *refusal (when given).
int32_t OpenDataFileForReading(const std::string& fileName, TReadOpening* refusal = nullptr);

// Closes a handle that names an open file; errors of the close are ignored.
void CloseDataFileHandle(int32_t handle);

// Size of the open file in bytes; -1 when it cannot be taken.
int64_t DataFileSize(int32_t handle);

// Reads up to count bytes from the offset into out, fewer at the end of the file; returns the number of
// bytes read (0 on an error, a negative offset or an invalid handle).
size_t ReadDataFileAt(int32_t handle, int64_t offset, void* out, size_t count);

// True when the byte at the offset is in the system's file cache, so that reading it waits for no disk;
// false when it is not, lies beyond the end, or the system cannot tell. Reads one byte, only from the cache.
bool DataFileByteCached(int32_t handle, int64_t offset);

// Reads exactly count bytes from the offset; false (out emptied) when fewer are there. The size is checked
// against the file before any memory is taken, so a count read from a damaged file cannot exhaust memory.
bool ReadDataFileBytes(int32_t handle, int64_t offset, size_t count, std::vector<uint8_t>& out);

}  // namespace qor
