/*
 * Gives tests temporary folders and environment values that destructors undo, whole-file input and
 * output, and shell commands run to their end. The text functions go through the byte functions,
 * so line ends pass unchanged and a file that cannot be opened throws. The check for a program
 * runs a shell command too and looks only at its exit code.
 */
#include "main/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <sys/wait.h>

namespace qortest {

ScratchDir::ScratchDir() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (;;) {
        auto candidate = std::filesystem::temp_directory_path() / ("qortest-" + std::to_string(gen()));
        // False means the name is already there, so another number is drawn; other failures throw
        // and end the loop. The destructor thus removes only a folder made here.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

ScratchDir::~ScratchDir() {
    // With an error code a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : name_(std::move(name)) {
    // Copied before setenv, which may invalidate the pointer. A variable that was not set leaves
    // old_ without a value, so it is unset again later, not left empty.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

std::vector<uint8_t> readBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const std::string& fileName) {
    auto bytes = readBytes(fileName);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> logMessages(const std::string& logText) {
    std::vector<std::string> messages;
    size_t begin = 0;
    while (begin < logText.size()) {
        size_t end = logText.find('\n', begin);
        if (end == std::string::npos) end = logText.size();
        std::string line = logText.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t stamp = line.find(", ");
        // A line without ", " still gives an empty message, so positions match the log's lines.
        // Only the first ", " cuts: "10:15, Saved, 3 rows" gives "Saved, 3 rows".
        messages.push_back(stamp == std::string::npos ? std::string() : line.substr(stamp + 2));
        begin = end + 1;
    }
    return messages;
}

void writeBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + fileName);
}

void writeText(const std::string& fileName, const std::string& text) {
    writeBytes(fileName, std::vector<uint8_t>(text.begin(), text.end()));
}

std::filesystem::path artifactDir() {
    const char* env = std::getenv("QOR_TEST_ARTIFACTS");
    // QOR_TEST_ARTIFACTS overrides the build folder's test-artifacts.
    std::filesystem::path dir =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(QOR_TEST_ARTIFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

bool haveProgram(const std::string& name) {
    if (const char* leftOut = std::getenv("QOR_TEST_LEAVE_OUT")) {
        std::istringstream names(leftOut);
        for (std::string program; names >> program;)
            if (program == name) return false;
    }
    int code = 0;
    runCommand("command -v " + name + " >/dev/null 2>&1", &code);
    return code == 0;
}

std::string runCommand(const std::string& command, int* exitCode) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (exitCode) *exitCode = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pclose(pipe);
    // An exit with 3 gives 3; a command ended by a signal has no exit code and gives -1.
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

}  // namespace qortest
