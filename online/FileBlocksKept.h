#pragma once
// Blocks of the monitor data file kept for the read cycle while the rings still fed it. A server started anew
// without shared memory (or on another machine) writes its monitor data file while the rings of the run
// before lie silent, and the file holds only its newest block: those written before the poll thread hands the
// cycle to the file would be gone. The ring silence watch (online/RingSilence.h) keeps every block the new
// run files while it waits, and hands them here when the file takes over; the read cycle takes them, oldest
// first, before the file's own, and reads the file on meanwhile so that nothing it brings is passed.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "online/MonitorFiles.h"

namespace qor {

struct TKeptFileBlock {
    uint32_t Counter = 0;
    std::vector<uint8_t> Bytes;
    uint32_t Length = 0;
    std::chrono::steady_clock::time_point WrittenAt{};      // the reader's date of the block
    std::optional<std::chrono::nanoseconds> FileWrittenAt;  // the file's modification time then
};

// Reads the monitor data file's newest block against `lastCounter` and, when new, returns it as a kept block.
std::optional<TKeptFileBlock> ReadFileBlockToKeep(TMonitorDataReader& file, uint32_t& lastCounter);

// The blocks the read cycle takes before the file's own; `fileCounter` is the counter of the file's block read
// last (the newest kept one, or one read after it).
void HandKeptFileBlocksToTheCycle(std::deque<TKeptFileBlock> blocks, uint32_t fileCounter);
// The oldest block handed over and not taken yet, after a read of the file that keeps its new block behind
// the others (none: nothing waits, and the file is read as ever).
std::optional<TKeptFileBlock> OldestKeptFileBlock(TMonitorDataReader& file);
// The cycle took the oldest block (by its counter): the next one follows.
void KeptFileBlockTaken(uint32_t counter);
void ForgetKeptFileBlocks();

}  // namespace qor
