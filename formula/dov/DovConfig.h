#pragma once
// DOV (quality data record) configurations: an ini file of groups, one section each, that names the passes,
// the area, the judge and speed signals and the variables of a quality record. QDRiniRead reads such a file
// into DovGroups; the DOV logical signals and the configuration check walk that table. Problems go to the
// daily log only (tag "SysUtil.QDRiniRead", codes 1000 to 1005); nothing is written back to the file.
// Everything here runs on the GUI thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/TextInput.h"
#include "platform/IniFile.h"

namespace qor {

// One variable line: a raw channel or (Port -1) a logical signal, with its scaling, target and database
// fields.
struct TQDRVar {
    int32_t Port = 0;
    std::string Name;  // at most 160 characters
    std::string Note;  // 63
    std::string Unit;  // 12
    float Offset = 0;
    float Gain = 0;  // offset 0 with gain 1, or gain 0: no scaling
    int16_t GFlag = 0;
    int32_t TargetPort = 0;
    int16_t TargetChannel = 0;  // set by the check
    std::string TargetName;     // 160
    std::string TableName, TableNote, CodeA, NameA, CodeB, NameB, CodeC, NameC, Id;
};

// One group (one section).
struct TQDRGroup {
    std::string Name;  // the section name, at most 16 characters
    int8_t Pass = 0;   // passes; valid 0..7
    int8_t Area = 0;   // valid 0..31
    int32_t JudgePort = 0;
    std::string JudgeName;  // 160
    std::string JudgeNote;  // 63
    int16_t JudgeChannel = 0;
    uint8_t JudgeOp = 0;  // 0 ">", 1 "<", 2 "=", 3 ">=", 4 "<=", 5 "<>"
    float JudgeValue = 0;
    std::string SpeedName;  // 160
    std::string SpeedNote;  // 63
    int32_t SpeedPort = 0;
    int16_t SpeedChannel = 0;
    int16_t VarCount = 0;
    std::vector<TQDRVar> Vars;  // from index 0; the first VarCount are valid
};

// Sections and variable lines beyond these are not read (the counts are 16-bit).
inline constexpr int kMaxDovGroups = 32767;
inline constexpr int kMaxDovVars = 32767;

extern std::vector<TQDRGroup> DovGroups;
extern int16_t DovGroupCount;
extern std::string DovConfigFileName;

// The DOV file as a profile, its text taken by the one text reader (any of its encodings and line ends).
// Empty for a file that does not read as text: `status` and `input` then tell why.
std::optional<IniFile> ReadDovProfile(const std::string& fileName, TTextInput& input,
                                      TTextInputStatus& status);

// Reads the file (ReadDovProfile) into DovGroups (group j = section j), DovGroupCount and DovConfigFileName;
// a missing file (or one that does not read as text) changes nothing. Each group slot is cleared before its
// section is read, so a slot reused from a longer earlier file carries nothing of it. A refused area is
// logged and not kept (the group's area stays 0); a refused pass count is kept, so that later steps pass over
// the group.
void QDRiniRead(const std::string& fileName);

}  // namespace qor
