// The command-line file: which names open as data files, which are accepted silently and which are refused.
#include "app/AppTestSupport.h"
#include "model/LanguageIni.h"

namespace qortest::app {
namespace {

// Checks how a file name from the command line is sorted into a kind and what applying it leaves
// behind. ClassifyCommandLineFile is tested as a plain mapping from name to kind.
// ApplyCommandLineArgument is judged by its result together with the CmdLine globals it sets and
// the message boxes collected in boxes_. The kind returned and the kind stored can differ, so the
// tests look at both where it matters.
class CommandLine : public AppTest {};

TEST_F(CommandLine, ExtensionsAreRecognisedWithoutRegardToCase) {
    struct Case {
        const char* Argument;
        qor::TCmdLineKind Kind;
    };
    const Case cases[] = {
        {"/data/run.dat", qor::kCmdLineDataFile},
        {"/data/RUN.DATX", qor::kCmdLineDataFile},
        {"/data/run.Dat", qor::kCmdLineDataFile},
        {"c:\\data\\run.datx", qor::kCmdLineDataFile},
        {"/views/a.QOR", qor::kCmdLineAnalysisFile},
        {"/screens/plant.dmc", qor::kCmdLineMimicScreen},
        {"/screens/plant.dmw", qor::kCmdLineUnsupported},
        {"f.txt", qor::kCmdLineUnsupported},
        {"dat", qor::kCmdLineUnsupported},
        {"/data/run.dat.bak", qor::kCmdLineUnsupported},
    };
    for (const Case& c : cases) EXPECT_EQ(qor::ClassifyCommandLineFile(c.Argument), c.Kind) << c.Argument;
}

TEST_F(CommandLine, DataFilesAreKeptForTheFirstPaint) {
    for (const char* argument : {"/data/x.DATX", "/data/y.Dat"}) {
        // Cleared on each pass, because the first pass leaves kCmdLineDataFile behind and the
        // check below would then pass without the second argument storing anything.
        qor::CmdLineKind = qor::kCmdLineNone;
        EXPECT_EQ(qor::ApplyCommandLineArgument(kOwner, argument), qor::kCmdLineDataFile);
        EXPECT_EQ(qor::CmdLineKind, qor::kCmdLineDataFile);
        // The path is kept exactly as given: ".DATX" matches as a data file but is not turned into
        // lower case.
        EXPECT_EQ(qor::CmdLineDataFile, argument);
    }
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(CommandLine, MimicScreenIsAcceptedSilentlyAndOpensNothing) {
    EXPECT_EQ(qor::ApplyCommandLineArgument(kOwner, "/screens/plant.dmc"), qor::kCmdLineMimicScreen);
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_TRUE(qor::CmdLineDataFile.empty());
    EXPECT_TRUE(qor::CmdLineAnalysisFile.empty());
}

TEST_F(CommandLine, OtherFilesGetTheWarningBox) {
    EXPECT_EQ(qor::ApplyCommandLineArgument(kOwner, "f.txt"), qor::kCmdLineUnsupported);
    // A fatal check, because front() on an empty vector is undefined.
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    const RecordedBox& box = boxes_.boxes.front();
    EXPECT_EQ(box.Owner, kOwner);
    EXPECT_EQ(box.Caption, "System information");
    EXPECT_EQ(box.Text, "\"f.txt\" is not a QOR file! is not supported by QORClient.exe. ");
    EXPECT_EQ(box.Icon, qor::TMessageIcon::Warning);
    // The call returns kCmdLineUnsupported, yet the stored kind stays at none, so a refused file
    // is not remembered.
    EXPECT_EQ(qor::CmdLineKind, qor::kCmdLineNone);

    qor::ApplyCommandLineArgument(kOwner, "/screens/plant.dmw");
    EXPECT_EQ(boxes_.boxes.size(), 2u);
}

TEST_F(CommandLine, WarningFollowsTheChosenLanguageOnAnySystem) {
    qor::CurrentLang = 1;
    for (const int system : {qor::LangIdEnglish, qor::LangIdSimplifiedChinese}) {
        qor::SystemDefaultLanguageId = system;
        qor::ApplyCommandLineArgument(kOwner, "f.txt");
    }
    ASSERT_EQ(boxes_.boxes.size(), 2u);
    for (const auto& box : boxes_.boxes) {
        EXPECT_EQ(box.Caption, qor::LangText(1, qor::LangSection::Message, 0));
        // Only the joining words and ".exe. " are fixed English; the reason and the program name
        // come from the language table.
        EXPECT_EQ(box.Text, "\"f.txt\"" + qor::LangText(1, qor::LangSection::Message, 21) +
                                " is not supported by " + qor::LangText(1, qor::LangSection::SoftName) +
                                ".exe. ");
    }
}

TEST_F(CommandLine, TemplateKeepsItsFolderWithSingleSeparators) {
    EXPECT_EQ(qor::ApplyCommandLineArgument(kOwner, "c:\\\\views\\\\line1.qor"), qor::kCmdLineAnalysisFile);
    EXPECT_EQ(qor::CmdLineAnalysisFile, "c:\\\\views\\\\line1.qor");
    // At run time the argument holds doubled backslashes. The stored file name keeps them, while
    // the folder has each pair reduced to one and ends with a separator.
    EXPECT_EQ(qor::CmdLineAnalysisFolder, "c:\\views\\");
    EXPECT_EQ(qor::CommandLineFileFolder("/home/u/views/a.qor"), "/home/u/views/");
    // A bare name has no separator, so its folder is empty.
    EXPECT_EQ(qor::CommandLineFileFolder("a.qor"), "");
}

TEST_F(CommandLine, NoArgumentDoesNothing) {
    EXPECT_EQ(qor::ApplyCommandLineArgument(kOwner, ""), qor::kCmdLineNone);
    EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace qortest::app
