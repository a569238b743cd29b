// Positioned reads of the data files: what the reader learns of the system's file cache.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datasources/DataFileIo.h"

namespace qortest::datafile {
namespace {

// The fixture writes a small file and opens it through the module under test, so that each test
// starts with a valid handle on known bytes.
class DataFileCache : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qor-file-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "cached.dat").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // it, so the reader opened next finds all 12305 bytes.
        std::ofstream(path_, std::ios::binary) << std::string(kBytes, 'x');
        handle_ = qor::OpenDataFileForReading(path_);
        ASSERT_TRUE(qor::IsOpenDataFileHandle(handle_));
    }
    void TearDown() override {
        qor::CloseDataFileHandle(handle_);
        std::filesystem::remove_all(folder_);
    }

    // Three blocks of 4096 bytes and 17 more, so the last byte, at 12304, lies in a partly filled
    // fourth block.
    static constexpr size_t kBytes = 3 * 4096 + 17;
    std::filesystem::path folder_;
    std::string path_;
    int32_t handle_ = -1;
};

TEST_F(DataFileCache, OnlyABytePlainlyInTheCacheCountsAsCached) {
    const struct {
        const char* Name;
        int32_t Handle;
        int64_t Offset;
    } uncertain[] = {
        {"no file", -1, 0},
        {"the no-file handle 0", 0, 0},
        {"before the start", handle_, -1},
        {"at the end", handle_, static_cast<int64_t>(kBytes)},
        {"far beyond the end", handle_, int64_t{1} << 40},
    };
    // A doubtful probe must answer false; offset 12305 is the first one past the data.
    for (const auto& probe : uncertain)
        EXPECT_FALSE(qor::DataFileByteCached(probe.Handle, probe.Offset)) << probe.Name;

    // The word struct is needed, because statfs names a function as well.
    struct statfs folder {};
    ASSERT_EQ(::statfs(folder_.c_str(), &folder), 0);
    if (folder.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the system cannot tell for a file in memory (tmpfs)";
    std::vector<uint8_t> bytes(kBytes);
    // Reading the whole file first brings its pages into the cache before they are probed.
    ASSERT_EQ(qor::ReadDataFileAt(handle_, 0, bytes.data(), bytes.size()), kBytes);
    for (const int64_t offset : {int64_t{0}, int64_t{4096}, static_cast<int64_t>(kBytes) - 1})
        EXPECT_TRUE(qor::DataFileByteCached(handle_, offset))
            << "a file just written and read, at " << offset;
}

}  // namespace
}  // namespace qortest::datafile
