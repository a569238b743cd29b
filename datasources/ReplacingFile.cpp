#include "datasources/ReplacingFile.h"
#include "platform/SystemReason.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qor {

namespace {

constexpr size_t kReplacingFileBufferBytes = 1 << 20;
constexpr int kTemporaryNameAttempts = 100;

}  // namespace

TReplacingFile::TReplacingFile(std::string target) : target_(std::move(target)) {}

TReplacingFile::~TReplacingFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty() && !committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

bool TReplacingFile::open() {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path(target_);
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name =
            (path.parent_path() / ("." + path.filename().string() + ".part-" + std::to_string(::getpid()) +
                                   "-" + std::to_string(counter++)))
                .string();
        const int handle = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) {
            temporary_ = name;
            file_ = ::fdopen(handle, "wb");
            if (file_ == nullptr) {
                ::close(handle);
                fail(SystemReason(errno));
                return false;
            }
            buffer_.resize(kReplacingFileBufferBytes);
            std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
            return true;
        }
        if (errno != EEXIST) break;
    }
    fail(SystemReason(errno));
    return false;
}

void TReplacingFile::write(const void* bytes, size_t size) {
    if (failed_ || size == 0 || file_ == nullptr) return;
    if (std::fwrite(bytes, 1, size, file_) != size) fail(SystemReason(errno));
    position_ += size;
}

bool TReplacingFile::commit() {
    if (file_ == nullptr) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed && !failed_) fail(SystemReason(errno));
    if (failed_) return false;
    std::error_code renameError;
    std::filesystem::rename(temporary_, target_, renameError);
    if (renameError) {
        fail(SystemReason(renameError));
        return false;
    }
    committed_ = true;
    return true;
}

void TReplacingFile::fail(const std::string& why) {
    if (failed_) return;
    failed_ = true;
    error_ = why;
}

}  // namespace qor
