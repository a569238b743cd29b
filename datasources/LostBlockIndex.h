#pragma once
// The block index of a format-80 file whose end is missing (cut short, or still being written: the index
// is written last). Its full sample blocks lie in the order they filled, the signals interleaved; a full
// block says its kind by its record count (3000 numbers, 7500 bits, 300 texts) and nothing else of its
// signal. Block counts, run counts and the writer's order do not tell two signals of one kind apart: a
// signal that holds its value fills no block for a long while, so blocks A B C of three changing signals lie
// in the file exactly as blocks A A A of one changing signal beside two steady ones. The one signal of a
// kind therefore owns every whole block of that kind, in file order; the signals of a kind shared by several
// stay empty and are counted, never filled with another signal's samples. A block cut by the end is left.
#include <cstdint>
#include <vector>

#include "datasources/OpenedDataFiles.h"

namespace qor {

struct TLostIndexRebuild {
    bool Rebuilt = false;         // the file's section was read and its whole blocks walked
    std::vector<uint8_t> Index;   // descrambled, in the writer's layout of the index
    int64_t BlocksEnd = 0;        // where the last whole block ends: every placed block lies before
    int32_t UnplacedSignals = 0;  // signals of a kind shared by several: their blocks cannot be told apart
    int32_t PlacedSignals = 0;    // the one signal of its kind, with or without a whole block
};

// Walks the whole blocks of the file (format 80 only).
TLostIndexRebuild RebuildLostBlockIndex(const TOpenedDataFile& file);

}  // namespace qor
