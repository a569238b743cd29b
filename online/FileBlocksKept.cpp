/*
 * Holds a queue of file blocks, with the counter of the last one read, shared under one lock
 * between the thread that hands them over and the cycle that takes them. Taking has two steps:
 * look at the oldest block, then confirm it by its counter.
 */
#include "online/FileBlocksKept.h"

#include <mutex>
#include <utility>

namespace qor {
namespace {

struct TFileBlocksForTheCycle {
    std::mutex Lock;
    std::deque<TKeptFileBlock> Blocks;
    uint32_t FileCounter = 0;
};

TFileBlocksForTheCycle& fileBlocksForTheCycle() {
    static TFileBlocksForTheCycle kept;
    return kept;
}

}  // namespace

std::optional<TKeptFileBlock> ReadFileBlockToKeep(TMonitorDataReader& file, uint32_t& lastCounter) {
    TKeptFileBlock block;
    block.Counter = lastCounter;
    const TMonitorRead read = file.ReadBlock(block.Counter, block.Bytes, block.Length, block.WrittenAt);
    // Written back whatever the read gave, so the next read compares with the reader's latest
    // counter.
    lastCounter = block.Counter;
    if (read != TMonitorRead::NewBlock) return std::nullopt;
    block.FileWrittenAt = file.BlockFileWrittenAt();
    return block;
}

void HandKeptFileBlocksToTheCycle(std::deque<TKeptFileBlock> blocks, uint32_t fileCounter) {
    TFileBlocksForTheCycle& kept = fileBlocksForTheCycle();
    const std::lock_guard guard(kept.Lock);
    kept.Blocks = std::move(blocks);
    kept.FileCounter = fileCounter;
}

std::optional<TKeptFileBlock> OldestKeptFileBlock(TMonitorDataReader& file) {
    TFileBlocksForTheCycle& kept = fileBlocksForTheCycle();
    const std::lock_guard guard(kept.Lock);
    if (kept.Blocks.empty()) return std::nullopt;
    // The file is read before the front is returned, so a new block joins the queue's end. The
    // caller gets a copy; the block stays until KeptFileBlockTaken.
    if (std::optional<TKeptFileBlock> next = ReadFileBlockToKeep(file, kept.FileCounter))
        kept.Blocks.push_back(std::move(*next));
    return kept.Blocks.front();
}

void KeptFileBlockTaken(uint32_t counter) {
    TFileBlocksForTheCycle& kept = fileBlocksForTheCycle();
    const std::lock_guard guard(kept.Lock);
    // The counter must match the front, so a call for another block removes nothing.
    if (!kept.Blocks.empty() && kept.Blocks.front().Counter == counter) kept.Blocks.pop_front();
}

void ForgetKeptFileBlocks() {
    TFileBlocksForTheCycle& kept = fileBlocksForTheCycle();
    const std::lock_guard guard(kept.Lock);
    kept.Blocks.clear();
}

}  // namespace qor
