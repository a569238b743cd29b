#pragma once
// The server's system settings as the client holds them (System.ini). Until System.ini is read every
// setting keeps its start value: zero, false or empty, except data files of ten minutes, 90 days of
// history, 100 GB of free space and the server started by the watchdog.
//
// The settings that other parts of the client use (data folder and file names, file duration, recording
// trigger, quality-data-record signals) are globals of their own; the settings that only the System.ini
// editor shows and saves are gathered in SystemIni, named after their keys.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace qor {

extern std::string DataDir;         // "Path": folder of the data files
extern std::string DataFilePrefix;  // "Prefix": first part of data-file and daily log-file names
extern std::string DataFileSuffix;  // "Suffix": last part of those names
extern int32_t DataFileDurationMs;  // "LastTime": length of one data file in milliseconds

// Worker threads read the prefix and suffix to name the daily log file while the GUI thread may be
// reading System.ini. Code that changes DataFilePrefix or DataFileSuffix after start-up holds this lock
// while it does, and readers on other threads hold it while they copy them. It is recursive, so a holder
// may still write log lines.
extern std::recursive_mutex SystemSettingsMutex;

// Recording trigger ("Trigger"): a new data file starts when the condition on one channel becomes true.
// Mode codes:
constexpr int16_t kTriggerGreater = 1;  // value > set value
constexpr int16_t kTriggerEqual = 0;    // value = set value
constexpr int16_t kTriggerLess = -1;    // value < set value
constexpr int16_t kTriggerNone = -2;    // no trigger (missing or invalid)

extern int32_t TriggerConnection;       // connection number
extern int16_t TriggerConnectionIndex;  // its index in Connections at reading time; 0 when absent
extern int16_t TriggerChannel;
extern int16_t TriggerMode;
extern float TriggerValue;
// The second condition of the same line, kept and saved but not evaluated.
extern int32_t Trigger2Connection;
extern int16_t Trigger2ConnectionIndex;
extern int16_t Trigger2Channel;
extern int16_t Trigger2Mode;
extern float Trigger2Value;

// A trigger condition as the file held it. A condition whose connection or channel is not in the
// configuration loaded at reading time counts as no trigger, yet it is still the user's setting (the
// configuration may simply not be loaded yet): the writer puts it back as it stood while the live
// condition is off and still names the same connection. An editor that turns a trigger off on purpose
// resets these to their defaults.
struct TTriggerAsRead {
    int32_t Connection = 0;
    int16_t Channel = 0;
    int16_t Mode = kTriggerNone;
    float Value = 0;
};
extern TTriggerAsRead TriggerAsRead;
extern TTriggerAsRead Trigger2AsRead;

// One signal reference of the quality data record ("[" connection number ":" name "]").
struct TQDR_Var {
    int32_t ConnectionNumber = 0;
    int16_t ConnectionIndex = 0;  // in Connections; 0 when absent
    int16_t Channel = 0;          // 0 when not resolved
    std::string Name;             // at most 160 characters
    uint8_t CompareOp = 0;        // comparison code of a judge condition
    float SetValue = 0;           // what a judge condition compares with
    std::string CurrentValue;     // the signal's present value as text; never stored in System.ini

    bool operator==(const TQDR_Var&) const = default;
};

// A begin, end or reverse condition: the judge signal and the three signals giving the coil number.
struct TQDR_JudgeCoilId {
    TQDR_Var Judge;
    std::array<TQDR_Var, 3> CoilIds;

    bool operator==(const TQDR_JudgeCoilId&) const = default;
};

// The signals whose present values make up the names of data files.
struct TQDR_fn {
    std::array<TQDR_Var, 3> ProductIdParts;
    std::array<TQDR_Var, 4> SpecParts;

    bool operator==(const TQDR_fn&) const = default;
};

struct TQDR_Area {
    std::array<TQDR_Var, 3> ProductIdParts;
    std::string Comment;  // at most 50 characters

    bool operator==(const TQDR_Area&) const = default;
};

extern TQDR_JudgeCoilId DOV_Reverse;
extern std::array<TQDR_JudgeCoilId, 4> DOV_Begin;
extern std::array<TQDR_JudgeCoilId, 4> DOV_End;
extern TQDR_fn DOVFilename;
extern std::array<TQDR_Area, 32> DOV_Area;

// One time-series database target.
struct TTimeSeries {
    std::string Host;  // IP address or computer name
    std::string StorageDisk;
    int32_t Port = 0;
    std::string Organization;
    std::string Token;
    int32_t FirstConnection = 0;  // connections whose data go to this target
    int32_t LastConnection = 0;

