/*
 * Registers file endings with the user's desktop by writing two small files per type under the
 * data folder: a MIME package that ties the ending to a type, and a desktop entry that ties the
 * type to the program. RegisterFileType and RegisterProgramFileTypes both go through
 * writeFileType, which checks and cleans the names, and writeIfChanged, which leaves an identical
 * file alone. The desktop's cache tools are started only when a file was really written. The data
 * folder and the cache update can be replaced through two function-local settings, which must be
 * set before a registration to affect it.
 */
#include "model/FileTypes.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"

namespace qor {

namespace {

constexpr std::string_view kFilePrefix = "qorclient-";

// A local static is built at first use, so it is ready even for a call made during static
// initialisation.
std::string& dataHomeSetting() {
    static std::string folder;
    return folder;
}

TFileTypeCacheUpdate& cacheUpdateSetting() {
    static TFileTypeCacheUpdate update;
    return update;
}

void startCacheUpdate(const std::string& program, const std::string& folder) {
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program));
    // A system without the tool is no failure: the files are written and the registration still
    // counts.
    if (found.isEmpty()) return;
    QProcess process;
    process.setProgram(found);
    process.setArguments({QFile::decodeName(folder.c_str())});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Detached, so the program neither waits for the tool nor learns its exit code.
    process.startDetached();
}

void updateCaches(const std::string& dataHome) {
    const TFileTypeCacheUpdate& update = cacheUpdateSetting();
    // An empty setting falls back to starting the real tools; one that is set gets both calls.
    const auto run = update ? update : TFileTypeCacheUpdate(startCacheUpdate);
    run("update-mime-database", (std::filesystem::path(dataHome) / "mime").string());
    run("update-desktop-database", (std::filesystem::path(dataHome) / "applications").string());
}

std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Lower-cased, with every character that may not stand in a MIME subtype or a desktop file name replaced.
std::string nameToken(std::string_view text, std::string_view allowed) {
    // With _ and - allowed, My Type.1 becomes my-type-1; the MIME subtype also allows the dot and
    // gives my-type.1.
    std::string result = lowerAscii(text);
    for (char& c : result) {
        if (!isAsciiAlnum(c) && allowed.find(c) == std::string_view::npos) c = '-';
    }
    return result;
}

