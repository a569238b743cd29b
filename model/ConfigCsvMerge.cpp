#include "model/ConfigCsvMerge.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/SafeParse.h"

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

std::optional<std::string> fileText(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A line without its line end, and the line end.
struct TLine {
    std::string_view Body;
    std::string_view End;
};

TLine splitLineEnd(std::string_view line) {
    size_t body = line.size();
    while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
    return {line.substr(0, body), line.substr(body)};
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

// One section of the file as it stands: its section line and the lines up to the next section line.
struct TRawBlock {
    std::string_view Section;
    std::vector<std::string_view> Body;
    bool Connection = false;  // a valid connection line; other sections are kept as they are
};

std::vector<TRawBlock> rawBlocks(std::string_view text, std::string& prefix) {
    std::vector<TRawBlock> blocks;
    for (const std::string_view line : splitLines(text)) {
        std::string_view name;
        if (SectionLineName(splitLineEnd(line).Body, name)) {
            blocks.push_back({line, {}, ValidateConnectionHeader(name) == kHeaderValid});
        } else if (blocks.empty()) {
            prefix += line;
        } else {
            blocks.back().Body.push_back(line);
        }
    }
    return blocks;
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

std::vector<std::string> toStrings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

// The section line with the changed fields of the connection line rewritten.
std::string mergedSectionLine(std::string_view raw, const TConnection& before, const TConnection& now) {
    const std::vector<std::string> old = ConfigCsvConnectionFields(before);
    const std::vector<std::string> fresh = ConfigCsvConnectionFields(now);
    if (old == fresh) return std::string(raw);
    const TLine line = splitLineEnd(raw);
    const size_t close = line.Body.find(']');
    std::vector<std::string> texts = toStrings(SplitConnectionLine(line.Body.substr(1, close - 1)));
    rewriteFields(texts, old, fresh, 0);
    return "[" + joined(texts) + std::string(line.Body.substr(close)) + std::string(line.End);
}

// A channel line with its changed fields rewritten in their places; `before` is empty for a line whose
// values the loaded table does not know (every field is then written).
std::string mergedChannelLine(std::string_view raw, const std::vector<std::string>& before,
                              const std::vector<std::string>& now) {
    const TLine line = splitLineEnd(raw);
    std::string_view rest;
    ChannelLineNumber(line.Body, &rest);
    const std::string key(line.Body.substr(0, line.Body.size() - rest.size()));
    const std::string skipped = rest.empty() ? std::string(",") : std::string(rest.substr(0, 1));
    std::vector<std::string> texts;
    if (!rest.empty()) texts = toStrings(SplitChannelFields(rest));
    if (texts.size() == 1 && texts[0].empty()) texts.clear();
    rewriteFields(texts, before, now, kLastChannelField);
    const std::string end = line.End.empty() ? std::string() : std::string(line.End);
    return key + skipped + joined(texts) + end;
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

// The line end the block uses (of its section line).
std::string blockLineEnd(const TRawBlock& raw) {
    const std::string_view end = splitLineEnd(raw.Section).End;
    return end.empty() ? std::string("\r\n") : std::string(end);
}

// The block of `now` written over the block of the file that held `before`.
void mergeBlock(const TRawBlock& raw, const TConnection& before, TConnection& now, std::string& out) {
    const int count = std::min<int>(now.ChannelCount, static_cast<int>(now.Channels.size()) - 1);
    std::vector<std::string> lines;
    std::vector<bool> written(static_cast<size_t>(std::max(count, 0)) + 1, false);
    size_t afterLastChannel = 0;
    size_t headerEnd = 0;
    for (const std::string_view line : raw.Body) {
        const int n = ChannelLineNumber(splitLineEnd(line).Body);
        if (n == 0) {
            lines.emplace_back(line);
            if (headerEnd == 0 && UpperAscii(TrimText(line).substr(0, 3)) == "NO,") headerEnd = lines.size();
            continue;
        }
        if (n > count || written[static_cast<size_t>(n)]) continue;  // a channel that is gone
        const std::vector<std::string> fresh = ConfigCsvChannelFields(now.Channels[static_cast<size_t>(n)]);
        const std::vector<std::string> old = channelFields(channelAt(before, n));
        lines.push_back(old == fresh ? std::string(line) : mergedChannelLine(line, old, fresh));
        written[static_cast<size_t>(n)] = true;
        afterLastChannel = lines.size();
    }
    std::vector<std::string> added;
    const std::string end = blockLineEnd(raw);
    for (int n = 1; n <= count; ++n)
        if (!written[static_cast<size_t>(n)])
            added.push_back("CH" + std::to_string(n) + "=," +
                            joined(ConfigCsvChannelFields(now.Channels[static_cast<size_t>(n)])) + end);
    if (afterLastChannel == 0) afterLastChannel = headerEnd;  // no channel line: after the header line
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterLastChannel), added.begin(), added.end());

    out += mergedSectionLine(raw.Section, before, now);
    for (const std::string& line : lines) out += line;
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
    state.FromTarget =
        loaded && loaded->LoadNumber == configuration.LoadNumber && SameConfigFile(loaded->File, fileName);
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
    std::string text;
    const std::vector<TRawBlock> blocks = rawBlocks(*loaded->Text, text);
    // The connection blocks, and after which of them each other section stands (0: before the first).
    std::vector<size_t> connectionBlocks;
    std::vector<std::vector<size_t>> trailers(1);
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (blocks[b].Connection) {
            connectionBlocks.push_back(b);
            trailers.emplace_back();
        } else {
            trailers.back().push_back(b);
        }
    }
    // Each connection block must stand for the connection of the loaded table at its place (a file over
    // the hundredth connection, or a Config.csv that the online.cfg beside it does not mirror, does not).
    bool mirrored = static_cast<int>(connectionBlocks.size()) == loaded->Count;
    for (int k = 1; mirrored && k <= loaded->Count; ++k) {
        std::string_view name;
        SectionLineName(splitLineEnd(blocks[connectionBlocks[static_cast<size_t>(k) - 1]].Section).Body,
                        name);
        mirrored = ConnectionNumberField(name) == loaded->Table[static_cast<size_t>(k)].Number;
    }
    if (!mirrored) return BuildConfigCsvText(table, count);

    const auto appendTrailers = [&](size_t after) {
        for (const size_t b : trailers[after]) {
            text += blocks[b].Section;
            for (const std::string_view line : blocks[b].Body) text += line;
        }
    };
    appendTrailers(0);
    const int known = loaded->Count;
    std::vector<bool> used(static_cast<size_t>(known) + 1, false);
    for (int i = 1; i <= count; ++i) {
        TConnection& now = table[static_cast<size_t>(i)];
        // The block of the same place when it holds the same number, or when no connection came or went (a
        // number edited in place); else the first unused block of that number. Any block would do for the
        // values (every field that differs from the block's is written), the right one keeps the most text.
        const bool samePlace = i <= known && !used[static_cast<size_t>(i)] &&
                               (loaded->Table[static_cast<size_t>(i)].Number == now.Number || count == known);
        int match = samePlace ? i : 0;
        for (int j = 1; j <= known && match == 0; ++j)
            if (!used[static_cast<size_t>(j)] && loaded->Table[static_cast<size_t>(j)].Number == now.Number)
                match = j;
        if (match == 0) {
            AppendConfigCsvBlock(now, text);
            continue;
        }
        used[static_cast<size_t>(match)] = true;
        mergeBlock(blocks[connectionBlocks[static_cast<size_t>(match) - 1]],
                   loaded->Table[static_cast<size_t>(match)], now, text);
        appendTrailers(static_cast<size_t>(match));
    }
    // Sections that followed a connection that is gone stay in the file.
    for (int j = 1; j <= known; ++j)
        if (!used[static_cast<size_t>(j)]) appendTrailers(static_cast<size_t>(j));
    return text;
}

}  // namespace qor
