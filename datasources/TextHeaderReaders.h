#pragma once
// Sample readers of the text-header formats 18, 19 and 20. The header text (DataFileHeaderTexts of the
// file's ListIndex) names each channel by "beginchannel:" and its id and tells where its samples lie in
// "channel_offset:". Neither format is scrambled.
//
// Format 18: "num:" samples of one fixed width by the channel's Type, contiguous at the file offset
// "channel_offset:"; the channel's key is connection number x 65536 + channel number.
// Formats 19 and 20: run-length records in a chain of blocks (6-byte head: u16 record count, at most 3072,
// and the u32 offset of the next block, 0 ending the chain); the key is the channel's ChannelId. Format 20
// codes the first block's offset as "O" and 16 hexadecimal digits (DecodeBlockAddress, with the record
// forms of the chain blocks in datasources/SampleBlocks.h).
//
// A damaged block, a chain that comes back to a block it has read, more samples than the file can hold, or
// a NaN sample marks the file once with its ".bad" marker and one log line; the samples read before stay.
#include <cstdint>

#include "datasources/SampleReader.h"

namespace qor {

void ReadChannelSamplesV18(const TSampleReadRequest& request);
// Formats 19 and 20.
void ReadChannelSamplesV19(const TSampleReadRequest& request);

// The least size the opened file of `row` (format 18, 19 or 20) must have to hold what its header says:
// the end of the furthest sample array (18), or of the furthest block its channels' chains reach (19 and
// 20; a block beyond the end counts with its head). A file shorter than this ends early.
int64_t TextFormatSamplesEnd(int16_t row);

}  // namespace qor
