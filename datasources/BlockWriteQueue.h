#pragma once
// Batches of full sample blocks written to a data file on a thread of their own, so that the recording
// thread goes on taking frames apart while the file system copies the last batch. Each batch goes to its
// own place in the file (pwrite) through a descriptor of its own (a duplicate of the file's), which stays
// open until the batch is written: closing the file's stream meanwhile neither loses the batch nor sends it
// elsewhere. Two batches are kept: one is filled while the other is written.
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

    // The empty batch to fill next; it waits while that batch is still being written.
    std::vector<uint8_t>& nextBatch();
    // Writes the batch that nextBatch() gave at `offset` of the file open as `fd`. False when the
    // descriptor could not be duplicated (nothing is written then; errno tells why).
    bool submit(int fd, uint64_t offset);
    // The errno of the first batch that could not be written since the last call, 0 when none; no wait.
    int failure();
    // Waits until every batch handed over is written; the errno of the first batch that could not be
    // written since the last call, 0 when all were.
    int drain();

private:
    struct TBatch {
        std::vector<uint8_t> Bytes;
        int Fd = -1;
        uint64_t Offset = 0;
        bool Pending = false;  // handed over and not yet written
    };

    void serve();
    static int writeAll(const TBatch& batch);

    std::mutex lock_;
    std::condition_variable changed_;
    TBatch batches_[2];
    int filling_ = 0;  // the batch nextBatch() gives
    int error_ = 0;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace qor
