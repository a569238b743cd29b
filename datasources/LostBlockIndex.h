#pragma once
// The block index of a format-80 file whose end is missing (cut short, or still being written: the index
// is written last). Its full sample blocks lie in the order the data-file writer wrote them: a signal's
// block goes to the file at the frame that no longer fits it (the frame's time: connections of other
// periods fill at their own pace), the signals of one time in connection and channel order. A full block says
// its kind by its record count (3000 numbers, 7500 bits, 300 texts) and, by the run counts of its records,
// how many frames it holds; replaying the writer with these gives each block its signal.
//
// Without the index the replay is certain only where the signals of a kind fill their blocks at one pace
// (every block of the kind holds as many frames): then the earliest signal to fill is the one that wrote.
// A kind whose blocks hold different numbers of frames cannot be told apart: its signals stay empty and
// are counted, never filled with another signal's samples. A block cut by the end of the file is left.
#include <cstdint>
#include <vector>

#include "datasources/OpenedDataFiles.h"

namespace qor {

struct TLostIndexRebuild {
    bool Rebuilt = false;         // the file's section was read and its whole blocks walked
    std::vector<uint8_t> Index;   // descrambled, in the writer's layout of the index
    int64_t BlocksEnd = 0;        // where the last whole block ends: every placed block lies before
    int32_t UnplacedSignals = 0;  // signals of a kind whose blocks cannot be told apart
};

// Replays the writer over the whole blocks of the file (format 80 only).
TLostIndexRebuild RebuildLostBlockIndex(const TOpenedDataFile& file);

}  // namespace qor
