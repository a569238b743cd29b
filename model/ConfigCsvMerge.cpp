#include "model/ConfigCsvMerge.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/SafeParse.h"
#include "model/TextInput.h"
#include "platform/ReadOpening.h"

namespace qor {

namespace {

constexpr size_t kLastChannelField = kConfigCsvColumnCount - 1;  // Expressions, which runs to the line end

struct TAsLoaded {
    std::vector<TConnection> Table;  // 1-based
    int Count = 0;
    uint32_t LoadNumber = 0;
    std::string File;
    std::optional<std::string> Text;  // none: the file did not exist
};

std::optional<TAsLoaded>& asLoaded() {
    static std::optional<TAsLoaded> loaded;
    return loaded;
}

// The text of the file as the load reads it (ReadConfigCsvInput), so that the two compare; a file that is
// no text as its bytes. None: the file is missing or cannot be read.
std::optional<std::string> fileText(const std::string& fileName) {
    std::string text;
    TTextInput input;
    switch (ReadConfigCsvInput(fileName, text, input)) {
        case TTextInputStatus::Read:
            return text;
        case TTextInputStatus::Empty:
            return std::string();
        case TTextInputStatus::NotText:
            if (ReadFileBytes(fileName, text)) return text;
            return std::nullopt;
        case TTextInputStatus::Unreadable:
            break;
    }
    return std::nullopt;
}

// The new text of a field in the place of its old text: the old leading blanks are kept, and a shorter
// value is padded to the old width so that the columns stay aligned (not the last field of a line).
std::string fittedField(std::string_view old, const std::string& value, bool pad) {
    const size_t lead = std::min(old.find_first_not_of(" \t"), old.size());
    std::string text = std::string(old.substr(0, lead)) + value;
    if (pad && text.size() < old.size()) text.append(old.size() - text.size(), ' ');
    return text;
}

// Fields rewritten where `now` differs from `before`; a field the text lacks is added only when a later one
// must be written, with the value the record holds. True when anything changed.
bool rewriteFields(std::vector<std::string>& texts, const std::vector<std::string>& before,
                   const std::vector<std::string>& now, size_t lastPadded) {
    bool changed = false;
    for (size_t k = 0; k < now.size(); ++k) {
        if (k < before.size() && before[k] == now[k]) continue;
        while (texts.size() < k) texts.push_back(now[texts.size()]);
        if (texts.size() == k)
            texts.push_back(now[k]);
        else
            texts[k] = fittedField(texts[k], now[k], k < lastPadded);
        changed = true;
    }
    return changed;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string line;
    for (size_t k = 0; k < texts.size(); ++k) line += (k > 0 ? "," : "") + texts[k];
    return line;
}

// One change of the old text: [Begin, End) replaced by Text (an insertion when both are equal).
struct TEdit {
    size_t Begin = 0;
    size_t End = 0;
    std::string Text;
};

// The old text, the reader's places in it and the line end it uses.
struct TOldText {
    std::string_view Text;
    const TConfigCsvLayout& Layout;
    std::string LineEnd;
};

// The position after the line end at `pos` (CR LF, LF or a lone CR); `pos` itself at the end of the text.
size_t afterLineEnd(std::string_view text, size_t pos) {
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return pos;
}

// The fields of a found channel line as they stand in the old text, split where the reader splits them
// (on the protected text, whose positions are those of the old one).
std::vector<std::string> oldChannelFields(const TOldText& old, const TConfigCsvChannelPlace& place) {
    const std::string_view shielded = old.Layout.Protected;
    std::vector<std::string> texts;
    for (const std::string_view field :
         SplitChannelFields(shielded.substr(place.Fields, place.End - place.Fields)))
        texts.emplace_back(
            old.Text.substr(static_cast<size_t>(field.data() - shielded.data()), field.size()));
    if (texts.size() == 1 && texts[0].empty()) texts.clear();
    return texts;
}

// The found line of a channel with the fields that differ rewritten in their places.
std::string mergedChannelLine(const TOldText& old, const TConfigCsvChannelPlace& place,
                              const std::vector<std::string>& before, const std::vector<std::string>& now) {
    std::vector<std::string> texts = oldChannelFields(old, place);
    rewriteFields(texts, before, now, kLastChannelField);
    const std::string skipped = place.Fields < place.End ? std::string(1, old.Text[place.Fields]) : ",";
    return std::string(old.Text.substr(place.Begin, place.Fields - place.Begin)) + skipped + joined(texts);
}

// Where a line for channel n goes when the reader found none: after the line of the nearest channel before
// it that was found, else after the section line (and after a caption line that follows it directly), so
// that the reader's search from the channel before reaches it first.
size_t insertionPoint(const TOldText& old, const TConfigCsvSectionPlace& section, int n) {
    for (int m = std::min<int>(n, static_cast<int>(section.Channels.size())) - 1; m >= 1; --m)
        if (const auto& place = section.Channels[static_cast<size_t>(m)])
            return afterLineEnd(old.Text, place->End);
    size_t at = std::min(section.BodyStart + 1, old.Text.size());
    const size_t captionEnd = std::min(old.Text.find_first_of("\r\n", at), old.Text.size());
    if (at < old.Text.size() &&
        UpperAscii(TrimText(old.Text.substr(at, captionEnd - at)).substr(0, 3)) == "NO,")
        at = afterLineEnd(old.Text, captionEnd);
    return at;
}

// A whole line inserted at `at`: a line end before it when the text before does not end in one.
TEdit insertedLine(const TOldText& old, size_t at, const std::string& line) {
    const bool lineEndBefore = at > 0 && old.Text[at - 1] != '\n' && old.Text[at - 1] != '\r';
    return {at, at, lineEndBefore ? old.LineEnd + line : line + old.LineEnd};
}

// The found line of a channel that is gone, with its line end (and the blanks before it).
TEdit removedLine(const TOldText& old, const TConfigCsvChannelPlace& place) {
    size_t begin = place.Begin;
    while (begin > 0 && (old.Text[begin - 1] == ' ' || old.Text[begin - 1] == '\t')) --begin;
    if (begin > 0 && old.Text[begin - 1] != '\n' && old.Text[begin - 1] != '\r') begin = place.Begin;
    return {begin, afterLineEnd(old.Text, place.End), {}};
}

const TChannelRecord* channelAt(const TConnection& connection, int n) {
    const int count =
        std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
    return n >= 1 && n <= count ? &connection.Channels[static_cast<size_t>(n)] : nullptr;
}

std::vector<std::string> channelFields(const TChannelRecord* record) {
    if (record == nullptr) return {};
    TChannelRecord copy = *record;
    return ConfigCsvChannelFields(copy);
}

// True when the two connections write the same connection line and channel lines.
bool sameFields(const TConnection& a, const TConnection& b) {
    if (ConfigCsvConnectionFields(a) != ConfigCsvConnectionFields(b)) return false;
    for (int n = 1; n <= std::max<int>(a.ChannelCount, b.ChannelCount); ++n)
        if (channelFields(channelAt(a, n)) != channelFields(channelAt(b, n))) return false;
    return true;
}

// The region [begin, end) of the old text with the edits (inside it) made.
std::string edited(std::string_view text, size_t begin, size_t end, std::vector<TEdit>& edits) {
    // Insertions before a removal or a replacement at the same place; otherwise in the order made.
    std::stable_sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) {
        return a.Begin != b.Begin ? a.Begin < b.Begin : (a.End == a.Begin && b.End != b.Begin);
    });
    std::string out;
    size_t at = begin;
    for (const TEdit& edit : edits) {
        out += text.substr(at, edit.Begin - at);
        out += edit.Text;
        at = std::max(at, edit.End);
    }
    out += text.substr(at, end - at);
    return out;
}

