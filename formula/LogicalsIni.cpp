#include "formula/LogicalsIni.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LogicalCurveBinding.h"
#include "datasources/OnlineState.h"
#include "formula/FormulaLanguage.h"
#include "formula/LogicalsIniText.h"
#include "model/ClientSettings.h"
#include "model/FileRoadTexts.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr size_t kLogicalGrowth = 1000;
constexpr size_t kStyleLength = 7;
constexpr size_t kGroupLength = 16;
constexpr int kIniSystemInformation = 0;  // Message 0
constexpr int kInputSignalName = 2;       // Message 2 "Please input the logic signal name!"
constexpr int kNameInUseKey = 871;        // Label: a logical of that name exists already
constexpr int kNameTwiceKey = 872;        // Label: Logicals.ini holds a name twice
constexpr int kFileChangedKey = 873;      // Label: Logicals.ini does not hold the list shown
constexpr char kMaskOpen = '\x01';        // "[" inside a channel name
constexpr char kMaskClose = '\x02';       // "]" inside a channel name
constexpr char kMaskColon = '\x03';       // ":" inside a channel name

std::string IniReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string NormalizedExpression(const std::string& value) {
    return RemoveBlanksLower(NormalizeLogicalExpr(value));
}

void SetStyle(TLogical& logical, const std::string& value) {
    logical.Style = NormalizeTypeName(value).substr(0, kStyleLength);
    logical.IsBit = logical.Style == "BIT";
    logical.IsText = logical.Style == "CHAR" || logical.Style == "STRING" || logical.Style == "LSTRING";
}

// The judge operator is stored as its code by some writers and as its comparison text by others.
uint8_t ReadCompareOp(const std::string& value) {
    int32_t code = 0;
    if (StrictStrToInt32(TrimText(value), code)) return static_cast<uint8_t>(code);
    return TextToCompareOp(value);
}

using TKeyReader = std::function<void(TLogical&, const std::string&)>;

const std::unordered_map<std::string, TKeyReader>& KeyReaders() {
    static const std::unordered_map<std::string, TKeyReader> readers = [] {
        std::unordered_map<std::string, TKeyReader> r;
        auto text = [&r](const char* key, std::string TLogical::*field) {
            r[key] = [field](TLogical& l, const std::string& v) { l.*field = v; };
        };
        auto expr = [&r](const char* key, std::string TLogical::*field) {
            r[key] = [field](TLogical& l, const std::string& v) { l.*field = NormalizedExpression(v); };
        };
        auto real = [&r](const char* key, float TLogical::*field) {
            r[key] = [field](TLogical& l, const std::string& v) { l.*field = SafeStrToFloat(v); };
        };
        auto integer = [&r](const char* key, auto field) {
            r[key] = [field](TLogical& l, const std::string& v) {
                using T = std::remove_reference_t<decltype(l.*field)>;
                l.*field = static_cast<T>(SafeStrToInt(v));
            };
        };
        expr("expr", &TLogical::Expression);
        expr("targetexpr", &TLogical::TargetExpr);
        expr("headhiexpr", &TLogical::HeadHiExpr);
        expr("headloexpr", &TLogical::HeadLoExpr);
        expr("hiexpr", &TLogical::HiExpr);
        expr("loexpr", &TLogical::LoExpr);
        expr("tailhiexpr", &TLogical::TailHiExpr);
        expr("tailloexpr", &TLogical::TailLoExpr);
        expr("headerexpr", &TLogical::HeaderExpr);
        expr("tailexpr", &TLogical::TailExpr);
        text("note", &TLogical::Note);
        text("unit", &TLogical::Unit);
        text("alarm", &TLogical::Alarm);
        text("opr", &TLogical::Opr);
        text("ffs", &TLogical::FFS);
        text("tablename", &TLogical::TableName);
        text("tablenote", &TLogical::TableNote);
        text("codea", &TLogical::CodeA);
        text("namea", &TLogical::NameA);
        text("codeb", &TLogical::CodeB);
        text("nameb", &TLogical::NameB);
        text("codec", &TLogical::CodeC);
        text("namec", &TLogical::NameC);
        text("id", &TLogical::Id);
        r["tbase"] = [](TLogical& l, const std::string& v) { l.TBase = SafeStrToFloat(v); };
        for (const auto& [key, field] :
             std::initializer_list<std::pair<const char*, float TLogical::*>>{{"max", &TLogical::Max},
                                                                              {"hh", &TLogical::HH},
                                                                              {"hi", &TLogical::HI},
                                                                              {"lo", &TLogical::LO},
                                                                              {"ll", &TLogical::LL},
                                                                              {"min", &TLogical::Min},
                                                                              {"jvalue", &TLogical::jValue},
                                                                              {"target", &TLogical::Target},
                                                                              {"shead", &TLogical::SHead},
                                                                              {"stail", &TLogical::STail},
                                                                              {"mhead", &TLogical::MHead},
                                                                              {"mtail", &TLogical::MTail},
                                                                              {"head(s)", &TLogical::SHead},
                                                                              {"tail(s)", &TLogical::STail},
                                                                              {"head(m)", &TLogical::MHead},
                                                                              {"tail(m)", &TLogical::MTail}})
            real(key, field);
        integer("len", &TLogical::Len);
        integer("gflag", &TLogical::GFlag);
        integer("reverse", &TLogical::Reverse);
        integer("syn", &TLogical::Syn);
        integer("dec", &TLogical::Dec);
        integer("datafileno", &TLogical::DataFileNo);
        integer("area", &TLogical::Area);
        integer("jport", &TLogical::jPort);
        integer("jch", &TLogical::jCH);
        integer("vport", &TLogical::vPort);
        integer("vch", &TLogical::vCH);
        integer("tport", &TLogical::tPort);
        integer("tch", &TLogical::tCH);
        r["jop"] = [](TLogical& l, const std::string& v) { l.jOp = ReadCompareOp(v); };
        r["group"] = [](TLogical& l, const std::string& v) { l.Group = v.substr(0, kGroupLength); };
        r["style"] = SetStyle;
        return r;
    }();
    return readers;
}

