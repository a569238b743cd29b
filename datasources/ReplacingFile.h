#pragma once
// A file that is written under a temporary name in its target's folder and takes the target's name only
// when it is complete: a failed or cancelled write leaves no file behind, and an existing file of the
// target's name stays as it was until the new one replaces it. The one writer (platform/FileWriter.h) does
// the work; this adds the reason as a text for the data layer's messages.
#include <cstdint>
#include <string>

#include "platform/FileWriter.h"

namespace qor {

class TReplacingFile {
public:
    // `writer`: the holder the write is made for (see THeldFile), null for any other.
    explicit TReplacingFile(std::string target, const void* writer = nullptr) : writer_(std::move(target), writer) {}

    // Creates the temporary file; false (with error()) when the folder takes no new file or the target is a
    // file the program holds open.
    bool open() { return writer_.open(); }
    // Buffered; the first failure sticks, later writes do nothing.
    void write(const void* bytes, size_t size) { writer_.write(bytes, size); }
    void write(const std::string& text) { writer_.write(text); }
    uint64_t position() const { return writer_.position(); }
    bool failed() const { return writer_.failed(); }
    // Why it failed, in the shown language ("" while it did not).
    std::string error() const;
    const TWriteOutcome& outcome() const { return writer_.outcome(); }
    // Flushes, syncs and gives the file the target's name; false (and no file) when anything failed.
    bool commit() { return writer_.commit(); }

private:
    TFileWriter writer_;
};

}  // namespace qor
