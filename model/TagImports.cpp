/*
 * Builds connections and channels from exported tag files in a TImportTable, apart from the live
 * configuration, and moves them into Connections only once the whole table is accepted. Each
 * importer reads its text through readTagText, sorts out lines that are not of its kind, fills the
 * table by newConnection and appendChannel, and ends in commitTable; a refusal before that leaves
 * Connections as it was. TagImportNotice gathers the notices over the files of one import, so each
 * import clears it first.
 */
#include "model/TagImports.h"

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <mutex>
#include <optional>

#include "model/AlarmStartTimes.h"
#include "model/ConfigCsv.h"
#include "model/FieldCuts.h"
#include "model/LastErrorText.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/TextFields.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kTagTooManyConnectionsKey = 834;
constexpr int kTagTooManyChannelsKey = 835;
constexpr int32_t kMaxImportChannels = 30000;
// Stands for a comma inside a quoted text, so that splitting at commas leaves that text whole;
// importWinCC later splits the connection address at this character.
constexpr char kGrave = '`';

// The tag file read as text (ReadTextInput); false with LastErrorText telling why not. A character the
// stored code page lacks is told in TagImportNotice.
bool readTagText(const std::string& fileName, std::string& text) {
    TTextInput input;
    const TTextInputStatus status = ReadTextInput(mapWindowsPath(fileName), input);
    if (status != TTextInputStatus::Read) {
        LastErrorText = TextInputRefusal(status, fileName, input);
        return false;
    }
    const std::string changed = TextInputChangedNotice(fileName, input);
    if (!changed.empty()) TagImportNotice += (TagImportNotice.empty() ? "" : "\r") + changed;
    text = std::move(input.Text);
    return true;
}

// The refusal of a file none of whose lines (or not every one) is of its kind, naming the first lines
// that were not.
bool refuseNotOfKind(const std::string& fileName, const std::vector<size_t>& lines) {
    std::string numbers;
    for (const size_t line : lines) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
    LastErrorText = FillTextArgs(LangText(CurrentLang, LangSection::Label, kTextInputNotOfKindKey),
                                 {ShownFileName(fileName), numbers.empty() ? std::string("1") : numbers});
    return false;
}

constexpr size_t kLinesNamed = 3;

