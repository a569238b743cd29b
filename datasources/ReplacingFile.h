#pragma once
// A file that is written under a temporary name in its target's folder and takes the target's name only
// when it is complete: a failed or cancelled write leaves no file behind, and an existing file of the
// target's name stays as it was until the new one replaces it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qor {

class TReplacingFile {
public:
    explicit TReplacingFile(std::string target);
    ~TReplacingFile();  // removes the temporary file unless it was committed
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Creates the temporary file; false (with error()) when the folder takes no new file.
    bool open();
    // Buffered; the first failure sticks, later writes do nothing.
    void write(const void* bytes, size_t size);
    void write(const std::string& text) { write(text.data(), text.size()); }
    uint64_t position() const { return position_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    // Closes the file and gives it the target's name; false (and no file) when anything failed.
    bool commit();

private:
    void fail(const std::string& why);

    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    uint64_t position_ = 0;
    bool failed_ = false;
    bool committed_ = false;
    std::string error_;
};

}  // namespace qor
