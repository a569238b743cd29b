// A scan of the program's sources: every file is opened for reading by the one opening
// (platform/ReadOpening.h), every file is written by the one writer (platform/FileWriter.h), and a reason the system gives reaches a text only through the one conversion
// (platform/SystemReason.h). New code that goes around either is named here with its place.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

struct TScanRule {
    const char* What;
    TScanPattern Pattern;              // a line holds one of its words before its expression is tried on it
    std::regex Cleared;                // what is taken out of a line before the pattern is looked for
    std::vector<std::string> Allowed;  // files (from the root) where the rule does not apply, each with why
};

std::vector<std::string> Violations(const TScanRule& rule) {
    std::vector<std::string> found;
    // The tools are programs of their own that tell their user on a console.
    for (const TScannedSource* source : ScannedProgramSources({"tools"})) {
        bool allowed = false;
        for (const std::string& exempt : rule.Allowed) allowed = allowed || source->Relative == exempt;
        if (allowed) continue;
        if (!source->Read()) {
            found.push_back(source->Relative + ": cannot be scanned");
            continue;
        }
        // A comment may name what it likes; a string may hold the words.
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (rule.Pattern.Mentioned(code[i]) &&
                std::regex_search(std::regex_replace(code[i], rule.Cleared, ""), rule.Pattern.Expression()))
                found.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + code[i]);
    }
    return found;
}

TEST(FileRoadsScan, EveryFileIsOpenedForReadingByTheOneOpening) {
    const TScanRule rule{
        "a file opened for reading outside platform/ReadOpening",
        TScanPattern({"fstream", "O_RDONLY", "fopen", "ReadOnly", "ReadWrite"},
                     R"(\b(w|basic_)?ifstream\b|\bstd::(w|basic_)?fstream\b|O_RDONLY|\bfopen\s*\([^)]*"r|)"
                     R"((QIODevice|QIODeviceBase|QFileDevice|QFile)::(ReadOnly|ReadWrite))"),
        std::regex("$^"),
        {
            "platform/ReadOpening.cpp",  // the one opening
            // The program's own texts, compiled into it as resources that no system call reaches.
            "model/LangTextData.cpp",
        }};
    const std::vector<std::string> found = Violations(rule);
    EXPECT_TRUE(found.empty()) << rule.What << ":\n" << ::testing::PrintToString(found);
}

TEST(FileRoadsScan, EveryFileIsWrittenByTheOneWriter) {
    const TScanRule rule{
        "a file opened for writing, written at a position, cut, saved, renamed or copied outside "
        "platform/FileWriter",
        TScanPattern(
            {"fstream", "QSaveFile", "fopen", "O_", "WriteOnly", "Append", "Truncate", "ReadWrite", "rename",
             "copy", "pwrite", "ftruncate", "save", "QImageWriter", "QTemporaryFile", "ZIP_"},
            R"(\b(w|basic_)?ofstream\b|\bstd::(w|basic_)?fstream\b|\bQSaveFile\b|\bfopen\s*\([^)]*"[wa]|)"
            R"(\bO_(WRONLY|RDWR|CREAT|APPEND|TRUNC)\b|)"
            R"((QIODevice|QIODeviceBase|QFileDevice|QFile)::(WriteOnly|Append|Truncate|ReadWrite)|)"
            R"((^|[^\w.>])(std::)?rename\s*\(|filesystem::(rename|copy|copy_file)\b|)"
            R"(\bQFile::(rename|copy)\b|\bcopy_file\s*\(|)"
            R"((^|[^\w.>])(::)?(pwrite|pwritev|ftruncate)\s*\(|)"
            // A picture or document saved to a file name (a painter's save() takes none, a save into
            // memory takes a device's address): encoded into bytes and written by the writer instead.
            R"(\.save\s*\(\s*[^)&\s]|\bsave_file\s*\(|\bQImageWriter\b|)"
            // A temporary file (opened for writing), or a zip package opened on a file to be made or
            // rewritten by the library: a package is built in memory and written by the writer.
            R"(\bQTemporaryFile\b|\bOpen\s*\([^;]*ZIP_(CREATE|TRUNCATE))"),
        // A document saved into a stream in memory.
        std::regex(R"(\.save\(out,)"),
        {
            "platform/FileWriter.cpp",  // the one writer
            // Lock files and shared memory: opened to be locked or mapped, no byte is written into them.
            "platform/NamedLock.cpp",
            "platform/LocalPipe.cpp",
            "platform/SharedMemory.cpp",
            // Written from the crash handler, where only the system's async-signal-safe calls may run.
            "app/CrashLog.cpp",
            // The blocks of a data file being recorded: vectored writes at their places from a queue on a
            // thread of its own, each failure kept and handed back to the recorder, which tells it through
            // the writer (TellWriteFailure). The file itself is made by the writer.
            "datasources/BlockWriteQueue.cpp",
            // The long-term merge gives its own finished files free names; no existing file is replaced.
            "datasources/LongTermBuilder.cpp",
        }};
    const std::vector<std::string> found = Violations(rule);
    EXPECT_TRUE(found.empty()) << rule.What << ":\n" << ::testing::PrintToString(found);
}

// The save dialogs are made only as the one save dialog, which asks the writer before Qt asks to replace.
TEST(FileRoadsScan, EverySaveDialogIsTheOneSaveDialog) {
    const TScanRule rule{
        "a save dialog made outside curves/SaveFileDialog",
        TScanPattern({"AcceptSave", "getSaveFileName"}, R"(\bAcceptSave\b|\bgetSaveFileName\b)"),
        std::regex("$^"),
        {"curves/SaveFileDialog.cpp"}};
    const std::vector<std::string> found = Violations(rule);
    EXPECT_TRUE(found.empty()) << rule.What << ":\n" << ::testing::PrintToString(found);
}

TEST(FileRoadsScan, EverySystemReasonIsShownThroughTheOneConversion) {
    // errorString() and an error_code's message() only as the argument of SystemReason(); strerror never.
    const TScanRule rule{"a system reason taken without SystemReason()",
                         TScanPattern({"strerror", "errorString", "message"},
                                      R"((^|[^\w])strerror(_r|_l)?\s*\(|errorString\s*\(|\.message\s*\(\))"),
                         std::regex(R"(SystemReason\([\w.>\-]*(errorString|\.message)\(\)\))"),
                         {"platform/SystemReason.cpp"}};
    const std::vector<std::string> found = Violations(rule);
    EXPECT_TRUE(found.empty()) << rule.What << ":\n" << ::testing::PrintToString(found);
}

}  // namespace
}  // namespace qortest
