#pragma once
// The expertise library on disk: folders named "Expertise" that hold topic folders, each holding the
// documents' text (".txt") and picture (".jpg") files. The roots are scanned in a fixed order into one tree;
// a document is listed once however many files and roots it has.
#include <string>
#include <vector>

namespace qor {

inline constexpr int kExpertiseFolderImage = 2;    // the root and the topics
inline constexpr int kExpertiseDocumentImage = 1;  // a document

struct TExpertiseNode {
    std::string Caption;
    int StateImage = kExpertiseFolderImage;
    std::vector<TExpertiseNode> Children;
};

// The roots in scan order, as Windows-style paths: the program folder's "\Expertise", the command line's
// program folder (when it differs from the program folder) + "Expertise", then "C:\Expertise",
// "D:\Expertise" and "W:\Expertise", each left out when the program folder is that drive's root.
// commandLineFolder ends with a separator.
std::vector<std::string> ExpertiseRoots(const std::string& exeDir, const std::string& commandLineFolder);

// Adds the topics and documents of one root to the root node. Only plain folders (not hidden, not read-only,
// no links) are topics; a document already listed under the first topic of that name, or any node after
// it, is not added again (names compared without regard to letter case).
void ScanExpertiseRoot(TExpertiseNode& root, const std::string& folder);

// The first existing file of the document with the extension (".txt" or ".jpg") in the five places, in
// order; empty when there is none.
std::string FindExpertiseFile(const std::string& exeDir, const std::string& commandLineFolder,
                              const std::string& topic, const std::string& document,
                              const std::string& extension);

}  // namespace qor