// The section of the old text that held `before`, written for `now`: its region [section line, next
// section line) with the connection line's changed fields and the changed channel lines rewritten, lines
// added for channels the reader did not find, and the lines of channels that are gone removed.
std::string mergedSection(const TOldText& old, const TConfigCsvSectionPlace& section, size_t regionEnd,
                          const TConnection& before, TConnection& now) {
    std::vector<TEdit> edits;
    const std::vector<std::string> oldLine = ConfigCsvConnectionFields(before);
    const std::vector<std::string> newLine = ConfigCsvConnectionFields(now);
    if (oldLine != newLine) {
        const std::string_view name =
            old.Text.substr(section.LineStart + 1, section.NameEnd - section.LineStart - 1);
        const std::vector<std::string_view> fields = SplitConnectionLine(name);
        std::vector<std::string> texts(fields.begin(), fields.end());
        rewriteFields(texts, oldLine, newLine, 0);
        edits.push_back({section.LineStart + 1, section.NameEnd, joined(texts)});
    }
    const int placed = static_cast<int>(section.Channels.size()) - 1;
    const int count = std::min<int>(now.ChannelCount, static_cast<int>(now.Channels.size()) - 1);
    for (int n = 1; n <= std::max(placed, count); ++n) {
        const TConfigCsvChannelPlace* place = n <= placed && section.Channels[static_cast<size_t>(n)]
                                                  ? &*section.Channels[static_cast<size_t>(n)]
                                                  : nullptr;
        if (n > count) {
            if (place != nullptr) edits.push_back(removedLine(old, *place));
            continue;
        }
        const std::vector<std::string> fresh = ConfigCsvChannelFields(now.Channels[static_cast<size_t>(n)]);
        const TChannelRecord* was = channelAt(before, n);
        const std::vector<std::string> stale = channelFields(was);
        if (was != nullptr && stale == fresh) continue;
        if (place != nullptr)
            edits.push_back({place->Begin, place->End, mergedChannelLine(old, *place, stale, fresh)});
        else
            edits.push_back(insertedLine(old, insertionPoint(old, section, n),
                                         "CH" + std::to_string(n) + "=," + joined(fresh)));
    }
    return edited(old.Text, section.LineStart, regionEnd, edits);
}

