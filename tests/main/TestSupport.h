#pragma once
// Small helpers shared by the tests: scratch folders, whole-file reads and writes, artifact paths.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qortest {

// A fresh, empty folder under the system's temporary folder, removed again when the object ends.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sets an environment variable while the object lives and then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

std::vector<uint8_t> readBytes(const std::string& fileName);
std::string readText(const std::string& fileName);
void writeBytes(const std::string& fileName, const std::vector<uint8_t>& bytes);
void writeText(const std::string& fileName, const std::string& text);

// What a log says, line by line: each line of the log text without its time stamp (everything up to the
// first ", "), so that a test looks for a text in the messages and never in the clock's digits.
std::vector<std::string> logMessages(const std::string& logText);

// Folder for pictures and other outputs a test keeps for a person to look at (created on demand):
// test-artifacts in the build folder.
std::filesystem::path artifactDir();

// True when a program of that name is on the PATH (tests that compare with an outside tool skip without it)
// and the pass does not leave it out: QOR_TEST_LEAVE_OUT lists program names, separated by spaces. The
// sanitizer pass leaves out LibreOffice, whose conversions check the documents' format (the plain pass does
// that) and take some 15 s each.
bool haveProgram(const std::string& name);

// Runs a shell command and returns its standard output; exitCode receives the command's status.
std::string runCommand(const std::string& command, int* exitCode = nullptr);

}  // namespace qortest