// Masks brackets and colons inside channel names so that the name scan sees only the reference's own.
std::string MaskChannelNames(std::string s) {
    size_t open = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[') {
            open = i;
        } else if (s[i] == ':') {
            open = std::string::npos;
        } else if (s[i] == ']' && open != std::string::npos) {
            s[open] = kMaskOpen;
            s[i] = kMaskClose;
            open = std::string::npos;
        }
    }
    for (size_t i = s.find('['); i != std::string::npos; i = s.find('[', i + 1)) {
        const size_t close = s.find(']', i);
        if (close == std::string::npos) break;
        const size_t first = s.find(':', i);
        if (first == std::string::npos || first > close) continue;
        for (size_t k = first + 1; k < close; ++k)
            if (s[k] == ':') s[k] = kMaskColon;
    }
    return s;
}

std::string Unmask(std::string s) {
    for (char& c : s) {
        if (c == kMaskOpen) c = '[';
        if (c == kMaskClose) c = ']';
        if (c == kMaskColon) c = ':';
    }
    return s;
}

bool EndsReference(const std::string& s, size_t close) {
    return close + 1 == s.size() || std::string_view("+-*/,)").find(s[close + 1]) != std::string_view::npos;
}

// The connection number before a channel name; "-1" (the logical signals) keeps its sign.
int32_t ConnectionOfName(std::string text) {
    std::string bare;
    for (const char c : text)
        if (std::string_view("[]+*/ ").find(c) == std::string_view::npos) bare += c;
    if (bare == "-1") return -1;
    std::string digits;
    for (const char c : bare)
        if (c != '-') digits += c;
    return SafeStrToInt(digits);
}


std::string ComparableLogicalName(std::string_view name) {
    return LowerAscii(TrimText(name));
}

