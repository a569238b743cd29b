/*
 * Decides which texts of the connection editor can be stored, and words the refusals and notes
 * shown for the rest. One table pairs each number or address field with a rule and a test of the
 * connection kind. ConnectionNumberFields filters that table by kind, and ConnectionFieldRefusal
 * walks the result until a field fails. The connection number and the time base are instead
 * compared with the other connections, which forOthers visits. The functions here read the fields
 * and the table without changing them; ConStrCalc writes the line.
 */
#include "signals/config/ConnectionEditChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datasources/MessageBoxHook.h"
#include "model/ConfigCsv.h"
#include "model/ConnectionNumberBound.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

using TField = std::string TConnectionFields::*;
using F = TConnectionFields;

constexpr double kMaxKind = 99;
constexpr double kMaxByte = 255;
constexpr double kMaxWord = 65535;
// The limits are doubles because a 32-bit signed int could not hold this one. The base address
// 0xFC200000, for instance, is 4229955584, well beyond 2147483647.
constexpr double kMaxDword = 4294967295.0;
constexpr double kMaxModbusRegister = 65536;  // register address 65535 written from 1, as "%MW65536"
constexpr double kMaxBaudRate = 999999999;    // the nine characters the field keeps
constexpr int kPciKind = 60;
constexpr int kTcnetKind = 61;
constexpr int kUsbHidKind = 69;  // its server address and OPC server fields hold the vendor and product id
// The characters the connection line keeps of the text fields that hold a number.
constexpr size_t kHostChars = 23, kMacChars = 17, kBaudChars = 9, kModbusStartChars = 9, kOpcChars = 80;

TNumberRule connectionNumberRule() {
    TNumberRule rule = WholeRule(0, kMaxConnectionNumber);
    rule.Hex = true;
    return rule;
}

TNumberRule hostRule() {
    TNumberRule rule = Optional(AddressRule());
    rule.DashSuffix = true;
    rule.MaxChars = kHostChars;
    return rule;
}

TNumberRule kept(TNumberRule rule, size_t chars) {
    rule.MaxChars = chars;
    return rule;
}

// A memory address or length, in decimal or "0x" hexadecimal as the examples beside the fields show.
TNumberRule memoryRule(double min) {
    TNumberRule rule = kept(WholeRule(min, kMaxDword), kMacChars);
    rule.Hex = true;
    return rule;
}

// A USB id: a word written in hexadecimal digits, "0x" or not.
TNumberRule usbIdRule(size_t chars) {
    TNumberRule rule = kept(WholeRule(0, kMaxWord), chars);
    rule.HexDigits = true;
    return rule;
}

TNumberRule modbusStartRule() {
    TNumberRule rule = kept(WholeRule(1, kMaxModbusRegister), kModbusStartChars);
    rule.Prefixes = {"%M", "%I", "%MW", "%IW"};
    return rule;
}

bool anyKind(int, const TConnectionKindView&) {
    return true;
}

template <int Kind>
bool kindIs(int kind, const TConnectionKindView&) {
    return kind == Kind;
}

// A kind whose baud-rate list offers plain numbers (the serial kinds) keeps a rate in the field.
bool serialBaudRate(int, const TConnectionKindView& view) {
    // Only the first item is looked at, so a list has to be plain numbers throughout or carry
    // units throughout. Kind 4 starts with "50" and gets the number rule; kind 41 starts with "10k
    // bps" and kind 58 with "1000ms", so neither does. The empty test must come before front().
    return view.BaudRate && !view.BaudItems.empty() &&
           view.BaudItems.front().find_first_not_of("0123456789") == std::string::npos;
}

// A field, its rule and the kinds it applies to. A field whose meaning follows the kind is listed once for
// each meaning; a field a kind does not use keeps what it holds.
struct TKindFieldRule {
    TField Field;
    TNumberRule Rule;
    bool (*Uses)(int kind, const TConnectionKindView& view);
};

