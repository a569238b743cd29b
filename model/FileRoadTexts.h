#pragma once
// The words of the file roads in the chosen language (model/lang/*.file-roads.txt): the system's reasons
// that the text table names itself, a file that could not be opened for reading, a file that is not of the
// kind expected or ends early, and a file that would be written over the input it is made from.
#include <cstdint>
#include <string>

#include "model/FileWriteText.h"
#include "platform/IniFile.h"
#include "platform/ReadOpening.h"

namespace qor {

// Label keys; %1, %2, ... as noted.
enum TFileRoadTextKey : int {
    kReasonNoSuchFileKey = 1140,
    kReasonPermissionKey = 1141,
    kReasonIsFolderKey = 1142,
    kReasonDiskFullKey = 1143,
    kReasonReadOnlyKey = 1144,
    kReasonInputOutputKey = 1145,
    kReasonNotFolderKey = 1146,
    kReasonNameTooLongKey = 1147,
    kFileMissingKey = 1148,     // %1: the file
    kFileIsFolderKey = 1149,    // %1: the file
    kFileEmptyKey = 1150,       // %1: the file
    kFileUnreadableKey = 1151,  // %1: the file, %2: the system's reason
    kFileNotOfKindKey = 1152,   // %1: the file, %2: what was expected (kKind... below)
    kFileEndsEarlyKey = 1153,   // %1: the file
    kKindDataFileKey = 1154,
    kKindAnalysisFileKey = 1155,
    kOutputIsInputKey = 1156,     // %1: the input
    kOutputOfNothingKey = 1157,   // %1: the input
    kFieldCutKey = 1158,          // %1: the field, %2: the text, %3: the width, %4: what was kept
    kFilledStepsKey = 1159,       // %1: the steps filled, %2: the steps in all
    kNoSnapshotKey = 1185,        // %1: the folder
    kUnevenTimesKey = 1186,       // see kImportUnevenTimesKey
    kNotAFileKey = 1187,          // %1: the file
    kNothingWrittenToItKey = 1253,  // %1: the kNotAFileKey text of a pipe or device a save refused
    kNotWrittenKey = 1270,        // %1: the file, %2: the reason
    kOldBytesKeptKey = 1254,      // %1: the file, %2: the reason, %3: the copy of its old bytes
    kNewFileNotWrittenKey = 1229,  // %1: the file, %2: the reason; no file had the name before
    kHeldOpenKey = 1271,          // %1: the file, %2: what it is (kHeld... below)
    kHeldDataFileKey = 1272,
    kHeldTemplateKey = 1273,
    kHeldConfigurationKey = 1274,
    kHeldLogicalsKey = 1275,
    kHeldScreenFileKey = 1276,
    kHeldReportTemplateKey = 1200,
    kAppendFailedKey = 1277,      // %1: the file, %2: the reason
    kNotTextKey = 1278,           // %1: the file, refused as the target of a save
    kNotTextOpenedKey = 1231,     // %1: the file, refused as an input
    kKindDocumentKey = 1279,
    kReadAsTextKey = 1267,             // %1: the file
    kSimulationLogKey = 1268,          // %1: the file, %2: the log's folder
    kSimulationNotWrittenKey = 1269,   // %1: the file
    kSimulationFailedKey = 1227,       // %1: the file, %2: the reason
    kNoPrintFolderKey = 1292,          // %1: the reason
    kPrinterNotStartedKey = 1293,      // %1: the file
    kNoPrinterKey = 1294,
    kCopyNotKeptKey = 1295,            // %1: the file, %2: the copy, %3: the reason
    kUnreadNotWrittenKey = 1296,       // %1: the file, %2: the reason
    kLineBreakNotStoredKey = 1297,     // %1: the file
    kBadProfileNameKey = 1298,         // %1: the file, %2: the name
    kSimulationFolderKey = 1299,       // %1: the folder, %2: the reason
    kKindAlarmHistoryKey = 1055,
    kKindPointTableKey = 1056,
    kFileNotWrittenKey = 1057,  // %1: the file, %2: the reason
    kLongTermStepKey = 1232,
    kLongTermNoConfigurationKey = 1233,
    kLongTermNoFolderKey = 1234,       // %1: the folder, %2: the reason
    kLongTermWriteFailedKey = 1235,    // %1: the file, %2: the reason
    kLongTermNotWrittenKey = 1236,     // %1: the file
    kLongTermNotRenamedKey = 1237,     // %1: the file made, %2: its name, %3: the reason
};

// The text of the key in the chosen language with %1, %2, ... filled by the arguments.
std::string FileRoadText(TFileRoadTextKey key, std::initializer_list<std::string> args = {});

// Why an opening is not Opened, naming the file ("" for Opened).
std::string ReadOpeningMessage(TReadOpeningStatus status, int error, const std::string& fileName);
inline std::string ReadOpeningMessage(const TReadOpening& opening, const std::string& fileName) {
    return ReadOpeningMessage(opening.Status, opening.Error, fileName);
}
// A file that opened but is not of the kind expected; `expected` is one of the kind keys.
std::string NotOfKindMessage(const std::string& fileName, TFileRoadTextKey expected);

// Why a profile file was not read or written (IniFile::refusal()), naming the file; "" when nothing was
// refused.
std::string IniFileMessage(const IniFile& profile);

// Installs the reasons of the text table and the conversion of a system text into the chosen language's
// code page as the hooks of SystemReason(); the character set is read from *charset at each call (the
// windows' setting), or the default one when charset is null.
void InstallSystemReasonTexts(const uint8_t* charset);

}  // namespace qor
