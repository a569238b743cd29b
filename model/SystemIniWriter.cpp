/*
 * Turns the settings held in memory into the complete text of System.ini and replaces the file
 * with it. SaveSystemIni has the old file copied first and the text built only after that step; a
 * failed copy ends the save before System.ini is touched. The section writers append to one shared
 * IniText in the order in which BuildSystemIniText calls them, and they read the global settings
 * directly. CleanDatabaseSettings runs within that sequence and changes those globals, so building
 * the text is not a read-only act. The result of the latest save stays in systemIniUnsaved.
 */
#include "model/SystemIniWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/FileWriteText.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/TextFields.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Fixed decimals with "." whatever the locale, as the server and the reader expect.
std::string FormatFixed(float value, int decimals) {
    // Room for the largest float in fixed form: a sign, 39 digits, the point and the 2 or 3
    // decimals that the callers ask for.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      static_cast<double>(value), std::chars_format::fixed, decimals);
    // A number that did not fit would become 0, so the line still holds a number.
    if (result.ec != std::errc()) return "0";
    // to_chars writes no terminating zero, so the end pointer gives the length. 2.5 with 3
    // decimals becomes 2.500.
    return std::string(buffer.data(), result.ptr);
}

// The int64_t parameter makes the uint8_t settings, such as ClockSyn, come out as digits and not
// as a character.
std::string Str(int64_t value) {
    return std::to_string(value);
}

// Compares folder texts, so that a path differing from ExeDir only in letter case still counts as
// the default.
bool WriterEqualsIgnoringCase(std::string_view a, std::string_view b) {
    return LowerAscii(a) == LowerAscii(b);
}

