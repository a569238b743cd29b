/*
 * Builds the expertise tree from folders on disk and finds a document's files again by name.
 * ScanExpertiseRoot adds one root at a time to a shared root node, which keeps captions but no
 * paths. FindExpertiseFile therefore searches the places anew from topic and document name, and
 * the first hit wins. Paths are joined with backslashes and pass through mapWindowsPath before the
 * disk is read. A root that is missing or cannot be opened adds nothing.
 */
#include "app/shell/ExpertiseLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/PlatformPaths.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDriveRoots[] = {"C:\\", "D:\\", "W:\\"};
constexpr const char* kExpertiseName = "Expertise";

// The lengths are compared first because std::equal walks only the length of a. The casts keep
// bytes above 127 from reaching tolower as negative numbers, for which it is undefined.
bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A folder with the directory attribute alone: not a link, not hidden, writable by its owner.
bool isPlainFolder(const fs::directory_entry& entry) {
    std::error_code error;
    // is_directory follows links, so a link to a folder would pass without the second test.
    if (!entry.is_directory(error) || entry.is_symlink(error)) return false;
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.front() == '.') return false;
    struct stat info {};
    if (::stat(entry.path().c_str(), &info) != 0) return false;
    return (info.st_mode & S_IWUSR) != 0;
}

// An error ends the loop and leaves the entries read so far, none if the folder did not open.
// Directory order is unspecified, so the sort makes the tree and the duplicate test repeatable.
std::vector<fs::directory_entry> entriesByName(const std::string& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// The tree below the root in display order.
void displayOrder(const TExpertiseNode& node, int level,
                  std::vector<std::pair<const TExpertiseNode*, int>>& out) {
    for (const TExpertiseNode& child : node.Children) {
        out.emplace_back(&child, level);
        displayOrder(child, level + 1, out);
    }
}

// Searches from the first topic of this name to the end of the flattened tree. With topic A
// holding x and topic B holding y, y counts as listed for A, but x does not for B.
bool listedAlready(const TExpertiseNode& root, const std::string& topic, const std::string& document) {
    std::vector<std::pair<const TExpertiseNode*, int>> nodes;
    displayOrder(root, 1, nodes);
    const auto first = std::find_if(nodes.begin(), nodes.end(), [&](const auto& node) {
        return node.second == 1 && node.first->Caption == topic;
    });
    if (first == nodes.end()) return false;
    return std::any_of(std::next(first), nodes.end(),
                       [&](const auto& node) { return sameTextIgnoringCase(node.first->Caption, document); });
}

}  // namespace

std::vector<std::string> ExpertiseRoots(const std::string& exeDir, const std::string& commandLineFolder) {
    const std::string programRoot = exeDir + "\\";
    std::vector<std::string> roots{exeDir + "\\" + kExpertiseName};
    if (commandLineFolder != programRoot) roots.push_back(commandLineFolder + kExpertiseName);
    // With exeDir "C:" the program root is "C:\", and that drive's entry would only repeat the
    // first one.
    for (const char* drive : kDriveRoots)
        if (programRoot != drive) roots.push_back(std::string(drive) + kExpertiseName);
    return roots;
}

void ScanExpertiseRoot(TExpertiseNode& root, const std::string& folder) {
    const std::string mapped = mapWindowsPath(folder);
    root.StateImage = kExpertiseFolderImage;
    for (const fs::directory_entry& entry : entriesByName(mapped)) {
        if (!isPlainFolder(entry)) continue;
        const std::string topic = entry.path().filename().string();
        // Each root adds its own topic node, even if an earlier root had the same name or no
        // document follows.
        root.Children.push_back({topic, kExpertiseFolderImage, {}});
        const size_t topicIndex = root.Children.size() - 1;
        for (const fs::directory_entry& file : entriesByName(entry.path().string())) {
            const std::string name = file.path().filename().string();
            // Cuts at the first dot: "a.txt" and "a.jpg" both give "a" and so one node, "a.b.txt"
            // gives "a" too, ".txt" gives nothing and is skipped, and a name without a dot stays
            // whole.
            const std::string document = name.substr(0, name.find('.'));
            if (document.empty() || listedAlready(root, topic, document)) continue;
            root.Children[topicIndex].Children.push_back({document, kExpertiseDocumentImage, {}});
        }
    }
}

std::string FindExpertiseFile(const std::string& exeDir, const std::string& commandLineFolder,
                              const std::string& topic, const std::string& document,
                              const std::string& extension) {
    const std::string relative = std::string(kExpertiseName) + "\\" + topic + "\\" + document + extension;
    // Places that coincide are not filtered out here, as a repeat only costs another look.
    std::vector<std::string> places{exeDir + "\\" + relative, commandLineFolder + relative};
    for (const char* drive : kDriveRoots) places.push_back(std::string(drive) + relative);
    std::error_code error;
    for (const std::string& place : places) {
        const std::string file = mapWindowsPath(place);
        // With the error argument a place that cannot be examined counts as having no file instead
        // of throwing.
        if (fs::is_regular_file(file, error)) return file;
    }
    return {};
}

}  // namespace qor
