// A scan of the program's sources: no window reads a number from what the user typed except through the
// one number rule (model/NumberFieldChecks.h, read by curves/NumberEdits.h in the windows). A
// conversion applied to a widget's text - toInt(), toDouble(), SafeStrToFloat, stod, atof, sscanf and
// their kin - stores whatever the lenient reading makes of "abc", "1e40" or "0,5"; the rule names the field
// and its range instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "main/SourceScan.h"

namespace {

// A text typed into a widget; each holds one of the words.
const std::string kTyped = R"(\b(text|currentText|toPlainText|displayText|cleanText)\(\)|\bEditLatin\()";
const std::initializer_list<std::string_view> kTypedWords = {"Text()", "text()", "EditLatin("};
// A lenient conversion whose argument reaches to a typed text in the same statement ...
const qortest::TScanPattern kConversionOfTyped(
    kTypedWords, R"(\b(SafeStrTo\w+|StrictStrTo\w+|std::sto[a-z]+|ato[fil]|strto[a-z]+|sscanf)\s*\([^;]*()" +
                     kTyped + ")");
// ... or Qt's own conversion of the text.
const qortest::TScanPattern kQtConversionOfTyped(
    kTypedWords,
    R"(\b(text|currentText|toPlainText|displayText|cleanText)\(\)(\.trimmed\(\))?\.to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)\()");

bool readsTyped(const std::string& line) {
    return kConversionOfTyped.Search(line) || kQtConversionOfTyped.Search(line);
}

TEST(NumberRuleScan, NoWindowConvertsTypedTextAroundTheRule) {
    std::string found;
    size_t files = 0;
    // The tools are programs of their own that read their command line, not windows.
    for (const qortest::TScannedSource* source : qortest::ScannedProgramSources({"tools"})) {
        if (source->Path.filename() == "NumberFieldChecks.cpp") continue;  // the rule itself
        ++files;
        const std::vector<std::string>& lines = source->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (readsTyped(lines[i]))
                found += source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i] + "\n";
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
    EXPECT_TRUE(found.empty()) << "numbers read from typed text without the one number rule:\n" << found;
}

// The scan finds the readings it is made for.
TEST(NumberRuleScan, FindsTheReadingsItIsMadeFor) {
    for (const char* line : {"    value = SafeStrToFloat(EditLatin(Edit1));",
                             "    const int n = SafeStrToInt(edit->text().toStdString());",
                             "    rate = std::stod(box->currentText().toStdString());",
                             "    double x = Edit2->text().toDouble();",
                             "    int y = Edit3->text().trimmed().toInt(&ok);"})
        EXPECT_TRUE(readsTyped(line)) << line;
    for (const char* line : {"    const double value = numbers_.value(Edit1);",
                             "    ApplyAlignSetting(area, property(\"Tag\").toInt(), box->currentText());",
                             "    const int n = SafeStrToInt(GetDelimitedField(node->text(0), 1, \":\"));"})
        EXPECT_FALSE(readsTyped(line)) << line;
}

// ---- A typed text handed on ----
// A text read from a widget may also reach a lenient conversion a step away: kept in a name first
// ("const std::string level = EditLatin(Edit1);"), or handed to a function that converts its arguments
// ("ApplyTimeBaseTexts({EditLatin(Edit1), ...})" whose body calls SafeStrToFloat), or handed on by that
// function once more: its text parameters (strings, lists of them, structs of texts) are followed into the
// functions they go to. The functions the windows hand typed texts to read them through the rule
// (AcceptedNumber, TypedNumber) instead.

const std::vector<std::string> kTypedTextWords = {"text()", "Text()", "EditLatin(", "ListEntryText(",
                                                  "NumberEditText("};
const qortest::TScanPattern kTypedText(
    kTypedTextWords,
    R"(\b(text|currentText|toPlainText|displayText|cleanText)\(\)|\b(EditLatin|ListEntryText|NumberEditText)\()");
const qortest::TScanPattern kLenientCall(
    {"SafeStrTo", "std::sto", "ato", "strto", "sscanf", ".to", ">>"},
    R"(\b(SafeStrTo\w+|std::sto[a-z]+|ato[fil]|strto[a-z]+|sscanf)\s*\(|\.to(Double|Float|Int|UInt|Long|ULong|LongLong|ULongLong|Short|UShort)\(|>>\s*[A-Za-z_])");
const std::set<std::string> kNotCallees = {"if",    "while",  "for",         "switch",  "return",
                                           "catch", "sizeof", "static_cast", "decltype"};

// The function whose argument list holds `at` (through braces of an initialiser), or "".
std::string EnclosingCallee(const std::string& code, size_t at, size_t* callBegin = nullptr) {
    int depth = 0;
    for (size_t i = at; i-- > 0;) {
        const char c = code[i];
        if (c == ')' || c == '}' || c == ']') {
            ++depth;
        } else if (c == '(' || c == '{' || c == '[') {
            if (depth > 0) {
                --depth;
                continue;
            }
            if (c != '(') continue;
            size_t end = i;
            while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
            size_t begin = end;
            while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) ||
                                 code[begin - 1] == '_' || code[begin - 1] == ':'))
                --begin;
            const std::string name = code.substr(begin, end - begin);
            if (callBegin != nullptr) *callBegin = begin;
            const size_t last = name.rfind("::");
            const std::string bare = last == std::string::npos ? name : name.substr(last + 2);
            return bare.empty() || kNotCallees.count(bare) ||
                           std::isdigit(static_cast<unsigned char>(bare[0]))
                       ? ""
                       : name;
        } else if (c == ';' && depth == 0) {
            return "";
        }
    }
    return "";
}

