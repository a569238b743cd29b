#pragma once
// Programs that stand in for the desktop's tools (a sound player, an office suite): small shell scripts in
// a folder of their own that becomes the whole PATH while the object lives. Each script writes its
// arguments, one a line, to "<name>.args" beside it and ends with the exit code it was given.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "main/TestSupport.h"

namespace qortest {

class FakePrograms {
public:
    FakePrograms() {
        const char* path = std::getenv("PATH");
        hadPath_ = path != nullptr;
        if (hadPath_) savedPath_ = path;
        setenv("PATH", folder_.path().c_str(), 1);
    }
    ~FakePrograms() {
        if (hadPath_)
            setenv("PATH", savedPath_.c_str(), 1);
        else
            unsetenv("PATH");
    }
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // A program that records its arguments, runs the extra shell lines and exits with the code.
    void add(const std::string& name, int exitCode, const std::string& extraLines = std::string()) const {
        const std::string script = folder_.file(name);
        writeText(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile(name) + "'\n" + extraLines +
                              "exit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    void remove(const std::string& name) const { std::filesystem::remove(folder_.file(name)); }
    std::string argsFile(const std::string& name) const { return folder_.file(name + ".args"); }
    // The arguments of the last run, one a line; empty when the program did not run.
    std::string lastArguments(const std::string& name) const {
        return std::filesystem::exists(argsFile(name)) ? readText(argsFile(name)) : std::string();
    }

private:
    ScratchDir folder_;
    bool hadPath_ = false;
    std::string savedPath_;
};

}  // namespace qortest
