/*
 * Turns a mouse press and release on an operator element into value texts, which
 * WriteChannelValueToFrame stores in the output frame of the bound connection. The two calls form
 * a pair: the release of a check box restores and writes the state that the press saved.
 */
#include "mimic/OperatorActions.h"

#include <string>

#include "mimic/OutputFrames.h"

namespace qor {
namespace {

bool Writes(const TMimicElement& e, MouseButton button) {
    return !e.ReadOnly && button == MouseButton::Left;
}

void Write(const TMimicElement& e, const std::string& text) {
    WriteChannelValueToFrame(e.Bound.ConnectionNo, e.Bound.Channel, text);
}

}  // namespace

void OperatorPress(TMimicElement& e, MouseButton button, TMimicSelection& selection) {
    const auto kind = static_cast<MimicKind>(e.Bound.ElementKind);
    if (kind == MimicKind::ButtonA && Writes(e, button)) Write(e, "1");
    // Saved for read-only boxes and for the other mouse buttons too, because the release restores
    // from it without asking either.
    if (kind == MimicKind::CheckBoxA) e.SavedChecked = e.Checked;
    selection.Kind = e.Bound.ElementKind;
    selection.Index = e.Bound.id;
    e.Pressed = true;
}

void OperatorRelease(TMimicElement& e, MouseButton button) {
    switch (static_cast<MimicKind>(e.Bound.ElementKind)) {
        case MimicKind::ButtonA:
            if (Writes(e, button)) Write(e, "0");
            break;
        case MimicKind::CheckBoxA:
            // The box follows the process value through the refresh, not the click.
            e.Checked = e.SavedChecked;
            if (Writes(e, button)) Write(e, e.Checked ? "1" : "0");
            break;
        case MimicKind::RadioButtonA:
            // The first item, index 0, writes "1"; an index of -1 would write "0".
            if (Writes(e, button)) Write(e, std::to_string(e.ItemIndex + 1));
            break;
        default:
            break;
    }
    e.Pressed = false;
}

}  // namespace qor
