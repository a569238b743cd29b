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
#include <cstddef>
#include <exception>
#include <vector>

#include "datasources/LoadEffects.h"
#include "datasources/SampleReader.h"

namespace qor {

class TLoadWorkers;

// Appends the samples of one channel (request.ConnectionNumber, request.ChannelNumber) of opened file
// request.FileRow to buffer request.BufferIndex. request.TypeCode is the connection's type code (it picks
// the 16-bit records and their byte order in format 32); for bit channels of the formats 32, 33 and 68 the
// channel's connection is looked up by request.ConnectionIndex. The block index of a file is read once per
// load generation (SampleBlocks.h).
void ReadChannelSamplesV32(const TSampleReadRequest& request);

// One channel of a read of several channels from one file, and what its read leaves for the caller.
struct TChannelReadV32 {
    TSampleReadRequest Request;
    TLoadEffects* Effects = nullptr;  // where its damage marks are kept (LoadEffects.h); null: made at once
    std::exception_ptr Failure;       // what ended its read early (out of memory)
};

// Reads several channels of one opened file (every request names the same row, each its own buffer) as
// ReadChannelSamplesV32 reads each, on the workers by one of two roads (TBlockReadRoad below); each
// channel's blocks are decoded in index order, and both roads leave the same samples. A failure ends only
// that channel's read and is kept in its Failure.
void ReadChannelsV32(std::vector<TChannelReadV32>& reads, TLoadWorkers& workers);

// How the blocks of several channels of one file are read: in groups of neighbouring channels (each
// group one task that reads its blocks in runs on its own; taken for a file in the system's cache with
// enough channels for groups of four or more, two groups a thread), in pieces (the file cut by bytes, each
// piece one task that reads the blocks of every channel in runs and decodes each block to the place in its
// buffer where a full block before it leaves it; taken for a file in the system's cache with fewer float
// channels), or in runs of all channels in file order (one pass over the file in large reads; every other
// file). Every road leaves the same samples; tests take each road for every file.
enum class TBlockReadRoad : uint8_t { Chosen, ChannelGroups, InRuns, InPieces };
void SetBlockReadRoad(TBlockReadRoad road);

// The most bytes of a window (the ring of runs holds two) and of a run read with one call (0: the usual
// sizes, 8 MB and 256 KB). Tests make them small, so that a small file is passed in many runs.
void SetBlockReadSizes(size_t windowBytes, size_t runBytes);

}  // namespace qor
