/*
 * Checks how Windows paths are mapped below a drive root, and how the per-user runtime folder is
 * made or refused. Both depend on process-wide state: the drive root set through setDriveRoot()
 * and the environment. The fixture resets the root after each test, and EnvironmentVariable puts a
 * variable back when its block ends. The folder tests run against real directories and compare
 * permission bits as well as names.
 */
#include "platform/PlatformPaths.h"

#include "main/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace qor;

namespace {

// Sets or clears an environment variable for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        // Copied before the variable is changed, since setenv() and unsetenv() may invalidate the
        // pointer getenv() returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    // Empty when the variable was unset, which the destructor must tell from set to an empty text.
    std::optional<std::string> old_;
};

class PlatformPathsTest : public ::testing::Test {
protected:
    void SetUp() override { setDriveRoot("/drives"); }
    void TearDown() override { setDriveRoot(""); }
};

// Drive letter, server and share are lowered while the rest keeps its case: "\\Server\Share\Data"
// ends in "server/share/Data". A letter, a colon and more text without a separator ("a:b") is no
// drive, nor is a digit ("1:\x").
TEST_F(PlatformPathsTest, MapsWindowsPaths) {
    struct Case {
        const char* windows;
        const char* linux;
    } cases[] = {
        {"c:\\qorOnlineData\\", "/drives/c/qorOnlineData/"},
        {"c:\\qorOnlineData\\3CH12.data", "/drives/c/qorOnlineData/3CH12.data"},
        {"C:/x/y", "/drives/c/x/y"},
        {"w:\\", "/drives/w/"},
        {"W:\\\\QORServer.ini", "/drives/w/QORServer.ini"},
        {"d:", "/drives/d"},
        {"\\\\Server\\Share\\Data\\a.dat", "/drives/unc/server/share/Data/a.dat"},
        {"\\\\server\\share", "/drives/unc/server/share"},
        {"\\\\server", "/drives/unc/server"},
        {"\\/server/share/x", "/drives/unc/server/share/x"},
        {"msAlarm\\2024-03-05\\2024-03-05_14_msAlarm.ini", "msAlarm/2024-03-05/2024-03-05_14_msAlarm.ini"},
        {"..\\Time\\a.qor", "../Time/a.qor"},
        {"/home/user/data/a.dat", "/home/user/data/a.dat"},
        {"//tmp//x", "/tmp/x"},
        {"a:b", "a:b"},
        {"1:\\x", "1:/x"},
        {"\xCE\xC4\xBC\xFE\\x", "\xCE\xC4\xBC\xFE/x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string mapped = mapWindowsPath(c.windows);
        EXPECT_EQ(mapped, c.linux) << c.windows;
        // Mapping twice must equal mapping once, so callers may pass a path that is already
        // mapped.
        EXPECT_EQ(mapWindowsPath(mapped), mapped) << c.windows;
    }
}

TEST_F(PlatformPathsTest, DriveRootIsConfigurable) {
    setDriveRoot("/mnt/windows/");
    EXPECT_EQ(mapWindowsPath("e:\\data"), "/mnt/windows/e/data");
    // A root that is itself a slash must not give "//e/data".
    setDriveRoot("/");
    EXPECT_EQ(mapWindowsPath("e:\\data"), "/e/data");

    setDriveRoot("");
    {
        EnvironmentVariable home("HOME", "/home/tester");
        // Cleared because a set XDG_DATA_HOME takes precedence over HOME.
        EnvironmentVariable data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(driveRoot(), "/home/tester/.local/share/qorclient/drives");
        EXPECT_EQ(mapWindowsPath("C:\\x"), "/home/tester/.local/share/qorclient/drives/c/x");
    }
    {
        EnvironmentVariable data("XDG_DATA_HOME", "/data/home");
        EXPECT_EQ(driveRoot(), "/data/home/qorclient/drives");
    }
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    // lstat() looks at the name itself, not at a link's target. If it fails, info stays zeroed and
    // the 0700 comparison fails.
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(RuntimeDirTest, CreatesAPrivateFolder) {
    qortest::ScratchDir scratch;
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", scratch.path().c_str());
    std::string expected = scratch.file("qorclient");
    std::string error;
    EXPECT_EQ(runtimeDir(&error), expected) << error;
    EXPECT_EQ(modeOf(expected), 0700u);

    // An existing folder of ours with looser rights is tightened.
    chmod(expected.c_str(), 0755);
    EXPECT_EQ(runtimeDir(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);
}

TEST(RuntimeDirTest, FallsBackToTmpPerUser) {
    // The cast lets the list deduce const char* as its element type; a bare nullptr beside the
    // literals would not compile.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        EnvironmentVariable runtime("XDG_RUNTIME_DIR", value);
        std::string expected = "/tmp/qor-" + std::to_string(getuid());
        std::string error;
        EXPECT_EQ(runtimeDir(&error), expected) << error;
        EXPECT_EQ(modeOf(expected), 0700u);
    }
}

TEST(RuntimeDirTest, RefusesANameTakenByALinkOrAFile) {
    qortest::ScratchDir scratch;
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", scratch.path().c_str());
    std::filesystem::create_directory(scratch.file("elsewhere"));
    // The link leads to a real folder of the same user and must still be refused.
    std::filesystem::create_directory_symlink(scratch.file("elsewhere"), scratch.file("qorclient"));
    std::string error;
    EXPECT_EQ(runtimeDir(&error), "");
    EXPECT_NE(error.find("qorclient"), std::string::npos) << error;

    // Removes the link, not its target, which frees the name for a plain file.
    std::filesystem::remove(scratch.file("qorclient"));
    qortest::writeText(scratch.file("qorclient"), "not a folder");
    EXPECT_EQ(runtimeDir(), "");
}

}  // namespace