// Searches on from the place of the last removal, not past it, so neighbouring matches go too:
// a""b loses both quotes and becomes ab. The part must not be empty, since an empty text is found
// at every position and the loop would not end.
std::string WriterRemoveAll(std::string text, std::string_view part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// The text under construction. A line end inside a value would start a line of its own and could be
// taken for a key, so line breaks within a line become blanks.
class IniText {
public:
    // Takes the text by value because it is changed here. Each break character becomes one blank,
    // so a CR LF inside a value turns into two blanks and the length stays the same.
    void line(std::string text) {
        for (char& c : text) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        text_ += text;
        text_ += "\r\n";
    }
    // The reader pays no heed to sections and takes the first line that matches, so a key name
    // must be unique in the whole text, not just within its section.
    void section(std::string_view name) {
        line("");
        line("[" + std::string(name) + "]");
    }
    // The comment is appended as it stands and must bring its own leading comma, which is what
    // ends the value for the reader: Auto, 1 and ",Whether" give Auto=1,Whether.
    void key(std::string_view name, const std::string& value, std::string_view comment = {}) {
        line(std::string(name) + "=" + value + std::string(comment));
    }
    // Moves the text out, so this has to be the last call on the object.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Connection 3 with the name Speed gives [3:Speed]; an unset signal gives [0:].
std::string SignalRef(const TQDR_Var& var) {
    return "[" + Str(var.ConnectionNumber) + ":" + var.Name + "]";
}

// The three coil signals come first and the judge signal last, with its comparison sign and set
// value joined on without a comma. A set value of 0.5 is written as 0.50, so finer steps than
// hundredths are rounded.
std::string JudgeConditionValue(const TQDR_JudgeCoilId& record) {
    return SignalRef(record.CoilIds[0]) + "," + SignalRef(record.CoilIds[1]) + "," +
           SignalRef(record.CoilIds[2]) + "," + SignalRef(record.Judge) +
           CompareOpToText(record.Judge.CompareOp) + FormatFixed(record.Judge.SetValue, 2);
}

// Writes one line for each element, empty ones included, numbered from 0 without padding: the stem
// PDI with ten values gives PDI0 to PDI9.
template <size_t N>
void IndexedKeys(IniText& ini, std::string_view stem, const std::array<std::string, N>& values) {
    for (size_t i = 0; i < N; ++i) ini.key(std::string(stem) + Str(static_cast<int64_t>(i)), values[i]);
}

void WriteFileNameSection(IniText& ini) {
    ini.section("FileName");
    std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
    ini.key("Prefix", DataFilePrefix);
    ini.key("Suffix", DataFileSuffix);
    ini.key("Title", SystemIni.Title);
}

void WriteQualityDataSection(IniText& ini) {
    const TSystemIniSettings& s = SystemIni;
    ini.section("Quality data record");
    ini.key("DOV_Only", s.DOV_Only ? "1" : "0");
    ini.key("DOV_Dir", s.DOV_Dir);
    // Seven references in one value: three product id parts, then four spec parts. Unset parts are
    // written as [0:], so each part keeps its position.
    std::string parts;
    for (const TQDR_Var& part : DOVFilename.ProductIdParts)
        parts += (parts.empty() ? "" : ",") + SignalRef(part);
    for (const TQDR_Var& part : DOVFilename.SpecParts) parts += "," + SignalRef(part);
    ini.key("DOV_Filename", parts);
    for (size_t i = 0; i < DOV_Begin.size(); ++i)
        ini.key("DOV_Begin" + Str(i), JudgeConditionValue(DOV_Begin[i]));
    // Unset areas are written too, as [0:],[0:],[0:], with nothing after the last comma. The
    // area's own comment is the fourth field of the value, not an explanation behind it.
    for (size_t i = 0; i < DOV_Area.size(); ++i) {
        const TQDR_Area& area = DOV_Area[i];
        ini.key("DOV_Area" + Str(i), SignalRef(area.ProductIdParts[0]) + "," +
                                         SignalRef(area.ProductIdParts[1]) + "," +
                                         SignalRef(area.ProductIdParts[2]) + "," + area.Comment);
    }
    ini.key("DOV_Reverse", JudgeConditionValue(DOV_Reverse));
    for (size_t i = 0; i < DOV_End.size(); ++i) ini.key("DOV_End" + Str(i), JudgeConditionValue(DOV_End[i]));
    ini.key("DOV_IP", s.DOV_IP);
    ini.key("DOV_ServerIP", s.DOV_ServerIP);
    IndexedKeys(ini, "DOVServer", s.DOVServer);
    IndexedKeys(ini, "PDI", s.PDI);
    ini.key("PDItarget", s.PDItarget);
    IndexedKeys(ini, "csv", s.csv);
    // The value itself has four comma-separated fields, so the explanation starts only behind the
    // fourth and names them in the same order.
    ini.key("csvTarget",
            s.csvTarget.Address + "," + s.csvTarget.FtpUser + "," + s.csvTarget.FtpPassword + "," +
                s.csvTarget.Disk,
            ",IP of the file-copy program (port 207),FTP user name,FTP password,target disk; used by "
            "DOVServer and "
            "Lintrop");
    ini.key("DiagnosisDir", s.DiagnosisDir);
    ini.key("HDServer", s.HDServer);
    IndexedKeys(ini, "Stiffness", s.Stiffness);
    ini.key("StiffnessDir", s.StiffnessDir);
    IndexedKeys(ini, "Calibrate", s.Calibrate);
    ini.key("CalibrateDir", s.CalibrateDir);
    IndexedKeys(ini, "RollChange", s.RollChange);
    IndexedKeys(ini, "Search", s.Search);
    ini.key("FilesDeleteDir", s.FilesDeleteDir,
            ",Unconditionally delete .log .tmp .gz file in this directory and subdirectories");
}

// The trigger line. A trigger that is off is written with a connection that no configuration holds, so
// that it reads back as off; one that was only unresolved when read (its connection or channel not yet
// configured) is written back as it stood. The second condition follows when it is set.
std::string TriggerCondition(int32_t connection, int16_t channel, int16_t mode, float value,
                             const TTriggerAsRead& asRead) {
    // The stored condition returns only while the live one is off and names the same connection.
    // With live connection 5 and a stored channel 3, mode 1 and value 2.5, the result is
    // 5,CH3>2.500.
    if (mode == kTriggerNone && asRead.Mode != kTriggerNone && asRead.Connection == connection) {
        channel = asRead.Channel;
        mode = asRead.Mode;
        value = asRead.Value;
    }
    const char* sign = mode > 0 ? ">" : mode == 0 ? "=" : "<";
    // Tests the mode after the possible restoring above, so a restored condition keeps its
    // connection. A trigger that stays off also gets the "<" sign, and with channel and value 0 it
    // reads -1,CH0<0.000.
    if (mode == kTriggerNone) connection = -1;
    return Str(connection) + ",CH" + Str(channel) + sign + FormatFixed(value, 3);
}

void WriteDataFileSection(IniText& ini) {
    const TSystemIniSettings& s = SystemIni;
    ini.section("DataFile");
    // Whole minutes by integer division: 600000 ms gives 10, and a remainder under a minute is
    // dropped.
    ini.key("LastTime", Str(DataFileDurationMs / 1000 / 60), ",Data file duration(minute)");
    // Folders equal to their default are written as blanks, the comment's comma in the 21st column.
    ini.key("Path", WriterEqualsIgnoringCase(DataDir, ExeDir) ? std::string(15, ' ') : DataDir,
            ",Directory where data files are saved");
    // The default, also in the form older versions kept it.
    if (WriterEqualsIgnoringCase(s.idatDir, ExeDir + "/idat") ||
        WriterEqualsIgnoringCase(s.idatDir, ExeDir + "\\idat")) {
        ini.key("idatDir", std::string(8, ' '));
    } else {
        ini.key("idatDir", s.idatDir);
    }
    ini.key("BigDataDir", WriterEqualsIgnoringCase(s.BigDataDir, ExeDir) ? std::string(9, ' ') : s.BigDataDir,
            ",Directory where BigData files are saved");
    ini.key("LTADir", WriterEqualsIgnoringCase(s.LTADir, ExeDir) ? std::string(13, ' ') : s.LTADir,
            ",Directory where data files for LTA(Long Trend Analysis) are saved");
    std::string trigger =
        TriggerCondition(TriggerConnection, TriggerChannel, TriggerMode, TriggerValue, TriggerAsRead);
    // The same test that TriggerCondition makes for restoring. When it fails the second condition
    // is left out altogether, rather than written with connection -1 like the first.
    if (Trigger2Mode != kTriggerNone ||
        (Trigger2AsRead.Mode != kTriggerNone && Trigger2AsRead.Connection == Trigger2Connection)) {
        trigger += "," + TriggerCondition(Trigger2Connection, Trigger2Channel, Trigger2Mode, Trigger2Value,
                                          Trigger2AsRead);
    }
    ini.key("Trigger", trigger);
    for (size_t i = 0; i < s.Name.size(); ++i) {
        ini.key("Name" + Str(i), Str(s.Name[i].ConnectionNumber) + ",CH" + Str(s.Name[i].Channel));
    }
    ini.key("Route", Str(s.Route));
}

void WriteRemainSection(IniText& ini) {
    ini.section("Remain");
    // Zero or a negative number is written as 90, while the setting in memory stays as it is.
    ini.key("Days", Str(SystemIni.Days > 0 ? SystemIni.Days : 90),
            ", The default is 90 and the range is 15 to 1080");
    ini.key("FreeSpace", Str(SystemIni.FreeSpace), ", The range is 20 to 5000G");
}

void WriteWatchDogSection(IniText& ini) {
    const TWatchDogSettings& w = SystemIni.WatchDog;
    ini.section("WatchDog");
    ini.key("QORServer", Str(w.QORServer));
    ini.key("QORClient", Str(w.QORClient));
    ini.key("MaskSizeFileNum", Str(w.MaskSizeFileNum));
    ini.key("MaskDesktopLocked", Str(w.MaskDesktopLocked));
    // Does not clash with DOVServer0 to DOVServer9 of the quality data section, because the reader
    // matches the name together with the "=" behind it.
    ini.key("DOVServer", Str(w.DOVServer));
    ini.key("ClockSyn", Str(w.ClockSyn));
    ini.key("BroadcastClock", Str(w.BroadcastClock));
    ini.key("ModbusTcpServer", Str(w.ModbusTcpServer));
    ini.key("ZadIR", Str(w.ZadIR));
    ini.key("qorCloud", Str(w.qorCloud));
    ini.key("ProcessServer", Str(w.ProcessServer));
}

void WriteMonitorSection(IniText& ini) {
    const TSystemIniSettings& s = SystemIni;
    ini.section("Monitor");
    // The setting uses -1 for on, while the file gets 1 for any value other than zero.
    ini.key("Auto", s.Auto != 0 ? "1" : "0",
            ",Whether to enter online monitoring automatically for QORClient");
    ini.key("MonitorIP", s.MonitorIP + "," + Str(s.MonitorTransfer),
            ",MonitorIP and whether to transfer messages and the port is 60016");
    ini.key("Alarm", s.Alarm.Address + "," + Str(s.Alarm.Port), ",AlarmIP and AlarmPort for mobile alarm");
    // One explanation running on over the lines of the first three keys; the remaining keys get
    // none.
    constexpr std::array<std::string_view, 3> kFileRecvComments{
        ",FileRecvIP and FileRecvPort used to receive .csv or .txt message in realtime from",
        ",QORServer, Relvex, Zentorq, qorCloud or other companion programs", ",and the default port is 207"};
    for (size_t i = 0; i < s.FileRecv.size(); ++i) {
        ini.key("FileRecv" + Str(i), s.FileRecv[i].Address + "," + Str(s.FileRecv[i].Port),
                i < kFileRecvComments.size() ? kFileRecvComments[i] : std::string_view());
    }
    constexpr std::array<std::string_view, 2> kDbUpgradeComments{
        ",IP, port and directory that the receiving database program binds to receive data files in realtime "
        "from",
        ",QORServer, Relvex, Zentorq or qorCloud"};
    for (size_t i = 0; i < s.dbUpgrade.size(); ++i) {
        const TDbUpgradeTarget& target = s.dbUpgrade[i];
        ini.key("dbUpgrade" + Str(i), target.Address + "," + Str(target.Port) + "," + target.Folder,
                i < kDbUpgradeComments.size() ? kDbUpgradeComments[i] : std::string_view());
    }
}

// Changes SystemIni itself, not a copy, so the cleaned values also show in memory after the text
// is built, even if writing the file then fails.
void CleanDatabaseSettings() {
    TSystemIniSettings& s = SystemIni;
    for (std::string* address : {&s.IpA, &s.IpB, &s.IpC}) {
        if (*address == "0.0.0.0") address->clear();
    }
    s.DBPath = WriterRemoveAll(s.DBPath, "\"");
}

constexpr std::string_view kDateFolderTypes =
    "date directory type(0 yymmdd 1 yyyymmdd 2 yyyy-mm-dd 3 yyyy\\yymmdd 4 yyyy\\yyyymmdd 5 yyyy\\yyyy-mm-dd "
    "6 yy\\mm\\dd 7 yyyy\\mm\\dd)";

void WriteDatabaseSection(IniText& ini) {
    const TSystemIniSettings& s = SystemIni;
    ini.section("Database");
    ini.key("Cycle", Str(s.Cycle));
    ini.key("DBPath", s.DBPath,
            ",BigData source file local or remote directory for local or remote database writer");
    ini.key("QORServerDir", s.QORServerDir, ",Second-level realtime file directory for Zentorq and so on");
    ini.key("OpcUaServer", s.OpcUaServer.Address + "," + Str(s.OpcUaServer.Port),
            ",ZentorqIP and ZentorqPort");
    // The three addresses are separate fields, so pointers let them share the loop index with the
    // connections. An Ip line follows its connection for A, B and C only; D to J have none.
    const std::array<const std::string*, 3> addresses{&s.IpA, &s.IpB, &s.IpC};
    for (size_t i = 0; i < s.ADOConnection.size(); ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        ini.key("ADOConnection" + letter, s.ADOConnection[i]);
        if (i < addresses.size()) {
            ini.key("Ip" + letter, *addresses[i],
                    i == 0 ? ",IP of ADOConnectionA for SQLServer or MySQL or Orcale or ..." : "");
        }
    }
    for (size_t i = 0; i < s.TimeSeries.size(); ++i) {
        // Empty fields keep their commas so that the seven values stay in position: an unset
        // target gives ,,0,,,0,0.
        const TTimeSeries& t = s.TimeSeries[i];
        ini.key("TimeSeries" + Str(i),
                t.Host + "," + t.StorageDisk + "," + Str(t.Port) + "," + t.Organization + "," + t.Token +
                    "," + Str(t.FirstConnection) + "," + Str(t.LastConnection),
                ",IP or computer name / storage disk / port / organization / token / StartConnection / "
                "EndConnection");
    }
    ini.key("ModbusTcpServerIP", s.ModbusTcpServerIP);
    ini.key("EMail", s.EMail);
    ini.key("CloudDir", s.CloudDir);
    ini.key("CloudRT", Str(s.CloudRT));
    ini.key("CloudLogin", s.CloudLogin);
    ini.key("Network connection", s.NetworkConnection);
    ini.key("Network adapter", s.NetworkAdapter);
    for (size_t i = 0; i < s.SourceDir.size(); ++i) {
        std::string source;
        // Rebuilds the value with exactly four separators, so that the explanation behind
        // SourceDir0 and SourceDir1 begins after the fifth field.
        for (int field = 1; field <= 5; ++field) {
            if (field > 1) source += ',';
            source += GetDelimitedField(s.SourceDir[i], field, ",");
        }
        std::string comment;
        if (i == 0) comment = ",ftp IP,username,Password,directory," + std::string(kDateFolderTypes);
        if (i == 1) comment = ",file shared directory,,,," + std::string(kDateFolderTypes);
        ini.key("SourceDir" + Str(i), source, comment);
        ini.key("TargetDir" + Str(i), s.TargetDir[i]);
    }
}

void WriteRetransferSection(IniText& ini) {
    const TSystemIniSettings& s = SystemIni;
    ini.section("Retransfer");
    ini.key("SourceIP", s.SourceIP.Address);
    ini.key("SourcePort", Str(s.SourcePort));
    // Only the address is written; its Flag is not stored in the file.
    for (size_t i = 0; i < s.IP.size(); ++i) ini.key("IP" + Str(i), s.IP[i].Address);
    ini.line("");
}

// Writes the whole text through the one writer, so the target is always either the old or the new file.
bool ReplaceFile(const std::filesystem::path& target, const std::string& text, std::string& errorText) {
    const TWriteOutcome outcome = WriteWholeFile(target.string(), text);
    if (!outcome.ok()) errorText = FileWriteMessage(outcome);
    return outcome.ok();
}

}  // namespace

std::string BuildSystemIniText() {
    IniText ini;
    WriteFileNameSection(ini);
    WriteQualityDataSection(ini);
    WriteDataFileSection(ini);
    WriteRemainSection(ini);
    WriteWatchDogSection(ini);
    WriteMonitorSection(ini);
    // Has to run before the database section, which writes the fields cleaned here.
    CleanDatabaseSettings();
    WriteDatabaseSection(ini);
    WriteRetransferSection(ini);
    return ini.take();
}

std::string SystemIniBackupName(double dateTime) {
    return "System.ini." + FormatDateTimeYmdHms(dateTime);
}

namespace {

// Atomic, so the flag can be read on one thread while another saves.
std::atomic<bool> systemIniUnsaved{false};

bool saveSystemIniFile(const std::string& folder, std::string& errorText) {
    errorText.clear();
    // An empty folder means the current working directory.
    const std::filesystem::path directory =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(mapWindowsPath(folder));
    const std::filesystem::path target = directory / "System.ini";
    std::error_code error;
    if (std::filesystem::exists(target, error)) {
        // The name has a resolution of one second. A second save within the same second finds the
        // copy already there and keeps it, so the older text is not overwritten by the newer.
        const std::filesystem::path backup = directory / SystemIniBackupName(NowDateTime());
        if (!std::filesystem::exists(backup, error)) {
            std::string bytes;
            int readError = 0;
            // MayBeEmpty lets an empty System.ini count as read, so it is copied like any other.
            const TReadOpeningStatus read = ReadWholeFile(target.string(), bytes, readError, {.MayBeEmpty = true});
            // After a failed read the empty outcome is only a placeholder: the test below stops at
            // the read status, and the reason shown comes from readError.
            const TWriteOutcome copied =
                read == TReadOpeningStatus::Opened ? WriteWholeFile(backup.string(), bytes) : TWriteOutcome{};
            if (read != TReadOpeningStatus::Opened || !copied.ok()) {
                errorText = FileRoadText(kCopyNotKeptKey,
                                         {ShownFileName(target.string()), ShownFileName(backup.string()),
                                          SystemReason(read != TReadOpeningStatus::Opened ? readError : copied.Error)});
                return false;
            }
        }
    }
    // Reached when there was no old file, when a copy of that name existed, or when the copy was
    // written. The text is built only here, so a failed copy leaves the settings uncleaned.
    return ReplaceFile(target, BuildSystemIniText(), errorText);
}

}  // namespace

bool SaveSystemIni(const std::string& folder, std::string& errorText) {
    const bool saved = saveSystemIniFile(folder, errorText);
    // Set after every attempt, so one successful save clears the mark of earlier failures.
    systemIniUnsaved = !saved;
    return saved;
}

bool SystemIniUnsaved() {
    return systemIniUnsaved;
}

}  // namespace qor
