// A scan of the program's sources: a file name joins a shown text (a box, a title, the signal tree, the log,
// a reason handed up as an error text) only through the one conversion, ShownFileName() of
// platform/SystemReason.h. The name's bytes are the system's (UTF-8); put into a text of the language's code
// page as they stand, a Chinese name is shown garbled in every language.
//
// The rule, statement by statement: a statement that composes a text (a call of the text table, of a box, of
// the log or a title; an assignment to a name that holds a message, an error, a reason, a notice, a text or a
// title; a fail/Fail/Refuse... call) may not hold a file-name value (a name that says it holds a file name, a
// folder, a path or a directory) joined with "+", assigned with "=" or put into a brace list, unless it is
// the argument of ShownFileName(). Handing the name to a function as an argument is left to that function,
// which the scan reads in its turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

// The statement with each ShownFileName(...) call taken out, arguments and all.
std::string WithoutConversions(std::string statement) {
    const std::string call = "ShownFileName";
    for (size_t at = statement.find(call); at != std::string::npos; at = statement.find(call, at)) {
        size_t end = statement.find('(', at);
        if (end == std::string::npos) break;
        for (int depth = 0; end < statement.size(); ++end) {
            depth += statement[end] == '(' ? 1 : statement[end] == ')' ? -1 : 0;
            if (depth == 0) break;
        }
        statement.replace(at, end + 1 - at, "shown");
    }
    return statement;
}

const TScanPattern& ComposesText() {
    static const TScanPattern pattern(
        {"FillTextArgs", "FileRoadText", "LangText", "MessageBoxText", "MillText", "ShowMessageBox",
         "ShowBox",      "WriteLogLine", "Log",      "setWindowTitle", "Message",  "fail",
         "Fail",         "Refuse",  // the calls
         "Error",        "error",        "Problem",  "problem",        "Notice",   "Reason",
         "refused",      "Text",         "Title"},  // the names
        R"(\b(FillTextArgs|FileRoadText|LangText|MessageBoxText|MillText\w*|ShowMessageBox|ShowBox|)"
        R"(WriteLogLine|Log\w*|setWindowTitle|\w*Message|fail|Fail|Refuse\w*)\s*\(|)"
        R"(\b\w*(Error|error|Problem|problem|Notice|Reason|refused|Text|Title)\w*\s*\+?=[^=])");
    return pattern;
}

const TScanPattern& FileNameValue() {
    // A chain of members ending in a name that holds a file name, a folder, a path or a directory; not a
    // function called, not a constant (k...), not an enumerator after "::".
    static const TScanPattern pattern(
        {"FileName", "fileName", "Folder", "folder", "Path", "path", "Dir"},
        R"((?:\w+(?:\[[^\]]*\])?(?:\.|->))*\w*(?:FileNames?|fileNames?|Folder|folder|Path|path|Dir)\w*)"
        R"((?:\[[^\]]*\])?)");
    return pattern;
}

// The names the file declares with a path's type (a variable, a parameter, a member): whatever they are
// called, they hold a file name.
std::set<std::string> PathTypedNames(const std::string& code) {
    static const TScanPattern declaration(
        {"filesystem::path", "fs::path"},
        R"(\b(?:std::)?(?:filesystem|fs)::path\s*(?:const\s*)?&?\s*(\w+)\s*[=;,)({])");
    std::set<std::string> names;
    for (auto match = declaration.Matches(code); match != std::sregex_iterator(); ++match)
        names.insert((*match)[1].str());
    return names;
}

// A use of one of those names as a value: the name, or its spelling as a string.
TScanPattern PathTypedValue(const std::set<std::string>& names) {
    std::string alternatives;
    for (const std::string& name : names) alternatives += (alternatives.empty() ? "" : "|") + name;
    return TScanPattern(
        std::vector<std::string>(names.begin(), names.end()),
        R"(\b(?:)" + alternatives + R"()\b(?:\.(?:string|generic_string|u8string|native)\(\))?)");
}

char PreviousSymbol(const std::string& text, size_t at) {
    while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1]))) --at;
    return at == 0 ? '\0' : text[at - 1];
}

// The innermost bracket open at the place: '(', '[', '{' or '\0'.
char OpenBracket(const std::string& text, size_t at) {
    std::string open;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '(' || text[i] == '[' || text[i] == '{') open += text[i];
        if ((text[i] == ')' || text[i] == ']' || text[i] == '}') && !open.empty()) open.pop_back();
    }
    return open.empty() ? '\0' : open.back();
}

// Whether the value at [at, end) joins the text: "+" on either side, the right side of "=", or an element of
// a brace list.
bool JoinsText(const std::string& statement, size_t at, size_t end) {
    size_t next = end;
    while (next < statement.size() && std::isspace(static_cast<unsigned char>(statement[next]))) ++next;
    const char after = next < statement.size() ? statement[next] : '\0';
    if (after == '(' || after == '<' || after == '>') return false;  // a call or a template, not a value
    if (after == '+' && next + 1 < statement.size() && statement[next + 1] == '=') return false;
    const char before = PreviousSymbol(statement, at);
    if (before == ':' || before == '&' || before == '*') return false;  // a scope or a declaration
    if (before == '=') {
        size_t op = at;
        while (op > 0 && statement[op - 1] != '=') --op;
        const char sign = op >= 2 ? statement[op - 2] : '\0';
        return sign != '=' && sign != '!' && sign != '<' && sign != '>';
    }
    if (after == '+' || before == '+' || before == '{') return true;
    return before == ',' && OpenBracket(statement, at) == '{';
}