// Every field with a rule, in the order of the dialog.
const std::vector<TKindFieldRule>& allNumberFields() {
    // Built on the first call. The entries may hold functions that take a view, but building them
    // must not call ConnectionKindView: it calls ConnectionFieldRule, which would enter this
    // initialisation again while it is still running.
    static const std::vector<TKindFieldRule> fields = {
        {&F::Port, connectionNumberRule(), anyKind},
        {&F::Channels, WholeRule(1, kMaxEditorChannels), anyKind},
        {&F::TimeBase, RealRule(kMinEditorPeriodMs, kMaxEditorPeriodMs), anyKind},
        {&F::PlcIp, hostRule(), [](int, const TConnectionKindView& view) { return view.PlcIp; }},
        {&F::PlcMac, memoryRule(0), kindIs<kPciKind>},
        {&F::PlcMac, kept(WholeRule(0, 1), kMacChars), kindIs<kTcnetKind>},
        {&F::AccessPath, memoryRule(1), kindIs<kPciKind>},
        {&F::AccessPath, memoryRule(1), kindIs<kTcnetKind>},
        {&F::AccessPath, kept(Optional(AddressRule()), kMacChars),
         [](int, const TConnectionKindView& view) { return view.AccessPath && view.AccessPathIsAddress; }},
        {&F::Kind, WholeRule(0, kMaxKind), anyKind},
        {&F::ServerIp, hostRule(), [](int kind, const TConnectionKindView&) { return kind != kUsbHidKind; }},
        {&F::ServerIp, usbIdRule(kHostChars), kindIs<kUsbHidKind>},
        {&F::OpcServer, usbIdRule(kOpcChars), kindIs<kUsbHidKind>},
        {&F::RetransmitIp, Optional(AddressRule()), anyKind},
        {&F::GotoIp, Optional(AddressRule()), anyKind},
        {&F::RetransmitInterval, Optional(WholeRule(0, kMaxByte)), anyKind},
        {&F::MpiAddress, Optional(WholeRule(0, kMaxByte)), anyKind},
        {&F::Db, Optional(WholeRule(0, kMaxWord)), anyKind},
        {&F::ModbusStart, modbusStartRule(),
         [](int, const TConnectionKindView& view) { return view.Modbus; }},
        {&F::BaudRate, kept(WholeRule(1, kMaxBaudRate), kBaudChars), serialBaudRate},
        {&F::StationAddress, Optional(WholeRule(0, kMaxByte)), anyKind},
    };
    return fields;
}

bool usesBasePeriod(int kind) {
    // The range test guards the index, since a typed kind can lie outside the table of enabled
    // kinds. Such a kind counts as not using the common base period.
    return kind >= 0 && kind < kConnectionKindTableSize && ConnectionTypeEnabled[static_cast<size_t>(kind)];
}

std::string periodText(double periodMs) {
    char text[64];
    // %g keeps six significant digits and drops trailing zeros, so 10.0 reads "10" and 0.0625
    // stays "0.0625".
    std::snprintf(text, sizeof text, "%g", periodMs);
    return text;
}

// The connections of the table other than the edited one.
template <typename Visit>
void forOthers(const TConnectionTable& table, Visit visit) {
    if (table.Table == nullptr) return;
    // Connections sit at 1 to Count and slot 0 is passed over, so EditedIndex 0 excludes none of
    // them. The smaller of Count and size - 1 wins: a vector of 5 with Count 3 visits 1 to 3, and
    // an empty vector gives -1 and visits nothing.
    const int last = std::min<int>(table.Count, static_cast<int>(table.Table->size()) - 1);
    for (int k = 1; k <= last; ++k)
        if (k != table.EditedIndex) visit((*table.Table)[static_cast<size_t>(k)]);
}

}  // namespace

// One field can have several entries, and the tests let through the one that fits the kind. Kinds
// 8 and 40 both mark the access path as an address, but only 40 enables that control, so only 40
// has it checked here.
std::vector<TConnectionNumberField> ConnectionNumberFields(int kind) {
    const TConnectionKindView view = ConnectionKindView(kind);
    std::vector<TConnectionNumberField> fields;
    for (const TKindFieldRule& entry : allNumberFields())
        if (entry.Uses(kind, view)) fields.push_back({entry.Field, entry.Rule});
    return fields;
}

// Returns the first entry for the field without asking the kind, so the order of entries that
// share a field matters. ServerIp gives the host rule because that entry stands before the USB id
// one. Where the kind is known, ConnectionNumberFields gives the exact rule.
TNumberRule ConnectionFieldRule(TField field) {
    for (const TKindFieldRule& entry : allNumberFields())
        if (entry.Field == field) return entry.Rule;
    return {};
}

int TypedConnectionKind(const TConnectionFields& fields) {
    return static_cast<int>(TypedNumber(fields.Kind, ConnectionFieldRule(&F::Kind)));
}

std::string ConnectionEnterText(TField field, const std::string& text) {
    return field == &F::Port ? EnterFieldText(text, NormalizePortText(text), ConnectionFieldRule(field))
                             : text;
}

