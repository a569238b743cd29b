#include "datasources/BlockWriteQueue.h"

#include <unistd.h>

#include <cerrno>

namespace qor {

TBlockWriteQueue::~TBlockWriteQueue() {
    drain();
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

std::vector<uint8_t>& TBlockWriteQueue::nextBatch() {
    std::unique_lock<std::mutex> lock(lock_);
    TBatch& batch = batches_[filling_];
    changed_.wait(lock, [&] { return !batch.Pending; });
    batch.Bytes.clear();
    return batch.Bytes;
}

bool TBlockWriteQueue::submit(int fd, uint64_t offset) {
    const int own = ::dup(fd);
    if (own < 0) return false;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        TBatch& batch = batches_[filling_];
        batch.Fd = own;
        batch.Offset = offset;
        batch.Pending = true;
        filling_ = 1 - filling_;
        if (!writer_.joinable()) writer_ = std::thread([this] { serve(); });
    }
    changed_.notify_all();
    return true;
}

int TBlockWriteQueue::failure() {
    const std::lock_guard<std::mutex> guard(lock_);
    const int error = error_;
    error_ = 0;
    return error;
}

int TBlockWriteQueue::drain() {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [&] { return !batches_[0].Pending && !batches_[1].Pending; });
    const int error = error_;
    error_ = 0;
    return error;
}

void TBlockWriteQueue::serve() {
    // Batches are written in the order they were handed over: the one after the batch written last.
    int next = 0;
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || batches_[next].Pending; });
        if (!batches_[next].Pending) return;  // stopping, and nothing left to write
        TBatch& batch = batches_[next];
        lock.unlock();
        const int error = writeAll(batch);
        ::close(batch.Fd);
        lock.lock();
        if (error_ == 0) error_ = error;
        batch.Fd = -1;
        batch.Pending = false;
        next = 1 - next;
        changed_.notify_all();
    }
}

int TBlockWriteQueue::writeAll(const TBatch& batch) {
    for (size_t done = 0; done < batch.Bytes.size();) {
        const ssize_t written = ::pwrite(batch.Fd, batch.Bytes.data() + done, batch.Bytes.size() - done,
                                         static_cast<off_t>(batch.Offset + done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        done += static_cast<size_t>(written);
    }
    return 0;
}

}  // namespace qor
