// A scan of the program's sources: Qt's dialogs that write their texts once, when they are made (print, page
// setup, font), are made only through QtDialogOfTheMoment (platform/QtDialogTexts.h), which has them follow
// a language switch while they are open. A dialog made another way (a declaration, `new`, make_unique, the
// static getFont) would stay in the language it was made in.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "main/SourceScan.h"

namespace {

const qortest::TScanPattern kQtDialogOnce({"QPrintDialog", "QPageSetupDialog", "QFontDialog"},
                                          R"(\b(QPrintDialog|QPageSetupDialog|QFontDialog)\b)");

// True when the line makes one of those dialogs around the mechanism: every naming of the classes that is
// not the mechanism's template argument, an include, a pointer or reference type, or one of their constants.
bool makesDialogAround(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "//") == 0 || line.compare(first, 1, "#") == 0)
        return false;
    for (auto match = kQtDialogOnce.Matches(line); match != std::sregex_iterator(); ++match) {
        const std::string before = line.substr(0, static_cast<size_t>(match->position()));
        const std::string after = line.substr(static_cast<size_t>(match->position() + match->length()));
        const bool mechanism = before.size() >= 20 && before.compare(before.size() - 20, 20, "QtDialogOfTheMoment<") == 0;
        const bool typeOnly = std::regex_search(after, std::regex(R"(^\s*[*&])"));
        const bool constant = std::regex_search(after, std::regex(R"(^::[A-Z])"));
        if (!mechanism && !typeOnly && !constant) return true;
    }
    return false;
}

TEST(QtDialogScan, QtDialogsThatWriteTheirTextsOnceAreMadeToFollowTheLanguage) {
    std::string found;
    size_t files = 0;
    for (const qortest::TScannedSource* source : qortest::ScannedProgramSources()) {
        ++files;
        const std::vector<std::string>& lines = source->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (makesDialogAround(lines[i]))
                found += source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i] + "\n";
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
    EXPECT_TRUE(found.empty()) << "Qt dialogs made without QtDialogOfTheMoment:\n" << found;
}

// The scan finds the makings it is made for.
TEST(QtDialogScan, FindsTheMakingsItIsMadeFor) {
    for (const char* line : {"    QPrintDialog dialog(&target, window);", "    auto* fonts = new QFontDialog(font, this);",
                             "    const QFont font = QFontDialog::getFont(&ok, preset, this);",
                             "    auto setup = std::make_unique<QPageSetupDialog>(&printer);"})
        EXPECT_TRUE(makesDialogAround(line)) << line;
    for (const char* line : {"    const auto dialog = QtDialogOfTheMoment<QPrintDialog>(window, &target);",
                             "#include <QFontDialog>", "    fonts->setOptions(QFontDialog::NoButtons);",
                             "    if (auto* fonts = qobject_cast<QFontDialog*>(widget)) return;",
                             "    // Qt's QPrintDialog writes its texts once"})
        EXPECT_FALSE(makesDialogAround(line)) << line;
}

}  // namespace
