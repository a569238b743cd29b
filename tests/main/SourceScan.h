#pragma once
// What the source scans share: each source file read once per test program, and its lines, its lines without
// their comments and its code (CodeOnly) made once, whatever scans of the program ask for them; and the
// patterns of the scans, each tried only where a plain search finds one of the words that every match of it
// holds. An expression of std::regex tries every place of the text it is given, backtracking, and costs a
// great deal more under the sanitizers; the plain searches pass over nearly every line, and the expression
// decides on the few that hold one of its words.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "main/CodeOnly.h"
#include "main/SourceFolders.h"

namespace qortest {

// The lines of a text, as std::getline gives them (no line after the last newline).
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// One source file as the scans read it.
class TScannedSource {
public:
    TScannedSource(std::filesystem::path path, std::string relative, bool read, std::string text)
        : Path(std::move(path)), Relative(std::move(relative)), read_(read), text_(std::move(text)) {}

    const std::filesystem::path Path;
    const std::string Relative;  // from the root of the sources, with '/' between the parts

    // Whether the file was read (a file that cannot be read has no text).
    bool Read() const { return read_; }
    // The whole file, its bytes as they stand.
    const std::string& Text() const { return text_; }
    // Its lines, as std::getline gives them (no line after the last newline).
    const std::vector<std::string>& Lines() const {
        if (lines_.empty()) lines_ = LinesOf(text_);
        return lines_;
    }
    // Its lines, each cut at its first "//" (one in a string literal too).
    const std::vector<std::string>& LinesWithoutComment() const {
        if (uncommented_.empty()) {
            uncommented_ = Lines();
            for (std::string& line : uncommented_)
                if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
        }
        return uncommented_;
    }
    // Its code as CodeOnly makes it with the choices.
    const std::string& Code(CodeOnlyChoices choices = {}) const {
        const int key = static_cast<int>(choices.Literals) * 2 + (choices.PreprocessorLines ? 1 : 0);
        auto code = codes_.find(key);
        if (code == codes_.end()) code = codes_.emplace(key, CodeOnly(text_, choices)).first;
        return code->second;
    }

private:
    bool read_;
    std::string text_;
    mutable std::vector<std::string> lines_;
    mutable std::vector<std::string> uncommented_;
    mutable std::map<int, std::string> codes_;
};

// The file, read the first time a scan of the program asks for it.
inline const TScannedSource& ScannedSource(const TSourceFile& file) {
    static std::map<std::string, std::unique_ptr<TScannedSource>> read;
    std::unique_ptr<TScannedSource>& source = read[file.Path.string()];
    if (source == nullptr) {
        // Read in one piece: a stream iterator's character at a time costs a great deal under the sanitizers.
        std::ifstream in(file.Path, std::ios::binary);
        std::error_code error;
        std::string text(in.is_open() ? std::filesystem::file_size(file.Path, error) : 0, '\0');
        if (error) text.clear();
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        source = std::make_unique<TScannedSource>(file.Path, file.Relative, in.is_open() && !error,
                                                  std::move(text));
    }
    return *source;
}

// The source files under the named folders of the root (as SourceFilesIn finds them), sorted by their names.
inline const std::vector<const TScannedSource*>& ScannedSourcesIn(const std::vector<std::string>& folders) {
    static std::map<std::vector<std::string>, std::vector<const TScannedSource*>> lists;
    const auto known = lists.find(folders);
    if (known != lists.end()) return known->second;
    std::vector<const TScannedSource*> sources;
    for (const TSourceFile& file : SourceFilesIn(folders)) sources.push_back(&ScannedSource(file));
    return lists.emplace(folders, std::move(sources)).first->second;
}

// Every source file of the program (as ProgramSources finds them, `alsoLeftOut` left out as there).
inline const std::vector<const TScannedSource*>& ScannedProgramSources(
    const std::vector<std::string>& alsoLeftOut = {}) {
    static std::map<std::vector<std::string>, std::vector<std::string>> folders;
    auto known = folders.find(alsoLeftOut);
    if (known == folders.end()) known = folders.emplace(alsoLeftOut, ProgramSourceFolders(alsoLeftOut)).first;
    return ScannedSourcesIn(known->second);
}

// An expression of a scan with the words one of which stands in every text it matches: a text that holds none
// of them is passed over by plain searches, and the expression is tried only on a text that holds one. The
// words must be such that every match holds one of them: each alternative of the expression spells one of
// the words out (a word may be a part of a name the expression matches, "Log" for Log\w*).
class TScanPattern {
public:
    TScanPattern(std::initializer_list<std::string_view> words, const std::string& expression)
        : words_(words.begin(), words.end()), expression_(expression) {}
    TScanPattern(std::vector<std::string> words, const std::string& expression)
        : words_(std::move(words)), expression_(expression) {}

    // Whether one of the words stands in the text.
    bool Mentioned(std::string_view text) const {
        return std::any_of(words_.begin(), words_.end(), [&](const std::string& word) {
            return text.find(word) != std::string_view::npos;
        });
    }
    bool Search(const std::string& text) const {
        return Mentioned(text) && std::regex_search(text, expression_);
    }
    bool Search(const std::string& text, std::smatch& match) const {
        return Mentioned(text) && std::regex_search(text, match, expression_);
    }
    // The matches in the text one after the other, as std::sregex_iterator gives them (none without a word).
    std::sregex_iterator Matches(const std::string& text) const {
        if (!Mentioned(text)) return std::sregex_iterator();
        return std::sregex_iterator(text.begin(), text.end(), expression_);
    }
    std::sregex_iterator Matches(const std::string&& text) const = delete;  // the matches would outlive it

    // A match of an expression that no match of carries over a line's end: its place in the whole text.
    struct TLineMatch {
        size_t Position;
        size_t Length;
    };
    // The matches of such an expression, found in the lines that hold one of the words alone: the same
    // matches, at the same places, as a search through the whole text finds.
    std::vector<TLineMatch> LineMatches(const std::string& text) const {
        std::vector<TLineMatch> matches;
        for (size_t begin = 0; begin < text.size();) {
            const size_t end = std::min(text.find('\n', begin), text.size());
            if (Mentioned(std::string_view(text).substr(begin, end - begin))) {
                // The line's neighbours are there, as in the whole text: a "\b" at its start sees the newline
                // before it, and a "$" does not match before the newline after it.
                auto flags = std::regex_constants::match_default;
                if (begin > 0) flags |= std::regex_constants::match_prev_avail;
                if (end < text.size()) flags |= std::regex_constants::match_not_eol;
                const auto first = text.begin() + static_cast<std::ptrdiff_t>(begin);
                for (std::sregex_iterator match(first, text.begin() + static_cast<std::ptrdiff_t>(end),
                                                expression_, flags);
                     match != std::sregex_iterator(); ++match)
                    matches.push_back({begin + static_cast<size_t>(match->position()),
                                       static_cast<size_t>(match->length())});
            }
            begin = end + 1;
        }
        return matches;
    }
    std::vector<TLineMatch> LineMatches(const std::string&& text) const = delete;
    const std::regex& Expression() const { return expression_; }

private:
    std::vector<std::string> words_;
    std::regex expression_;
};

}  // namespace qortest
