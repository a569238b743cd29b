#pragma once
// Where the client keeps its per-user runtime files, and how Windows paths found in files become Linux paths.
#include <string>
#include <string_view>

namespace qor {

// The per-user folder for sockets and lock files: $XDG_RUNTIME_DIR/qorclient when that variable holds an
// absolute folder, else /tmp/qor-<uid>. Created when missing, and always mode 0700 and owned by the user.
// Returns an empty text (and the reason in error) when it cannot be created, or when the name is taken by
// something that is not our own folder (a link, a file, a folder of another user).
std::string runtimeDir(std::string* error = nullptr);

// Turns a Windows path into a Linux one:
//  - backslashes become slashes, and runs of separators one slash;
//  - a drive letter ("c:\x", "C:/x", "w:\", "d:") becomes the folder of that drive under the drive root:
//    <drive root>/<letter in lower case>/x;
//  - a UNC path ("\\server\share\x") becomes <drive root>/unc/<server>/<share>/x, server and share in lower
//    case (Windows matches them without regard to case);
//  - anything else (relative paths, Linux paths) only gets its separators changed.
// Mapping a mapped path again changes nothing. Names keep their case and their bytes.
std::string mapWindowsPath(std::string_view text);

// The folder that holds one folder per drive letter (and "unc"). The default is
// $XDG_DATA_HOME/qorclient/drives, that is $HOME/.local/share/qorclient/drives; an empty text restores it.
void setDriveRoot(const std::string& folder);
std::string driveRoot();

}  // namespace qor