std::string WithArgument(std::string text, const std::string& argument) {
    const size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

void ShowLogicalsBox(TOwnerWindow owner, const std::string& text, TMessageIcon icon) {
    ShowMessageBox(owner, MessageBoxText(LangSection::Message, kIniSystemInformation), text, icon);
}

// The names that more than one logical of the list carries, each once, in list order.
std::vector<std::string> NamesGivenTwice() {
    std::vector<std::string> seen, twice;
    for (int32_t n = 1; n <= LogicalSignalCount && static_cast<size_t>(n) < LogicalSignals.size(); ++n) {
        const std::string& name = LogicalSignals[static_cast<size_t>(n)].Name;
        const std::string comparable = ComparableLogicalName(name);
        if (std::find(seen.begin(), seen.end(), comparable) == seen.end()) {
            seen.push_back(comparable);
            continue;
        }
        bool listed = false;
        for (const std::string& t : twice) listed = listed || ComparableLogicalName(t) == comparable;
        if (!listed) twice.push_back(name);
    }
    return twice;
}

// Tells once about the names an older Logicals.ini holds twice: again only when they change.
void ReportNamesGivenTwice() {
    static std::string reported;
    std::string names;
    for (const std::string& name : NamesGivenTwice()) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    if (names == reported) return;
    reported = names;
    if (!names.empty())
        ShowLogicalsBox(0, WithArgument(MessageBoxText(LangSection::Label, kNameTwiceKey), names),
                        TMessageIcon::Warning);
}

// The file holds the list the program shows: the same logicals in the same places.
bool FileHoldsTheList(const TLogicalsIniText& file) {
    if (file.Count() != LogicalSignalCount) return false;
    if (file.Count() > 0 && static_cast<size_t>(file.Count()) >= LogicalSignals.size()) return false;
    for (int32_t n = 1; n <= file.Count(); ++n)
        if (file.Name(n) != LogicalSignals[static_cast<size_t>(n)].Name) return false;
    return true;
}

// The file does not hold the list shown (changed since it was read, or logicals imported into memory
// only): nothing is written, the list is read again and the user told.
void ReportChangedFile(TOwnerWindow owner) {
    ReloadLogicalsIni();
    ShowLogicalsBox(owner, MessageBoxText(LangSection::Label, kFileChangedKey), TMessageIcon::Warning);
}

// The keys written with their values: all 43 into a new section; into a section written again, those not
// kept, and none of the table and code fields after "DataFileNo" (no caller edits them: they stay as the
// section holds them).
TLogicalKeyValues KeyValuesOf(const TLogicalIniValues& values, const TLogicalKeptKeys& kept, bool again) {
    TLogicalKeyValues keys;
    for (size_t k = 0; k < kLogicalIniKeys.size(); ++k) {
        const bool editable = k < values.size();
        if (again && (!editable || kept[k])) continue;
        keys.emplace_back(kLogicalIniKeys[k], editable ? values[k] : std::string());
    }
    return keys;
}

}  // namespace

std::string FormatFixed3(double value) {
    return SingleFixedText(value, 3);
}

std::string LogicalsIniPath() {
    return ProgramFolder() + "/Logicals.ini";
}

bool IsAllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string NormalizeLogicalExpr(std::string_view expression) {
    std::string s = MaskChannelNames(std::string(expression));
    for (int pass = 0; pass < 6; ++pass) {
        for (const auto& [from, to] :
             std::initializer_list<std::pair<std::string_view, std::string_view>>{{", ", ","},
                                                                                  {" ,", ","},
                                                                                  {" )", ")"},
                                                                                  {") ", ")"},
                                                                                  {"] +", "]+"},
                                                                                  {"+ [", "+["},
                                                                                  {"] -", "]-"},
                                                                                  {"- [", "-["},
                                                                                  {"] *", "]*"},
                                                                                  {"* [", "*["},
                                                                                  {"] /", "]/"},
                                                                                  {"/ [", "/["}})
            s = IniReplaceAll(std::move(s), from, to);
    }
    size_t colon = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ':' && i >= 1) colon = i;
        if (s[i] != ']' || colon == std::string::npos || !EndsReference(s, i)) continue;
        const size_t open = s.rfind('[', colon);
        const size_t from = open == std::string::npos ? 0 : open + 1;
        const std::string name = Unmask(s.substr(colon + 1, i - colon - 1));
        // A number written with blanks around it ("[ -1 : 3 ]") is that number, not a name.
        const std::string bareNumber = TrimText(name);
        if (IsAllDigits(bareNumber)) {
            s.replace(colon + 1, i - colon - 1, bareNumber);
            i = colon + bareNumber.size() + 1;  // its "]"
            continue;
        }
        const int32_t connection = ConnectionOfName(s.substr(from, colon - from));
        const std::string number = std::to_string(FindChannelByName(0, connection, name));
        s.replace(colon + 1, i - colon - 1, number);
        i = colon + number.size();  // the scan goes on after the inserted number
        colon = std::string::npos;
    }
    return s;
}

