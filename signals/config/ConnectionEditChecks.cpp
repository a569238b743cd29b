#include "signals/config/ConnectionEditChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datasources/MessageBoxHook.h"
#include "model/ConfigCsv.h"
#include "model/SafeParse.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"
#include "signals/config/NumberFieldChecks.h"

namespace qor {

namespace {

using TField = std::string TConnectionFields::*;
using F = TConnectionFields;

constexpr double kMaxConnectionNumber = 2048000000;  // the configuration reader refuses larger numbers
constexpr double kMaxKind = 99;
constexpr double kMaxByte = 255;
constexpr double kMaxDbNumber = 65535;
constexpr int kUsbHidKind = 69;  // its server address field holds the vendor id

TNumberRule connectionNumberRule() {
    TNumberRule rule = WholeRule(0, kMaxConnectionNumber);
    rule.Hex = true;
    return rule;
}

TNumberRule hostRule() {
    TNumberRule rule = Optional(AddressRule());
    rule.DashSuffix = true;
    return rule;
}

// Every field with a rule, in the order of the dialog.
const std::vector<TConnectionNumberField>& allNumberFields() {
    static const std::vector<TConnectionNumberField> fields = {
        {&F::Port, connectionNumberRule()},
        {&F::Channels, WholeRule(1, kMaxEditorChannels)},
        {&F::TimeBase, RealRule(kMinEditorPeriodMs, kMaxEditorPeriodMs)},
        {&F::PlcIp, hostRule()},
        {&F::Kind, WholeRule(0, kMaxKind)},
        {&F::ServerIp, hostRule()},
        {&F::AccessPath, Optional(AddressRule())},
        {&F::RetransmitIp, Optional(AddressRule())},
        {&F::GotoIp, Optional(AddressRule())},
        {&F::RetransmitInterval, Optional(WholeRule(0, kMaxByte))},
        {&F::MpiAddress, Optional(WholeRule(0, kMaxByte))},
        {&F::Db, Optional(WholeRule(0, kMaxDbNumber))},
        {&F::StationAddress, Optional(WholeRule(0, kMaxByte))},
    };
    return fields;
}

bool usesBasePeriod(int kind) {
    return kind >= 0 && kind < kConnectionKindTableSize && ConnectionTypeEnabled[static_cast<size_t>(kind)];
}

std::string periodText(double periodMs) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", periodMs);
    return text;
}

// The connections of the table other than the edited one.
template <typename Visit>
void forOthers(const TConnectionTable& table, Visit visit) {
    if (table.Table == nullptr) return;
    const int last = std::min<int>(table.Count, static_cast<int>(table.Table->size()) - 1);
    for (int k = 1; k <= last; ++k)
        if (k != table.EditedIndex) visit((*table.Table)[static_cast<size_t>(k)]);
}

}  // namespace

std::vector<TConnectionNumberField> ConnectionNumberFields(int kind) {
    const TConnectionKindView view = ConnectionKindView(kind);
    std::vector<TConnectionNumberField> fields;
    for (const TConnectionNumberField& field : allNumberFields()) {
        // A field the kind does not use keeps what it holds; the USB HID kind's server field is an id.
        if (field.Field == &F::PlcIp && !view.PlcIp) continue;
        if (field.Field == &F::AccessPath && !(view.AccessPath && view.AccessPathIsAddress)) continue;
        if (field.Field == &F::ServerIp && kind == kUsbHidKind) continue;
        fields.push_back(field);
    }
    return fields;
}

TNumberRule ConnectionFieldRule(TField field) {
    for (const TConnectionNumberField& entry : allNumberFields())
        if (entry.Field == field) return entry.Rule;
    return {};
}

std::string ConnectionEnterText(TField field, const std::string& text) {
    return field == &F::Port ? EnterFieldText(text, NormalizePortText(text), ConnectionFieldRule(field))
                             : text;
}

TConnectionFieldRefusal ConnectionFieldRefusal(const TConnectionFields& fields,
                                               const TConnectionFieldLabel& label,
                                               const TConnectionFields* shown) {
    const auto kindOf = [](const TConnectionFields& f) { return SafeStrToInt(TrimText(f.Kind)); };
    const std::vector<TConnectionNumberField> shownFields =
        shown != nullptr ? ConnectionNumberFields(kindOf(*shown)) : std::vector<TConnectionNumberField>();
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
    return SafeStrToInt(NormalizePortText(fields.Port));
}

std::string ConnectionNumberRefusal(const TConnectionFields& fields, const TConnectionTable& table) {
    const int32_t number = ConfirmedConnectionNumber(fields);
    const TConnection* user = nullptr;
    forOthers(table, [&](const TConnection& other) {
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
    int32_t number = std::max(from, 0);
    for (const int32_t taken : used)
        if (taken == number && number < static_cast<int32_t>(kMaxConnectionNumber)) ++number;
    return number;
}

std::string PeriodReplacementNote(const TConnectionFields& fields, const TConnectionTable& table) {
    double typed = 0;
    if (!StrictStrToDouble(TrimText(fields.TimeBase), typed) || !usesBasePeriod(SafeStrToInt(fields.Kind)))
        return {};
    double others = MaxBasePeriodMs;
    bool anyOther = false;
    forOthers(table, [&](const TConnection& other) {
        if (!usesBasePeriod(other.Kind)) return;
        anyOther = true;
        others = std::min(others, other.PeriodMs);
    });
    const double base = std::clamp(std::min(others, typed), MinBasePeriodMs, MaxBasePeriodMs);
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    };
    if (!same(base, typed))
        return FillTextArgs(MessageBoxText(LangSection::Label, kTextPeriodReplaced),
                            {periodText(typed), periodText(base)});
    if (anyOther && !same(others, typed))
        return FillTextArgs(MessageBoxText(LangSection::Label, kTextPeriodBecomesBase),
                            {periodText(typed), periodText(others)});
    return {};
}

}  // namespace qor
