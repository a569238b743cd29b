// A message box or a file, input or question dialog shows its texts once, in the language of the moment, and
// no language pass sets them again: a caption or title written in the code as an English literal stays
// English in Chinese. A scan of every program source folder fails when such a call holds a literal that the
// text table holds in English with another text in Chinese (a text the same in every language, the
// program's name for one, may stand as it is): that text must come from the table. A box or dialog added
// later is scanned without being listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

namespace fs = std::filesystem;

// A table text as a box or title would show it: without the access-key mark and a trailing "..." or ":".
std::string Bare(std::string text) {
    std::string bare;
    for (char c : text)
        if (c != '&') bare += c;
    for (const std::string tail : {"...", ":"})
        if (bare.size() > tail.size() && bare.compare(bare.size() - tail.size(), tail.size(), tail) == 0)
            bare.erase(bare.size() - tail.size());
    return bare;
}

// The texts of one language's table files ("<language>.*.txt"), by "section key".
std::map<std::string, std::string> TableTexts(const std::string& language) {
    static const std::regex kLine(R"(^(\w+)\t(\d+)\t\"(.*)\"\r?$)");
    std::map<std::string, std::string> texts;
    for (const fs::directory_entry& entry : fs::directory_iterator(SourceRoot() / "model" / "lang")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(language + ".", 0) != 0 || entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_match(line, match, kLine)) texts[match[1].str() + " " + match[2].str()] = match[3];
    }
    return texts;
}

// The English texts of the table that Simplified Chinese says otherwise, bare.
const std::set<std::string>& TranslatedEnglishTexts() {
    static const std::set<std::string> texts = [] {
        const std::map<std::string, std::string> english = TableTexts("en");
        const std::map<std::string, std::string> chinese = TableTexts("zh-Hans");
        std::set<std::string> translated;
        for (const auto& [key, text] : english) {
            const auto other = chinese.find(key);
            const std::string bare = Bare(text);
            if (bare.size() >= 2 && other != chinese.end() && Bare(other->second) != bare)
                translated.insert(bare);
        }
        return translated;
    }();
    return texts;
}

// The argument list of each call of a box or once-shown dialog in the source, from its "(" to the matching
// ")", with the line it starts on.
struct BoxCall {
    int Line;
    std::string Arguments;
};
std::vector<BoxCall> BoxCalls(const std::string& source) {
    static const TScanPattern kCall(
        {"ShowMessageBox", "QMessageBox::", "QFileDialog::get", "QInputDialog::get"},
        R"(\b(ShowMessageBox|QMessageBox::\w+|QFileDialog::get\w+|QInputDialog::get\w+)\s*\()");
    std::vector<BoxCall> calls;
    for (auto it = kCall.Matches(source); it != std::sregex_iterator(); ++it) {
        const size_t open = static_cast<size_t>(it->position() + it->length()) - 1;
        int depth = 0;
        size_t end = open;
        for (; end < source.size(); ++end) {
            const char c = source[end];
            if (c == '"') {
                for (++end; end < source.size() && source[end] != '"'; end += source[end] == '\\' ? 2 : 1) {
                }
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                break;
            }
        }
        const int line =
            1 + static_cast<int>(std::count(source.begin(), source.begin() + it->position(), '\n'));
        calls.push_back({line, source.substr(open, end - open + 1)});
    }
    return calls;
}

