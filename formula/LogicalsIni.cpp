#include "formula/LogicalsIni.h"

#include <charconv>
#include <fstream>
#include <functional>
#include <unordered_map>

#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LogicalCurveBinding.h"
#include "formula/FormulaLanguage.h"
#include "model/ClientSettings.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

constexpr size_t kLogicalGrowth = 1000;
constexpr size_t kStyleLength = 7;
constexpr size_t kGroupLength = 16;
constexpr int kIniSystemInformation = 0;  // Message 0
constexpr int kInputSignalName = 2;       // Message 2 "Please input the logic signal name!"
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
        if (std::string_view("[]+*/").find(c) == std::string_view::npos) bare += c;
    if (bare == "-1") return -1;
    std::string digits;
    for (const char c : bare)
        if (c != '-') digits += c;
    return SafeStrToInt(digits);
}

}  // namespace

std::string FormatFixed3(double value) {
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.000");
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
        if (IsAllDigits(name)) continue;
        const int32_t connection = ConnectionOfName(s.substr(from, colon - from));
        const std::string number = std::to_string(FindChannelByName(0, connection, name));
        s.replace(colon + 1, i - colon - 1, number);
        i = colon + number.size();  // the scan goes on after the inserted number
        colon = std::string::npos;
    }
    return s;
}

// The file is read line by line rather than through the profile reader: expressions may be far longer
// than a profile value, a section name may hold brackets itself ("[a[1]]" names "a[1]"), every section
// line opens a signal of its own and a key given twice takes its later value.
void LoadLogicalsIni() {
    LogicalSignals.clear();
    LogicalSignalCount = 0;
    std::ifstream file(LogicalsIniPath(), std::ios::binary);
    if (!file) return;
    const auto& readers = KeyReaders();
    TLogical* logical = nullptr;
    for (std::string raw; std::getline(file, raw);) {
        const std::string line = TrimText(raw);
        if (line.size() < 2) continue;
        if (line.front() == '[') {
            const auto n = static_cast<size_t>(++LogicalSignalCount);
            if (LogicalSignals.size() <= n) LogicalSignals.resize(n + kLogicalGrowth);
            logical = &LogicalSignals[n];
            *logical = TLogical{};
            logical->Name = line.substr(1, line.size() - 2);
            continue;
        }
        if (logical == nullptr) continue;  // keys before the first section belong to no signal
        const size_t equals = line.find('=');
        const auto reader = readers.find(LowerAscii(TrimText(line.substr(0, equals))));
        if (reader == readers.end()) continue;
        reader->second(*logical,
                       equals == std::string::npos ? std::string() : TrimText(line.substr(equals + 1)));
    }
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
    while (work.find("[-1:") != std::string::npos) {
        const std::string ref = FindLogicalRef(work);
        if (ref.empty()) return {};  // "[-1:" without "]": nothing could ever replace it
        const int32_t n = SafeStrToInt(ref.substr(4, ref.size() - 5));
        work = RemoveBlanksLower(
            IniReplaceAll(std::move(work), ref, "(" + RemoveBlanksLower(GetLogicalExpr(n)) + ")"));
        if (work.size() > kMaxExpandedLength) return {};
    }
    return CheckExpressionSyntax(work) ? work : std::string();
}

bool WriteLogicalToIni(TOwnerWindow owner, const std::string& name, const TLogicalIniValues& values) {
    if (name.empty()) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kIniSystemInformation),
                       MessageBoxText(LangSection::Message, kInputSignalName), TMessageIcon::Information);
        return false;
    }
    std::string section = name;
    for (char& c : section) {
        if (c == '[') c = '(';
        if (c == ']') c = ')';
    }
    IniFile ini(LogicalsIniPath());
    for (size_t k = 0; k < kLogicalIniKeys.size(); ++k)
        ini.writeString(section, kLogicalIniKeys[k], k < values.size() ? values[k] : std::string());
    return ini.updateFile();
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
    IniFile ini(fileName);
    std::string refused;
    for (int32_t n = 1; n <= LogicalSignalCount && static_cast<size_t>(n) < LogicalSignals.size(); ++n) {
        const TLogical& logical = LogicalSignals[static_cast<size_t>(n)];
        std::string section = TrimText(logical.Name);
        if (section.empty()) section = std::to_string(n);
        const TLogicalIniValues values = LogicalToIniValues(logical);
        for (size_t k = 0; k < values.size(); ++k)
            if (!ini.writeString(section, kLogicalIniKeys[k], values[k]) && refused.empty())
                refused = ini.errorText();
    }
    // Written even when it holds no signal, so that the chosen file is there afterwards.
    const bool written = ini.writeFile() && refused.empty();
    if (!written && errorText != nullptr) *errorText = refused.empty() ? ini.errorText() : refused;
    return written;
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