// The end of the block that holds `at`.
size_t BlockEnd(const std::string& code, size_t at) {
    int depth = 0;
    for (size_t i = at; i < code.size(); ++i) {
        if (code[i] == '{') ++depth;
        if (code[i] == '}' && depth-- == 0) return i;
    }
    return code.size();
}

// Functions handed a name that held typed texts, which they fill anew from stored text (what was typed is
// not read).
const std::set<std::string> kFillsWhatItIsHanded = {
    "FieldsFromPropertyLines",  // the logical editor's fields from the lines Logicals.ini holds
};

struct THandedText {
    std::string Callee;  // the function handed a typed text
    std::string Place;   // file:line of the handing
};

struct TDefinition {
    std::string Name;  // bare
    size_t Open = 0;   // its body's braces
    size_t Close = 0;
    std::string Parameters;  // the text between its parentheses
};

// Whether the "(" at `paren` may open the parameters of a definition as Definitions reads one: up to its ")"
// no ';', '{' or '}' stands outside a nested "(...)" (which holds no parenthesis of its own), and the first
// ';', '{' or '}' after the ")" is the body's "{". A plain look that passes over calls and declarations; the
// expression decides on the rest.
bool MayOpenADefinition(const std::string& code, size_t paren) {
    size_t close = paren + 1;
    for (; close < code.size() && code[close] != ')'; ++close) {
        const char c = code[close];
        if (c == ';' || c == '{' || c == '}') return false;
        if (c == '(') {
            close = code.find_first_of("()", close + 1);
            if (close == std::string::npos || code[close] == '(') return false;
        }
    }
    if (close >= code.size()) return false;
    const size_t next = code.find_first_of(";{}", close + 1);
    return next != std::string::npos && code[next] == '{';
}

// The functions defined in `code`, with their bodies' places.
std::vector<TDefinition> Definitions(const std::string& code) {
    static const std::regex kDefinition(
        R"(([A-Za-z_]\w*)\s*\(((?:[^;{}()]|\([^()]*\))*)\)\s*(const\s*)?(noexcept\s*)?(->[^{};]*)?(:[^{};]*)?\{)");
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    std::vector<TDefinition> definitions;
    // A definition starts in the name right before a "(" (spaces between): the expression is tried at the
    // letters of such names alone, in their order, where a search through the whole code would find it.
    size_t from = 0;  // the end of the definition found last
    for (size_t paren = code.find('('); paren != std::string::npos; paren = code.find('(', paren + 1)) {
        if (!MayOpenADefinition(code, paren)) continue;
        size_t nameEnd = paren;
        while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(code[nameEnd - 1])) != 0) --nameEnd;
        size_t at = nameEnd;
        while (at > 0 && word(code[at - 1])) --at;
        std::smatch m;
        for (at = std::max(at, from); at < nameEnd; ++at)
            if (std::isdigit(static_cast<unsigned char>(code[at])) == 0 &&
                std::regex_search(code.cbegin() + static_cast<std::ptrdiff_t>(at), code.cend(), m,
                                  kDefinition, std::regex_constants::match_continuous))
                break;
        if (at >= nameEnd) continue;
        from = at + static_cast<size_t>(m.length());
        if (kNotCallees.count(m[1])) continue;
        definitions.push_back({m[1], from - 1, BlockEnd(code, from), m[2]});
    }
    return definitions;
}