// The file is read through its line document rather than through the profile reader: expressions may
// be far longer than a profile value, a section name may hold brackets itself ("[a[1]]" names "a[1]"),
// every section line opens a signal of its own and a key given twice takes its later value. The list is
// rebuilt under the curve data lock: the live evaluation reads it on its own thread. A name after "[-1:"
// finds the logicals read before it.
void LoadLogicalsIni() {
    const TLogicalsIniText file(LogicalsIniPath());
    {
        const TCurveDataLock lock = LockCurveData();
        LogicalSignals.clear();
        LogicalSignalCount = 0;
        const auto& readers = KeyReaders();
        for (int32_t n = 1; n <= file.Count(); ++n) {
            if (LogicalSignals.size() <= static_cast<size_t>(n))
                LogicalSignals.resize(static_cast<size_t>(n) + kLogicalGrowth);
            LogicalSignalCount = n;
            TLogical& logical = LogicalSignals[static_cast<size_t>(n)];
            logical = TLogical{};
            logical.Name = file.Name(n);
            const std::vector<std::string>& lines = file.Lines(n);
            for (size_t k = 1; k < lines.size(); ++k) {
                const std::string line = TrimText(lines[k]);
                if (line.size() < 2) continue;
                const size_t equals = line.find('=');
                const auto reader = readers.find(LowerAscii(TrimText(line.substr(0, equals))));
                if (reader == readers.end()) continue;
                reader->second(logical,
                               equals == std::string::npos ? std::string() : TrimText(line.substr(equals + 1)));
            }
        }
    }
    ReportNamesGivenTwice();
}

void ReloadLogicalsIni() {
    LoadLogicalsIni();
    BindLogicalCurves();
}

std::string GetLogicalExpr(int32_t n) {
    if (LogicalSignals.empty()) LoadLogicalsIni();
    if (n < 0 || static_cast<size_t>(n) >= LogicalSignals.size()) return "0";
    return LogicalSignals[static_cast<size_t>(n)].Expression;
}

std::string ExpandLogicalRefs(std::string_view expression) {
    std::string work(expression);
    if (LogicalSignals.empty() && work.find("[-1:") != std::string::npos) LoadLogicalsIni();
    while (work.find("[-1:") != std::string::npos) {
        const std::string ref = FindLogicalRef(work);
        if (ref.empty()) return {};  // "[-1:" without "]": nothing could ever replace it
        const int32_t n = SafeStrToInt(ref.substr(4, ref.size() - 5));
        // A reference to a logical that does not exist (one that was deleted) names nothing: an error,
        // never a value.
        if (n < 1 || n > LogicalSignalCount) return {};
        work = RemoveBlanksLower(
            IniReplaceAll(std::move(work), ref, "(" + RemoveBlanksLower(GetLogicalExpr(n)) + ")"));
        if (work.size() > kMaxExpandedLength) return {};
    }
    return CheckExpressionSyntax(work) ? work : std::string();
}

int32_t WriteLogicalToIni(TOwnerWindow owner, int32_t at, const std::string& name,
                          const TLogicalIniValues& values, const TLogicalKeptKeys& kept) {
    if (name.empty()) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kIniSystemInformation),
                       MessageBoxText(LangSection::Message, kInputSignalName), TMessageIcon::Information);
        return 0;
    }
    TLogicalsIniText file(LogicalsIniPath());
    if (at != 0) {
        const bool shown = at >= 1 && at <= LogicalSignalCount && static_cast<size_t>(at) < LogicalSignals.size();
        if (!shown || file.Name(at) != LogicalSignals[static_cast<size_t>(at)].Name) {
            ReportChangedFile(owner);
            return 0;
        }
    }
    // The loaded logical saved under its own name keeps that name as the file holds it, brackets included
    // (its curves and templates know it by that name); a new section has its brackets made round.
    const bool ownName = at != 0 && ComparableLogicalName(file.Name(at)) == ComparableLogicalName(name);
    std::string section = name;
    if (!ownName) {
        std::replace(section.begin(), section.end(), '[', '(');
        std::replace(section.begin(), section.end(), ']', ')');
    }
    // Two logicals of one name could not be told apart: a name new to this logical must be free (a logical
    // that already shares its name with another, in an older file, keeps it).
    const bool newName =
        !ownName && (at == 0 || ComparableLogicalName(file.Name(at)) != ComparableLogicalName(section));
    for (int32_t n = 1; newName && n <= file.Count(); ++n)
        if (ComparableLogicalName(file.Name(n)) == ComparableLogicalName(section)) {
            ShowLogicalsBox(owner, WithArgument(MessageBoxText(LangSection::Label, kNameInUseKey), file.Name(n)),
                            TMessageIcon::Warning);
            return 0;
        }
    if (at == 0)
        at = file.Append(section, KeyValuesOf(values, kept, false));
    else
        file.SetSection(at, section, KeyValuesOf(values, kept, true));
    std::string error;
    if (!file.Save(&error)) {
        ShowLogicalsBox(owner, error, TMessageIcon::Error);
        return 0;
    }
    return at;
}