// The literals of a call's arguments that the table says otherwise in Chinese.
std::vector<std::string> TableTextsWrittenOut(const std::string& arguments) {
    static const std::regex kLiteral(R"delim("((?:[^"\\]|\\.)*)")delim");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(arguments.begin(), arguments.end(), kLiteral);
         it != std::sregex_iterator(); ++it)
        if (TranslatedEnglishTexts().count(Bare((*it)[1].str())) != 0) found.push_back((*it)[1].str());
    return found;
}

TEST(BoxTextScan, NoBoxOrDialogWritesOutATextOfTheTable) {
    ASSERT_GT(TranslatedEnglishTexts().size(), 500u);
    std::vector<std::string> offenders;
    for (const TScannedSource* source : ScannedProgramSources())
        for (const BoxCall& call : BoxCalls(source->Text()))
            for (const std::string& text : TableTextsWrittenOut(call.Arguments))
                offenders.push_back(source->Relative + ":" + std::to_string(call.Line) + " \"" + text + "\"");
    EXPECT_TRUE(offenders.empty()) << "texts of the table written out in a box or dialog:\n"
                                   << ::testing::PrintToString(offenders);
}

// The scan finds each kind of call, across lines, and lets a text of no table entry or of every language
// stand.
TEST(BoxTextScan, EachKindOfCallIsFound) {
    const std::string source =
        "ShowMessageBox(owner, \"System information\", text);\n"
        "QFileDialog::getSaveFileName(this,\n  \"Export grid to Excel(csv)\", \"Sheet1\");\n"
        "QMessageBox::warning(this, \"System information\", QString());\n"
        "ShowMessageBox(0, \"SendKeys\", \"Invalid KeyName\");\n"
        "ShowMessageBox(0, \"QORClient\", f(\"(\"));\n";
    std::vector<std::string> found;
    for (const BoxCall& call : BoxCalls(source))
        for (const std::string& text : TableTextsWrittenOut(call.Arguments)) found.push_back(text);
    EXPECT_EQ(found, (std::vector<std::string>{"System information", "Export grid to Excel(csv)",
                                               "System information"}));
}

// A text that names a file for the user is worded from the table in the shown language: English words written
// out beside a shown file name are English in every language. The log's lines may stand in English, and so
// may the platform classes' own texts kept for the log, which hand the kind of failure to the caller to word.
// A file left as it is holds texts that no issue has moved to the table yet; a new line anywhere else fails.
const std::regex kEnglishWords(R"delim("[^"]*[A-Za-z]{2,} [A-Za-z]{2,}[^"]*")delim");

bool EnglishBesideAShownName(const std::string& line) {
    static const std::regex kLogLine(R"(\b(WriteLogLine|LogDov|Log)\s*\()");
    return line.find("ShownFileName(") != std::string::npos && std::regex_search(line, kEnglishWords) &&
           !std::regex_search(line, kLogLine);
}

TEST(BoxTextScan, NoTextNamingAFileIsWrittenOutInEnglish) {
    const std::set<std::string> kLeft = {
        // English kept for the log; the failure's kind goes to the caller (IniFile::refusal(),
        // TDocxDocument::failure()), which words it from the table.
        "platform/IniFile.cpp",
        "platform/DocxDocument.cpp",
        // Start-up diagnostics of the runtime folder and sockets, written to the log.
        "platform/PlatformPaths.cpp",
        "platform/LocalPipe.cpp",
        "platform/WindowMessages.cpp",
        // Not yet from the table: a report job's result line, the import texts kept as the peers word them,
        // the server command's errors, the sound player, the digital meters' fallback title.
        "app/shell/ReportJobFiles.cpp",
        "app/shell/ReportJobs.cpp",
        "model/TagImports.cpp",
        "online/ServerCommands.cpp",
        "online/OnlineChannelFiles.cpp",
        "online/AlarmThreads.cpp",
        "mimic/ScreenFileReader.cpp",
    };
    std::vector<std::string> offenders;
    for (const TScannedSource* source : ScannedProgramSources()) {
        if (kLeft.count(source->Relative) != 0) continue;
        const std::vector<std::string>& lines = source->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (EnglishBesideAShownName(lines[i]))
                offenders.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i]);
    }
    EXPECT_TRUE(offenders.empty()) << "English texts naming a file:\n" << ::testing::PrintToString(offenders);
}

TEST(BoxTextScan, EnglishBesideAShownNameIsFoundAndTheTablesWordsAreNot) {
    const struct {
        const char* Line;
        bool Found;
    } cases[] = {
        {R"(error = "cannot replace " + ShownFileName(target) + ": " + SystemReason(errno);)", true},
        {R"(return ShownFileName(path) + " could not be read and is not overwritten";)", true},
        {R"(errorText = FileRoadText(kCopyNotKeptKey, {ShownFileName(target), ShownFileName(backup)});)", false},
        {R"(ShowBox(ShownFileName(first.FileName) + "\r\r" + version);)", false},
        {R"(WriteLogLine(true, kTag, 1, "cannot write " + ShownFileName(name));)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(EnglishBesideAShownName(c.Line), c.Found) << c.Line;
}

}  // namespace
}  // namespace qortest
