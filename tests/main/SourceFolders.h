#pragma once
// The folders of the program's sources, found by walking the root of the sources: every folder that holds
// a source file, except those named here that hold no code of the program (tests, benchmarks, fuzzers,
// scripts, documents) and build trees. A folder added later is scanned without being listed.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qortest {

// The root of the sources (the folder above tests/).
inline std::filesystem::path SourceRoot() {
    return std::filesystem::path(QOR_TEST_SOURCE_DIR).parent_path();
}

inline bool IsBuildTree(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder / "CMakeCache.txt", error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_directory(error) && std::filesystem::exists(entry.path() / "CMakeCache.txt", error))
            return true;
    return false;
}

inline bool HoldsSources(const std::filesystem::path& folder) {
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        const std::filesystem::path extension = entry->path().extension();
        if (extension == ".cpp" || extension == ".h") return true;
    }
    return false;
}

// The program's source folders under the root, by name ("app", "model", ...), sorted; `alsoLeftOut` names
// folders a scan leaves out besides the ones that hold no code of the program.
inline std::vector<std::string> ProgramSourceFolders(const std::vector<std::string>& alsoLeftOut = {}) {
    static const std::vector<std::string> kNoProgramCode = {"tests", "bench", "fuzz", "scripts", "docs"};
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(SourceRoot())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name.empty() || name[0] == '.') continue;
        if (std::count(kNoProgramCode.begin(), kNoProgramCode.end(), name) != 0 ||
            std::count(alsoLeftOut.begin(), alsoLeftOut.end(), name) != 0)
            continue;
        if (IsBuildTree(entry.path()) || !HoldsSources(entry.path())) continue;
        folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// A source file a scan reads: its path, and its name from the root with '/' between the parts.
struct TSourceFile {
    std::filesystem::path Path;
    std::string Relative;
};

// The .cpp and .h files under the named folders of the root, at any depth, sorted by their names.
inline std::vector<TSourceFile> SourceFilesIn(const std::vector<std::string>& folders) {
    std::vector<TSourceFile> files;
    const std::filesystem::path root = SourceRoot();
    for (const std::string& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::filesystem::path extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            files.push_back({entry.path(), entry.path().lexically_relative(root).generic_string()});
        }
    std::sort(files.begin(), files.end(),
              [](const TSourceFile& a, const TSourceFile& b) { return a.Relative < b.Relative; });
    return files;
}

// Every source file of the program (the folders of ProgramSourceFolders, `alsoLeftOut` left out as there).
inline std::vector<TSourceFile> ProgramSources(const std::vector<std::string>& alsoLeftOut = {}) {
    return SourceFilesIn(ProgramSourceFolders(alsoLeftOut));
}

}  // namespace qortest
