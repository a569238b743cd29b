/*
 * Turns an ini profile of comma-separated values into the group table. QDRiniRead gets the profile
 * from ReadDovProfile, clears one slot for each section and passes the section's keys in file
 * order to ReadGroupKey, which picks the target by key name: pass or area, the judge or speed
 * signal, or else a new variable line. DovGroups grows but does not shrink, so DovGroupCount, not
 * the vector's size, tells how many groups the last file gave.
 */
#include "formula/dov/DovConfig.h"

#include "formula/dov/DovWork.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

// Slots from DovGroupCount on are spare or still hold groups of an earlier, longer file, so a walk
// has to stop at the count.
std::vector<TQDRGroup> DovGroups;
int16_t DovGroupCount = 0;
std::string DovConfigFileName;

namespace {

constexpr const char* kReaderTag = "SysUtil.QDRiniRead";
constexpr size_t kGroupNameWidth = 16;
constexpr int kMaxPass = 7;
constexpr int kMaxArea = 31;
constexpr size_t kSpareSlots = 100;

std::string Field(const std::string& value, int n) {
    return GetDelimitedField(value, n, ",");
}

void LogReadError(int32_t code, const std::string& section, const std::string& rest) {
    WriteLogLine(true, kReaderTag, code, "Error:Read DOV config!  \"" + section + "\"" + rest);
}

void FillVar(TQDRVar& var, const std::string& value) {
    var = TQDRVar{};
    var.Port = SafeStrToInt(Field(value, 1));
    var.Name = DovCut(Field(value, 2), kDovNameWidth);
    var.Note = DovCut(Field(value, 3), kDovNoteWidth);
    var.Unit = DovCut(Field(value, 4), kDovUnitWidth);
    var.Offset = SafeStrToFloat(Field(value, 5));
    var.Gain = SafeStrToFloat(Field(value, 6));
    var.TargetPort = SafeStrToInt(Field(value, 7));
    var.TargetName = DovCut(Field(value, 8), kDovNameWidth);
    // Keeps the low 16 bits: 40000 is held as -25536, and the cast back to uint16_t in
    // SetReferences gives 40000 again.
    var.GFlag = static_cast<int16_t>(static_cast<uint16_t>(SafeStrToInt(Field(value, 9))));
    std::string* tableFields[] = {&var.TableName, &var.TableNote, &var.CodeA, &var.NameA, &var.CodeB,
                                  &var.NameB,     &var.CodeC,     &var.NameC, &var.Id};
    // The nine text fields take positions 10 to 18, so the order of tableFields is the order in
    // the file.
    int n = 10;
    for (std::string* field : tableFields) *field = Field(value, n++);
}

// Reads one section into the group; false when a key refused the rest of the section.
bool ReadGroupKey(const IniFile& ini, const std::string& section, const std::string& key, TQDRGroup& group) {
    const std::string lower = LowerAscii(key);
    const std::string value = ini.readString(section, key, "");
    if (lower == "pass" || lower == "area") {
        const bool pass = lower == "pass";
        // The default differs by key: a pass count falls back to 0, which is valid, an area to -1,
        // which the range test below refuses.
        const auto stored =
            static_cast<int8_t>(static_cast<uint8_t>(ini.readInteger(section, key, pass ? 0 : -1)));
        if (stored >= 0 && stored <= (pass ? kMaxPass : kMaxArea)) {
            (pass ? group.Pass : group.Area) = stored;
            return true;
        }
        // A refused pass count stays, so that the group takes part in nothing; a refused area never
        // reaches a channel.
        if (pass) group.Pass = stored;
        LogReadError(pass ? 1000 : 1001, section,
                     "," + key + "=" + std::to_string(stored) + "is over range!");
        // False makes QDRiniRead leave the section: keys after this one are not read, while those
        // before it stay in the group.
        return false;
    }
    if (lower == "on" || lower == "speed") {
        const bool judge = lower == "on";
        int32_t& port = judge ? group.JudgePort : group.SpeedPort;
        std::string& name = judge ? group.JudgeName : group.SpeedName;
        port = SafeStrToInt(Field(value, 1));
        name = DovCut(Field(value, 2), kDovNameWidth);
        (judge ? group.JudgeNote : group.SpeedNote) = DovCut(Field(value, 3), kDovNoteWidth);
        (judge ? group.JudgeChannel : group.SpeedChannel) = 0;
        if (judge) {
            group.JudgeOp = TextToCompareOp(Field(value, 4));
            group.JudgeValue = SafeStrToFloat(Field(value, 5));
        }
        // Port -1 is accepted because it stands for a logical signal. The group already holds the
        // port and name at this point, even when the line is refused.
        if (!value.empty() && port >= -1) return true;
        LogReadError(judge ? 1002 : 1003, section,
                     "," + key + ",Port=" + std::to_string(port) + ",Name=\"" + name + "\"");
        return false;
    }
    // Surplus variable lines are dropped, but true lets a later pass, area, on or speed key of the
    // section still be read.
    if (group.VarCount >= kMaxDovVars) return true;
    const auto index = static_cast<size_t>(group.VarCount);
    ++group.VarCount;
    // Grows in steps: index 0 makes 101 slots, and the next resize comes at index 101.
    if (group.Vars.size() <= index) group.Vars.resize(index + 1 + kSpareSlots);
    TQDRVar& var = group.Vars[index];
    FillVar(var, value);
    // A faulty variable line is logged but stays counted, and the section is read on, unlike after
    // a refused pass, area, on or speed.
    if (value.empty() || var.Port < -1 || var.Name.empty())
        LogReadError(1005, section,
                     ", " + key + ", Port=" + std::to_string(var.Port) + ", Name=\"" + var.Name +
                         "\", Note=\"" + var.Note + "\"");
    return true;
}

}  // namespace

std::optional<IniFile> ReadDovProfile(const std::string& fileName, TTextInput& input,
                                      TTextInputStatus& status) {
    status = ReadTextInput(fileName, input);
    if (status != TTextInputStatus::Read) return std::nullopt;
    // Changes input.Text itself before parsing, so a caller that counts lines in that text sees
    // the same lines as the profile.
    LoneCarriageReturnsToLineFeeds(input.Text);
    return IniFile::OfText(fileName, input.Text);
}

void QDRiniRead(const std::string& fileName) {
    TTextInput input;
    TTextInputStatus status = TTextInputStatus::Read;
    const std::optional<IniFile> profile = ReadDovProfile(fileName, input, status);
    if (!profile) return;
    const IniFile& ini = *profile;
    std::vector<std::string> sections = ini.readSections();
    // Cutting the list first keeps the count within int16_t in the cast below.
    if (sections.size() > static_cast<size_t>(kMaxDovGroups)) sections.resize(kMaxDovGroups);
    DovGroupCount = static_cast<int16_t>(sections.size());
    if (DovGroups.size() < sections.size()) DovGroups.resize(sections.size() + kSpareSlots);
    for (size_t j = 0; j < sections.size(); ++j) {
        const std::string& section = sections[j];
        TQDRGroup& group = DovGroups[j];
        group = TQDRGroup{};
        group.Name = DovCut(section, kGroupNameWidth);
        for (const std::string& key : ini.readSection(section))
            if (!ReadGroupKey(ini, section, key, group)) break;
    }
    DovConfigFileName = fileName;
}

}  // namespace qor