TConnectionFieldRefusal ConnectionFieldRefusal(const TConnectionFields& fields,
                                               const TConnectionFieldLabel& label,
                                               const TConnectionFields* shown) {
    const auto kindOf = [](const TConnectionFields& f) { return TypedConnectionKind(f); };
    const std::vector<TConnectionNumberField> shownFields =
        shown != nullptr ? ConnectionNumberFields(kindOf(*shown)) : std::vector<TConnectionNumberField>();
    // True when the kind shown already had this field under an equal rule. Going from kind 60 to
    // 61 changes the PlcMac rule from a memory address to 0..1, so it is false there, while
    // AccessPath has the same rule in both and it is true.
    const auto shownWith = [&shownFields](const TConnectionNumberField& entry) {
        return std::any_of(shownFields.begin(), shownFields.end(), [&entry](const TConnectionNumberField& s) {
            return s.Field == entry.Field && s.Rule == entry.Rule;
        });
    };
    for (const TConnectionNumberField& entry : ConnectionNumberFields(kindOf(fields))) {
        const std::string& text = fields.*entry.Field;
        std::string message = shown != nullptr
                                  ? ChangedFieldRefusal(label(entry.Field), text, shown->*entry.Field,
                                                        entry.Rule, shownWith(entry))
                                  : NumberFieldRefusal(label(entry.Field), text, entry.Rule);
        if (!message.empty()) return {entry.Field, std::move(message)};
    }
    return {};
}

int32_t ConfirmedConnectionNumber(const TConnectionFields& fields) {
    return static_cast<int32_t>(TypedNumber(fields.Port, ConnectionFieldRule(&F::Port)));
}

std::string ConnectionNumberRefusal(const TConnectionFields& fields, const TConnectionTable& table) {
    const int32_t number = ConfirmedConnectionNumber(fields);
    const TConnection* user = nullptr;
    forOthers(table, [&](const TConnection& other) {
        // Keeps the first connection found, so the message names the lowest table index when
        // several share the number. The pointer refers to the table's own element and stays valid
        // while the table is unchanged.
        if (user == nullptr && other.Number == number) user = &other;
    });
    if (user == nullptr) return {};
    return FillTextArgs(MessageBoxText(LangSection::Label, kTextNumberInUse),
                        {std::to_string(number), FormatConnectionRef(*user),
                         std::to_string(NextFreeConnectionNumber(table, number))});
}

int32_t NextFreeConnectionNumber(const TConnectionTable& table, int32_t from) {
    std::vector<int32_t> used;
    forOthers(table, [&](const TConnection& other) { used.push_back(other.Number); });
    std::sort(used.begin(), used.end());
    // One pass is enough because the numbers are sorted: with 3, 4 and 6 in use and a start at 3,
    // the number moves to 4, then 5, and 6 no longer matches. Duplicates do no harm, as the second
    // 3 no longer equals the number.
    int32_t number = std::max(from, 0);
    for (const int32_t taken : used)
        if (taken == number && number < static_cast<int32_t>(kMaxConnectionNumber)) ++number;
    return number;
}

std::string PeriodReplacementNote(const TConnectionFields& fields, const TConnectionTable& table) {
    double typed = 0;
    if (!StrictStrToDouble(TrimText(fields.TimeBase), typed) || !usesBasePeriod(TypedConnectionKind(fields)))
        return {};
    double others = MaxBasePeriodMs;
    bool anyOther = false;
    forOthers(table, [&](const TConnection& other) {
        if (!usesBasePeriod(other.Kind)) return;
        anyOther = true;
        others = std::min(others, other.PeriodMs);
    });
    // The base is the shortest period in use, held within the limits. If the others run at 10 ms
    // and the limits don't interfere, typing 20 gives 10 and the first note, typing 5 gives 5 and
    // the second, and typing 10 gives none.
    const double base = std::clamp(std::min(others, typed), MinBasePeriodMs, MaxBasePeriodMs);
    const auto same = [](double a, double b) {
        // The tolerance is relative above 1 and absolute below it: 1e-6 at 1000 ms, 1e-9 at 0.05
        // ms. It keeps rounding in the stored periods from raising a note.
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    };
    if (!same(base, typed))
        return FillTextArgs(MessageBoxText(LangSection::Label, kTextPeriodReplaced),
                            {periodText(typed), periodText(base)});
    // Without anyOther, a lone connection would be compared with the starting value
    // MaxBasePeriodMs and get a note about connections that don't exist.
    if (anyOther && !same(others, typed))
        return FillTextArgs(MessageBoxText(LangSection::Label, kTextPeriodBecomesBase),
                            {periodText(typed), periodText(others)});
    return {};
}

}  // namespace qor