bool MoveLogicals(TOwnerWindow owner, const TLogicalMoves& moves) {
    TLogicalsIniText file(LogicalsIniPath());
    if (!FileHoldsTheList(file) || moves.NewNumber.size() != static_cast<size_t>(file.Count()) + 1) {
        ReportChangedFile(owner);
        return false;
    }
    file.Apply(moves);
    std::string error;
    if (!file.Save(&error)) {
        ShowLogicalsBox(owner, error, TMessageIcon::Error);
        return false;
    }
    RenumberLogicals(moves);
    return true;
}

bool DeleteLogical(TOwnerWindow owner, int32_t n, const std::string& name) {
    if (n < 1 || n > LogicalSignalCount || static_cast<size_t>(n) >= LogicalSignals.size() ||
        LogicalSignals[static_cast<size_t>(n)].Name != name) {
        ReportChangedFile(owner);
        return false;
    }
    return MoveLogicals(owner, LogicalDeletion(LogicalSignalCount, n));
}

TLogicalIniValues LogicalToIniValues(const TLogical& l) {
    auto d = [](auto v) { return std::to_string(v); };
    return {l.Expression,
            l.Note,
            l.Unit,
            l.Style,
            d(unsigned(l.Len)),
            l.Group,
            d(unsigned(l.GFlag)),
            FormatFixed3(l.TBase),
            l.Alarm,
            FormatFixed3(l.Max),
            FormatFixed3(l.HH),
            FormatFixed3(l.HI),
            FormatFixed3(l.LO),
            FormatFixed3(l.LL),
            FormatFixed3(l.Min),
            l.Opr,
            l.FFS,
            d(unsigned(l.Area)),
            d(l.jPort),
            d(l.jCH),
            CompareOpToText(l.jOp),
            FormatFixed3(l.jValue),
            d(l.vPort),
            d(l.vCH),
            d(l.tPort),
            d(l.tCH),
            d(l.Reverse),
            d(unsigned(l.Syn)),
            FormatFixed3(l.SHead),
            FormatFixed3(l.STail),
            FormatFixed3(l.MHead),
            FormatFixed3(l.MTail),
            d(int(l.Dec)),
            d(l.DataFileNo)};
}

bool ExportLogicalsIni(const std::string& fileName, std::string* errorText) {
    // Nothing may have asked for a logical signal yet this run: the list is then still to be read.
    if (LogicalSignals.empty()) LoadLogicalsIni();
    // Each logical goes to a section of its own: the k-th logical of a name to the file's k-th section of
    // that name, so that two logicals of one name never end up in one section.
    TLogicalsIniText file(fileName);
    std::vector<std::string> written;
    std::string refused;
    for (int32_t n = 1; n <= LogicalSignalCount && static_cast<size_t>(n) < LogicalSignals.size(); ++n) {
        const TLogical& logical = LogicalSignals[static_cast<size_t>(n)];
        std::string section = TrimText(logical.Name);
        if (section.empty()) section = std::to_string(n);
        const std::string comparable = ComparableLogicalName(section);
        written.push_back(comparable);
        const auto earlier = std::count(written.begin(), written.end(), comparable);
        int32_t at = 0;
        for (int32_t s = 1, seen = 0; s <= file.Count() && at == 0; ++s)
            if (ComparableLogicalName(file.Name(s)) == comparable && ++seen == earlier) at = s;
        TLogicalKeyValues keys = KeyValuesOf(LogicalToIniValues(logical), {}, false);
        keys.resize(kLogicalValueKeys);
        // A value a line cannot hold is left out; the others are written all the same.
        std::erase_if(keys, [&](const auto& key) {
            const bool breaks = key.second.find_first_of("\r\n") != std::string::npos;
            if (breaks && refused.empty()) refused = FileRoadText(kLineBreakNotStoredKey, {ShownFileName(fileName)});
            return breaks;
        });
        if (at == 0)
            file.Append(section, keys);
        else
            file.SetSection(at, section, keys);
    }
    // Written even when it holds no signal, so that the chosen file is there afterwards.
    if (!file.Save(errorText)) return false;
    if (!refused.empty() && errorText != nullptr) *errorText = refused;
    return refused.empty();
}

bool ExportLogicalsCommand(TOwnerWindow owner, std::string fileName) {
    bool expected = false;
    if (!CurveLoadBusy.compare_exchange_strong(expected, true)) return false;
    if (LowerAscii(fileName).size() < 4 || LowerAscii(fileName).substr(fileName.size() - 4) != ".ini")
        fileName += ".ini";
    std::string error;
    const bool written = ExportLogicalsIni(fileName, &error);
    CurveLoadBusy = false;
    if (!written)
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kIniSystemInformation), error,
                       TMessageIcon::Error);
    return written;
}

}  // namespace qor