bool fileExists(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(mapWindowsPath(fileName)), error);
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: it would match at every position and the loop
// would not end.
std::string replaceEvery(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string eraseEvery(std::string text, char c) {
    text.erase(std::remove(text.begin(), text.end(), c), text.end());
    return text;
}

std::string trimmedTag(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of a tag file before their quotes are looked at: each line that a line end ends, less its last
// character.
std::vector<std::string> rawTagLines(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string_view line : SplitTextLines(text, true))
        lines.emplace_back(line.substr(0, line.empty() ? 0 : line.size() - 1));
    return lines;
}

std::string field(std::string_view line, int n) {
    return GetDelimitedField(line, n, ",");
}

// A line's quoted texts keep their commas as grave accents; the quotes become blanks.
void maskQuotedCommas(std::string& line) {
    // Each pass turns one pair of quotes into blanks, so the search from the start ends once none
    // is left. For example "a,b",5 becomes  a`b ,5 and still splits into two fields. A quote
    // without a partner becomes a blank and ends the loop.
    for (size_t first = line.find('"'); first != std::string::npos; first = line.find('"')) {
        const size_t second = line.find('"', first + 1);
        if (second == std::string::npos) {
            line[first] = ' ';
            break;
        }
        const std::string quoted = line.substr(first + 1, second - first - 1);
        std::string masked = quoted;
        std::replace(masked.begin(), masked.end(), ',', kGrave);
        if (!quoted.empty() && masked != quoted) line = replaceEvery(line, quoted, masked);
        const size_t opening = line.find('"');
        line[opening] = ' ';
        line[line.find('"', opening + 1)] = ' ';
    }
}

// The table an import builds before it replaces the configuration.
struct TImportTable {
    // Slot 0 is a placeholder, so connections run from 1 to Count and the vector holds Count + 1
    // entries. The channels of a connection are kept the same way.
    std::vector<TConnection> Connections{1};
    int32_t Count = 0;

    TConnection& append() {
        Connections.emplace_back();
        ++Count;
        return Connections.back();
    }
};

TConnection newConnection(int32_t number, const std::string& note, uint16_t kind, uint8_t swapMode) {
    TConnection connection;
    connection.Number = number;
    connection.Note = CutToFieldWidth(note, 63, "Note");
    connection.Kind = kind;
    connection.SwapMode = swapMode;
    connection.PeriodMs = 10.0;
    connection.Channels.resize(1);
    return connection;
}

TChannelRecord& appendChannel(TConnection& connection) {
    connection.Channels.emplace_back();
    // Held at 32767 so that an oversized file cannot overflow the 16-bit count; commitTable judges
    // by the vector's size and refuses such a table.
    connection.ChannelCount =
        static_cast<int16_t>(std::min<size_t>(connection.Channels.size() - 1, INT16_MAX));
    TChannelRecord& channel = connection.Channels.back();
    NameFieldChannel(connection.Number, connection.ChannelCount);
    channel.Offset = 0;
    channel.Gain = 1;
    return channel;
}

// A table that the configuration cannot hold is refused with a message; otherwise it replaces the
// configuration.
bool commitTable(TImportTable& table) {
    if (table.Count > kMaxConnections) {
        LastErrorText = LangText(LangSection::Label, kTagTooManyConnectionsKey);
        return false;
    }
    // The extra 1 is the placeholder: 30,001 entries are 30,000 channels and pass, 30,002 are
    // refused.
    for (int k = 1; k <= table.Count; ++k)
        if (table.Connections[k].Channels.size() > static_cast<size_t>(kMaxImportChannels) + 1) {
            LastErrorText = LangText(LangSection::Label, kTagTooManyChannelsKey);
            return false;
        }
    // The vector only grows here; entries behind table.Count are not touched by this step, and
    // ConnectionCount tells where the valid ones end.
    if (Connections.size() < table.Connections.size()) Connections.resize(table.Connections.size());
    for (int k = 1; k <= table.Count; ++k) Connections[k] = std::move(table.Connections[k]);
    ConnectionCount = table.Count;
    // A new table: no alarm of the table before stays active, and a save no longer stands for the file the
    // table before was read from.
    ClearAlarmStartTimes();
    FinishConnectionSetup();
    return true;
}

// Turns a numeric type code into a type name; a code not listed comes back unchanged. Code 1, the
// bit, is left to importWinCC, and 11 is known for OPC only.
std::string winCCType(const std::string& code, bool opc) {
    static const std::pair<const char*, const char*> types[] = {
        {"2", "SINT"},  {"3", "BYTE"}, {"4", "INT"},    {"5", "WORD"},   {"6", "DINT"},
        {"7", "DWORD"}, {"8", "REAL"}, {"9", "DOUBLE"}, {"10", "STRING"}};
    for (const auto& [from, to] : types)
        if (code == from) return to;
    if (opc && code == "11") return "STRING";
    return code;
}

int16_t importWinCC(const std::string& fileName, bool opc) {
    TagImportNotice.clear();
    // The chosen file first, by the text reader like every tag file: one that cannot be read is told by its
    // true reason, whatever its name. Its notice comes again below if it is one of the files taken.
    std::string chosenText;
    if (!readTagText(fileName, chosenText)) return kImportFileError;
    TagImportNotice.clear();
    const std::string_view suffixes[] = {"_cex.csv", "_dex.csv", "_vex.csv"};
    const bool known = std::any_of(std::begin(suffixes), std::end(suffixes), [&](std::string_view suffix) {
        return fileName.size() >= suffix.size() &&
               fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
    if (!known) {
        LastErrorText = "\"" + ShownFileName(fileName) + "\" is not a normal WinCC tag file!";
        return kImportNotWinCCFile;
    }
    // All three suffixes have 8 characters, so any of the files leads to the same base:
    // plant_vex.csv gives plant.
    const std::string base = fileName.substr(0, fileName.size() - 8);
    const std::string cex = base + "_cex.csv", dex = base + "_dex.csv", vex = base + "_vex.csv";
    // The _dex file has to exist too, though no connections or tags are taken from it.
    if (!fileExists(cex) || !fileExists(dex) || !fileExists(vex)) {
        LastErrorText = "\"" + ShownFileName(cex) + "\" or\r\"" + ShownFileName(dex) + "\" or\r\"" +
                        ShownFileName(vex) + "\"\r\ris not existing!";
        return kImportFileMissing;
    }
    std::string cexText, vexText;
    if (!readTagText(cex, cexText) || !readTagText(vex, vexText)) return kImportFileError;
    const std::vector<std::string> cexLines = PrepareTagFileLines(cexText);
    const std::vector<std::string> vexLines = PrepareTagFileLines(vexText);
    // Every line that is no comment names a connection (a name and a kind) or a tag (a name, its
    // connection, a field and an address); a file with any other line is not of this kind.
    for (const auto& [file, lines, fields] : {std::tuple{&cex, &cexLines, 2}, std::tuple{&vex, &vexLines, 4}}) {
        std::vector<size_t> foreign;
        for (size_t k = 0; k < lines->size() && foreign.size() < kLinesNamed; ++k) {
            const std::string& line = (*lines)[k];
            if (line.empty() || line[0] == '\'' || line[0] == '@') continue;
            // Quoted commas are masked by now and do not count as separators. A _vex line a,b,c
            // has two commas, hence three fields, and is foreign because four are needed.
            if (static_cast<int>(CountCommas(line)) + 1 < fields) foreign.push_back(k + 1);
        }
        if (!foreign.empty()) {
            refuseNotOfKind(*file, foreign);
            return kImportFileError;
        }
    }
    TImportTable table;
    // Takes the tags whose owner is "*" in an OPC import. It uses number 1000, so the first
    // connection of the file becomes 1100; without OPC that one is 1000.
    if (opc) table.append() = newConnection(1000, "*", 12, 0);
    for (const std::string& line : cexLines) {
        if (!line.empty() && line[0] == '\'') continue;
        const std::string name = field(line, 1);
        TConnection connection;
        if (opc) {
            connection = newConnection(900 + 100 * (table.Count + 1), name, 12, 0);
        } else {
            const std::string kind = field(line, 2);
            const std::string address = field(line, 4);
            connection = newConnection(900 + 100 * (table.Count + 1), name,
                                       kind == "OMS+"     ? 27
                                       : kind == "TCP/IP" ? 21
                                                          : 25,
                                       1);
            // An address in quotes arrives with its own commas as grave accents, which part it
            // here: in a`b`c`d`e, part 2 is b and part 5 is e.
            connection.PlcAddress = CutToFieldWidth(GetDelimitedField(address, 2, "`"), 23, "PlcAddress");
            connection.CpuSlot = static_cast<uint8_t>(SafeStrToInt(GetDelimitedField(address, 5, "`")));
        }
        table.append() = std::move(connection);
    }
    for (const std::string& line : vexLines) {
        if (!line.empty() && (line[0] == '\'' || (!opc && line[0] == '@'))) continue;
        const std::string owner = field(line, 2);
        // The search goes on after a match, so connections of the same name each get the tag; a
        // tag whose owner is not found is dropped.
        for (int k = 1; k <= table.Count; ++k) {
            TConnection& connection = table.Connections[k];
            if (connection.Note != owner) continue;
            TChannelRecord& channel = appendChannel(connection);
            channel.Name = CutToFieldWidth(field(line, 1), 160, "Name");
            channel.Field = CutToFieldWidth(field(line, 3), 45, "Field");
            channel.Type = winCCType(field(line, 6), opc);
            // Settled before the address is rewritten below, since IsBit decides between .DBX and
            // .DB.
            if (field(line, 6) == "1") {
                channel.Type = "BIT";
                channel.IsBit = 1;
            }
            if (channel.Type == "STRING") channel.IsString = 1;
            std::string address = field(line, 4);
            // An address with a third part behind colons uses that part, brought into the grave
            // accent form: %DB5.DW2 becomes DB5`DW2.
            const std::string symbolic = GetDelimitedField(address, 3, ":");
            if (!symbolic.empty()) address = replaceEvery(eraseEvery(symbolic, '%'), ".D", "`D");
            // DB5`DW2 becomes DB5.DBW2, and for a bit DB5`D3.1 becomes DB5.DBX3.1. DB5`DBB7 first
            // becomes DB5.DBBB7, which the next step reduces to DB5.DBB7.
            address = replaceEvery(address, "`D", channel.IsBit != 0 ? ".DBX" : ".DB");
            channel.AdrNote = CutToFieldWidth(replaceEvery(address, ".DBBB", ".DBB"), 63, "Adr/note");
            channel.Len = static_cast<uint16_t>(SafeStrToInt(field(line, 7)));
            if (opc && channel.Type == "STRING" && channel.Len == 0) channel.Len = 20;
        }
    }
    // Renamed only after the tags are assigned, since that step matches Note against the owner
    // "*".
    if (opc)
        for (int k = 1; k <= table.Count; ++k)
            if (trimmedTag(table.Connections[k].Note) == "*") table.Connections[k].Note = "Internal tags";
    if (!commitTable(table)) return kImportTooLarge;
    ApplyImportDefaults();
    return kImportDone;
}

}  // namespace

std::vector<std::string> PrepareTagFileLines(std::string_view text) {
    std::vector<std::string> lines = rawTagLines(text);
    for (std::string& line : lines) maskQuotedCommas(line);
    return lines;
}

std::string TagImportNotice;

int16_t ImportWinCCTags(const std::string& fileName) {
    return importWinCC(fileName, false);
}

int16_t ImportWinCCTagsAsOpc(const std::string& fileName) {
    return importWinCC(fileName, true);
}

bool ImportKepServerTags(const std::vector<std::string>& fileNames) {
    TagImportNotice.clear();
    TImportTable table;
    bool anyExisted = false;
    for (const std::string& fileName : fileNames) {
        if (!fileExists(fileName)) continue;
        anyExisted = true;
        // A file that does not read as a tag export refuses the whole import: nothing is replaced.
        std::string text;
        if (!readTagText(fileName, text)) return false;
        const std::string note = std::filesystem::path(mapWindowsPath(fileName)).stem().string();
        // The right side is evaluated before append raises Count, so the first file gets 1000 and
        // the second 1100. The reference stays good for this file, as nothing else is appended to
        // the table until the next one.
        TConnection& connection = table.append() = newConnection(900 + 100 * (table.Count + 1), note, 12, 0);
        std::vector<size_t> foreign;
        // The raw lines are used because a tag line is recognised by its opening quote, which
        // masking would turn into a blank.
        const std::vector<std::string> lines = rawTagLines(text);
        for (size_t k = 0; k < lines.size(); ++k) {
            std::string line = lines[k];
            if (line.empty() || line[0] != '"') {
                if (!line.empty() && foreign.size() < kLinesNamed) foreign.push_back(k + 1);
                continue;
            }
            maskQuotedCommas(line);
            TChannelRecord& channel = appendChannel(connection);
            channel.Name = CutToFieldWidth(field(line, 1), 160, "Name");
            channel.AdrNote = CutToFieldWidth(field(line, 2), 63, "Adr/note");
            channel.Field = CutToFieldWidth(field(line, 16), 45, "Field");
            channel.Type = NormalizeTypeName(field(line, 3));
            channel.Len = 20;
            channel.IsBit = channel.Type == "BIT" ? 1 : 0;
            channel.IsString = channel.Type == "STRING" || channel.Type == "CHAR" ? 1 : 0;
        }
        // A file without a single tag line is none of these exports.
        if (connection.ChannelCount == 0) return refuseNotOfKind(fileName, foreign);
    }
    if (!anyExisted) return false;
    if (!commitTable(table)) return false;
    ApplyImportDefaults();
    return true;
}

bool ImportWinCCTagList(const std::string& fileName) {
    TagImportNotice.clear();
    std::string text;
    if (!readTagText(fileName, text)) return false;
    TImportTable table;
    std::vector<size_t> foreign;
    bool anyTag = false;
    const std::vector<std::string_view> lines = SplitTextLines(text);
    // The first three lines are skipped unread; index 3 is the fourth line, hence the + 1 where a
    // line is noted for the message.
    for (size_t lineNumber = 3; lineNumber < lines.size(); ++lineNumber) {
        const std::string line(lines[lineNumber]);
        // Split at the quotes, part 3 is what follows the first quoted text; its third comma field
        // must be 8, the code that winCCType names REAL. In T1,Conn,"DB5,DD2",x,8 that part is
        // ,x,8 and the line counts as a tag.
        if (field(GetDelimitedField(line, 3, "\""), 3) != "8") {
            if (!TrimText(line).empty() && foreign.size() < kLinesNamed) foreign.push_back(lineNumber + 1);
            continue;
        }
        // Set before the "*" test, so a list whose tags all belong to "*" still counts as one of
        // this kind.
        anyTag = true;
        const std::string owner = field(line, 2);
        if (owner == "*") continue;
        // Looked up anew for each line, because append may move the connections and leave an older
        // pointer dangling.
        TConnection* connection = nullptr;
        for (int k = 1; k <= table.Count; ++k)
            if (table.Connections[k].Note == owner) connection = &table.Connections[k];
        if (connection == nullptr) {
            // Numbers run 1000, 2000, 3000 here, in steps of 1000 rather than 100. Slot and
            // addresses are fixed start values, not read from the list.
            connection = &(table.append() = newConnection(1000 * (table.Count + 1), owner, 21, 1));
            connection->CpuSlot = 2;
            connection->PlcAddress = "192.168.0.1";
            connection->ServerAddress = "192.168.0.100";
        }
        TChannelRecord& channel = appendChannel(*connection);
        channel.Name = CutToFieldWidth(field(line, 1), 160, "Name");
        // Quoted commas are not masked in this import: the address is taken from between the
        // quotes, and DB5,DD2 becomes DB5.DD2.
        std::string address = GetDelimitedField(line, 2, "\"");
        std::replace(address.begin(), address.end(), ',', '.');
        channel.AdrNote = CutToFieldWidth(replaceEvery(address, ".QC", ""), 63, "Adr/note");
        channel.Type = "REAL";
    }
    // A list without a single tag of its kind is none: the configuration stays as it is.
    if (!anyTag) return refuseNotOfKind(fileName, foreign);
    // ApplyImportDefaults is not called here, unlike in the other imports, so this one resets no
    // settings itself.
    return commitTable(table);
}

void ApplyImportDefaults() {
    BasePeriodMs = 10.0;
    {
        // The lock is held for the two strings only and ends with the block.
        const std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        DataFilePrefix.clear();
        DataFileSuffix.clear();
    }
    SystemIni.DOV_Only = false;
    DataFileDurationMs = 600000;
    SystemIni.Days = 30;
    SystemIni.WatchDog.QORServer = 0;
    SystemIni.WatchDog.QORClient = 0;
    SystemIni.Auto = 0;
    SystemIni.Cycle = 0;
    for (int k = 0; k < 3; ++k) SystemIni.ADOConnection[k].clear();
    SystemIni.IpA.clear();
    SystemIni.IpB.clear();
    SystemIni.IpC.clear();
}

}  // namespace qor
