/*
 * Looks up folders and files for the menus, taking Windows-style paths and returning mapped ones.
 * MappedFolder is the common entry: the other functions pass their folders through it and then
 * append names directly, relying on its trailing slash. The file searches share one sorted
 * directory listing and filter it by name. Nothing is cached, so each call reads the disk again.
 */
#include "app/TemplateFolders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/ProgramShutdown.h"
#include "platform/IniFile.h"
#include "platform/PlatformPaths.h"

namespace qor {

namespace {

constexpr int kMaxServerFolders = 200;
constexpr const char* kNetworkDrive = "w:\\";

// The unsigned char parameter matters: toupper is undefined for the negative values a plain char
// can hold.
std::string folderUpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The length test comes first because the substr start would otherwise wrap below zero for a name
// shorter than the ending.
bool endsWithNoCase(const std::string& name, const std::string& ending) {
    return name.size() >= ending.size() &&
           folderUpperCase(name.substr(name.size() - ending.size())) == folderUpperCase(ending);
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The names of the folder's regular files, in name order.
std::vector<std::string> fileNames(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::error_code error;
    // The error_code forms keep a missing or unreadable folder from throwing; the list then ends
    // with the names read so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
    // Directory order is unspecified, and GetOneFile depends on a stable first name. The
    // comparison is bytewise, so "Z" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string MappedFolder(const std::string& folder) {
    // Trimming serves the blank test only; the folder is mapped with its text unchanged.
    const std::string blank = trimmed(folder);
    if (blank.empty()) return {};
    std::string mapped = mapWindowsPath(folder);
    if (mapped.back() != '/') mapped += '/';
    return mapped;
}

std::string MissingReportTemplateFolder(const std::string& programFolder) {
    // When both folders are missing, "Time" is reported, as the first in the array. A plain file
    // of that name counts as missing too.
    for (const char* name : kReportTemplateFolders) {
        std::error_code error;
        if (!std::filesystem::is_directory(MappedFolder(programFolder + "\\" + name + "\\"), error)) return name;
    }
    return {};
}

std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& extension) {
    const std::string mapped = MappedFolder(folder);
    std::vector<std::string> files;
    for (const std::string& name : fileNames(mapped))
        if (endsWithNoCase(name, extension)) files.push_back(mapped + name);
    return files;
}

std::string GetOneFile(const std::string& folder, const std::string& extension) {
    const std::vector<std::string> files = FilesEndingWith(folder, extension);
    return files.empty() ? std::string() : files.front();
}

TServerFolders ReadServerFolders(const std::string& exeDir, bool recordingServerRuns) {
    TServerFolders result;
    const std::string programFolder = MappedFolder(exeDir);
    const std::string networkDrive = MappedFolder(kNetworkDrive);
    result.Folders = {programFolder, networkDrive};
    const std::string iniFile = FindFileNoCase(exeDir, kServerFolderIniName);
    const IniFile ini(iniFile);
    if (!iniFile.empty()) {
        // The first gap ends the list: with keys 1, 2 and 4 set, key 4 is not read.
        for (int key = 1; key <= kMaxServerFolders; ++key) {
            const std::string value = ini.readString("Path", std::to_string(key), "");
            if (value.empty()) break;
            const std::string folder = MappedFolder(value);
            // Folders are compared in their mapped form, letter case included.
            if (!folder.empty() &&
                std::find(result.Folders.begin(), result.Folders.end(), folder) == result.Folders.end())
                result.Folders.push_back(folder);
        }
    }
    result.Selected = programFolder;
    // rfind from position 0 can match only at the start, so this tests for the two leading
    // backslashes of a network path.
    const bool networkProgramFolder = exeDir.rfind("\\\\", 0) == 0;
    std::error_code error;
    if (!networkProgramFolder && !recordingServerRuns && std::filesystem::is_directory(networkDrive, error))
        result.Selected = networkDrive;
    const std::string selected =
        iniFile.empty() ? std::string() : trimmed(ini.readString("Path", "Selected", ""));
    // Applied last, so an explicit setting overrides both defaults chosen above.
    if (!selected.empty()) result.Selected = MappedFolder(selected);
    return result;
}

std::vector<TPluginFile> PluginFiles(const std::string& folder, const std::string& extension) {
    const std::string mapped = MappedFolder(folder);
    std::vector<TPluginFile> plugins;
    for (const std::string& name : fileNames(mapped)) {
        if (!endsWithNoCase(name, extension) || folderUpperCase(name.substr(0, 4)) != "PLUG") continue;
        std::string caption = name;
        // The search resumes where the text was cut, because the rest has moved up to that place:
        // "PLUGx.exe.exe" becomes "PLUGx.exe", then "PLUGx".
        for (size_t at = caption.find(".exe"); at != std::string::npos; at = caption.find(".exe", at))
            caption.erase(at, 4);
        plugins.push_back({caption, mapped + name});
    }
    return plugins;
}

}  // namespace qor