// A bad ending is refused, not repaired, because a replaced character would make the glob match
// other files. An empty one passes here and is caught in writeFileType.
bool isValidExtension(std::string_view extension) {
    for (char c : extension) {
        if (!isAsciiAlnum(c) && std::string_view("_-+~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// Descriptions are 8-bit texts of the interface; the desktop files are UTF-8.
std::string utf8Text(std::string_view text) {
    const QByteArray bytes = toQString(text, 0).toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string xmlEscaped(std::string_view text) {
    std::string result;
    // One pass over the source characters, so the & of an entity just added is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            default:
                result += c;
        }
    }
    return result;
}

// Only the description needs escaping: mimeType has been through nameToken and extension through
// isValidExtension, so neither can hold markup.
std::string mimePackage(const std::string& mimeType, std::string_view description,
                        const std::string& extension) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           mimeType +
           "\">\n"
           "    <comment>" +
           xmlEscaped(utf8Text(description)) +
           "</comment>\n"
           "    <glob pattern=\"*." +
           extension +
           "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string desktopEntry(const std::string& mimeType, std::string_view description,
                         std::string_view exeName) {
    const std::string programName = std::filesystem::path(exeName).filename().string();
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           programName +
           "\n"
           "Comment=" +
           utf8Text(description) +
           "\n"
           "Exec=" +
           DesktopExecValue(exeName) +
           "\n"
           "MimeType=" +
           mimeType +
           ";\n"
           "NoDisplay=true\n"
           "Terminal=false\n";
}

enum class WriteResult { Unchanged, Written, Failed };

// Writes the file unless it already holds exactly this content; never leaves half a file.
WriteResult writeIfChanged(const std::filesystem::path& file, const std::string& content) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return WriteResult::Failed;
    {
        std::string held;
        // A file that cannot be read counts as different and is written anew.
        if (ReadFileBytes(file.string(), held) && held == content) return WriteResult::Unchanged;
    }
    return WriteWholeFile(file.string(), content).ok() ? WriteResult::Written : WriteResult::Failed;
}

struct RegistrationResult {
    bool registered = false;
    bool changed = false;
};

RegistrationResult writeFileType(std::string_view extension, std::string_view progId,
                                 std::string_view description, std::string_view exeName) {
    std::string bareExtension;
    for (char c : extension) {
        if (c != '.') bareExtension += c;
    }
    if (bareExtension.empty() || exeName.empty()) return {};
    // A line break in the program path would end the Exec line and let the rest be read as further
    // keys. The length 3 is given because the zero character would otherwise end the literal.
    if (!isValidExtension(bareExtension) ||
        exeName.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return {};
    const std::string dataHome = FileTypeDataHome();
    if (dataHome.empty()) return {};

    // Without a progId, dmc gives dmc_auto_file, the type application/x-dmc_auto_file and the file
    // qorclient-dmc_auto_file.desktop.
    const std::string typeName = progId.empty() ? bareExtension + "_auto_file" : std::string(progId);
    const std::string mimeType = MimeTypeOfProgId(typeName);
    const std::string lowerExtension = lowerAscii(bareExtension);
    const std::filesystem::path home(dataHome);

    const WriteResult package =
        writeIfChanged(home / "mime" / "packages" / (std::string(kFilePrefix) + lowerExtension + ".xml"),
                       mimePackage(mimeType, description, lowerExtension));
    // Tried even if the package failed. When just one of the two is written and the other fails,
    // registered is false but changed is true, so the caches are still refreshed.
    const WriteResult entry = writeIfChanged(
        home / "applications" / (std::string(kFilePrefix) + nameToken(typeName, "_-") + ".desktop"),
        desktopEntry(mimeType, description, exeName));
    RegistrationResult result;
    result.registered = package != WriteResult::Failed && entry != WriteResult::Failed;
    result.changed = package == WriteResult::Written || entry == WriteResult::Written;
    return result;
}

}  // namespace

void SetFileTypeDataHome(const std::string& folder) {
    dataHomeSetting() = folder;
}

std::string FileTypeDataHome() {
    if (!dataHomeSetting().empty()) return dataHomeSetting();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative path is ignored, since it would depend on the current folder.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (std::filesystem::path(home) / ".local" / "share").string();
    return {};
}

void SetFileTypeCacheUpdate(TFileTypeCacheUpdate update) {
    cacheUpdateSetting() = std::move(update);
}

std::string MimeTypeOfProgId(std::string_view progId) {
    return "application/x-" + nameToken(progId, ".+-_");
}

std::string DesktopExecValue(std::string_view exeName) {
    // The program is always quoted; inside the quotes ", `, $ and \ are escaped, % is doubled for the field
    // codes, and then every backslash is doubled once more for the string escapes of the entry's values.
    std::string quoted = "\"";
    for (char c : exeName) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // This must be a second pass over the finished text: a backslash in the path is two after the
    // first loop and four after this one.
    std::string value;
    for (char c : quoted) {
        value += c;
        if (c == '\\') value += '\\';
    }
    return value + " %f";
}

// The icon is ignored. True also comes back when both files already held the right content.
bool RegisterFileType(std::string_view extension, std::string_view progId, std::string_view description,
                      std::string_view /*icon*/, std::string_view exeName) {
    const RegistrationResult result = writeFileType(extension, progId, description, exeName);
    if (result.changed) updateCaches(FileTypeDataHome());
    return result.registered;
}

bool RegisterProgramFileTypes(std::string_view exeName) {
    bool allRegistered = true;
    bool changed = false;
    for (const TProgramFileType& type : ProgramFileTypes) {
        // Runs for each type before the flags are joined, so one failure does not stop the rest,
        // and the caches are updated once at the end.
        const RegistrationResult result =
            writeFileType(type.Extension, type.ProgId, type.Description, exeName);
        allRegistered = allRegistered && result.registered;
        changed = changed || result.changed;
    }
    if (changed) updateCaches(FileTypeDataHome());
    return allRegistered;
}

}  // namespace qor
