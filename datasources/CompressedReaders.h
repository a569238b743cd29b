#pragma once
// Sample readers of the compressed data formats 70, 86 and 88: every channel's samples of a file are one
// zlib series found through the file's index (datasources/CompressedIndex.h).
//
// Series of formats 70 and 86: one zlib stream of exactly the entry's length; inflated, one IEEE single
// per sample for number and bit channels, Len bytes per sample for text channels.
// Series of format 88: a 28-byte head of three value runs (count i32, value single, three times) and the
// length C (i32) of the zlib stream that follows it (0: none); the samples are the runs' values followed
// by the inflated singles (text channels: the stream alone).
//
// Placement: into an empty buffer the first sample goes to index round(StartOffsetMs / PeriodMs) (halves
// to even), the indexes before it holding 0; into a buffer that holds samples (an earlier file) the new
// ones are appended. Numbers are scaled as (raw - Offset) x Gain unless Offset is 0 and Gain 1.
//
// Damage (a trailer or index that does not fit the file, a series that cannot be read whole, a stream that
// does not inflate or inflates beyond what its length allows, a NaN sample) is logged once and marks the
// file with its ".bad" marker; a damaged series adds nothing, what was read before it stays.
#include "datasources/SampleReader.h"

namespace qor {

// Formats 70 and 86.
void ReadChannelSamplesV70(const TSampleReadRequest& request);
// Format 88.
void ReadChannelSamplesV88(const TSampleReadRequest& request);

// The same reads with their result: false when a series did not inflate (nothing of this file was then
// added), true otherwise, also when nothing was read.
bool ReadCompressedChannelV70(const TSampleReadRequest& request);
bool ReadCompressedChannelV88(const TSampleReadRequest& request);

}  // namespace qor
