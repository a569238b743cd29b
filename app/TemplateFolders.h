#pragma once
// What the run-time menus find on disk: analysis templates in the template folders, the server folders of
// QORServer.ini, and the plug-in programs of the program folder. Folders arrive as the files and the
// settings write them (Windows style, "c:\temp\", ExeDir + "\"); they are mapped to Linux folders here.
#include <string>
#include <vector>

namespace qor {

inline constexpr const char* kServerFolderIniName = "QORServer.ini";
// The lock the recording server holds while it runs on this computer.
inline constexpr const char* kRecordingServerLockName = "rtnejrmnfwjyukoiyouptyit5tjiiorver";

// The folder mapped to this system, with a trailing "/"; empty for a blank folder.
std::string MappedFolder(const std::string& folder);

// The regular files of the folder whose names end with the extension (letter case ignored), as the folder
// + name, in name order. Nothing for a blank or missing folder.
std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& extension);

// The report jobs' template folders of the program folder ("Time", then "Len"): jobs run only when it holds
// both, each a submenu of the Analysis menu.
inline constexpr const char* kReportTemplateFolders[] = {"Time", "Len"};

// The first report template folder that the program folder lacks, or empty when it holds both.
std::string MissingReportTemplateFolder(const std::string& programFolder);

// The first such file (in name order), or empty.
std::string GetOneFile(const std::string& folder, const std::string& extension);

// The server folders offered: the program folder and "w:\", then QORServer.ini's [Path] "1", "2", ...
// (up to "200", ending at the first empty value), each mapped to this system's folder (MappedFolder, with a
// trailing "/") and each folder once; and the one selected: "w:\" when no recording server runs here, the
// program folder is not a network path and the folder "w:" exists, else the program folder; [Path]
// "Selected" when it is not empty.
struct TServerFolders {
    std::vector<std::string> Folders;
    std::string Selected;
};
TServerFolders ReadServerFolders(const std::string& exeDir, bool recordingServerRuns);

// A plug-in: a file of the folder whose name begins with "PLUG" and ends with the extension (letter case
// ignored for both); its caption is the name with every ".exe" removed.
struct TPluginFile {
    std::string Caption;
    std::string Path;
};
std::vector<TPluginFile> PluginFiles(const std::string& folder, const std::string& extension);

}  // namespace qor