struct TFinding {
    std::string Place;
    std::string Name;
};

// The names joined in the code (of CodeOnly with literals emptied and no preprocessor lines).
std::vector<TFinding> NamesJoinedWithoutConversion(const std::string& code, const std::string& relative) {
    const std::set<std::string> pathNames = PathTypedNames(code);
    const TScanPattern pathValue = PathTypedValue(pathNames);
    std::vector<TFinding> found;
    size_t start = 0;
    int line = 1;
    while (start < code.size()) {
        // A statement ends at ";" or at a brace that ends its line (a block, not a brace list).
        size_t end = start;
        while (end < code.size() && code[end] != ';') {
            if (code[end] == '{' || code[end] == '}') {
                size_t after = end + 1;
                while (after < code.size() && (code[after] == ' ' || code[after] == '\t')) ++after;
                if (after == code.size() || code[after] == '\n') break;
            }
            ++end;
        }
        const std::string raw = code.substr(start, end - start);
        const size_t firstCode = std::min(raw.find_first_not_of(" \t\n"), raw.size());
        const int firstLine = line + static_cast<int>(std::count(raw.begin(), raw.begin() + static_cast<long>(firstCode), '\n'));
        line += static_cast<int>(std::count(raw.begin(), raw.end(), '\n'));
        start = end + 1;
        const std::string statement = WithoutConversions(raw);
        if (!ComposesText().Search(statement)) continue;
        for (auto match = FileNameValue().Matches(statement); match != std::sregex_iterator(); ++match) {
            const size_t at = static_cast<size_t>(match->position());
            const size_t matchEnd = at + static_cast<size_t>(match->length());
            const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(statement[at - 1])) ||
                                                statement[at - 1] == '_');
            const std::string name = match->str();
            if (!wordStart || name.rfind('k', 0) == 0) continue;
            if (JoinsText(statement, at, matchEnd))
                found.push_back({relative + ":" + std::to_string(firstLine), name});
        }
        for (auto match = pathValue.Matches(statement); match != std::sregex_iterator(); ++match) {
            const size_t at = static_cast<size_t>(match->position());
            const char before = at > 0 ? statement[at - 1] : '\0';
            if (before == '.' || before == '>' || PreviousSymbol(statement, at) == ':') continue;  // another's member
            if (JoinsText(statement, at, at + static_cast<size_t>(match->length())))
                found.push_back({relative + ":" + std::to_string(firstLine), match->str()});
        }
    }
    return found;
}

TEST(ShownNameScan, EveryFileNameJoinsAShownTextThroughTheOneConversion) {
    // The conversion itself.
    const std::vector<std::string> allowed = {"platform/SystemReason.cpp"};
    std::vector<std::string> found;
    size_t scanned = 0;
    for (const TScannedSource* source : ScannedProgramSources({"tools"})) {
        if (std::find(allowed.begin(), allowed.end(), source->Relative) != allowed.end()) continue;
        ++scanned;
        for (const TFinding& finding :
             NamesJoinedWithoutConversion(source->Code({LiteralContents::Emptied, false}), source->Relative))
            found.push_back(finding.Place + ": " + finding.Name);
    }
    EXPECT_GT(scanned, 100U);
    EXPECT_TRUE(found.empty()) << "a file name joins a shown text without ShownFileName():\n"
                               << ::testing::PrintToString(found);
}

// The rule on small pieces of code: what it must find and what it must leave.
TEST(ShownNameScan, TheRuleFindsJoinedNamesAndLeavesArgumentsAndPaths) {
    const struct {
        const char* Code;
        bool Found;
    } cases[] = {
        {"error = \"Cannot write \" + fileName + \": \" + why;", true},
        {"ShowMessageBox(owner, caption, file.FileName + \"\\r\\r\" + text);", true},
        {"root->Text = OpenedDataFiles[0].FileName;", true},
        {"LastErrorText = FillTextArgs(text, {fileName, reason});", true},
        {"WriteLogLine(true, tag, 1, folder + \": \" + reason);", true},
        {"error = \"Cannot write \" + ShownFileName(fileName) + \": \" + why;", false},
        {"LastErrorText = TextInputRefusal(status, fileName, input);", false},  // an argument
        {"const std::string path = folder + \"/\" + name;", false},            // no text composed
        {"if (fileName == other) error = reason;", false},
        {"fileName += \".ini\"; ", false},
        // A name of a path's type, whatever it is called.
        {"const std::filesystem::path target = a; error = \"Cannot write \" + target.string();", true},
        {"void f(const fs::path& where) { Log(1, where.string() + \" is gone\"); }", true},
        {"const fs::path target = a; error = \"Cannot write \" + ShownFileName(target.string());", false},
        {"const fs::path target = a; const std::string name = target.string() + \".bak\";", false},
    };
    for (const auto& one : cases) {
        const std::string code = CodeOnly(std::string(one.Code) + "\n", {LiteralContents::Emptied, false});
        EXPECT_EQ(!NamesJoinedWithoutConversion(code, "piece").empty(), one.Found) << one.Code;
    }
}

}  // namespace
}  // namespace qortest
