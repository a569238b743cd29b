#include "model/ConfigCsvMerge.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

struct TAsLoaded {
    std::vector<TConnection> Table;  // 1-based
    int Count = 0;
};

std::optional<TAsLoaded>& asLoaded() {
    static std::optional<TAsLoaded> loaded;
    return loaded;
}

// One block of the file as it stands: its section line and the lines after it, line ends kept.
struct TRawBlock {
    std::string Section;
    std::vector<std::string> Body;
};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

std::string withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return std::string(line);
}

// The section name of a line that opens a connection block; none for any other line.
std::optional<std::string> connectionSection(const std::string& line) {
    const std::string trimmed = TrimText(withoutLineEnd(line));
    const size_t close = trimmed.rfind(']');
    if (trimmed.empty() || trimmed.front() != '[' || close == std::string::npos) return std::nullopt;
    std::string name = trimmed.substr(1, close - 1);
    if (ValidateConnectionHeader(name) != kHeaderValid) return std::nullopt;
    return name;
}

// The lines before the first connection block, and the blocks.
std::vector<TRawBlock> rawBlocks(const std::string& text, std::string& prefix) {
    std::vector<TRawBlock> blocks;
    for (std::string& line : splitLines(text)) {
        if (connectionSection(line)) {
            blocks.push_back({std::move(line), {}});
        } else if (blocks.empty()) {
            prefix += line;
        } else {
            blocks.back().Body.push_back(std::move(line));
        }
    }
    return blocks;
}

// The channel number of a channel line ("CH12=,..."), 0 for any other line.
int channelOfLine(const std::string& line) {
    const std::string trimmed = TrimText(line);
    if (trimmed.size() < 4 || UpperAscii(trimmed.substr(0, 2)) != "CH") return 0;
    const size_t equals = trimmed.find('=');
    int32_t number = 0;
    if (equals == std::string::npos || !StrictStrToInt32(trimmed.substr(2, equals - 2), number)) return 0;
    return number > 0 ? number : 0;
}

