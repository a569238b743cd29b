// A scan of the program's sources: a file dialog's filters are named by their kind and its proposed name is
// the table's, both from model/FileDialogTexts.h. A filter written as a bare pattern ("(*.csv)") shows no
// name in the dialog's list, and a proposed name written in the code ("Untitled") stays English in Chinese.
// The untitled name is proposed by the one save dialog alone: an open dialog that proposed it would offer
// a file that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/SourceScan.h"
#include "model/FileDialogTexts.h"
#include "model/UnitLang.h"

namespace {

// A string literal that begins with a pattern and no name, or a file name handed to a dialog as a literal.
const qortest::TScanPattern kNamelessFilter({"\"(*"}, R"re("\(\*(\.|"))re");
const qortest::TScanPattern kLiteralProposedName(
    {"selectFile("}, R"re(selectFile\(\s*(QStringLiteral\(|QString::fromLatin1\(|QLatin1String\()?")re");
const qortest::TScanPattern kUntitledProposed({"UntitledFileName"}, R"re(\bUntitledFileName\s*\()re");

bool writesDialogTextAround(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0) return false;
    return kNamelessFilter.Search(line) || kLiteralProposedName.Search(line) ||
           kUntitledProposed.Search(line);
}

TEST(FileDialogTextsScan, EveryFilterIsNamedAndEveryProposedNameIsTheTables) {
    const std::filesystem::path root = qortest::SourceRoot();
    const std::filesystem::path mechanism = root / "model" / "FileDialogTexts.cpp";
    const std::filesystem::path declared = root / "model" / "FileDialogTexts.h";
    const std::filesystem::path saveDialog = root / "curves" / "SaveFileDialog.cpp";
    std::string found;
    size_t files = 0;
    for (const qortest::TScannedSource* source : qortest::ScannedProgramSources()) {
        if (source->Path == mechanism || source->Path == declared || source->Path == saveDialog) continue;
        ++files;
        const std::vector<std::string>& lines = source->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (writesDialogTextAround(lines[i]))
                found += source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i] + "\n";
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
    EXPECT_TRUE(found.empty()) << "file dialog texts written beside FileKindFilter / the save dialog's name:\n"
                               << found;
}

// The scan finds the texts it is made for, and leaves named filters and the mechanism's own calls alone.
TEST(FileDialogTextsScan, FindsTheTextsItIsMadeFor) {
    const char* const found[] = {
        R"x(    dialog.setNameFilter("(*.dmc *.dmw)");)x",
        R"x(constexpr const char* kFilter = "(*.dat)";)x",
        R"x(    dialog.setNameFilter(QStringLiteral("(*.csv) (*.csv)"));)x",
        R"x(    const std::string filter = std::string("(*") + ReportExtension + ")";)x",
        R"x(    dialog.selectFile("Untitled");)x",
        R"x(    dialog.selectFile(QStringLiteral("Untitled"));)x",
        R"x(    dialog.selectFile(QString::fromLatin1("Untitled.csv"));)x",
        R"x(    dialog.selectFile(UntitledFileName());)x",
        R"x(    dialog.selectFile(UntitledFileName() + QStringLiteral(".csv"));)x",
    };
    for (const char* line : found) EXPECT_TRUE(writesDialogTextAround(line)) << line;
    const char* const left[] = {
        R"x(    const QStringList filters = {LabelText(948) + " (*.dmc)"};)x",
        R"x(    dialog.setNameFilter(FileKindFilter({"csv"}));)x",
        R"x(    dialog.selectFile(QString());)x",
        R"x(    return WithJoin(text, caret, call, QStringLiteral("(*+-/^"));)x",
        R"x(    // dialog.setNameFilter("(*.csv)");)x",
    };
    for (const char* line : left) EXPECT_FALSE(writesDialogTextAround(line)) << line;
}

// The texts in each language: a filter named by its kind, the name proposed in the shown language.
TEST(FileDialogTexts, FiltersAreNamedByTheirKindInTheShownLanguage) {
    qor::InitLanguageTexts();
    struct TCase {
        int16_t Language;
        const char* Untitled;
        const char* Filter;
    };
    for (const TCase& c : {TCase{0, "Untitled", "DMC/DMW files (*.dmc *.dmw)"},
                           TCase{1, "未命名", "DMC/DMW 文件 (*.dmc *.dmw)"},
                           TCase{2, "未命名", "DMC/DMW 檔案 (*.dmc *.dmw)"}}) {
        qor::CurrentLang = c.Language;
        EXPECT_EQ(qor::UntitledFileName(), QString::fromUtf8(c.Untitled)) << c.Language;
        EXPECT_EQ(qor::FileKindFilter({"dmc", "dmw"}), QString::fromUtf8(c.Filter)) << c.Language;
    }
    qor::CurrentLang = 0;
    EXPECT_EQ(qor::FileKindFilter({"csv"}), "CSV files (*.csv)");
}

}  // namespace
