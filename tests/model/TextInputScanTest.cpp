// Every text file the program takes in is read by the one reader (model/TextInput): a scan of the sources
// fails when other code reads such a file by itself, so that a reader added later is caught without being
// listed. A source file is taken to read a text file by itself when it
//  - reads lines with a stream or file primitive (getline, QTextStream, readLine, fgets), or words with
//    ">>" from a file stream of its own, or
//  - reads a whole file by itself (a stream iterator or buffer, readAll, fread, the bytes of the one
//    opening: ReadWholeFile, ReadFileBytes) and cuts lines out of it
//    (at a CR or LF character or string), or
//  - reads a file by itself and names a text file kind (".csv", ".txt", ".dov").
// Every source folder of the program is scanned (tests/main/SourceFolders.h), a folder added later too.
// The profile ("ini") readers keep the line rules stored profiles rely on, and the text table is read from
// the program's own resources: those files are named below with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

namespace fs = std::filesystem;

struct Exempt {
    const char* File;
    const char* Reason;
};
const Exempt kExempt[] = {
    {"model/TextInput.cpp", "the one reader"},
    {"platform/IniFile.cpp", "profile files keep their own line rules"},
    {"formula/LogicalsIniText.cpp", "Logicals.ini keeps the profile line rules"},
    {"model/SystemIniReader.cpp", "System.ini keeps the profile line rules"},
    {"model/LangTextData.cpp", "the text table, read from the program's resources"},
};

// Whether any of the words stands in the code at or after `from` and before `to`.
bool AnyWithin(std::string_view code, std::initializer_list<std::string_view> words, size_t from, size_t to) {
    const std::string_view part = code.substr(std::min(from, code.size()), to - std::min(from, to));
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return part.find(word) != std::string_view::npos; });
}

// The places of the words in the code.
std::vector<size_t> Places(std::string_view code, std::initializer_list<std::string_view> words) {
    std::vector<size_t> places;
    for (const std::string_view word : words)
        for (size_t at = code.find(word); at != std::string_view::npos; at = code.find(word, at + 1))
            places.push_back(at);
    return places;
}

// A read of a file and what it does with the text stand this close together in one reader.
constexpr size_t kNear = 800;

// Why the code (of CodeOnly) reads a text file by itself; empty when it does not.
std::string CodeReadsTextByItself(const std::string& code) {
    const std::string_view all(code);
    if (AnyWithin(all, {"getline(", "QTextStream", "readLine(", "fgets("}, 0, all.size()))
        return "reads lines by itself";
    // Words taken with ">>" from a file stream the code opened itself.
    static const TScanPattern fileStream({"fstream"}, R"(\b(?:std::)?i?fstream\s+(\w+))");
    for (std::sregex_iterator stream = fileStream.Matches(code), end; stream != end; ++stream)
        if (TScanPattern({">>"}, "\\b" + (*stream)[1].str() + "\\s*>>").Search(code))
            return "reads words from a file by itself";
    for (const size_t at : Places(all, {"istreambuf_iterator", ".rdbuf()", "readAll()", "fread(", ".read(",
                                        "::read(", "ReadWholeFile(", "ReadFileBytes(", "ReadOpenedAt("}))
        if (AnyWithin(all, {"'\\n'", "'\\r'", "\"\\r\\n\"", "\"\\n\"", "\"\\r\""}, at, at + kNear))
            return "reads a whole file and cuts its lines by itself";
    for (const size_t at :
         Places(all, {"std::ifstream", "istreambuf_iterator", "QIODevice::ReadOnly", "readAll()", "fread("}))
        if (AnyWithin(all, {".csv\"", ".CSV\"", ".txt\"", ".TXT\"", ".dov\"", ".DOV\""}, at < kNear ? 0 : at - kNear,
                      at + kNear))
            return "reads a file of a text kind by itself";
    return {};
}

// Why the source reads a text file by itself; empty when it does not.
std::string ReadsTextByItself(const std::string& source) {
    return CodeReadsTextByItself(CodeOnly(source));
}

std::vector<std::string> TextReadersOutsideTheReader() {
    std::set<std::string> exempt;
    for (const Exempt& e : kExempt) exempt.insert(e.File);
    std::vector<std::string> found;
    for (const TScannedSource* source : ScannedProgramSources()) {
        if (exempt.count(source->Relative) != 0) continue;
        const std::string why = CodeReadsTextByItself(source->Code());
        if (!why.empty()) found.push_back(source->Relative + ": " + why);
    }
    return found;
}

TEST(TextInputScan, NoCodeOutsideTheReaderReadsATextFileByItself) {
    const std::vector<std::string> found = TextReadersOutsideTheReader();
    std::string list;
    for (const std::string& place : found) list += "\n  " + place;
    EXPECT_TRUE(found.empty()) << "read these through ReadTextInput (model/TextInput.h):" << list;
}

TEST(TextInputScan, EachWayOfReadingTextByItselfIsFound) {
    EXPECT_NE(ReadsTextByItself("for (std::string l; std::getline(in, l);) use(l);"), "");
    EXPECT_NE(ReadsTextByItself("QTextStream lines(&file);"), "");
    EXPECT_NE(ReadsTextByItself("const QByteArray b = f.readAll(); auto e = b.indexOf('\\n');"), "");
    EXPECT_NE(ReadsTextByItself("std::ifstream in(folder + \"\\\\job.dov\");"), "");
    EXPECT_NE(ReadsTextByItself("const QByteArray b = f.readAll(); for (auto l : b.split(\"\\n\")) use(l);"),
              "");
    EXPECT_NE(ReadsTextByItself("std::ifstream in(name); double value; while (in >> value) use(value);"), "");
    EXPECT_NE(ReadsTextByItself("std::fread(buffer.data(), 1, size, file); find(buffer, \"\\r\");"), "");
    EXPECT_NE(ReadsTextByItself("ReadOpenedAt(opening.Handle, 0, bytes.data(), size, error); "
                                "const auto end = bytes.find('\\n');"),
              "");
    EXPECT_NE(ReadsTextByItself("file.read(buffer, size); for (auto l : split(buffer, \"\\r\\n\")) use(l);"), "");
    // Comments, binary reads and the reader's road are not.
    EXPECT_EQ(ReadsTextByItself("// std::getline(in, line)\nReadTextInput(name, input);"), "");
    EXPECT_EQ(ReadsTextByItself("std::ifstream in(name, std::ios::binary); in.read(buffer, 8);"), "");
    EXPECT_EQ(ReadsTextByItself("std::ifstream in(name, std::ios::binary); const int bits = mask >> 2;"), "");
}

TEST(TextInputScan, EverySourceFolderOfTheProgramIsWalked) {
    const std::vector<std::string> folders = ProgramSourceFolders();
    auto walked = [&](const char* folder) { return std::count(folders.begin(), folders.end(), folder) != 0; };
    for (const char* folder : {"app", "datasources", "formula", "model", "platform", "tools"})
        EXPECT_TRUE(walked(folder)) << folder;
    for (const char* folder : {"tests", "bench", "fuzz", "build", "docs"})
        EXPECT_FALSE(walked(folder)) << folder;
}

}  // namespace
}  // namespace qortest
