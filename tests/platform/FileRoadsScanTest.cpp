// A scan of the program's sources: every file is opened for reading by the one opening
// (platform/ReadOpening.h), and a reason the system gives reaches a text only through the one conversion
// (platform/SystemReason.h). New code that goes around either is named here with its place.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include <regex>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

// The folders of the program, found by walking the sources; the tools are programs of their own that tell
// their user on a console.
std::vector<std::string> ScannedFolders() {
    return ProgramSourceFolders({"tools"});
}

struct TScanRule {
    const char* What;
    std::regex Pattern;
    std::regex Cleared;                // what is taken out of a line before the pattern is looked for
    std::vector<std::string> Hints;    // a line holds one of these words before the pattern is tried on it
    std::vector<std::string> Allowed;  // files (from the root) where the rule does not apply, each with why
};

std::string ScannedLine(std::string line) {
    // A comment may name what it likes; a string may hold the words.
    if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    return line;
}

std::vector<std::string> Violations(const TScanRule& rule) {
    const QString root = QStringLiteral(QOR_TEST_SOURCE_DIR "/..");
    std::vector<std::string> found;
    for (const std::string& folder : ScannedFolders()) {
        QDirIterator files(root + "/" + QString::fromStdString(folder), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const std::string relative = path.mid(root.size() + 1).toStdString();
            bool allowed = false;
            for (const std::string& exempt : rule.Allowed) allowed = allowed || relative == exempt;
            if (allowed) continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                found.push_back(relative + ": cannot be scanned");
                continue;
            }
            int number = 0;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                ++number;
                const std::string line = ScannedLine(raw.toStdString());
                bool hinted = false;
                for (const std::string& hint : rule.Hints)
                    hinted = hinted || line.find(hint) != std::string::npos;
                if (hinted && std::regex_search(std::regex_replace(line, rule.Cleared, ""), rule.Pattern))
                    found.push_back(relative + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    return found;
}

TEST(FileRoadsScan, EveryFileIsOpenedForReadingByTheOneOpening) {
    const TScanRule rule{
        "a file opened for reading outside platform/ReadOpening",
        std::regex(R"(\b(w|basic_)?ifstream\b|\bstd::(w|basic_)?fstream\b|O_RDONLY|\bfopen\s*\([^)]*"r|)"
                   R"((QIODevice|QIODeviceBase|QFileDevice|QFile)::(ReadOnly|ReadWrite))"),
        std::regex("$^"),
        {"fstream", "O_RDONLY", "fopen", "ReadOnly", "ReadWrite"},
        {
            "platform/ReadOpening.cpp",  // the one opening
            // The program's own texts, compiled into it as resources that no system call reaches.
            "model/LangTextData.cpp",
        }};
    const std::vector<std::string> found = Violations(rule);
    EXPECT_TRUE(found.empty()) << rule.What << ":\n" << ::testing::PrintToString(found);
}

TEST(FileRoadsScan, EverySystemReasonIsShownThroughTheOneConversion) {
    // errorString() and an error_code's message() only as the argument of SystemReason(); strerror never.
    const TScanRule rule{"a system reason taken without SystemReason()",
                         std::regex(R"((^|[^\w])strerror(_r|_l)?\s*\(|errorString\s*\(|\.message\s*\(\))"),
                         std::regex(R"(SystemReason\([\w.>\-]*(errorString|\.message)\(\)\))"),
                         {"strerror", "errorString", "message"},
                         {"platform/SystemReason.cpp"}};
    const std::vector<std::string> found = Violations(rule);
    EXPECT_TRUE(found.empty()) << rule.What << ":\n" << ::testing::PrintToString(found);
}

}  // namespace
}  // namespace qortest
