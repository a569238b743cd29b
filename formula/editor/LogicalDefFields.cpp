#include "formula/editor/LogicalDefFields.h"

#include <cstdio>

#include "datasources/LogicalRefs.h"
#include "formula/editor/ExpressionComposer.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

constexpr int kImageNumber = 3;
constexpr int kImageBit = 4;
constexpr int kImageText = 9;
constexpr int kTooLongMessageKey = 868;   // Label: an expression or value longer than Logicals.ini holds
constexpr int kSystemInformationKey = 0;  // Message 0 "System information"

std::string Fixed3Of(const std::string& text) {
    return FormatFixed3(SafeStrToFloat(text));
}

std::string IntegerOf(const std::string& text) {
    return std::to_string(SafeStrToInt(text));
}

// Everything after the line's first ":", trimmed.
std::string LineValue(const std::string& line) {
    const size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : TrimText(line.substr(colon + 1));
}

}  // namespace

void BlankFields(TLogicalDefFields& fields) {
    TLogicalDefFields fresh;
    fresh.Style = fields.Style;
    fresh.Len = fields.Len;
    fresh.Max = fields.Max;
    fresh.Min = fields.Min;
    fresh.Dec = fields.Dec;
    fresh.DataFileNo = fields.DataFileNo;
    fresh.TBase = "0.000";
    fresh.GFlag = "0";
    fresh.JOp = 0;
    fresh.JValue = "0.0";
    fresh.HeadS = fresh.TailS = fresh.HeadM = fresh.TailM = "0.0";
    fields = fresh;
}

std::string LogicalNodeText(int32_t n, const std::string& name) {
    return std::to_string(n) + ":" + name;
}

int LogicalStateImage(const std::string& style) {
    const std::string upper = UpperAscii(style);
    if (upper == "BIT") return kImageBit;
    if (upper == "CHAR" || upper == "STRING" || upper == "LSTRING") return kImageText;
    return kImageNumber;
}

std::vector<std::string> LogicalPropertyLines(const TLogical& l) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%4X", static_cast<unsigned>(l.GFlag));
    std::string gflag = flags;
    for (char& c : gflag)
        if (c == ' ') c = '0';
    const auto d = [](auto v) { return std::to_string(v); };
    return {"Expr:" + l.Expression,
            "Note:" + l.Note,
            "Unit:" + l.Unit,
            "Style:" + l.Style,
            "Len:" + d(unsigned(l.Len)),
            "Group:" + l.Group,
            "GFlag:" + gflag,
            "TBase:" + FormatFixed3(l.TBase),
            "Alarm:" + l.Alarm,
            "HH:" + FormatFixed3(l.HH),
            "HI:" + FormatFixed3(l.HI),
            "LO:" + FormatFixed3(l.LO),
            "LL:" + FormatFixed3(l.LL),
            "Max:" + FormatFixed3(l.Max),
            "Min:" + FormatFixed3(l.Min),
            "Opr:" + l.Opr,
            "FFS:" + l.FFS,
            "Area:" + d(unsigned(l.Area)),
            "jPort:" + d(l.jPort),
            "jCH:" + d(l.jCH),
            "jOp:" + CompareOpToText(l.jOp),
            "jValue:" + FormatFixed3(l.jValue),
            "vPort:" + d(l.vPort),
            "vCH:" + d(l.vCH),
            "tPort:" + d(l.tPort),
            "tCH:" + d(l.tCH),
            "Reverse:" + d(l.Reverse),
            "Syn:" + d(unsigned(l.Syn)),
            "Head(s):" + FormatFixed3(l.SHead),
            "Tail(s):" + FormatFixed3(l.STail),
            "Head(m):" + FormatFixed3(l.MHead),
            "Tail(m):" + FormatFixed3(l.MTail),
            "Dec:" + d(int(l.Dec)),
            "DataFileNo:" + d(l.DataFileNo)};
}

void FieldsFromPropertyLines(TLogicalDefFields& f, const std::string& nodeText,
                             const std::vector<std::string>& lines) {
    const size_t colon = nodeText.find(':');
    f.Name = colon == std::string::npos ? std::string() : nodeText.substr(colon + 1);
    if (lines.empty()) return;
    f.Expr = lines[0].size() > 5 ? lines[0].substr(5) : std::string();
    std::string* texts[] = {&f.Note, &f.Unit, &f.Style, &f.Len, &f.Group, &f.GFlag, &f.TBase};
    size_t i = 1;
    const auto next = [&]() { return i < lines.size() ? LineValue(lines[i++]) : std::string(); };
    for (std::string* text : texts) *text = next();
    f.Alarm = SafeStrToInt(next());
    for (std::string* text : {&f.HH, &f.HI, &f.LO, &f.LL, &f.Max, &f.Min}) *text = next();
    f.Opr = SafeStrToInt(next());
    for (std::string* text : {&f.FFS, &f.Area, &f.JPort, &f.JCH}) *text = next();
    f.JOp = i < lines.size() ? TextToCompareOp(lines[i++]) : 0;
    for (std::string* text : {&f.JValue, &f.VPort, &f.VCH, &f.TPort, &f.TCH}) *text = next();
    f.Reverse = SafeStrToInt(next());
    f.Syn = SafeStrToInt(next());
    for (std::string* text : {&f.HeadS, &f.TailS, &f.HeadM, &f.TailM, &f.Dec, &f.DataFileNo}) *text = next();
}

