/*
 * Checks how a help or manual document is named, searched and opened. The base name follows the
 * language, is expanded to candidate paths, and the files that exist are offered to an opener
 * until it accepts one. ExeDir, the drive root, CurrentLang and the opener are shared by the whole
 * program, so the fixture redirects them for each test and puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/HelpDocuments.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "platform/PlatformPaths.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Program folder and drive folders in a scratch folder; the desktop is replaced by a recorder.
class HelpDocumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedExeDir_ = ExeDir;
        savedDriveRoot_ = driveRoot();
        savedLang_ = CurrentLang;
        ExeDir = (scratch_.path() / "program").string();
        fs::create_directories(ExeDir);
        setDriveRoot((scratch_.path() / "drives").string());
        // A name containing "refused" plays a document the desktop will not open; returning false
        // makes the search go on.
        SetHelpDocumentOpener([this](const std::string& fileName) {
            opened_.push_back(fileName);
            return fileName.find("refused") == std::string::npos;
        });
    }
    // The opener captures this fixture and must not outlive it.
    void TearDown() override {
        SetHelpDocumentOpener({});
        setDriveRoot(savedDriveRoot_);
        ExeDir = savedExeDir_;
        CurrentLang = savedLang_;
    }

    std::string inProgram(const std::string& name) const { return (fs::path(ExeDir) / name).string(); }
    // Drives are plain folders named by their letter below the drive root.
    std::string onDrive(char drive, const std::string& name) const {
        return (scratch_.path() / "drives" / std::string(1, drive) / name).string();
    }
    static void create(const std::string& fileName) {
        fs::create_directories(fs::path(fileName).parent_path());
        qortest::writeText(fileName, "%PDF");
    }

    qortest::ScratchDir scratch_;
    std::vector<std::string> opened_;

private:
    std::string savedExeDir_;
    std::string savedDriveRoot_;
    int16_t savedLang_ = 0;
};

// Of the four languages only 1 uses the bare name; 2 and 3 fall back to the English documents as
// well.
TEST_F(HelpDocumentsTest, NamesFollowTheLanguage) {
    const std::pair<int16_t, const char*> cases[] = {
        {0, "_English"}, {1, ""}, {2, "_English"}, {3, "_English"}};
    for (const auto& [language, suffix] : cases) {
        CurrentLang = language;
        EXPECT_EQ(HelpDocumentName(), std::string("qor_help") + suffix) << language;
        EXPECT_EQ(ManualDocumentName(), std::string("qor_manual") + suffix) << language;
    }
}

// Three extensions times four places make 12. The extension is the outer loop, so a pdf on drive w
// still comes before a chm in the program folder. Blanks and tabs around the name are cut off, and
// a blank name has no candidates.
TEST_F(HelpDocumentsTest, CandidatesByExtensionThenFolder) {
    const std::vector<std::string> candidates = HelpDocumentCandidates("  qor_help_English \t");
    ASSERT_EQ(candidates.size(), 12u);
    EXPECT_EQ(candidates[0], inProgram("qor_help_English.pdf"));
    EXPECT_EQ(candidates[1], onDrive('c', "qor_help_English.pdf"));
    EXPECT_EQ(candidates[2], onDrive('d', "qor_help_English.pdf"));
    EXPECT_EQ(candidates[3], onDrive('w', "qor_help_English.pdf"));
    EXPECT_EQ(candidates[4], inProgram("qor_help_English.chm"));
    EXPECT_EQ(candidates[11], onDrive('w', "qor_help_English.hlp"));
    EXPECT_TRUE(HelpDocumentCandidates("   ").empty());
}

TEST_F(HelpDocumentsTest, OpensTheFirstDocumentTheDesktopAccepts) {
    create(inProgram("qor_manual.hlp"));
    create(onDrive('d', "qor_manual.chm"));
    // The hlp file lies in the program folder but loses, because chm ranks before hlp in every
    // place.
    EXPECT_EQ(OpenHelpDocument("qor_manual"), onDrive('d', "qor_manual.chm"));
    EXPECT_EQ(opened_,
              std::vector<std::string>{onDrive('d', "qor_manual.chm")});  // missing files are not tried

    opened_.clear();
    create(inProgram("refused.pdf"));
    create(onDrive('w', "refused.hlp"));
    // Both files are offered in candidate order; the empty result means that none was accepted.
    EXPECT_EQ(OpenHelpDocument("refused"), "");
    EXPECT_EQ(opened_, (std::vector<std::string>{inProgram("refused.pdf"), onDrive('w', "refused.hlp")}));

    opened_.clear();
    EXPECT_EQ(OpenHelpDocument("qor_help_English"), "");
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace qor
