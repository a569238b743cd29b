// The expertise library: the roots, the topics and documents listed once, and the files found in order.
#include "app/shell/ExpertiseLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "main/TestSupport.h"
#include "platform/PlatformPaths.h"

namespace qortest::app {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> captions(const std::vector<qor::TExpertiseNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& node : nodes) out.push_back(node.Caption);
    return out;
}

class ExpertiseLibraryTest : public ::testing::Test {
protected:
    // Paths such as "C:\\Expertise" now resolve inside the scratch folder, so no test reads the
    // computer's real drives.
    void SetUp() override { qor::setDriveRoot((dir_.path() / "drives").string()); }
    // The drive root is set through a free function and outlives the fixture, so it is replaced
    // before dir_ goes.
    void TearDown() override { qor::setDriveRoot(""); }
    // The letter must be lower case: drive('c') is drives/c/Expertise, the folder a scan of
    // "C:\\Expertise" reads.
    fs::path drive(char letter) const {
        return dir_.path() / "drives" / std::string(1, letter) / "Expertise";
    }
    void file(const fs::path& path, const std::string& text = "x") const {
        fs::create_directories(path.parent_path());
        writeText(path.string(), text);
    }
    ScratchDir dir_;
};

TEST_F(ExpertiseLibraryTest, RootsLeaveOutTheProgramsOwnDrive) {
    EXPECT_EQ(qor::ExpertiseRoots("C:", "C:\\"),
              (std::vector<std::string>{"C:\\Expertise", "D:\\Expertise", "W:\\Expertise"}));
    EXPECT_EQ(
        qor::ExpertiseRoots("/opt/q", "/opt/q\\"),
        (std::vector<std::string>{"/opt/q\\Expertise", "C:\\Expertise", "D:\\Expertise", "W:\\Expertise"}));
    // A second path that is not the first plus a backslash adds a root of its own, ahead of the
    // drives.
    EXPECT_EQ(qor::ExpertiseRoots("/opt/q", "/other\\").at(1), "/other\\Expertise");
}

TEST_F(ExpertiseLibraryTest, DocumentsAreListedOnceByTheNameBeforeTheFirstDot) {
    file(drive('c') / "Rolling" / "Crown.txt");
    // Differs from Crown.txt in case and extension, yet both give the one entry "Crown".
    file(drive('c') / "Rolling" / "crown.jpg");
    file(drive('c') / "Rolling" / "Gap.v2.notes.txt");
    file(drive('d') / "Rolling" / "Crown.txt");  // a second root's copy of the same document
    file(drive('d') / "Rolling" / "Wedge.txt");
    fs::create_directories(drive('c') / "Locked");
    file(drive('c') / "Locked" / "Secret.txt");
    // Without owner write permission the folder is left out of the topics, although it holds a
    // document.
    fs::permissions(drive('c') / "Locked", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directories(drive('c') / ".hidden");
    qor::TExpertiseNode root{"Expertise", qor::kExpertiseFolderImage, {}};
    qor::ScanExpertiseRoot(root, "C:\\Expertise");
    // Both scans add to the same root node, so the second sees which documents the first has
    // listed.
    qor::ScanExpertiseRoot(root, "D:\\Expertise");
    // Restored ahead of the ASSERT, which returns on failure: a folder's entries can't be deleted
    // without write permission on it.
    fs::permissions(drive('c') / "Locked", fs::perms::owner_write, fs::perm_options::add);
    // Topics are not merged across roots: each root adds its own "Rolling", and only the repeated
    // "Crown" is dropped from the second.
    ASSERT_EQ(captions(root.Children), (std::vector<std::string>{"Rolling", "Rolling"}));
    EXPECT_EQ(captions(root.Children[0].Children), (std::vector<std::string>{"Crown", "Gap"}));
    EXPECT_EQ(captions(root.Children[1].Children), std::vector<std::string>{"Wedge"});
    EXPECT_EQ(root.Children[0].Children[0].StateImage, qor::kExpertiseDocumentImage);
}

TEST_F(ExpertiseLibraryTest, TextAndPictureAreFoundInTheirFirstPlaces) {
    file(drive('d') / "Rolling" / "Crown.txt", "text");
    file(drive('w') / "Rolling" / "Crown.jpg", "picture");
    const std::string program = (dir_.path() / "program").string();
    EXPECT_EQ(qor::FindExpertiseFile(program, program + "\\", "Rolling", "Crown", ".txt"),
              (drive('d') / "Rolling" / "Crown.txt").string());
    EXPECT_EQ(qor::FindExpertiseFile(program, program + "\\", "Rolling", "Crown", ".jpg"),
              (drive('w') / "Rolling" / "Crown.jpg").string());
    // The same lookup that just gave the copy on D now gives this one, as the program's folder
    // comes before the drives.
    file(dir_.path() / "program" / "Expertise" / "Rolling" / "Crown.txt");
    EXPECT_EQ(qor::FindExpertiseFile(program, program + "\\", "Rolling", "Crown", ".txt"),
              (dir_.path() / "program" / "Expertise" / "Rolling" / "Crown.txt").string());
    // A document found in none of the places gives an empty path.
    EXPECT_TRUE(qor::FindExpertiseFile(program, program + "\\", "Rolling", "None", ".txt").empty());
}

}  // namespace
}  // namespace qortest::app
