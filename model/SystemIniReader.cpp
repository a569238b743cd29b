/*
 * Loads System.ini into ConfigTextBuffer and spreads its values over the global settings:
 * SystemIni, DataDir, the trigger variables and the DOV records. ReadSystemIni fills the buffer,
 * then ParseSystemIni hands one KeyLookup to a reader per group of keys, and their lookups end in
 * a fresh scan by FindIniKeyInSection. ExeDir and Connections must be set beforehand, because
 * folders fall back to the first and trigger channels are checked against the second. A missing
 * key is not treated alike everywhere: some readers store an empty text or a default, others keep
 * what the setting held, which matters when the file is read again.
 */
#include "model/SystemIniReader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "model/ChannelLookup.h"
#include "model/ConfigTextBuffer.h"
#include "model/Ipv4Text.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "platform/CharBoundary.h"
#include "platform/PlatformPaths.h"
#include "platform/ReadOpening.h"

namespace qor {

namespace {

// Counts the whole value with all its comma fields, so a long list is cut at 255 characters before
// it is split.
constexpr int32_t kMaxValueLength = 255;
constexpr size_t kMaxRefNameLength = 160;
constexpr size_t kMaxAreaCommentLength = 50;

// Keys are looked up over one range of ConfigTextBuffer; every reading goes through here.
class KeyLookup {
public:
    // The stored end is inclusive. An empty range gives end = start - 1, and the scan then finds
    // nothing.
    KeyLookup(int32_t start, int32_t length) : start_(start), end_(start + length - 1) {}