// What a typed text reaches in `code`: the calls it is handed to, directly or through a name that was given
// it, and the functions that return such a name (their calls are typed texts in turn). `typed` finds the
// typed texts.
struct TReached {
    std::vector<THandedText> Handed;
    std::set<std::string> Returning;
};
// `passing`: functions that hand back a conversion of the characters of the text they are given (a code
// page, QString to std::string): their call is the typed text in turn, and the text goes on to its callee.
TReached TypedTextReach(const std::string& code, const std::string& file, const qortest::TScanPattern& typed,
                        const std::vector<TDefinition>& definitions,
                        const std::set<std::string>& passing = {}) {
    TReached reached;
    const auto lineOf = [&](size_t at) {
        return file + ":" +
               std::to_string(1 + std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
    };
    const auto handTo = [&](size_t at) {
        size_t place = at;
        for (size_t step = 0; step <= passing.size(); ++step) {
            size_t callBegin = 0;
            const std::string callee = EnclosingCallee(code, place, &callBegin);
            if (callee.empty()) return;
            reached.Handed.push_back({callee, lineOf(at)});
            const size_t last = callee.rfind("::");
            if (!passing.count(last == std::string::npos ? callee : callee.substr(last + 2))) return;
            place = callBegin;
        }
    };
    const auto returnedBy = [&](size_t at) {
        const TDefinition* inner = nullptr;
        for (const TDefinition& d : definitions)
            if (d.Open < at && at < d.Close && (inner == nullptr || d.Open > inner->Open)) inner = &d;
        if (inner != nullptr) reached.Returning.insert(inner->Name);
    };
    // A name given the text: assigned ("x = ", "x.Part = ", "x[i] = ", "x.*member = "), made ("x{") or
    // filled ("x.push_back(").
    static const std::regex kGiven(
        R"(([A-Za-z_]\w*)(\[[^\]=;]*\]|\.\*?\w+)*\s*(=|\{|\.(push_back|emplace_back|append|insert)\s*\()[^=;{}]*$)");
    static const std::regex kReturn(R"(return\s+$)");
    // No typed text carries over a line's end.
    for (const qortest::TScanPattern::TLineMatch& m : typed.LineMatches(code)) {
        const size_t at = m.Position;
        handTo(at);
        const size_t statement = code.find_last_of(";{}", at - 1);
        const std::string before = code.substr(statement + 1, at - statement - 1);
        std::smatch given;
        if (!std::regex_search(before, given, kGiven) || kNotCallees.count(given[1])) continue;
        const std::regex name("\\b" + given[1].str() + "\\b");
        const size_t from = at + m.Length;
        const size_t to = BlockEnd(code, from);
        for (auto use = std::sregex_iterator(code.begin() + static_cast<long>(from),
                                             code.begin() + static_cast<long>(to), name);
             use != std::sregex_iterator(); ++use) {
            const size_t place = from + static_cast<size_t>(use->position());
            handTo(place);
            const size_t line = code.find_last_of(";{}", place - 1);
            if (std::regex_search(code.substr(line + 1, place - line - 1), kReturn)) returnedBy(place);
        }
    }
    return reached;
}

std::string BareName(const std::string& name) {
    const size_t last = name.rfind("::");
    return last == std::string::npos ? name : name.substr(last + 2);
}

// The names of the parameters in `parameters` that hold texts (a string, a list of strings, a struct of
// texts).
std::vector<std::string> TextParameters(const std::string& parameters) {
    static const qortest::TScanPattern kText(
        {"std::string", "QString", "Texts"},
        R"(\b(std::string|std::string_view|QString|QStringList|\w*Texts)\b)");
    static const std::regex kLastName(R"(([A-Za-z_]\w*)\s*$)");
    std::vector<std::string> names;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= parameters.size(); ++i) {
        const char c = i < parameters.size() ? parameters[i] : ',';
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        if (c != ',' || depth != 0) continue;
        const size_t end = std::min(i, parameters.find('=', start));  // without a default value
        const std::string one = parameters.substr(start, end - start);
        std::smatch name;
        if (kText.Search(one) && std::regex_search(one, name, kLastName)) names.push_back(name[1]);
        start = i + 1;
    }
    return names;
}

// Whether a function's body (from its "{") is a return statement first thing, as "{ return text; }" is.
bool OneReturn(const std::string& body) {
    size_t at = body.find_first_not_of(" \t\n\r\f\v", 1);
    if (body.empty() || body[0] != '{' || at == std::string::npos || body.compare(at, 6, "return") != 0)
        return false;
    return at + 6 < body.size() && std::isspace(static_cast<unsigned char>(body[at + 6])) != 0;
}

