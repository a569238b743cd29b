#pragma once
// The arguments of the project's small programs. "--help" (or "-h") prints the usage and ends the program
// well; any other argument that begins with "-" is refused with the usage, so that an option is never taken
// for the name of a file to write.
#include <cstdio>
#include <optional>
#include <string_view>

namespace qortool {

inline bool IsHelpOption(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

inline void PrintUsage(std::FILE* to, const char* program, const char* usage) {
    std::fprintf(to, "usage: %s %s\n", program, usage);
}

// For a program that takes `count` plain arguments and no options: the exit code when the arguments end the
// program here (help given, an option refused, a wrong count), none when it goes on.
inline std::optional<int> CheckPlainArguments(int argc, char** argv, int count, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (IsHelpOption(argv[i])) {
            PrintUsage(stdout, argv[0], usage);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            PrintUsage(stderr, argv[0], usage);
            return 2;
        }
    }
    if (argc != count + 1) {
        PrintUsage(stderr, argv[0], usage);
        return 2;
    }
    return std::nullopt;
}

}  // namespace qortool
