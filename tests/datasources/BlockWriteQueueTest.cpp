// The write queue of the data-file writer: batches land at their own places in the file, in full, also when
// the file's own descriptor is closed before they are written, and a batch that cannot be written is
// reported once.
#include "datasources/BlockWriteQueue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "main/TestSupport.h"

namespace qor {
namespace {

// The byte at `position` of batch `index`: every batch and place differ.
uint8_t BatchByte(size_t index, size_t position) {
    return static_cast<uint8_t>(index * 31 + position * 7 + 1);
}

TEST(BlockWriteQueue, BatchesLandAtTheirPlacesAfterTheFileIsClosed) {
    const qortest::ScratchDir scratch;
    const std::string path = scratch.file("blocks.bin");
    constexpr size_t kBatches = 40;
    constexpr size_t kPieces = 5;
    constexpr size_t kPieceBytes = 10000;
    constexpr size_t kBatchBytes = kPieces * kPieceBytes;
    constexpr size_t kLead = 66;  // bytes of the stream's own before the first batch
    // Two areas used in turn, as the writer's halves: an area is filled again once the batch after the
    // one that wrote it has been handed over.
    std::vector<uint8_t> areas[2] = {std::vector<uint8_t>(kBatchBytes), std::vector<uint8_t>(kBatchBytes)};
    {
        TBlockWriteQueue queue;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, std::vector<uint8_t>(kLead, 0xEE).data(), kLead), static_cast<ssize_t>(kLead));
        for (size_t b = 0; b < kBatches; ++b) {
            std::vector<uint8_t>& area = areas[b % 2];
            for (size_t k = 0; k < kBatchBytes; ++k) area[k] = BatchByte(b, k);
            for (size_t p = 0; p < kPieces; ++p) queue.add(area.data() + p * kPieceBytes, kPieceBytes);
            ASSERT_TRUE(queue.submit(fd, kLead + b * kBatchBytes));
        }
        ::close(fd);  // the batch still in flight keeps a descriptor of its own
        EXPECT_EQ(queue.drain(), 0);
    }
    const std::vector<uint8_t> written = qortest::readBytes(path);
    ASSERT_EQ(written.size(), kLead + kBatches * kBatchBytes);
    EXPECT_EQ(written[kLead - 1], 0xEE);
    for (size_t b = 0; b < kBatches; ++b)
        for (size_t k = 0; k < kBatchBytes; k += 997)
            ASSERT_EQ(written[kLead + b * kBatchBytes + k], BatchByte(b, k)) << b << " " << k;
}

TEST(BlockWriteQueue, ABatchThatCannotBeWrittenIsReportedOnce) {
    const qortest::ScratchDir scratch;
    const std::string path = scratch.file("read-only.bin");
    qortest::writeBytes(path, {1, 2, 3});
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    TBlockWriteQueue queue;
    const std::vector<uint8_t> bytes(100, 9);
    queue.add(bytes.data(), bytes.size());
    ASSERT_TRUE(queue.submit(fd, 0));
    EXPECT_EQ(queue.drain(), EBADF);
    EXPECT_EQ(queue.drain(), 0) << "reported once";
    EXPECT_EQ(queue.failure(), 0);
    queue.add(bytes.data(), bytes.size());
    EXPECT_FALSE(queue.submit(-1, 0)) << "no descriptor to duplicate";
    ::close(fd);
    EXPECT_EQ(qortest::readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace qor
