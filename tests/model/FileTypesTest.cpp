/*
 * Checks how file extensions are registered with a freedesktop desktop: which MIME packages and
 * desktop entries are written, what they contain, and when the two cache programs are asked to
 * run. The fixture points registration at a scratch folder and swaps the cache update for a
 * recorder, so a test registers first and then reads back the files and the recorded requests.
 * Both settings outlive a single call, which is why they are reset after use. The last test hands
 * the files to the desktop's own tools where these are installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/FileTypes.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Registration goes into a scratch data folder; cache refreshes are recorded instead of run.
class FileTypesTest : public ::testing::Test {
protected:
    // Both overrides must stand before a test registers anything; otherwise the files would land
    // in the data folder of the user who runs the tests.
    void SetUp() override {
        SetFileTypeDataHome(home_.path().string());
        SetFileTypeCacheUpdate([this](const std::string& program, const std::string& folder) {
            updates_.push_back(program + " " + folder);
        });
    }
    // The recorder holds a pointer to this fixture, so it must be taken out before the object
    // dies.
    void TearDown() override {
        SetFileTypeCacheUpdate({});
        SetFileTypeDataHome("");
    }

    // Packages go by extension, so dat and datx have one each although they share a type.
    fs::path package(const std::string& extension) const {
        return home_.path() / "mime" / "packages" / ("qorclient-" + extension + ".xml");
    }
    // Entries go by type, not by extension. The name to pass is the type in lower case with a dash
    // for the dot: qorAnalyzer.DataFile becomes qoranalyzer-datafile.
    fs::path entry(const std::string& typeName) const {
        return home_.path() / "applications" / ("qorclient-" + typeName + ".desktop");
    }
    // Walks the whole scratch folder, so a stray file anywhere below it changes the count too. The
    // order of the walk is unspecified; compare the size, not the sequence.
    std::vector<fs::path> writtenFiles() const {
        std::vector<fs::path> files;
        for (const auto& item : fs::recursive_directory_iterator(home_.path()))
            if (item.is_regular_file()) files.push_back(item.path());
        return files;
    }

    qortest::ScratchDir home_;
    // One entry per requested refresh, program and folder joined by a blank, in the order of the
    // calls.
    std::vector<std::string> updates_;
};

// Registers three times in the same folder: fresh, unchanged, and with another program path. The
// steps build on each other, so their order matters.
TEST_F(FileTypesTest, RegistersTheProgramsTypesAndRefreshesTheCachesOnce) {
    ASSERT_TRUE(RegisterProgramFileTypes("/opt/qor/QORClient"));
    // Packages for dat, datx, qor, dmc and dmw plus one desktop entry for each of the three types:
    // 5 + 3 = 8.
    EXPECT_EQ(writtenFiles().size(), 8u);  // five extensions, three kinds of file

    EXPECT_EQ(qortest::readText(package("dat").string()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-qoranalyzer.datafile\">\n"
              "    <comment>QOR data File</comment>\n"
              "    <glob pattern=\"*.dat\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    EXPECT_NE(qortest::readText(package("datx").string()).find("type=\"application/x-qoranalyzer.datafile\""),
              std::string::npos);
    EXPECT_NE(qortest::readText(package("dmw").string()).find("<comment>QOR DigitalMeter File</comment>"),
              std::string::npos);
    // The program path is quoted while %f stays outside the quotes, because the desktop entry
    // format does not allow field codes inside a quoted argument.
    EXPECT_EQ(qortest::readText(entry("qoranalyzer-datafile").string()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=QORClient\n"
              "Comment=QOR data File\n"
              "Exec=\"/opt/qor/QORClient\" %f\n"
              "MimeType=application/x-qoranalyzer.datafile;\n"
              "NoDisplay=true\n"
              "Terminal=false\n");
    EXPECT_TRUE(fs::exists(entry("qoranalyzer-analysisfile")));
    EXPECT_TRUE(fs::exists(entry("qoranalyzer-digitalmeterfile")));
    const std::string home = home_.path().string();
    // Comparing the whole list pins the order, MIME database first, and shows that eight written
    // files lead to a single refresh of each cache.
    EXPECT_EQ(updates_, (std::vector<std::string>{"update-mime-database " + home + "/mime",
                                                  "update-desktop-database " + home + "/applications"}));

    // The next start finds everything in place: nothing is rewritten, no cache refreshed.
    const auto before = fs::last_write_time(package("dat"));
    // Without this the two requests of the first run would still be in the list and the check for
    // an empty one would fail.
    updates_.clear();
    ASSERT_TRUE(RegisterProgramFileTypes("/opt/qor/QORClient"));
    EXPECT_TRUE(updates_.empty());
    EXPECT_EQ(fs::last_write_time(package("dat")), before);

    // A moved program is registered anew.
    ASSERT_TRUE(RegisterProgramFileTypes("/home/u/QORClient"));
    // Two requests again, although the path stands in the desktop entries and not in the package
    // text compared above.
    EXPECT_EQ(updates_.size(), 2u);
    EXPECT_NE(
        qortest::readText(entry("qoranalyzer-datafile").string()).find("Exec=\"/home/u/QORClient\" %f\n"),
        std::string::npos);
}

// Three spellings of one extension must end in the same package and the same entry. The count
// stays at 2 through the loop because leading dots are dropped and capitals are lowered.
TEST_F(FileTypesTest, ExtensionsAreTakenWithoutTheirDots) {
    for (const char* extension : {"..Dat", "dat", ".DAT"}) {
        ASSERT_TRUE(
            RegisterFileType(extension, "qorAnalyzer.DataFile", "QOR data File", "x,2", "/p/QORClient"))
            << extension;
        EXPECT_EQ(writtenFiles().size(), 2u) << extension;
        EXPECT_NE(qortest::readText(package("dat").string()).find("<glob pattern=\"*.dat\"/>"),
                  std::string::npos);
    }
    // Without a type name the extension names the type.
    ASSERT_TRUE(RegisterFileType("abc", "", "A & B <file>", "", "/p/QORClient"));
    EXPECT_NE(qortest::readText(package("abc").string()).find("type=\"application/x-abc_auto_file\""),
              std::string::npos);
    // The description has to be escaped for XML, or its ampersand and angle brackets would make
    // the package malformed.
    EXPECT_NE(qortest::readText(package("abc").string()).find("<comment>A &amp; B &lt;file&gt;</comment>"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(entry("abc_auto_file")));
}

// Each case spoils one argument and leaves the others usable, so a wrong result points to that
// argument.
TEST_F(FileTypesTest, UnusableArgumentsRegisterNothing) {
    struct Case {
        const char* extension;
        const char* exeName;
    };
    // Two extensions are empty once their dots are gone, ../x still holds a path separator, and a
    // star would widen the glob pattern. A line break in the program path would split the Exec
    // line of the desktop entry.
    const Case cases[] = {
        {"", "/p/QORClient"},     {"...", "/p/QORClient"}, {".dat", ""},
        {"../x", "/p/QORClient"}, {"d*t", "/p/QORClient"}, {".dat", "/p/QOR\nClient"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(RegisterFileType(c.extension, "qorAnalyzer.DataFile", "QOR data File", "", c.exeName))
            << c.extension;
    }
    // Refusal has to come before the first write, so that no package is left behind without its
    // desktop entry.
    EXPECT_TRUE(writtenFiles().empty());
    EXPECT_TRUE(updates_.empty());
}

// A plain file stands where the data folder should be. No folder can be created below it, even by
// root, whom missing write permission would not stop.
TEST_F(FileTypesTest, UnwritableDataFolderFailsQuietly) {
    qortest::writeText(home_.file("plain"), "x");
    SetFileTypeDataHome(home_.file("plain"));
    EXPECT_FALSE(RegisterProgramFileTypes("/opt/qor/QORClient"));
    EXPECT_TRUE(updates_.empty());
}

TEST(FileTypeNames, MimeTypesAndExecValues) {
    // Capitals are lowered and the dot stays; a blank and a slash each turn into a dash.
    EXPECT_EQ(MimeTypeOfProgId("qorAnalyzer.DataFile"), "application/x-qoranalyzer.datafile");
    EXPECT_EQ(MimeTypeOfProgId("a b/c"), "application/x-a-b-c");
    // Two layers of escaping meet here. Quoting puts a backslash before a quote, backtick, dollar
    // or backslash, and the string rule of desktop entries then doubles each backslash. So a
    // dollar gets two backslashes in front, and one backslash in the path becomes four. A percent
    // sign is doubled, as it would otherwise start a field code.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/qor/QORClient", R"("/opt/qor/QORClient" %f)"},
        {"/opt/my qor/QORClient", R"("/opt/my qor/QORClient" %f)"},
        {"/opt/a$b`c/Q", R"("/opt/a\\$b\\`c/Q" %f)"},
        {"/opt/a\"b/Q", R"("/opt/a\\"b/Q" %f)"},
        {"/opt/a\\b/Q", R"("/opt/a\\\\b/Q" %f)"},
        {"/opt/100%/Q", R"("/opt/100%%/Q" %f)"},
    };
    for (const auto& [exe, value] : cases) EXPECT_EQ(DesktopExecValue(exe), value) << exe;
}

// The override wins over the environment, as the last check shows, so it is cleared before the
// variable is tried and again at the end.
TEST(FileTypeNames, DataFolderFollowsXdg) {
    SetFileTypeDataHome("");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The optional keeps an unset
    // variable apart from one set to an empty text.
    const std::optional<std::string> savedXdg = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
    const char* home = std::getenv("HOME");

    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(FileTypeDataHome(), "/xdg/data");
    setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
    // The fallback can be predicted only if HOME is itself an absolute path.
    if (home && home[0] == '/') {
        EXPECT_EQ(FileTypeDataHome(), std::string(home) + "/.local/share");
    }
    SetFileTypeDataHome("/elsewhere");
    EXPECT_EQ(FileTypeDataHome(), "/elsewhere");
    SetFileTypeDataHome("");

    if (savedXdg) {
        setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// The files must be what the desktop's own tools accept: checked with them when they are installed.
TEST_F(FileTypesTest, DesktopToolsAcceptTheFiles) {
    // The blank in the path gives the tools an Exec value that really needs its quotes.
    ASSERT_TRUE(RegisterProgramFileTypes("/opt/my qor/QORClient"));
    bool checked = false;
    if (qortest::haveProgram("update-mime-database")) {
        checked = true;
        // Starts as a failure, so a run that leaves the code unset cannot pass for success.
        int exitCode = -1;
        qortest::runCommand("update-mime-database '" + home_.file("mime") + "' 2>&1", &exitCode);
        EXPECT_EQ(exitCode, 0);
        // The tool builds globs2 from the packages, with a weight before the type on each line;
        // the search starts at the type and so ignores the weight. The closing line break keeps
        // *.dat from being found inside *.datx.
        const std::string globs = qortest::readText(home_.file("mime/globs2"));
        for (const char* glob :
             {"application/x-qoranalyzer.datafile:*.dat\n", "application/x-qoranalyzer.datafile:*.datx\n",
              "application/x-qoranalyzer.analysisfile:*.qor\n",
              "application/x-qoranalyzer.digitalmeterfile:*.dmc\n",
              "application/x-qoranalyzer.digitalmeterfile:*.dmw\n"})
            EXPECT_NE(globs.find(glob), std::string::npos) << glob;
    }
    if (qortest::haveProgram("desktop-file-validate")) {
        checked = true;
        for (const char* name :
             {"qoranalyzer-datafile", "qoranalyzer-analysisfile", "qoranalyzer-digitalmeterfile"}) {
            int exitCode = -1;
            const std::string output =
                qortest::runCommand("desktop-file-validate '" + entry(name).string() + "' 2>&1", &exitCode);
            EXPECT_EQ(exitCode, 0) << output;
        }
    }
    // One installed tool is enough for the test to count as run.
    if (!checked) GTEST_SKIP() << "neither update-mime-database nor desktop-file-validate is installed";
}

}  // namespace
}  // namespace qor
