#pragma once
// The code of a source file as the scans read it: comments taken out, every newline kept (line numbers hold),
// string and character literals kept, blanked or emptied as the scan needs. A quote after a letter or digit
// is a digit separator (3'000), not a literal; a raw string (R"x(...)x") ends at its own delimiter.
#include <cctype>
#include <string>

namespace qortest {

enum class LiteralContents {
    Kept,     // the words a scan looks for may stand in literals
    Blanked,  // each character a space: brackets in literals do not count, places stay where they were
    Emptied,  // "" and '': the literal's value does not matter, only that one stands there
};

struct CodeOnlyChoices {
    LiteralContents Literals = LiteralContents::Kept;
    bool PreprocessorLines = true;  // false: #include, #define ... lines are taken out (their newline stays)
};

namespace code_only_detail {

inline bool IdentifierCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Whether the quote at `at` opens a raw string: R, u8R, uR, UR or LR right before it, as a word of its own.
inline bool OpensRawString(const std::string& source, size_t at) {
    if (at == 0 || source[at - 1] != 'R') return false;
    size_t prefix = at - 1;
    if (prefix >= 2 && source.compare(prefix - 2, 2, "u8") == 0) {
        prefix -= 2;
    } else if (prefix >= 1 &&
               (source[prefix - 1] == 'u' || source[prefix - 1] == 'U' || source[prefix - 1] == 'L')) {
        prefix -= 1;
    }
    return prefix == 0 || !IdentifierCharacter(source[prefix - 1]);
}

// Where the literal opened at `at` ends (the place of its closing quote, or the end of the source).
inline size_t LiteralEnd(const std::string& source, size_t at) {
    const char quote = source[at];
    if (quote == '"' && OpensRawString(source, at)) {
        const size_t open = source.find('(', at);
        if (open == std::string::npos) return source.size();
        const std::string closing = ")" + source.substr(at + 1, open - at - 1) + "\"";
        const size_t close = source.find(closing, open);
        return close == std::string::npos ? source.size() : close + closing.size() - 1;
    }
    size_t end = at + 1;
    while (end < source.size() && source[end] != quote && source[end] != '\n')
        end += source[end] == '\\' ? 2 : 1;
    return std::min(end, source.size());
}

}  // namespace code_only_detail

inline std::string CodeOnly(const std::string& source, CodeOnlyChoices choices = {}) {
    using namespace code_only_detail;
    std::string code;
    code.reserve(source.size());
    bool lineStart = true;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (lineStart && c == '#' && !choices.PreprocessorLines) {
            while (i + 1 < source.size() && source[i + 1] != '\n') ++i;
            continue;
        }
        if (c != ' ' && c != '\t') lineStart = c == '\n';
        if (source.compare(i, 2, "//") == 0) {
            while (i + 1 < source.size() && source[i + 1] != '\n') ++i;
            continue;
        }
        if (source.compare(i, 2, "/*") == 0) {
            for (i += 2; i < source.size() && source.compare(i, 2, "*/") != 0; ++i)
                if (source[i] == '\n') code += '\n';
            ++i;
            continue;
        }
        const bool quote = c == '"' || (c == '\'' && !(i > 0 && IdentifierCharacter(source[i - 1])));
        if (!quote) {
            code += c;
            continue;
        }
        const size_t end = LiteralEnd(source, i);
        switch (choices.Literals) {
            case LiteralContents::Kept:
                code += source.substr(i, end + 1 - i);
                break;
            case LiteralContents::Blanked:
                code += c;
                for (size_t inside = i + 1; inside < end; ++inside)
                    code += source[inside] == '\n' ? '\n' : ' ';
                if (end < source.size()) code += source[end];
                break;
            case LiteralContents::Emptied:
                code += c;
                if (end < source.size()) code += source[end];
                break;
        }
        i = end;
    }
    return code;
}

}  // namespace qortest
