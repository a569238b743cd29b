#include "signals/config/ConnectionEditChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>

#include "datasources/MessageBoxHook.h"
#include "model/ConfigCsv.h"
#include "model/SafeParse.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"
#include "signals/config/NumberFieldChecks.h"

namespace qor {

namespace {

using TField = std::string TConnectionFields::*;

struct TFieldRule {
    TField Field;
    TNumberRule Rule;
};

constexpr int32_t kMaxConnectionNumber = std::numeric_limits<int32_t>::max();
constexpr int kMaxKind = 99;
constexpr double kMaxOctet = 255;
constexpr double kMaxDbNumber = 65535;

// The number fields in the order of the dialog; each as the record stores it.
const std::vector<TFieldRule>& numberFields() {
    static const std::vector<TFieldRule> fields = {
        {&TConnectionFields::Channels, {1, kMaxEditorChannels, true, false}},
        {&TConnectionFields::TimeBase, {kMinEditorPeriodMs, kMaxEditorPeriodMs, false, false}},
        {&TConnectionFields::Kind, {0, kMaxKind, true, false}},
        {&TConnectionFields::Db, {0, kMaxDbNumber, true, true}},
        {&TConnectionFields::MpiAddress, {0, kMaxOctet, true, true}},
        {&TConnectionFields::StationAddress, {0, kMaxOctet, true, true}},
        {&TConnectionFields::RetransmitInterval, {0, kMaxOctet, true, true}},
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

TConnectionFieldRefusal ConnectionFieldRefusal(const TConnectionFields& fields,
                                               const TConnectionFieldLabel& label) {
    // The number is confirmed by its magnitude; a "-" typed before it is dropped while typing.
    std::string port = TrimText(fields.Port);
    if (!port.empty() && port.front() == '-') port.erase(0, 1);
    std::string message =
        NumberFieldRefusal(label(&TConnectionFields::Port), port, {0, kMaxConnectionNumber, true});
    if (!message.empty()) return {&TConnectionFields::Port, message};
    for (const TFieldRule& rule : numberFields()) {
        message = NumberFieldRefusal(label(rule.Field), fields.*rule.Field, rule.Rule);
        if (!message.empty()) return {rule.Field, message};
    }
    for (TField address : {&TConnectionFields::RetransmitIp, &TConnectionFields::GotoIp}) {
        message = Ipv4FieldRefusal(label(address), fields.*address);
        if (!message.empty()) return {address, message};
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
        if (taken == number && number < kMaxConnectionNumber) ++number;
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
