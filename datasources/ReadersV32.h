#pragma once
// The sample reader of the binary data formats 32, 33, 68 and 80: finds the channel's entries in the file's
// block index (SampleBlocks.h), reads their run-length blocks in index order and appends the samples to the
// curve buffer: CurveValues for numbers and bits (bits as 0 or 1), CurveStrings for texts, with SampleCount,
// DataMax and DataMin of the buffer.
//
// Damage (an index that does not fit the file, a block count beyond the form's limit, a block that
// overlaps the next block of the signal or lies outside the sample area, an offset listed twice, a NaN
// sample) is logged and the file marked once with ".bad" (DamagedFile.h); a damaged block is skipped and
// the blocks after it are still read. A NaN sample is stored as 0.
#include "datasources/SampleReader.h"

namespace qor {

// Appends the samples of one channel (request.ConnectionNumber, request.ChannelNumber) of opened file
// request.FileRow to buffer request.BufferIndex. request.TypeCode is the connection's type code (it picks
// the 16-bit records and their byte order in format 32); for bit channels of the formats 32, 33 and 68 the
// channel's connection is looked up by request.ConnectionIndex. The block index of a file is read once per
// load generation (SampleBlocks.h); the read buffers are kept per thread and reused.
void ReadChannelSamplesV32(const TSampleReadRequest& request);

}  // namespace qor
