/*
 * Keeps the elements of a screen in one slot list per kind and creates new ones with their
 * starting values. A kind code is first translated to a list index through two parallel tables,
 * and the slot then selects the element within that list. The model owns the elements, so raw
 * pointers taken from it are valid only until their slot is emptied or the model goes away. A new
 * element gets its final id when it is added, not when it is made.
 */
#include "mimic/MimicElements.h"

#include <cstring>

namespace qor {

const std::array<const char*, kMimicListCount> kMimicListNames = {
    "LabelA",        "BevelA",        "EditA",         "RectangleA",    "RectangleB",    "RectangleC",
    "ShapeA",        "ButtonA",       "CheckBoxA",     "RadioButtonA",  "LabeledEditA",  "LineA",
    "TraceIdCoilId", "RMTraceShapeA", "FMTraceShapeA", "DCTraceShapeA", "CircleA",       "LabelTraceIdA",
    "RMTraceA",      "FMTraceA",      "DCTraceA",      "RMTraceShapeB", "FMTraceShapeB", "DCTraceShapeB",
    "CircleB",       "LabelTraceIdB", "RMTraceB",      "FMTraceB",      "DCTraceB"};

// Entry i belongs to entry i of kMimicListNames, so the two tables must be changed together. The
// codes have gaps: code 50 is at index 13, for example.
const std::array<uint8_t, kMimicListCount> kMimicListCodes = {0,  1,  20,  21, 22, 23, 24, 25, 26, 27,
                                                              28, 29, 255, 50, 51, 52, 53, 54, 55, 56,
                                                              57, 60, 61,  62, 63, 64, 65, 66, 67};

// The painted B variants (60 to 67) and the zone displays (55 to 57) are left out.
bool IsSelectableKind(uint8_t code) {
    return code == 0 || code == 1 || (code >= 20 && code <= 29) || (code >= 50 && code <= 54);
}

int MimicListIndexOfKind(uint8_t code) {
    // Without this test 255 would match the table entry of TraceIdCoilId and return 12, a list
    // that holds no elements.
    if (code == 255) return -1;
    for (int i = 0; i < kMimicListCount; ++i)
        if (kMimicListCodes[i] == code) return i;
    return -1;
}

int MimicListIndexOfName(const std::string& name) {
    for (int i = 0; i < kMimicListCount; ++i)
        if (name == kMimicListNames[i]) return i;
    return -1;
}

TElementSlots& TMimicScreenModel::list(MimicKind kind) {
    // The index is not checked, so kind must be a declared enumerator; a cast from an unknown code
    // would index with -1. For codes read from outside, find() does the checking.
    return Lists[MimicListIndexOfKind(static_cast<uint8_t>(kind))];
}

const TElementSlots& TMimicScreenModel::list(MimicKind kind) const {
    return Lists[MimicListIndexOfKind(static_cast<uint8_t>(kind))];
}

TMimicElement* TMimicScreenModel::find(uint8_t code, int slot) {
    const int index = MimicListIndexOfKind(code);
    if (index < 0 || slot < 0 || slot >= static_cast<int>(Lists[index].size())) return nullptr;
    return Lists[index][slot].get();
}

int FindFirstFreeSlot(const TElementSlots& slots) {
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i]) return static_cast<int>(i);
    return -1;
}

// With slots {a, empty, b} the new element goes to slot 1; with {a, b} the list grows and it goes
// to slot 2. Any kind and id already in the element are overwritten, so they always match its
// place. The model takes ownership.
int TMimicScreenModel::add(MimicKind kind, std::unique_ptr<TMimicElement> element) {
    TElementSlots& slots = list(kind);
    int slot = FindFirstFreeSlot(slots);
    if (slot < 0) {
        slot = static_cast<int>(slots.size());
        slots.emplace_back();
    }
    element->Bound.ElementKind = static_cast<uint8_t>(kind);
    element->Bound.id = static_cast<int16_t>(slot);
    slots[slot] = std::move(element);
    return slot;
}

void TMimicScreenModel::remove(uint8_t code, int slot) {
    const int index = MimicListIndexOfKind(code);
    if (index < 0 || slot < 0 || slot >= static_cast<int>(Lists[index].size())) return;
    // This destroys the element but keeps the slot, so later elements keep their ids. Pointers
    // held elsewhere, such as the surface's paint order, must be refreshed afterwards.
    Lists[index][slot].reset();
}

void TMimicScreenModel::removeAll() {
    for (TElementSlots& slots : Lists)
        for (auto& element : slots) element.reset();
}

std::unique_ptr<TMimicElement> MakeDefaultElement(MimicKind kind) {
    auto e = std::make_unique<TMimicElement>();
    e->Bound.ElementKind = static_cast<uint8_t>(kind);
    // TBoundValue itself starts with a factor of 0, so a new element needs this set explicitly.
    e->Bound.factor = 1.0f;
    switch (kind) {
        case MimicKind::BevelA:
            e->Width = e->Height = 120;
            break;
        case MimicKind::ShapeA:
            e->Width = e->Height = 17;
            e->ShownColor = kLightGrey;
            break;
        case MimicKind::ButtonA:
        case MimicKind::CheckBoxA:
            e->Width = 80;
            e->Height = 21;
            break;
        case MimicKind::RadioButtonA:
            e->Width = 120;
            e->Height = 84;
            break;
        case MimicKind::LabeledEditA:
            e->Width = 120;
            e->Height = 46;  // the caption label above an edit of an 18-point font
            e->Font = TFontSpec{"Courier New", 18, 1, kRed};
            break;
        case MimicKind::LineA:
            e->Width = e->Height = 50;
            e->LineWidth = 2;
            e->TrueColor = kRed;
            e->FalseColor = 0xC0C0C0;
            break;
        default:
            e->Width = 120;
            e->Height = 21;
            break;
    }
    return e;
}

}  // namespace qor