// The writer's column of each column of a block's header line ("No," then the names); -1 for a name the
// writer does not know. Empty when the block has no header line.
std::vector<int> blockLayout(const TRawBlock& block) {
    for (const std::string& line : block.Body) {
        const std::string trimmed = TrimText(line);
        if (UpperAscii(trimmed.substr(0, 3)) != "NO,") continue;
        std::vector<int> layout;
        const std::string names = withoutLineEnd(trimmed.substr(3));
        for (size_t at = 0, k = 0;; ++k) {
            const size_t comma = names.find(',', at);
            const std::string name = UpperAscii(TrimText(names.substr(at, comma - at)));
            int column = k == 0 ? 0 : -1;
            for (int c = 1; c < kConfigCsvColumnCount && column < 0; ++c)
                if (UpperAscii(ConfigCsvColumnHeader(c)) == name) column = c;
            layout.push_back(column);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        return layout;
    }
    return {};
}

// A channel's line in the block's columns. Given the line as the file had it and the values it was read as,
// a column whose value did not change keeps its text ("0" stays "0", not "0.000000"), and the line keeps its
// line end.
std::string composedLine(int channel, const std::vector<std::string>& fields, const std::vector<int>& layout,
                         const std::string& original = {}, const std::vector<std::string>& oldFields = {}) {
    std::vector<std::string> originalTexts;  // the texts after "CHn=", one for each column of the layout
    const std::string text = withoutLineEnd(original);
    if (const size_t equals = text.find('='); equals != std::string::npos && text[equals + 1] == ',')
        for (size_t at = equals + 2;;) {
            const size_t comma = text.find(',', at);
            originalTexts.push_back(text.substr(at, comma - at));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
    std::string line = "CH" + std::to_string(channel) + "=";
    for (size_t k = 0; k < layout.size(); ++k) {
        line += ',';
        if (layout[k] < 0) {  // a column the writer does not know stays as it was
            if (k < originalTexts.size()) line += originalTexts[k];
            continue;
        }
        const auto column = static_cast<size_t>(layout[k]);
        const bool unchanged = column < oldFields.size() && oldFields[column] == fields[column];
        line += unchanged && k < originalTexts.size() ? originalTexts[k] : fields[column];
    }
    const bool bareNewline = !original.empty() && !original.ends_with("\r\n") && original.ends_with('\n');
    return line + (bareNewline ? "\n" : "\r\n");
}

const TChannelRecord* channelAt(const TConnection& connection, int n) {
    const int count =
        std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
    return n >= 1 && n <= count ? &connection.Channels[static_cast<size_t>(n)] : nullptr;
}

// The block of `now` written over the block of the file that held `before`; false when a changed value has
// no column in the block (the caller then writes the whole block anew).
bool mergeBlock(const TRawBlock& raw, const TConnection& before, TConnection& now, std::string& out) {
    const std::vector<int> layout = blockLayout(raw);
    if (layout.empty()) return false;
    const int count = std::min<int>(now.ChannelCount, static_cast<int>(now.Channels.size()) - 1);
    std::vector<std::string> lines;
    std::vector<bool> written(static_cast<size_t>(std::max(count, 0)) + 1, false);
    size_t afterLastChannel = 0;
    for (const std::string& line : raw.Body) {
        const int n = channelOfLine(line);
        if (n == 0) {
            lines.push_back(line);
            continue;
        }
        if (n > count || written[static_cast<size_t>(n)]) continue;  // a channel that is gone
        std::vector<std::string> fields = ConfigCsvChannelFields(now.Channels[static_cast<size_t>(n)]);
        const TChannelRecord* old = channelAt(before, n);
        TChannelRecord oldCopy = old != nullptr ? *old : TChannelRecord{};
        const std::vector<std::string> oldFields = ConfigCsvChannelFields(oldCopy);
        if (old != nullptr && fields == oldFields) {
            lines.push_back(line);
        } else {
            for (int column = 0; column < kConfigCsvColumnCount; ++column)
                if (fields[static_cast<size_t>(column)] != oldFields[static_cast<size_t>(column)] &&
                    std::find(layout.begin(), layout.end(), column) == layout.end())
                    return false;
            lines.push_back(composedLine(n, fields, layout, line, oldFields));
        }
        written[static_cast<size_t>(n)] = true;
        afterLastChannel = lines.size();
    }
    std::vector<std::string> added;
    for (int n = 1; n <= count; ++n) {
        if (written[static_cast<size_t>(n)]) continue;
        const std::vector<std::string> fields = ConfigCsvChannelFields(now.Channels[static_cast<size_t>(n)]);
        TChannelRecord empty;
        const std::vector<std::string> emptyFields = ConfigCsvChannelFields(empty);
        for (int column = 0; column < kConfigCsvColumnCount; ++column)
            if (fields[static_cast<size_t>(column)] != emptyFields[static_cast<size_t>(column)] &&
                std::find(layout.begin(), layout.end(), column) == layout.end())
                return false;
        added.push_back(composedLine(n, fields, layout));
    }
    if (afterLastChannel == 0)  // no channel line: after the header line
        for (size_t k = 0; k < lines.size(); ++k)
            if (UpperAscii(TrimText(lines[k]).substr(0, 3)) == "NO,") afterLastChannel = k + 1;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(afterLastChannel), added.begin(), added.end());

    out += ConfigCsvSectionLine(before) == ConfigCsvSectionLine(now) ? raw.Section
                                                                     : ConfigCsvSectionLine(now) + "\r\n";
    for (const std::string& line : lines) out += line;
    return true;
}

std::optional<std::string> fileText(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

void RememberConfigurationAsLoaded(const std::vector<TConnection>& table, int count) {
    count = std::clamp<int>(count, 0, static_cast<int>(table.size()) - 1);
    asLoaded() = TAsLoaded{std::vector<TConnection>(table.begin(), table.begin() + count + 1), count};
}

void ForgetConfigurationAsLoaded() {
    asLoaded().reset();
}

std::string ConfigCsvTextToSave(const std::string& fileName, std::vector<TConnection>& table, int count) {
    const std::optional<TAsLoaded>& loaded = asLoaded();
    const std::optional<std::string> onDisk = fileText(fileName);
    if (!loaded || !onDisk) return BuildConfigCsvText(table, count);
    std::string text;
    const std::vector<TRawBlock> blocks = rawBlocks(*onDisk, text);
    count = std::min<int>(count, static_cast<int>(table.size()) - 1);
    // Each block of the file must stand for the connection of the loaded table at its place; otherwise the
    // file is not what the configuration came from, and parts of it cannot be kept.
    if (static_cast<int>(blocks.size()) != loaded->Count) return BuildConfigCsvText(table, count);
    for (int k = 1; k <= loaded->Count; ++k)
        if (ConnectionNumberField(*connectionSection(blocks[static_cast<size_t>(k) - 1].Section)) !=
            loaded->Table[static_cast<size_t>(k)].Number)
            return BuildConfigCsvText(table, count);
    const int known = loaded->Count;
    std::vector<bool> used(static_cast<size_t>(known) + 1, false);
    for (int i = 1; i <= count; ++i) {
        TConnection& now = table[static_cast<size_t>(i)];
        // The block of the same place when it holds the same number, else the first unused of that number.
        int match = i <= known && loaded->Table[static_cast<size_t>(i)].Number == now.Number ? i : 0;
        for (int j = 1; j <= known && match == 0; ++j)
            if (!used[static_cast<size_t>(j)] && loaded->Table[static_cast<size_t>(j)].Number == now.Number)
                match = j;
        if (match > 0 && !used[static_cast<size_t>(match)]) {
            used[static_cast<size_t>(match)] = true;
            std::string block;
            if (mergeBlock(blocks[static_cast<size_t>(match) - 1], loaded->Table[static_cast<size_t>(match)],
                           now, block)) {
                text += block;
                continue;
            }
        }
        AppendConfigCsvBlock(now, text);
    }
    return text;
}

}  // namespace qor
