#pragma once
// Registration of the program's file types with the desktop, so that a data file, analysis template or mimic
// screen opens in the client from the file manager.
//
// Each type is registered for the user alone, in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), the freedesktop way:
//  - a shared-mime-info package "mime/packages/qorclient-<extension>.xml" that names the file type
//    ("application/x-" and the lower-cased type name) with its description and the glob "*.<extension>";
//  - a desktop entry "applications/qorclient-<type name>.desktop" that opens a file of that type with the
//    program ("<program>" %f), hidden from the application menus.
// Files are rewritten only when their content changes; after a change update-mime-database and
// update-desktop-database refresh the user's caches, when they are installed. Nothing here ever stops the
// start-up: a failure leaves the desktop as it was.
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace qor {

struct TProgramFileType {
    std::string_view Extension;
    std::string_view ProgId;  // the type's name, shared by the extensions of one kind of file
    std::string_view Description;
};

// Registered at every start, in this order.
inline constexpr std::array<TProgramFileType, 5> ProgramFileTypes = {{
    {".dat", "qorAnalyzer.DataFile", "QOR data File"},
    {".datx", "qorAnalyzer.DataFile", "QOR data File"},
    {".qor", "qorAnalyzer.AnalysisFile", "QOR Analysis File"},
    {".dmc", "qorAnalyzer.DigitalMeterFile", "QOR DigitalMeter File"},
    {".dmw", "qorAnalyzer.DigitalMeterFile", "QOR DigitalMeter File"},
}};

// The data folder the registration writes to. An empty folder (the default) means $XDG_DATA_HOME when that
// holds an absolute folder, else $HOME/.local/share; tests point it at a scratch folder.
void SetFileTypeDataHome(const std::string& folder);
std::string FileTypeDataHome();

// Refreshes one desktop cache: program is "update-mime-database" or "update-desktop-database", folder the
// folder it works on. The default starts the program in the background when it is installed and does nothing
// otherwise; an empty function restores it.
using TFileTypeCacheUpdate = std::function<void(const std::string& program, const std::string& folder)>;
void SetFileTypeCacheUpdate(TFileTypeCacheUpdate update);

// The MIME type that stands for a type name: "qorAnalyzer.DataFile" -> "application/x-qoranalyzer.datafile".
std::string MimeTypeOfProgId(std::string_view progId);

// The Exec value of a desktop entry that opens one file with the program: the program's name quoted and
// escaped as desktop entries require, then " %f".
std::string DesktopExecValue(std::string_view exeName);

// Registers one file type for the program file exeName (its full name). Dots are removed from the extension
// and one is put back, so "..dat", "dat" and ".dat" are the same type; an empty type name becomes the
// extension followed by "_auto_file". Does nothing and returns false when the extension or exeName is empty,
// when the extension holds characters other than letters, digits, "_", "-", "+" and "~", or when exeName
// holds a line break. The icon names a Windows icon resource ("program,2"), which the desktop has no use for;
// it is accepted and not written. Returns false when a file could not be written; the caches are refreshed
// after any change.
bool RegisterFileType(std::string_view extension, std::string_view progId, std::string_view description,
                      std::string_view icon, std::string_view exeName);

// Registers the five ProgramFileTypes in their order, refreshing the caches once at the end. True when all
// were registered.
bool RegisterProgramFileTypes(std::string_view exeName);

}  // namespace qor