// The line end of the text: that of its first line (CR LF when it has none).
std::string textLineEnd(std::string_view text) {
    const size_t feed = text.find('\n');
    if (feed == std::string_view::npos) return "\r\n";
    return feed > 0 && text[feed - 1] == '\r' ? "\r\n" : "\n";
}

// The sections the remembered table's connections were read from, in table order; none when the
// remembered text does not hold that table's connections (numbers and channel counts) at their places, as
// where the table came from an online.cfg and the Config.csv beside it was saved since.
std::optional<std::vector<size_t>> tableSections(const TAsLoaded& loaded, const TConfigCsvLayout& layout) {
    std::vector<size_t> sections;
    for (size_t s = 0; s < layout.Sections.size(); ++s) {
        const TConfigCsvSectionPlace& section = layout.Sections[s];
        if (section.Connection == 0) continue;
        const size_t k = sections.size() + 1;
        if (k > static_cast<size_t>(loaded.Count) ||
            ConnectionNumberField(section.Name) != loaded.Table[k].Number ||
            static_cast<int>(section.Channels.size()) - 1 != loaded.Table[k].ChannelCount)
            return std::nullopt;
        sections.push_back(s);
    }
    if (sections.size() != static_cast<size_t>(loaded.Count)) return std::nullopt;
    return sections;
}

// True when the configuration is the remembered one and stands for the remembered text of `fileName`.
bool standsForFile(const std::optional<TAsLoaded>& loaded, const std::string& fileName,
                   const TConfiguration& configuration) {
    return loaded && loaded->LoadNumber == configuration.LoadNumber &&
           SameConfigFile(loaded->File, fileName) &&
           (!loaded->Text || tableSections(*loaded, ConfigCsvLayout(*loaded->Text)));
}

}  // namespace

bool SameConfigFile(const std::string& a, const std::string& b) {
    std::error_code error;
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, error);
    if (error) return a == b;
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, error);
    if (error) return a == b;
    return left == right;
}

void RememberConfigurationAsLoaded(const TConfiguration& configuration, const std::string& configCsvFile,
                                   const std::string* text) {
    const int count = std::clamp<int>(configuration.ConnectionCount, 0,
                                      static_cast<int>(configuration.Connections.size()) - 1);
    TAsLoaded loaded;
    loaded.Table.assign(configuration.Connections.begin(), configuration.Connections.begin() + count + 1);
    loaded.Count = count;
    loaded.LoadNumber = configuration.LoadNumber;
    loaded.File = configCsvFile;
    loaded.Text = text != nullptr ? std::optional<std::string>(*text) : fileText(configCsvFile);
    asLoaded() = std::move(loaded);
}

void ForgetConfigurationAsLoaded() {
    asLoaded().reset();
}

TConfigCsvSaveState ConfigCsvSaveState(const std::string& fileName, const TConfiguration& configuration) {
    TConfigCsvSaveState state;
    const std::optional<std::string> onDisk = fileText(fileName);
    state.TargetExists = onDisk.has_value();
    if (onDisk) state.TargetConnections = CountConfigCsvConnections(*onDisk);
    const std::optional<TAsLoaded>& loaded = asLoaded();
    state.FromTarget = standsForFile(loaded, fileName, configuration);
    state.ChangedOnDisk = state.FromTarget && loaded->Text != onDisk;
    return state;
}

