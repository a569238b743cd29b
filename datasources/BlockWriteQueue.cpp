/*
 * Passes lists of memory pieces from the recording side to a writer thread, with pending_ as the
 * baton: submit() sets it, serve() clears it. gathering_ is used without the lock, so add(),
 * discard() and submit() belong on one thread. While pending_ is set, inFlight_, fd_ and offset_
 * are left to the writer, which can therefore write with the lock released.
 */
#include "datasources/BlockWriteQueue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace qor {

TBlockWriteQueue::~TBlockWriteQueue() {
    // Pieces added but not submitted are not written.
    drain();
    {
        // Set under the lock, so the writer cannot miss the wake-up between testing its condition
        // and going to sleep.
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void TBlockWriteQueue::add(const uint8_t* bytes, size_t count) {
    // A batch of empty pieces alone would make pwritev return 0, which writeInFlight() reports as
    // EIO.
    if (count > 0) gathering_.push_back({const_cast<uint8_t*>(bytes), count});
}

bool TBlockWriteQueue::submit(int fd, uint64_t offset) {
    const int own = ::dup(fd);
    if (own < 0) {
        gathering_.clear();
        return false;
    }
    {
        std::unique_lock<std::mutex> lock(lock_);
        changed_.wait(lock, [&] { return !pending_; });
        inFlight_.swap(gathering_);
        gathering_.clear();
        fd_ = own;
        offset_ = offset;
        pending_ = true;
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
    changed_.wait(lock, [&] { return !pending_; });
    const int error = error_;
    error_ = 0;
    return error;
}

void TBlockWriteQueue::serve() {
    std::unique_lock<std::mutex> lock(lock_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || pending_; });
        if (!pending_) return;  // stopping, and nothing left to write
        lock.unlock();
        const int error = writeInFlight();
        ::close(fd_);
        lock.lock();
        if (error_ == 0) error_ = error;
        fd_ = -1;
        pending_ = false;
        changed_.notify_all();
    }
}

int TBlockWriteQueue::writeInFlight() {
    uint64_t at = offset_;
    for (size_t first = 0; first < inFlight_.size();) {
        // pwritev takes at most IOV_MAX pieces a call; with a limit of 1024, 2500 pieces need at
        // least three calls.
        const int count = static_cast<int>(std::min<size_t>(inFlight_.size() - first, IOV_MAX));
        const ssize_t written = ::pwritev(fd_, inFlight_.data() + first, count, static_cast<off_t>(at));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return EIO;
        at += static_cast<uint64_t>(written);
        // Past the pieces written whole; a piece written in part keeps its rest.
        for (auto left = static_cast<size_t>(written); left > 0;) {
            // With pieces of 100 and 50 bytes and 120 written, the first is used up and the second
            // keeps its last 30.
            iovec& piece = inFlight_[first];
            const size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<uint8_t*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0) ++first;
        }
    }
    return 0;
}

}  // namespace qor
