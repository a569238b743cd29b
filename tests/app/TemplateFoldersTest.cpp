// What the run-time menus find on disk: templates, server folders and plug-ins.
#include "app/TemplateFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/CommandLine.h"
#include "main/TestSupport.h"
#include "platform/NamedLock.h"
#include "platform/PlatformPaths.h"

namespace qor {
namespace {

class TemplateFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDriveRoot((dir_.path() / "drives").string());
        // Only the program folder is made. The drive folders stay absent, so "w:" does not exist
        // until a test creates it.
        std::filesystem::create_directories(program_);
    }
    void TearDown() override { setDriveRoot(""); }

    void touch(const std::string& name) const { qortest::writeText((program_ / name).string(), "x"); }

    // Must be declared before program_, whose initial value is built from it.
    qortest::ScratchDir dir_;
    std::filesystem::path program_ = dir_.path() / "program";
};

TEST_F(TemplateFoldersTest, TemplatesAndPluginsAreFoundByTheirNames) {
    for (const char* name :
         {"b.qor", "A.QOR", "notes.txt", "PlugView.EXE", "plugin2.exe", "Plug.exe.bak", "viewer.exe"})
        touch(name);
    std::filesystem::create_directory(program_ / "folder.qor");  // a folder is never a template
    const std::string folder = program_.string() + "\\";         // as the program writes it
    const std::string mapped = program_.string() + "/";
    // The ending matches in either letter case, the names keep their own spelling, and the list is
    // sorted: b.qor was written first but comes second.
    EXPECT_EQ(FilesEndingWith(folder, ".qor"),
              (std::vector<std::string>{mapped + "A.QOR", mapped + "b.qor"}));
    EXPECT_EQ(GetOneFile(folder, ".qor"), mapped + "A.QOR");
    EXPECT_TRUE(FilesEndingWith("   ", ".qor").empty());
    EXPECT_EQ(GetOneFile(folder, ".dov"), "");

    const std::vector<TPluginFile> plugins = PluginFiles(folder, ".exe");
    // Plug.exe.bak has the wrong ending and viewer.exe the wrong beginning, which leaves two.
    // PlugView stands before plugin2 because capitals sort first; with case ignored, i would come
    // before v.
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0].Caption, "PlugView.EXE");  // only ".exe" in lower case is removed
    EXPECT_EQ(plugins[0].Path, mapped + "PlugView.EXE");
    EXPECT_EQ(plugins[1].Caption, "plugin2");
}

// The folders are this system's folders, as the menu shows them and the program uses them.
TEST_F(TemplateFoldersTest, ServerFoldersComeOnceMappedAndTheSelectedOne) {
    const std::string exeDir = program_.string();
    const std::string drives = (dir_.path() / "drives").string();
    // Entries 1 and 2 name one folder with and without the closing backslash and must give one
    // item. The empty entry 4 ends the list, so entry 5 is not offered. The blanks around the
    // selected folder are dropped.
    qortest::writeText((program_ / "qorserver.ini").string(), "[Path]\n1=" + exeDir + "\\\n2=" + exeDir +
                                                                  "\n3=d:\\server\n4=\n5=e:\\late\\\n"
                                                                  "Selected= f:\\elsewhere \n");
    TServerFolders found = ReadServerFolders(exeDir, false);
    EXPECT_EQ(found.Folders, (std::vector<std::string>{exeDir + "/", drives + "/w/", drives + "/d/server/"}));
    EXPECT_EQ(found.Selected, drives + "/f/elsewhere/");  // taken even though it is not offered

    std::filesystem::remove(program_ / "qorserver.ini");
    found = ReadServerFolders(exeDir, false);
    EXPECT_EQ(found.Folders.size(), 2u);
    EXPECT_EQ(found.Selected, exeDir + "/");
    // With the folder "w:" present and no recording server running here, that folder is chosen.
    std::filesystem::create_directories(mapWindowsPath("w:\\"));
    EXPECT_EQ(ReadServerFolders(exeDir, false).Selected, drives + "/w/");
    // With the server running on this machine the program's own folder is chosen, even though "w:"
    // exists.
    EXPECT_EQ(ReadServerFolders(exeDir, true).Selected, exeDir + "/");
}

TEST_F(TemplateFoldersTest, RecordingServerLockIsSeenWhileHeld) {
    // The scratch folder's name is part of the lock name, so runs with different scratch folders
    // do not meet on one lock.
    const std::string name = "qor-test-lock-" + dir_.path().filename().string();
    EXPECT_FALSE(IsNamedLockHeld(name));
    {
        // The inner block sets the lifetime: the lock is released at its closing brace, before the
        // last check.
        const TNamedLock held(name);
        ASSERT_TRUE(held.acquired());
        EXPECT_TRUE(IsNamedLockHeld(name));
    }
    EXPECT_FALSE(IsNamedLockHeld(name));
    std::filesystem::remove(runtimeDir() + "/" + name + ".lock");
}

TEST(CommandLineTemplate, TemplateAfterADataFileIsKept) {
    CmdLineKind = kCmdLineDataFile;
    EXPECT_TRUE(ApplyCommandLineTemplate("/views/line1.QOR"));
    EXPECT_EQ(CmdLineAnalysisFile, "/views/line1.QOR");
    EXPECT_EQ(CmdLineAnalysisFolder, "/views/");
    // Emptied so that the check further down shows that neither refused call stored a name.
    CmdLineAnalysisFile.clear();
    EXPECT_FALSE(ApplyCommandLineTemplate("/views/other.dat"));
    CmdLineKind = kCmdLineAnalysisFile;
    EXPECT_FALSE(ApplyCommandLineTemplate("/views/line2.qor"));
    EXPECT_TRUE(CmdLineAnalysisFile.empty());
    CmdLineKind = kCmdLineNone;
    CmdLineAnalysisFolder.clear();
}

}  // namespace
}  // namespace qor
