#pragma once
// Batches of full sample blocks written to a data file on a thread of their own, so that the recording
// thread goes on taking frames apart while the file system copies the last batch. A batch lists pieces of
// the caller's memory (the blocks themselves, not copies) and goes to its own place in the file (pwritev)
// through a descriptor of its own (a duplicate of the file's), which stays open until the batch is
// written: closing the file's stream meanwhile neither loses the batch nor sends it elsewhere.
//
// One batch is written at a time: handing over the next one waits until the one before is written, so
// the memory of a batch may be used again as soon as the batch after it has been handed over.
#include <sys/uio.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qor {

class TBlockWriteQueue {
public:
    TBlockWriteQueue() = default;
    ~TBlockWriteQueue();
    TBlockWriteQueue(const TBlockWriteQueue&) = delete;
    TBlockWriteQueue& operator=(const TBlockWriteQueue&) = delete;

    // Adds a piece to the batch being gathered; its bytes must stay as they are until the next batch has
    // been handed over (or drain() has returned).
    void add(const uint8_t* bytes, size_t count);
    // Drops the pieces gathered so far.
    void discard() { gathering_.clear(); }
    // Waits until the batch handed over before is written, then writes the gathered batch at `offset` of
    // the file open as `fd`. False when the descriptor could not be duplicated (the batch is dropped then;
    // errno tells why).
    bool submit(int fd, uint64_t offset);
    // The errno of the first batch that could not be written since the last call, 0 when none; no wait.
    int failure();
    // Waits until every batch handed over is written; the errno of the first batch that could not be
    // written since the last call, 0 when all were.
    int drain();

private:
    void serve();
    // Writes the pieces of the batch in flight, all of them or up to the first failure (its errno).
    int writeInFlight();

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<iovec> gathering_;
    std::vector<iovec> inFlight_;
    int fd_ = -1;  // of the batch in flight
    uint64_t offset_ = 0;
    bool pending_ = false;  // a batch is in flight
    int error_ = 0;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace qor