void NormalizeNumberFields(TLogicalDefFields& f) {
    for (std::string* text :
         {&f.TBase, &f.HH, &f.HI, &f.LO, &f.LL, &f.JValue, &f.HeadS, &f.TailS, &f.HeadM, &f.TailM})
        *text = Fixed3Of(*text);
}

TLogicalIniValues FieldsToIniValues(const TLogicalDefFields& f) {
    const auto item = [](const auto& items, int index) {
        return index >= 0 && static_cast<size_t>(index) < items.size()
                   ? std::string(items[static_cast<size_t>(index)])
                   : std::string();
    };
    return {TrimText(f.Expr),
            TrimText(f.Note),
            TrimText(f.Unit),
            TrimText(f.Style),
            TrimText(f.Len),
            TrimText(f.Group),
            TrimText(f.GFlag),
            Fixed3Of(f.TBase),
            item(kAlarmItems, f.Alarm),
            TrimText(f.Max),
            Fixed3Of(f.HH),
            Fixed3Of(f.HI),
            Fixed3Of(f.LO),
            Fixed3Of(f.LL),
            TrimText(f.Min),
            item(kOprItems, f.Opr),
            TrimText(f.FFS),
            IntegerOf(f.Area),
            IntegerOf(f.JPort),
            IntegerOf(f.JCH),
            CompareOpToText(f.JOp < 0 ? 0 : static_cast<uint8_t>(f.JOp)),
            Fixed3Of(f.JValue),
            IntegerOf(f.VPort),
            IntegerOf(f.VCH),
            IntegerOf(f.TPort),
            IntegerOf(f.TCH),
            std::to_string(f.Reverse),
            std::to_string(f.Syn),
            Fixed3Of(f.HeadS),
            Fixed3Of(f.TailS),
            Fixed3Of(f.HeadM),
            Fixed3Of(f.TailM),
            TrimText(f.Dec),
            TrimText(f.DataFileNo)};
}

TSaveOutcome SaveLogicalFields(TOwnerWindow owner, TLogicalDefFields& fields, int32_t* loaded) {
    if (!ExpressionPasses(fields.Expr)) return TSaveOutcome::InvalidExpression;
    NormalizeNumberFields(fields);
    const TLogicalIniValues values = FieldsToIniValues(fields);
    const std::string name = TrimText(fields.Name);
    bool fits = name.size() <= IniFile::MaxValueLength;
    for (const std::string& value : values) fits = fits && value.size() <= IniFile::MaxValueLength;
    if (!fits) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kSystemInformationKey),
                       MessageBoxText(LangSection::Label, kTooLongMessageKey), TMessageIcon::Warning);
        return TSaveOutcome::ValueTooLong;
    }
    int32_t at = loaded != nullptr ? *loaded : 0;
    const bool shown = at >= 1 && at <= LogicalSignalCount && static_cast<size_t>(at) < LogicalSignals.size();
    if (!shown || LowerAscii(TrimText(LogicalSignals[static_cast<size_t>(at)].Name)) != LowerAscii(name))
        at = 0;  // another name: a new logical
    const int32_t written = WriteLogicalToIni(owner, at, name, values);
    ReloadLogicalsIni();
    if (written == 0) return TSaveOutcome::Refused;
    if (loaded != nullptr) *loaded = written;
    return TSaveOutcome::Saved;
}

void RenumberFieldRefs(TLogicalDefFields& fields, const TLogicalMoves& moves) {
    fields.Expr = RenumberLogicalRefs(fields.Expr, moves);
}

std::vector<int32_t> LogicalsReferringTo(int32_t n) {
    std::vector<int32_t> found;
    for (int32_t i = 1; i <= LogicalSignalCount && static_cast<size_t>(i) < LogicalSignals.size(); ++i) {
        if (i == n) continue;
        const TLogical& l = LogicalSignals[static_cast<size_t>(i)];
        bool refers = false;
        for (std::string TLogical::*text : kLogicalExpressionMembers)
            for (const TLogicalRef& ref : FindLogicalRefs(l.*text))
                refers = refers || (ref.Number == n && !ref.PassSelector);
        if (refers) found.push_back(i);
    }
    return found;
}

}  // namespace qor