std::string ConfigCsvTextToSave(const std::string& fileName, TConfiguration& configuration) {
    std::vector<TConnection>& table = configuration.Connections;
    const int count = std::min<int>(configuration.ConnectionCount, static_cast<int>(table.size()) - 1);
    const std::optional<TAsLoaded>& loaded = asLoaded();
    // Only the text the configuration was read from can be kept in parts.
    if (!loaded || !loaded->Text || loaded->LoadNumber != configuration.LoadNumber ||
        !SameConfigFile(loaded->File, fileName))
        return BuildConfigCsvText(table, count);
    const std::string& oldText = *loaded->Text;
    const TConfigCsvLayout layout = ConfigCsvLayout(oldText);
    const TOldText old{oldText, layout, textLineEnd(oldText)};
    const std::vector<TConfigCsvSectionPlace>& sections = layout.Sections;
    const int known = loaded->Count;
    // The sections the loaded connections were read from, and after which of them each other section
    // stands (0: before the first); each region runs from its section line to the next one.
    const std::optional<std::vector<size_t>> placed = tableSections(*loaded, layout);
    if (!placed) return BuildConfigCsvText(table, count);
    const std::vector<size_t>& connectionSections = *placed;
    std::vector<std::vector<size_t>> trailers(1);
    for (size_t s = 0, k = 0; s < sections.size(); ++s) {
        if (k < connectionSections.size() && connectionSections[k] == s) {
            ++k;
            trailers.emplace_back();
        } else {
            trailers.back().push_back(s);
        }
    }
    const auto regionEnd = [&](size_t s) {
        return s + 1 < sections.size() ? sections[s + 1].LineStart : oldText.size();
    };

    std::string text(oldText.substr(0, sections.empty() ? oldText.size() : sections.front().LineStart));
    const size_t prefixEnd = text.size();
    // A region moved behind another that ends without a line end (the last line of the file) gets one.
    const auto append = [&](const std::string& region) {
        if (text.size() > prefixEnd && text.back() != '\n' && text.back() != '\r') text += old.LineEnd;
        text += region;
    };
    const auto appendTrailers = [&](size_t after) {
        for (const size_t s : trailers[after])
            append(oldText.substr(sections[s].LineStart, regionEnd(s) - sections[s].LineStart));
    };
    appendTrailers(0);
    std::vector<bool> used(static_cast<size_t>(known) + 1, false);
    for (int i = 1; i <= count; ++i) {
        TConnection& now = table[static_cast<size_t>(i)];
        // Where the loaded table held the number more than once (an older file), the section of an unchanged
        // connection of that number, so that a deleted or moved one of them takes only its own lines. Else
        // the section of the same place when it holds the same number, or when no connection came or went (a
        // number edited in place); else the first unused section of that number. Any section would do for the
        // values (every field that differs from the section's is written), the right one keeps the most text.
        int match = 0;
        if (std::count_if(loaded->Table.begin() + 1, loaded->Table.begin() + known + 1,
                          [&now](const TConnection& c) { return c.Number == now.Number; }) > 1)
            for (int j = 1; j <= known && match == 0; ++j)
                if (!used[static_cast<size_t>(j)] && sameFields(loaded->Table[static_cast<size_t>(j)], now))
                    match = j;
        const bool samePlace = i <= known && !used[static_cast<size_t>(i)] &&
                               (loaded->Table[static_cast<size_t>(i)].Number == now.Number || count == known);
        if (match == 0 && samePlace) match = i;
        for (int j = 1; j <= known && match == 0; ++j)
            if (!used[static_cast<size_t>(j)] && loaded->Table[static_cast<size_t>(j)].Number == now.Number)
                match = j;
        if (match == 0) {
            std::string block;
            AppendConfigCsvBlock(now, block);
            append(block);
            continue;
        }
        used[static_cast<size_t>(match)] = true;
        const size_t s = connectionSections[static_cast<size_t>(match) - 1];
        append(mergedSection(old, sections[s], regionEnd(s), loaded->Table[static_cast<size_t>(match)], now));
        appendTrailers(static_cast<size_t>(match));
    }
    // Sections that followed a connection that is gone stay in the file.
    for (int j = 1; j <= known; ++j)
        if (!used[static_cast<size_t>(j)]) appendTrailers(static_cast<size_t>(j));
    return text;
}

}  // namespace qor
