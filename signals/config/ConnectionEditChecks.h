#pragma once
// What the connection editor checks before it confirms: number and address fields that hold what their
// stored fields can keep, a connection number that no other connection of the table uses, and the note that
// the time base typed will not be the one stored (connections of enabled kinds all run at the common base
// period).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/NumberFieldChecks.h"
#include "model/Systems.h"
#include "signals/config/ConnectionEditModel.h"

namespace qor {

// The connection table an edit works on; EditedIndex is the edited connection (0 for a new one).
struct TConnectionTable {
    const std::vector<TConnection>* Table = nullptr;
    int Count = 0;
    int EditedIndex = 0;
};

// The label the dialog shows for a field (the message names the field by it).
using TConnectionFieldLabel = std::function<std::string(std::string TConnectionFields::*)>;

// A number or address field of the editor and its rule.
struct TConnectionNumberField {
    std::string TConnectionFields::*Field;
    TNumberRule Rule;
};
// The number and address fields of a connection of the kind, in the order of the dialog: every field the
// kind uses whose text the connection line stores as a number or an address, with the rule of the meaning
// the kind gives it (the server address field of the USB HID kind holds a hexadecimal vendor id).
std::vector<TConnectionNumberField> ConnectionNumberFields(int kind);
// The rule of one field (for its hint), the one of the meaning most kinds give it; the whole-number rule
// 0..0 for a field without one.
TNumberRule ConnectionFieldRule(std::string TConnectionFields::*field);
// The connection kind typed (the kind list's number), as its rule reads it.
int TypedConnectionKind(const TConnectionFields& fields);

// The text that Enter leaves in a field: the connection number in its normal form (NormalizePortText)
// where its rule accepts the text; any other text as typed.
std::string ConnectionEnterText(std::string TConnectionFields::*field, const std::string& text);

// The first field that cannot be stored and its message; no field when every one holds. With `shown`, a
// field left as the dialog showed it is not checked (a value the file held is kept as it stands), unless
// the kind typed gives it another rule than the kind shown.
struct TConnectionFieldRefusal {
    std::string TConnectionFields::*Field = nullptr;
    std::string Message;
};
TConnectionFieldRefusal ConnectionFieldRefusal(const TConnectionFields& fields,
                                               const TConnectionFieldLabel& label,
                                               const TConnectionFields* shown = nullptr);

// The connection number the line will carry.
int32_t ConfirmedConnectionNumber(const TConnectionFields& fields);

// The message for a number that another connection of the table uses (naming it and a free number);
// empty when the number is free.
std::string ConnectionNumberRefusal(const TConnectionFields& fields, const TConnectionTable& table);

// The lowest number from `from` up that no connection of the table uses (the edited one aside).
int32_t NextFreeConnectionNumber(const TConnectionTable& table, int32_t from);

// What Ok says about the time base: empty when the typed period is stored as it stands and no other
// connection changes; otherwise that the common base period replaces it, or that it becomes the common
// base period of every other connection of an enabled kind.
std::string PeriodReplacementNote(const TConnectionFields& fields, const TConnectionTable& table);

}  // namespace qor