    bool operator==(const TTimeSeries&) const = default;
};

struct TAddressPort {
    std::string Address;
    uint16_t Port = 0;

    bool operator==(const TAddressPort&) const = default;
};

struct TAddressFlag {
    std::string Address;
    uint8_t Flag = 0;  // 1 when a valid address is set

    bool operator==(const TAddressFlag&) const = default;
};

struct TDbUpgradeTarget {
    std::string Address;
    uint16_t Port = 0;
    std::string Folder;

    bool operator==(const TDbUpgradeTarget&) const = default;
};

struct TCsvTarget {
    std::string Address;  // of the file-copy program
    std::string FtpUser;
    std::string FtpPassword;
    std::string Disk;

    bool operator==(const TCsvTarget&) const = default;
};

// "Name0".."Name4": a connection number and a channel ("number,CHn").
struct TChannelName {
    uint32_t ConnectionNumber = 0;
    int16_t ConnectionIndex = 0;
    int16_t Channel = 0;

    bool operator==(const TChannelName&) const = default;
};

// Program-start codes of the watchdog: 0 no action, 1 timed start, 2 timed start and restart of the
// program at 24:00, 3 timed start and restart of the computer at 24:00.
struct TWatchDogSettings {
    int32_t QORServer = 1;
    int32_t QORClient = 0;
    int32_t MaskSizeFileNum = 0;    // any value
    int32_t MaskDesktopLocked = 0;  // any value
    int32_t DOVServer = 0;
    uint8_t ClockSyn = 0;
    uint8_t BroadcastClock = 0;
    uint8_t ModbusTcpServer = 0;
    uint8_t ZadIR = 0;
    uint8_t qorCloud = 0;
    uint8_t ProcessServer = 0;

    bool operator==(const TWatchDogSettings&) const = default;
};

// The settings that the client only shows, checks for form and saves; the server and its companion
// programs act on them. Folder texts are kept as System.ini holds them (Windows paths).
struct TSystemIniSettings {
    // FileName
    std::string Title;
    // Quality data record
    bool DOV_Only = false;
    std::string DOV_Dir;
    std::string DOV_IP;
    std::string DOV_ServerIP;
    std::array<std::string, 10> DOVServer;
    std::array<std::string, 10> PDI;
    std::string PDItarget;
    std::array<std::string, 10> csv;
    TCsvTarget csvTarget;
    std::string DiagnosisDir;
    std::string HDServer;
    std::array<std::string, 10> Stiffness;
    std::array<std::string, 10> Calibrate;
    std::string StiffnessDir;
    std::string CalibrateDir;
    std::array<std::string, 4> RollChange;
    std::array<std::string, 10> Search;
    std::string FilesDeleteDir;
    // DataFile
    std::string idatDir;
    std::string BigDataDir;
    std::string LTADir;
    std::array<TChannelName, 5> Name;
    int16_t Route = 0;
    // Remain
    int32_t Days = 90;        // days of history data that the server keeps
    int32_t FreeSpace = 100;  // GB of free disk space below which the server deletes old data files
    TWatchDogSettings WatchDog;
    // Monitor
    int32_t Auto = 0;  // -1: enter online monitoring automatically
    std::string MonitorIP;
    int32_t MonitorTransfer = 0;  // whether messages are passed on
    TAddressPort Alarm;           // mobile alarm receiver
    std::array<TAddressPort, 10> FileRecv;
    std::array<TDbUpgradeTarget, 10> dbUpgrade;
    // Database
    uint16_t Cycle = 0;
    std::string DBPath;
    std::string QORServerDir;
    TAddressPort OpcUaServer;                   // host and port
    std::array<std::string, 10> ADOConnection;  // "ADOConnectionA".."ADOConnectionJ"
    std::string IpA;
    std::string IpB;
    std::string IpC;
    std::array<TTimeSeries, 3> TimeSeries;
    std::string ModbusTcpServerIP;
    std::string EMail;
    std::string CloudDir;
    int16_t CloudRT = 0;
    std::string CloudLogin;
    std::string NetworkConnection;  // "Network connection"
    std::string NetworkAdapter;     // "Network adapter"
    std::array<std::string, 26> SourceDir;
    std::array<std::string, 26> TargetDir;
    // Retransfer
    TAddressFlag SourceIP;
    uint16_t SourcePort = 0;
    std::array<TAddressFlag, 20> IP;

    bool operator==(const TSystemIniSettings&) const = default;
};

extern TSystemIniSettings SystemIni;

// Gives every setting of this file its start value again.
void ResetSystemSettings();

}  // namespace qor