    // No value means the key is missing; a key with nothing after "=" gives an empty text instead.
    // Readers that keep an old setting or choose a default rely on this difference.
    std::optional<std::string> value(std::string_view key) const {
        std::string text;
        if (FindIniKeyInSection(start_, end_, key, &text) == 0) return std::nullopt;
        return text;
    }
    std::optional<std::string> field(std::string_view key, int fieldNumber) const {
        std::optional<std::string> text = value(key);
        if (!text) return std::nullopt;
        return GetDelimitedField(*text, fieldNumber, ",");
    }
    // The first comma field, or the fallback when the key is missing.
    std::string first(std::string_view key, const std::string& missing = {}) const {
        // The fallback replaces a missing key only; a key that is present but empty still gives an
        // empty text.
        return field(key, 1).value_or(missing);
    }

private:
    int32_t start_;
    int32_t end_;
};

std::string IndexedKey(std::string_view stem, size_t index) {
    return std::string(stem) + std::to_string(index);
}

std::string RemoveAll(std::string text, std::string_view part) {
    // An empty part is found at every position and erases nothing, so the loop below would not
    // end.
    if (part.empty()) return text;
    // The search goes on from the place of the removal, not from the start, so a match formed
    // across the gap stays: removing "ch" from "cchh" leaves "ch".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return LowerAscii(a) == LowerAscii(b);
}

// A folder text as System.ini holds it (a Windows path) names an existing folder of this machine.
bool FolderExists(const std::string& text) {
    if (text.empty()) return false;
    // With an error code the test does not throw on an unreachable or malformed path; such a
    // folder simply counts as not existing.
    std::error_code error;
    return std::filesystem::is_directory(mapWindowsPath(text), error);
}

// Trailing characters c removed, unless the whole text consists of them.
std::string RemoveTrailing(std::string text, char c) {
    if (text.find_first_not_of(c) == std::string::npos) return text;
    while (!text.empty() && text.back() == c) text.pop_back();
    return text;
}

std::string RemoveOneTrailingBackslash(std::string text) {
    if (!text.empty() && text.back() == '\\') text.pop_back();
    return text;
}

// The all-zero address stands for "none" and reads as empty. Only the whole text counts: an address such
// as 10.0.0.0 is kept as it is.
std::string WithoutAllZeroAddress(std::string address) {
    return address == "0.0.0.0" ? std::string() : address;
}

std::string ValidAddressOrEmpty(const std::string& text) {
    return IsValidIPv4(text) ? text : std::string();
}

// "a.b.c.d" rebuilt from the number of each "." field (a missing field counts 0); no validity test.
std::string RebuildDottedAddress(const std::string& text) {
    std::string result;
    for (int field = 1; field <= 4; ++field) {
        if (field > 1) result += '.';
        result += std::to_string(SafeStrToInt(GetDelimitedField(text, field, ".")));
    }
    return result;
}

// Keeps the low 16 bits, so 65537 becomes 1 and -1 becomes 65535. Callers that need a limit clamp
// before the call, as Cycle does.
uint16_t ToU16(int32_t value) {
    return static_cast<uint16_t>(value);
}

// Values outside -32768 to 32767 wrap: 40000 becomes -25536.
int16_t ToI16(int32_t value) {
    return static_cast<int16_t>(value);
}

// "[" connection number ":" name "]": connection number and name of the reference.
void ReadSignalRef(std::string_view text, TQDR_Var& var) {
    // "[2:Speed]" gives connection number 2 and name "Speed". ConnectionIndex and Channel are not
    // set here; ResolveSignalRef fills them from these two.
    const std::string inner = StripOuterBrackets(text);
    var.ConnectionNumber = SafeStrToInt(GetDelimitedField(inner, 1, ":"));
    var.Name = CutAtCharBoundary(GetDelimitedField(inner, 2, ":"), kMaxRefNameLength);
}

// Three coil-number references, then the judge reference with its comparison and set value right after
// its "]": "[c:a],[c:b],[c:c],[c:judge]>=1.50".
void ReadJudgeCondition(const KeyLookup& keys, std::string_view key, TQDR_JudgeCoilId& record) {
    const std::optional<std::string> value = keys.value(key);
    // A missing or blank key leaves the record as it was; it is not reset.
    if (!value || TrimText(*value).empty()) return;
    for (int i = 0; i < 3; ++i) ReadSignalRef(GetDelimitedField(*value, i + 1, ","), record.CoilIds[i]);
    const std::string judge = GetDelimitedField(*value, 4, ",");
    const size_t close = judge.find(']');
    // The closing bracket and all after it are cut off first, so the comparison cannot get into
    // the name: "[4:Force]>=1.50" passes on "4:Force". Without a "]" the whole field is taken as
    // the reference.
    ReadSignalRef(RemoveAll(judge.substr(0, close), "["), record.Judge);
    record.Judge.CompareOp = TextToCompareOp(judge);
    std::string setValue;
    if (close != std::string::npos) {
        const size_t next = judge.find(']', close + 1);
        // The set value lies between the first "]" and a second one, if there is one, otherwise it
        // runs to the end of the field. For "[4:Force]>=1.50" this is ">=1.50", and removing the
        // signs below leaves "1.50".
        setValue = judge.substr(close + 1, next == std::string::npos ? std::string::npos : next - close - 1);
    }
    record.Judge.SetValue = SafeStrToFloat(RemoveSubstrings(setValue, {"=", "<", ">", " ", ",", ""}));
}

void ReadArea(const KeyLookup& keys, std::string_view key, TQDR_Area& area) {
    const std::optional<std::string> value = keys.value(key);
    // As with the judge conditions, a missing or blank key keeps the area's earlier content.
    if (!value || TrimText(*value).empty()) return;
    for (int i = 0; i < 3; ++i) ReadSignalRef(GetDelimitedField(*value, i + 1, ","), area.ProductIdParts[i]);
    // Only the fourth field is the comment, so a comma inside the comment ends it there.
    area.Comment = CutAtCharBoundary(GetDelimitedField(*value, 4, ","), kMaxAreaCommentLength);
}

void ResolveSignalRef(TQDR_Var& var) {
    // The index has to come first, since the channel is looked up by name within that connection.
    var.ConnectionIndex = FindConnectionIndex(var.ConnectionNumber);
    var.Channel = FindChannelInConnection(var.ConnectionIndex, var.Name);
}

void ReadFileNameParts(const KeyLookup& keys) {
    const std::optional<std::string> value = keys.value("DOV_Filename");
    if (!value || TrimText(*value).empty()) return;
    // One counter runs through both arrays, so the number of product parts decides at which field
    // the spec parts begin. Changing the size of ProductIdParts shifts the meaning of existing
    // files.
    int field = 1;
    for (TQDR_Var& part : DOVFilename.ProductIdParts)
        ReadSignalRef(GetDelimitedField(*value, field++, ","), part);
    for (TQDR_Var& part : DOVFilename.SpecParts) ReadSignalRef(GetDelimitedField(*value, field++, ","), part);
    for (TQDR_Var& part : DOVFilename.ProductIdParts) ResolveSignalRef(part);
    for (TQDR_Var& part : DOVFilename.SpecParts) ResolveSignalRef(part);
}

void ReadFileNameSection(const KeyLookup& keys) {
    {
        // Prefix and suffix change under one lock, so code that holds the same mutex sees either
        // the old pair or the new one.
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        DataFilePrefix = keys.first("Prefix");
        DataFileSuffix = keys.first("Suffix");
    }
    SystemIni.Title = keys.first("Title");
}

// Empty unless the first field names an existing folder.
std::string ExistingFolderOrEmpty(const KeyLookup& keys, std::string_view key) {
    const std::string folder = keys.first(key);
    return FolderExists(folder) ? folder : std::string();
}

template <size_t N>
void ReadFirstFields(const KeyLookup& keys, std::string_view stem, std::array<std::string, N>& settings) {
    // Keys count from 0, and a missing one empties its setting.
    for (size_t i = 0; i < N; ++i) settings[i] = keys.first(IndexedKey(stem, i));
}

void ReadQualityDataSection(const KeyLookup& keys) {
    TSystemIniSettings& s = SystemIni;
    s.DOV_Only = SafeStrToInt(keys.first("DOV_Only")) > 0;
    // This folder is stored as written, without a test that it exists, while the PDI and csv
    // folders below become empty when they do not exist.
    s.DOV_Dir = keys.first("DOV_Dir");
    ReadFileNameParts(keys);
    for (size_t i = 0; i < DOV_Begin.size(); ++i)
        ReadJudgeCondition(keys, IndexedKey("DOV_Begin", i), DOV_Begin[i]);
    for (size_t i = 0; i < DOV_Area.size(); ++i) ReadArea(keys, IndexedKey("DOV_Area", i), DOV_Area[i]);
    ReadJudgeCondition(keys, "DOV_Reverse", DOV_Reverse);
    for (size_t i = 0; i < DOV_End.size(); ++i)
        ReadJudgeCondition(keys, IndexedKey("DOV_End", i), DOV_End[i]);
    s.DOV_IP = RebuildDottedAddress(keys.first("DOV_IP"));
    s.DOV_ServerIP = RebuildDottedAddress(keys.first("DOV_ServerIP"));
    ReadFirstFields(keys, "DOVServer", s.DOVServer);
    for (size_t i = 0; i < s.PDI.size(); ++i) s.PDI[i] = ExistingFolderOrEmpty(keys, IndexedKey("PDI", i));
    s.PDItarget = ExistingFolderOrEmpty(keys, "PDItarget");
    for (size_t i = 0; i < s.csv.size(); ++i) s.csv[i] = ExistingFolderOrEmpty(keys, IndexedKey("csv", i));
    // Only the address is tested. User, password and disk are stored even when the address is
    // rejected and left empty.
    s.csvTarget.Address = ValidAddressOrEmpty(keys.field("csvTarget", 1).value_or(""));
    s.csvTarget.FtpUser = keys.field("csvTarget", 2).value_or("");
    s.csvTarget.FtpPassword = keys.field("csvTarget", 3).value_or("");
    s.csvTarget.Disk = keys.field("csvTarget", 4).value_or("");
    s.DiagnosisDir = keys.first("DiagnosisDir");
    s.HDServer = keys.first("HDServer");
    ReadFirstFields(keys, "Stiffness", s.Stiffness);
    ReadFirstFields(keys, "Calibrate", s.Calibrate);
    s.StiffnessDir = keys.first("StiffnessDir");
    s.CalibrateDir = keys.first("CalibrateDir");
    ReadFirstFields(keys, "RollChange", s.RollChange);
    ReadFirstFields(keys, "Search", s.Search);
    s.FilesDeleteDir = keys.first("FilesDeleteDir");
}

// "Path": trailing backslashes, then colons, then backslashes removed; a lone drive letter gets its ":".
// A folder that does not exist, or no key, gives the program folder.
void ReadDataDir(const KeyLookup& keys) {
    const std::optional<std::string> first = keys.field("Path", 1);
    std::string folder;
    if (first) {
        // "D:\" loses its backslash and then its colon, leaving "D", which gets the colon back
        // below. The third pass is for a backslash that the colon had covered: "D:\Data\:" ends as
        // "D:\Data".
        folder = RemoveTrailing(RemoveTrailing(RemoveTrailing(*first, '\\'), ':'), '\\');
        if (folder.size() == 1) folder += ':';
    }
    DataDir = FolderExists(folder) ? folder : ExeDir;
}

// One trigger condition: the connection field and the "CHn>v" field.
struct TTriggerCondition {
    int32_t Connection = 0;
    int16_t ConnectionIndex = 0;
    int16_t Channel = 0;
    int16_t Mode = kTriggerNone;
    float Value = 0;
    // Connection, channel, mode and value as the text gave them, before the checks that can switch
    // the condition off.
    TTriggerAsRead AsRead;
};

// Connection text "2" with "CH3>12.5" gives connection 2, channel 3, kTriggerGreater and value
// 12.5. A text without any sign counts as "less". The connections must be loaded before this runs,
// as the channel is checked against them.
TTriggerCondition ParseTriggerCondition(const std::string& connectionText, const std::string& conditionText) {
    TTriggerCondition condition;
    condition.Connection = SafeStrToInt(connectionText);
    condition.ConnectionIndex = FindConnectionIndex(condition.Connection);
    const std::string text = RemoveAll(LowerAscii(conditionText), "ch");
    std::string sign = "<";
    condition.Mode = kTriggerLess;
    if (text.find('>') != std::string::npos) {
        sign = ">";
        condition.Mode = kTriggerGreater;
    } else if (text.find('=') != std::string::npos) {
        sign = "=";
        condition.Mode = kTriggerEqual;
    }
    // Clamped to the stored width first, so that no large number wraps into a plausible channel.
    condition.Channel =
        ToI16(std::clamp<int32_t>(SafeStrToInt(GetDelimitedField(text, 1, sign)), INT16_MIN, INT16_MAX));
    condition.Value = SafeStrToFloat(GetDelimitedField(text, 2, sign));
    // Taken before the checks below, which may clear the mode and the channel.
    condition.AsRead = {condition.Connection, condition.Channel, condition.Mode, condition.Value};
    // Index 0 or less means that no connection was found: the mode is switched off, while channel
    // and value stay as read.
    if (condition.ConnectionIndex <= 0) {
        condition.Mode = kTriggerNone;
    } else if (static_cast<size_t>(condition.ConnectionIndex) < Connections.size()) {
        const TConnection& connection = Connections[condition.ConnectionIndex];
        // The size is made signed before the subtraction, so an empty channel table gives -1 and
        // every channel from 0 up is refused, instead of the limit wrapping to a huge number.
        const int32_t lastChannel = static_cast<int32_t>(connection.Channels.size()) - 1;
        if (condition.Channel > connection.ChannelCount || condition.Channel > lastChannel) {
            condition.Channel = 0;
            condition.Mode = kTriggerNone;
        }
    }
    return condition;
}

void ReadTrigger(const KeyLookup& keys) {
    // Set first, so that a missing key leaves the first trigger off.
    TriggerMode = kTriggerNone;
    const std::optional<std::string> value = keys.value("Trigger");
    if (!value) return;
    const TTriggerCondition first =
        ParseTriggerCondition(GetDelimitedField(*value, 1, ","), GetDelimitedField(*value, 2, ","));
    TriggerConnection = first.Connection;
    TriggerConnectionIndex = first.ConnectionIndex;
    TriggerChannel = first.Channel;
    TriggerMode = first.Mode;
    TriggerValue = first.Value;
    TriggerAsRead = first.AsRead;
    const std::string connection2 = GetDelimitedField(*value, 3, ",");
    const std::string condition2 = GetDelimitedField(*value, 4, ",");
    TTriggerCondition second;  // connection 0, channel 0, no trigger, value 0
    // Two empty fields are not parsed, because a text without a sign would be recorded in AsRead
    // as kTriggerLess.
    if (!connection2.empty() || !condition2.empty()) second = ParseTriggerCondition(connection2, condition2);
    Trigger2Connection = second.Connection;
    Trigger2ConnectionIndex = second.ConnectionIndex;
    Trigger2Channel = second.Channel;
    Trigger2Mode = second.Mode;
    Trigger2Value = second.Value;
    Trigger2AsRead = second.AsRead;
}

void ReadChannelNames(const KeyLookup& keys) {
    for (size_t i = 0; i < SystemIni.Name.size(); ++i) {
        const std::optional<std::string> value = keys.value(IndexedKey("Name", i));
        if (!value) continue;
        // "5,CH12" becomes "5,12": connection 5, channel 12. Lower case first, so that "CH" and
        // "Ch" are removed as well.
        const std::string text = RemoveAll(LowerAscii(*value), "ch");
        TChannelName& name = SystemIni.Name[i];
        const int32_t number = SafeStrToInt(GetDelimitedField(text, 1, ","));
        name.ConnectionNumber = static_cast<uint32_t>(number);
        name.Channel = ToI16(SafeStrToInt(GetDelimitedField(text, 2, ",")));
        name.ConnectionIndex = FindConnectionIndex(number);
        // A channel means nothing without its connection, so it is cleared when the number is
        // unknown.
        if (name.ConnectionIndex == 0) name.Channel = 0;
    }
}

void ReadDataFileSection(const KeyLookup& keys) {
    TSystemIniSettings& s = SystemIni;
    if (const std::optional<std::string> minutes = keys.field("LastTime", 1)) {
        // Minutes limited to 1 to 480 and stored as milliseconds: 10 gives 600000, and the largest
        // result, 28800000, fits 32 bits. Without the key the earlier duration stays.
        DataFileDurationMs = std::clamp(SafeStrToInt(*minutes), 1, 480) * 60000;
    }
    // Must come before the folders below: idatDir is compared with DataDir, and BigDataDir falls
    // back to it.
    ReadDataDir(keys);

    // A folder of this system: a stored Windows text is mapped once here, the default is built with "/".
    std::string idat = keys.first("idatDir");
    if (!FolderExists(idat)) idat = ExeDir;
    idat = mapWindowsPath(RemoveOneTrailingBackslash(idat));
    // The size test keeps a lone "/" whole, since the root folder would otherwise become an empty
    // path.
    if (idat.size() > 1 && idat.back() == '/') idat.pop_back();
    // Both folders can fall back to ExeDir; the subfolder then keeps the idat files apart from the
    // data files. The comparison ignores case because Windows paths do.
    if (EqualsIgnoringCase(idat, mapWindowsPath(DataDir))) idat += "/idat";
    s.idatDir = idat;

    const std::string bigData = keys.first("BigDataDir");
    // Unlike idatDir, this text is stored unmapped, so its users have to map it themselves.
    s.BigDataDir = FolderExists(bigData) ? bigData : DataDir;

    const std::string lta = keys.first("LTADir");
    s.LTADir = RemoveOneTrailingBackslash(FolderExists(lta) ? lta : ExeDir);

    ReadTrigger(keys);
    ReadChannelNames(keys);
    s.Route = ToI16(SafeStrToInt(keys.first("Route")));
}

void ReadRemainSection(const KeyLookup& keys) {
    if (const std::optional<std::string> days = keys.field("Days", 1)) {
        // A number outside the range is moved to the nearest limit, so 5 days become 15; only a
        // missing key gives 90.
        SystemIni.Days = std::clamp(SafeStrToInt(*days), 15, 1080);
    } else {
        SystemIni.Days = 90;
    }
    if (const std::optional<std::string> space = keys.field("FreeSpace", 1)) {
        SystemIni.FreeSpace = SafeStrToInt(*space);
    }
    // Done outside the test so that a value kept from before, when the key is missing, also ends
    // up between 20 and 5000.
    SystemIni.FreeSpace = std::clamp(SystemIni.FreeSpace, 20, 5000);
}

// A start code 0..3 replaces the default; anything else keeps it.
template <typename T>
void ReadStartCode(const KeyLookup& keys, std::string_view key, T defaultCode, T& setting) {
    // Assigned before the lookup, so a missing key resets the setting instead of keeping the last
    // one.
    setting = defaultCode;
    if (const std::optional<std::string> text = keys.field(key, 1)) {
        const int32_t code = SafeStrToInt(*text);
        // The range is tested on the full 32-bit number; after narrowing to uint8_t a 256 would
        // pass as 0.
        if (code >= 0 && code <= 3) setting = static_cast<T>(code);
    }
}

void ReadWatchDogSection(const KeyLookup& keys) {
    TWatchDogSettings& w = SystemIni.WatchDog;
    ReadStartCode<int32_t>(keys, "QORServer", 1, w.QORServer);
    ReadStartCode<int32_t>(keys, "QORClient", 0, w.QORClient);
    w.MaskSizeFileNum = SafeStrToInt(keys.first("MaskSizeFileNum"));
    w.MaskDesktopLocked = SafeStrToInt(keys.first("MaskDesktopLocked"));
    ReadStartCode<int32_t>(keys, "DOVServer", 0, w.DOVServer);
    ReadStartCode<uint8_t>(keys, "ClockSyn", 0, w.ClockSyn);
    ReadStartCode<uint8_t>(keys, "BroadcastClock", 0, w.BroadcastClock);
    ReadStartCode<uint8_t>(keys, "ModbusTcpServer", 0, w.ModbusTcpServer);
    ReadStartCode<uint8_t>(keys, "ZadIR", 0, w.ZadIR);
    ReadStartCode<uint8_t>(keys, "qorCloud", 0, w.qorCloud);
    ReadStartCode<uint8_t>(keys, "ProcessServer", 0, w.ProcessServer);
}

void ReadMonitorSection(const KeyLookup& keys) {
    TSystemIniSettings& s = SystemIni;
    // Exactly 1 is stored as -1, and any other number as 0.
    s.Auto = SafeStrToInt(keys.first("Auto")) == 1 ? -1 : 0;
    s.MonitorIP = ValidAddressOrEmpty(keys.field("MonitorIP", 1).value_or(""));
    s.MonitorTransfer = SafeStrToInt(keys.field("MonitorIP", 2).value_or(""));
    s.Alarm.Address = ValidAddressOrEmpty(keys.field("Alarm", 1).value_or(""));
    s.Alarm.Port = ToU16(SafeStrToInt(keys.field("Alarm", 2).value_or("")));
    for (size_t i = 0; i < s.FileRecv.size(); ++i) {
        const std::string key = IndexedKey("FileRecv", i);
        s.FileRecv[i].Address = ValidAddressOrEmpty(keys.field(key, 1).value_or(""));
        s.FileRecv[i].Port = ToU16(SafeStrToInt(keys.field(key, 2).value_or("")));
        // Tested after the narrowing, so a number that wraps to 0, such as 65536, gets 207 too.
        // The Alarm and dbUpgrade ports have no such default.
        if (s.FileRecv[i].Port == 0) s.FileRecv[i].Port = 207;
    }
    for (size_t i = 0; i < s.dbUpgrade.size(); ++i) {
        const std::string key = IndexedKey("dbUpgrade", i);
        s.dbUpgrade[i].Address = ValidAddressOrEmpty(keys.field(key, 1).value_or(""));
        s.dbUpgrade[i].Port = ToU16(SafeStrToInt(keys.field(key, 2).value_or("")));
        s.dbUpgrade[i].Folder = keys.field(key, 3).value_or("");
    }
}

// Addresses of the databases: a valid address rebuilt, anything else empty; the all-zero address is empty.
std::string ReadDatabaseAddress(const KeyLookup& keys, std::string_view key) {
    const std::optional<std::string> first = keys.field(key, 1);
    // The validity test has to precede the rebuild, which turns any text into four numbers. The
    // all-zero test comes last, on the rebuilt spelling.
    if (!first || !IsValidIPv4(*first)) return {};
    return WithoutAllZeroAddress(RebuildDottedAddress(*first));
}

std::string ReadDbPath(const KeyLookup& keys) {
    const std::optional<std::string> first = keys.field("DBPath", 1);
    if (!first) return {};
    std::string folder = *first;
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    while (!folder.empty() && folder.back() == ':') folder.pop_back();
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    // Unlike ReadDataDir, no test that the folder exists and no fallback: a text of nothing but
    // backslashes and colons ends up empty, and "E:\" becomes "E:".
    folder = TrimText(folder);
    if (folder.size() == 1) folder += ':';
    return folder;
}

void ReadTimeSeries(const KeyLookup& keys, std::string_view key, TTimeSeries& target) {
    const std::optional<std::string> value = keys.value(key);
    // A missing key keeps the whole entry; a present one overwrites all of it, including the
    // fields that a short line does not give.
    if (!value) return;
    target.Host = GetDelimitedField(*value, 1, ",");
    target.StorageDisk = GetDelimitedField(*value, 2, ",");
    target.Port = SafeStrToInt(GetDelimitedField(*value, 3, ","));
    target.Organization = GetDelimitedField(*value, 4, ",");
    target.Token = GetDelimitedField(*value, 5, ",");
    target.FirstConnection = SafeStrToInt(GetDelimitedField(*value, 6, ","));
    target.LastConnection = SafeStrToInt(GetDelimitedField(*value, 7, ","));
}

void ReadCopyJobs(const KeyLookup& keys) {
    TSystemIniSettings& s = SystemIni;
    for (size_t i = 0; i < s.SourceDir.size(); ++i) {
        const std::string value = keys.value(IndexedKey("SourceDir", i)).value_or("");
        // Rebuilt from exactly five fields, so code that splits the text finds every position:
        // "a,b" becomes "a,b,,,", a missing key gives only the commas, and anything after the
        // fifth field is dropped.
        std::string joined;
        for (int field = 1; field <= 5; ++field) {
            if (field > 1) joined += ',';
            joined += GetDelimitedField(value, field, ",");
        }
        s.SourceDir[i] = joined;
    }
    for (size_t i = 0; i < s.TargetDir.size(); ++i) {
        std::string value = keys.value(IndexedKey("TargetDir", i)).value_or("");
        while (!value.empty() && (value.back() == ',' || value.back() == ' ')) value.pop_back();
        // Trailing commas and spaces are gone by now, so "x,y,, " is stored as "x,y"; commas
        // between fields stay.
        s.TargetDir[i] = TrimText(value);
    }
}

void ReadDatabaseSection(const KeyLookup& keys) {
    TSystemIniSettings& s = SystemIni;
    const int32_t cycle = SafeStrToInt(keys.first("Cycle"));
    // Limited before the narrowing to 16 bits: negative gives 0, 70000 gives 60000, 5 gives 10,
    // and 0 stays 0.
    s.Cycle = ToU16(cycle < 0 ? 0 : cycle > 60000 ? 60000 : (cycle >= 1 && cycle <= 9) ? 10 : cycle);
    s.DBPath = ReadDbPath(keys);
    s.QORServerDir = keys.first("QORServerDir");
    // Taken without the IPv4 test, so a host name is kept as well.
    s.OpcUaServer.Address = keys.field("OpcUaServer", 1).value_or("");
    s.OpcUaServer.Port = ToU16(SafeStrToInt(keys.field("OpcUaServer", 2).value_or("")));
    for (size_t i = 0; i < s.ADOConnection.size(); ++i) {
        // These keys end in a letter instead of a number: ADOConnectionA, ADOConnectionB and so
        // on.
        s.ADOConnection[i] = keys.first(std::string("ADOConnection") + static_cast<char>('A' + i));
    }
    s.IpA = ReadDatabaseAddress(keys, "IpA");
    s.IpB = ReadDatabaseAddress(keys, "IpB");
    s.IpC = ReadDatabaseAddress(keys, "IpC");
    for (size_t i = 0; i < s.TimeSeries.size(); ++i)
        ReadTimeSeries(keys, IndexedKey("TimeSeries", i), s.TimeSeries[i]);
    s.ModbusTcpServerIP = ReadDatabaseAddress(keys, "ModbusTcpServerIP");
    const std::string email = keys.first("EMail");
    // Only the presence of both characters is asked for, anywhere in the text; otherwise the
    // setting becomes empty.
    const bool looksLikeMail = email.find('@') != std::string::npos && email.find('.') != std::string::npos;
    s.EMail = looksLikeMail ? email : std::string();
    s.CloudDir = keys.first("CloudDir");
    s.CloudRT = ToI16(SafeStrToInt(keys.first("CloudRT")));
    s.CloudLogin = keys.first("CloudLogin");
    s.NetworkConnection = keys.first("Network connection");
    s.NetworkAdapter = keys.first("Network adapter");
    ReadCopyJobs(keys);
}

TAddressFlag ReadAddressFlag(const KeyLookup& keys, std::string_view key) {
    TAddressFlag result;
    result.Address = ValidAddressOrEmpty(keys.first(key));
    // The flag follows from the address alone, so it is 1 exactly when a valid address was stored.
    result.Flag = result.Address.empty() ? 0 : 1;
    return result;
}

void ReadRetransferSection(const KeyLookup& keys) {
    TSystemIniSettings& s = SystemIni;
    s.SourceIP = ReadAddressFlag(keys, "SourceIP");
    s.SourcePort = ToU16(SafeStrToInt(keys.first("SourcePort")));
    for (size_t i = 0; i < s.IP.size(); ++i) s.IP[i] = ReadAddressFlag(keys, IndexedKey("IP", i));
}

}  // namespace

// Returns the position of the value after "key=", or 0 when the key is not found, in which case
// `value` is untouched. 0 cannot be a real position, as at least the line feed and "=" come before
// it. `end` is the last position where a match may begin, so the match and its value may reach
// beyond it. The first of several equal keys counts, and case matters.
int32_t FindIniKeyInSection(int32_t start, int32_t end, std::string_view key, std::string* value) {
    const std::string& text = ConfigTextBuffer;
    const int64_t size = static_cast<int64_t>(text.size());
    // The leading line feed ties the key to the start of a line, so "IP0" is not found inside
    // "SourceIP0". A key on the very first line of the text has no line feed before it and is not
    // seen.
    const std::string pattern = "\n" + std::string(key) + "=";
    const int64_t patternLength = static_cast<int64_t>(pattern.size());
    const int64_t first = std::max<int64_t>(start, 0);
    // Signed 64-bit numbers let this limit go negative when the text is shorter than the pattern;
    // the loop then does not run.
    const int64_t last = std::min<int64_t>(end, size - patternLength);  // the match lies wholly inside
    for (int64_t position = first; position <= last; ++position) {
        if (text.compare(static_cast<size_t>(position), pattern.size(), pattern) != 0) continue;
        const int64_t valueStart = position + patternLength;
        if (value != nullptr) {
            int64_t valueEnd = std::min<int64_t>(valueStart + kMaxValueLength, size);
            // Stops two short of the size, because the loop also reads the character after i.
            const int64_t lastCr = std::min<int64_t>(valueStart + kMaxValueLength, size - 2);
            for (int64_t i = valueStart; i <= lastCr; ++i) {
                // Only the pair CR LF ends a value; a single CR or LF becomes part of it. Without
                // a pair in reach, the value ends at the length limit or at the end of the text.
                if (text[i] == '\r' && text[i + 1] == '\n') {
                    valueEnd = i;
                    break;
                }
            }
            std::string found =
                text.substr(static_cast<size_t>(valueStart), static_cast<size_t>(valueEnd - valueStart));
            // A zero byte ends the value as it would end a C string.
            const size_t zero = found.find('\0');
            if (zero != std::string::npos) found.resize(zero);
            *value = std::move(found);
        }
        return static_cast<int32_t>(valueStart);
    }
    return 0;
}

std::string RemoveSubstrings(std::string_view text, std::initializer_list<std::string_view> parts) {
    std::string result(text);
    // The parts are removed in the order given, each from the result of the one before, so the
    // order can change what is left.
    for (std::string_view part : parts) result = RemoveAll(std::move(result), part);
    return result;
}

void ParseSystemIni(int32_t start, int32_t length) {
    // All groups search the same range and section headings are not looked at. A key name
    // therefore has to be unique in the whole range, or the first one serves every reader that
    // asks for it.
    const KeyLookup keys(start, length);
    ReadFileNameSection(keys);
    ReadQualityDataSection(keys);
    ReadDataFileSection(keys);
    ReadRemainSection(keys);
    ReadWatchDogSection(keys);
    ReadMonitorSection(keys);
    ReadDatabaseSection(keys);
    ReadRetransferSection(keys);
}

void ReadSystemIni() {
    const std::filesystem::path file = ExeDir.empty()
                                           ? std::filesystem::path("System.ini")
                                           : std::filesystem::path(mapWindowsPath(ExeDir)) / "System.ini";
    // Emptied first, so that an unreadable file leaves no text from an earlier load to be parsed.
    ConfigTextBuffer.clear();
    std::string bytes;
    if (ReadFileBytes(file.string(), bytes)) ConfigTextBuffer = std::move(bytes);
    // Also runs after a failed read: with length 0 no key is found, and the settings get their
    // defaults or keep their values, as each reader treats a missing key.
    ParseSystemIni(0, static_cast<int32_t>(ConfigTextBuffer.size()));
}

}  // namespace qor