struct TBody {
    std::string Code;
    std::vector<std::string> TextParameters;
};

// The places where a typed text reaches a lenient conversion in `files` (path, code): handed to the
// conversion itself, or to a function of the program whose body converts; a function that returns typed
// texts gives typed texts where it is called.
std::vector<std::string> TypedTextsConverted(const std::vector<std::pair<std::string, std::string>>& files) {
    std::multimap<std::string, TBody> bodies;
    std::set<std::string> returning;
    std::set<std::string> passing;
    std::vector<std::vector<TDefinition>> definitions;
    for (const auto& [path, code] : files) {
        definitions.push_back(Definitions(code));
        if (path.find("NumberFieldChecks") != std::string::npos ||
            path.find("SafeParse") != std::string::npos)
            continue;
        for (const TDefinition& d : definitions.back()) {
            TBody body{code.substr(d.Open, d.Close - d.Open), TextParameters(d.Parameters)};
            // A body of one return of its text parameter converted: "{ return text.toStdString(); }".
            for (const std::string& name : body.TextParameters)
                if (OneReturn(body.Code) &&
                    std::regex_match(body.Code,
                                     std::regex(R"(\{\s*return\s+[^;]*\b)" + name + R"(\b[^;]*;\s*\}?)")))
                    passing.insert(d.Name);
            bodies.emplace(d.Name, std::move(body));
        }
        returning.merge(TypedTextReach(code, path, kTypedText, definitions.back()).Returning);
    }
    std::string sources =
        R"(\b(text|currentText|toPlainText|displayText|cleanText)\(\)|\b(EditLatin|ListEntryText|NumberEditText)";
    std::vector<std::string> words = kTypedTextWords;
    for (const std::string& name : returning) {
        sources += "|" + name;
        words.push_back(name + "(");
    }
    const qortest::TScanPattern typed(words, sources + R"()\()");
    std::map<std::string, bool> converting;  // whether a function of the name converts, once asked
    std::vector<std::string> found;
    for (size_t f = 0; f < files.size(); ++f) {
        const auto& [path, code] = files[f];
        if (path.find("NumberFieldChecks") != std::string::npos) continue;  // the rule itself
        for (const THandedText& handed : TypedTextReach(code, path, typed, definitions[f], passing).Handed) {
            const std::string bare = BareName(handed.Callee);
            if (kFillsWhatItIsHanded.count(bare)) continue;
            if (kLenientCall.Search(handed.Callee + "(")) {
                found.push_back(handed.Place + ": " + handed.Callee);
                continue;
            }
            const auto converts = [&bodies, &converting](const std::string& name) {
                const auto known = converting.find(name);
                if (known != converting.end()) return known->second;
                const auto [first, last] = bodies.equal_range(name);
                return converting[name] = std::any_of(first, last, [](const auto& body) {
                           return kLenientCall.Search(body.second.Code);
                       });
            };
            if (converts(bare)) {
                found.push_back(handed.Place + ": " + handed.Callee + " converts what it is handed");
                continue;
            }
            // A second step: a text parameter of the function handed on to one that converts.
            const auto [first, last] = bodies.equal_range(bare);
            for (auto body = first; body != last; ++body) {
                if (body->second.TextParameters.empty()) continue;
                std::string names;
                for (const std::string& name : body->second.TextParameters)
                    names += (names.empty() ? "" : "|") + name;
                const qortest::TScanPattern parameter(body->second.TextParameters, "\\b(" + names + ")\\b");
                for (const THandedText& on : TypedTextReach(body->second.Code, "", parameter, {}).Handed) {
                    const std::string next = BareName(on.Callee);
                    if (next != bare && !kFillsWhatItIsHanded.count(next) && converts(next))
                        found.push_back(handed.Place + ": " + handed.Callee + " hands it to " + on.Callee +
                                        ", which converts it");
                }
            }
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

TEST(NumberRuleScan, NoTypedTextIsHandedToALenientReading) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const qortest::TScannedSource* source : qortest::ScannedProgramSources({"tools"}))
        files.emplace_back(source->Relative, source->Code({qortest::LiteralContents::Blanked}));
    EXPECT_GT(files.size(), 300u) << "the scan found the sources";
    std::string list;
    for (const std::string& place : TypedTextsConverted(files)) list += "\n  " + place;
    EXPECT_TRUE(list.empty()) << "typed texts read leniently a step away from the window:" << list;
}

// The scan follows a text through a name and into a function that converts it.
TEST(NumberRuleScan, FollowsATypedTextOneStep) {
    const std::vector<std::pair<std::string, std::string>> handed = {
        {"a/Window.cpp",
         "void TW::ok() {\n  const std::string level = EditLatin(Edit1);\n  Store(area, level);\n"
         "  Apply({EditLatin(Edit2), Edit3->text().toStdString()});\n"
         "  TTexts t;\n  t.Max = box->currentText().toStdString();\n  x = SafeStrToInt(t.Max);\n"
         "  for (QLineEdit* e : edits_) all.push_back(e->text().toStdString());\n  Apply(all);\n"
         "  for (const auto& [field, e] : edits_) f.*field = B(e->text());\n  Store(0, f);\n}\n"
         "TTexts TW::typed() const {\n  TTexts t;\n  t.A = B(Edit5->text());\n  return t;\n}\n"
         "void TW::apply() {\n  Apply(typed());\n}\n"},
        {"a/Logic.cpp",
         "void Store(int area, const std::string& text) { Level = SafeStrToFloat(text); }\n"
         "void Apply(const TTexts& texts) {\n  if (texts.A.empty()) return;\n  Base = "
         "std::stod(texts.A);\n}\n"}};
    const std::vector<std::string> found = TypedTextsConverted(handed);
    EXPECT_EQ(found, (std::vector<std::string>{"a/Window.cpp:11: Store converts what it is handed",
                                               "a/Window.cpp:19: Apply converts what it is handed",
                                               "a/Window.cpp:3: Store converts what it is handed",
                                               "a/Window.cpp:4: Apply converts what it is handed",
                                               "a/Window.cpp:7: SafeStrToInt",
                                               "a/Window.cpp:9: Apply converts what it is handed"}));
    const std::vector<std::pair<std::string, std::string>> ruled = {
        {"a/Window.cpp",
         "void TW::ok() {\n  Store(area, numbers_.value(Edit1));\n  Show(Edit1->text());\n}\n"},
        {"a/Logic.cpp",
         "void Store(int area, double value) { Level = SafeStrToFloat(Text); }\n"
         "void Show(const QString& t) { label->setText(t); }\n"}};
    EXPECT_TRUE(TypedTextsConverted(ruled).empty());
}

// A text parameter handed on once more: followed into the function it goes to, and only that parameter.
TEST(NumberRuleScan, FollowsATypedTextASecondStep) {
    const std::vector<std::pair<std::string, std::string>> handed = {
        {"a/Window.cpp", "void TW::ok() {\n  Confirm(2, Edit1->text().toStdString());\n}\n"},
        {"a/Logic.cpp",
         "void Confirm(int area, const std::string& level) {\n  Redraw(area);\n  Store(area, level);\n}\n"
         "void Store(int area, const std::string& text) { Level = SafeStrToFloat(text); }\n"
         "void Redraw(int area) { Count = SafeStrToInt(Text); }\n"}};
    EXPECT_EQ(TypedTextsConverted(handed),
              (std::vector<std::string>{"a/Window.cpp:2: Confirm hands it to Store, which converts it"}));
    std::vector<std::pair<std::string, std::string>> ruled = handed;
    ruled[1].second =
        "void Confirm(int area, const std::string& level) {\n  Redraw(area);\n  Show(level);\n}\n"
        "void Show(const std::string& text) { Label = text; }\n"
        "void Redraw(int area) { Count = SafeStrToInt(Text); }\n";
    EXPECT_TRUE(TypedTextsConverted(ruled).empty());
}

// A typed text often passes through a conversion of its characters (code page, QString to std::string) on
// its way into the function that reads it: the scan looks through such a wrapper to the function beyond.
TEST(NumberRuleScan, FollowsATypedTextThroughAConversionOfItsCharacters) {
    const std::vector<std::pair<std::string, std::string>> handed = {
        {"a/Window.cpp", "void TW::tick() {\n  mark(TooSmall(FromModel(Edit1->text())));\n}\n"},
        {"a/Logic.cpp",
         "std::string FromModel(const QString& text) { return text.toStdString(); }\n"
         "bool TooSmall(const std::string& text) { return SafeStrToFloat(text) < 0.01; }\n"}};
    EXPECT_EQ(TypedTextsConverted(handed),
              (std::vector<std::string>{"a/Window.cpp:2: TooSmall converts what it is handed"}));
}

}  // namespace
