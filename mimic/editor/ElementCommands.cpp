/*
 * Carries out the screen editor's commands on a screen model. To add, a tree node is resolved to a
 * configured channel, an element is made with the defaults of its command, bound to the channel,
 * handed to the model and moved to a free cell. Remove, target, align, copy and paste start from a
 * selection, which SelectedElement resolves to an element or null. The target rectangle and the
 * copied format belong to the caller and link one command to a later one.
 */
#include "mimic/editor/ElementCommands.h"

#include <initializer_list>

#include "mimic/MimicConverters.h"
#include "mimic/ScreenLayout.h"
#include "mimic/editor/ElementDrag.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "signals/SignalTreeNode.h"

namespace qor {
namespace {

using K = MimicKind;

constexpr uint32_t kSilver = 0xC0C0C0;
// Tree depth at which a node stands for a channel; the connection number is then in the text of
// its parent.
constexpr int kChannelLevel = 2;

bool KindOneOf(uint8_t kind, std::initializer_list<K> kinds) {
    for (K k : kinds)
        if (kind == static_cast<uint8_t>(k)) return true;
    return false;
}

// The kinds that "&Remove", the target and most align commands work on: every selectable kind except
// the line and the trace-id label.
bool IsArrangedKind(uint8_t kind) {
    return IsSelectableKind(kind) && kind != static_cast<uint8_t>(K::LineA) &&
           kind != static_cast<uint8_t>(K::LabelTraceIdA);
}

// PasteFormat asks this before it copies a pasted Color to ShownColor. Check boxes and radio
// buttons go through the same colour step but are not in the list, so their ShownColor stays.
bool IsLabelBevel(uint8_t kind) {
    return KindOneOf(kind, {K::LabelA, K::EditA, K::RectangleA, K::RectangleB, K::RectangleC});
}

// A label-over-bevel element as the add commands make it.
void SetLabelBevel(TMimicElement& e, uint8_t bevelShape, uint32_t colour, uint32_t falseColour,
                   uint32_t trueColour, int width, int height) {
    e.BevelShape = bevelShape;
    e.BevelStyle = 0;
    e.Color = colour;
    e.FalseColor = falseColour;
    e.TrueColor = trueColour;
    // Both are cleared here, so a command that wants warning and alarm colours sets them after
    // this call.
    e.WarningColor = e.AlarmColor = 0;
    e.Width = width;
    e.Height = height;
    e.Transparent = false;
    e.Alignment = 2;
    e.Font = TFontSpec{};
}

// The element of a command, with the defaults of its creation; the binding is set by the caller.
std::unique_ptr<TMimicElement> NewElement(AddCommand command, const std::string& caption) {
    const K kind = KindOfCommand(command);
    // The kind gives the basic element; the switch then sets only what differs by command, since
    // several commands share one look.
    std::unique_ptr<TMimicElement> e = MakeDefaultElement(kind);
    e->Caption = caption;
    switch (command) {
        case AddCommand::Label:
            SetLabelBevel(*e, 6, kLightGrey, 0, 0, 120, 21);
            break;
        case AddCommand::Bevel:
            e->Width = 120;
            e->Height = 21;
            e->BevelShape = 0;
            e->BevelStyle = 0;
            break;
        case AddCommand::Edit:
        case AddCommand::SwitchField:
            SetLabelBevel(*e, 0, kLightGrey, 0, 0, command == AddCommand::Edit ? 80 : 120, 21);
            e->WarningColor = kYellow;
            e->AlarmColor = kRed;
            // An edit shows sample digits in place of the channel name. This has to happen before
            // ShownText is taken from the caption below.
            if (command == AddCommand::Edit) e->Caption = "999";
            break;
        case AddCommand::BoolField:
        case AddCommand::BoolCaption:
            SetLabelBevel(*e, 0, 0, kLightGrey, kLime, command == AddCommand::BoolField ? 17 : 120,
                          command == AddCommand::BoolField ? 17 : 21);
            // The small square has no room for text, so the caption and the default font are
            // dropped again after SetLabelBevel.
            if (command == AddCommand::BoolField) {
                e->Caption.clear();
                e->Font = TFontSpec{"", 0, 0, 0};
            }
            break;
        case AddCommand::Shape:
            e->FalseColor = kLightGrey;
            e->TrueColor = kLime;
            break;
        case AddCommand::Button:
            e->TrueColor = kLime;
            e->FalseColor = kLightGrey;
            break;
        case AddCommand::CheckBox:
            e->Color = kLightGrey;
            break;
        case AddCommand::Radio:
            e->Color = kLightGrey;
            e->Items = {"1", "2", "3"};
            break;
        case AddCommand::Line:
            e->TrueColor = kRed;
            e->FalseColor = kSilver;
            break;
        case AddCommand::LabeledEdit:
            break;
    }
    // What the element shows until its first refresh.
    e->ShownText = e->Caption;
    // Kinds that switch between two colours start in the false one. A button starts light grey
    // whatever its colours, and the rest start in their own Color.
    const bool boolField = KindOneOf(static_cast<uint8_t>(kind), {K::RectangleA, K::RectangleB, K::ShapeA});
    e->ShownColor = boolField ? e->FalseColor : kind == K::ButtonA ? kLightGrey : e->Color;
    e->ReadOnly = false;  // an element made in the editor starts writable
    return e;
}

}  // namespace

// Accepts only what the working configuration holds. The connection index must be above 0 and the
// channel within 1 to 32767, because it is stored in 16 bits: 32768 would turn negative.
std::optional<TNodeChannel> ConfiguredNodeChannel(uint32_t connectionNumber, uint32_t channel) {
    const int16_t index = FindConnectionIndex(static_cast<int32_t>(connectionNumber));
    if (index <= 0 || channel == 0 || channel > 32767) return std::nullopt;
    const TChannelRecord* record =
        ConfiguredChannel(WorkingConfiguration, index, static_cast<int32_t>(channel));
    if (record == nullptr) return std::nullopt;
    return TNodeChannel{static_cast<int32_t>(connectionNumber), index, static_cast<int16_t>(channel),
                        record->Name, record->Unit};
}

// Both numbers are cut from node texts at ":", the connection from the parent and the channel from
// the node itself. A null node, another level or a node without parent gives no channel, as does a
// pair that is not configured.
std::optional<TNodeChannel> ChannelOfNode(const TTreeNode* node) {
    if (node == nullptr || node->Level() != kChannelLevel || node->Parent == nullptr) return std::nullopt;
    return ConfiguredNodeChannel(SafeStrToUInt(GetDelimitedField(node->Parent->Text, 1, ":")),
                                 SafeStrToUInt(GetDelimitedField(node->Text, 1, ":")));
}

// An empty result means the command may go ahead. Otherwise it is the message to show.
std::string AddRefusal(AddCommand command, const TTreeNode* node) {
    if (!CommandNeedsChannel(command) || ChannelOfNode(node)) return {};
    // Repeats the node test of ChannelOfNode to tell the two failures apart: here no channel node
    // is selected, below one is selected but its channel is not configured, and that message names
    // the node.
    if (node == nullptr || node->Level() != kChannelLevel || node->Parent == nullptr)
        return LangText(LangSection::Label, kAddNeedsChannelKey);
    return FillTextArgs(LangText(LangSection::Label, kAddChannelNotConfiguredKey), {node->Text});
}

// Builds the binding from the channel's record, looked up afresh. If the record is gone, a default
// binding comes back. ElementKind is not set here, so the caller must put it back.
TBoundValue BoundValueOf(const TNodeChannel& channel) {
    TBoundValue b;
    const TChannelRecord* record =
        ConfiguredChannel(WorkingConfiguration, channel.ConnectionIndex, channel.Channel);
    if (record == nullptr) return b;
    b.Port = channel.ConnectionNumber;
    b.ConnectionNo = channel.ConnectionIndex;
    b.Channel = channel.Channel;
    // Position in the whole frame: where the connection's part starts plus the channel's offset
    // inside it, so 1000 and 24 give 1024.
    b.Pos = GetConnectionFrameOffset(channel.ConnectionIndex) +
            GetChannelFrameOffset(channel.ConnectionIndex, channel.Channel);
    // A bit is tested before a string, here and for chType, so the two fields agree. Lengths are 1
    // for a bit, the record's Len for a string and 4 for the rest.
    b.VarLen = record->IsBit ? 1 : record->IsString ? static_cast<uint8_t>(record->Len) : 4;
    b.Bit = record->BitNumber;
    b.chType = record->IsBit ? 9 : record->IsString ? 7 : 5;
    b.offset = record->Offset;
    b.factor = record->Gain;
    b.dec = 3;
    return b;
}

// The table is indexed by the numeric value of the command, so its order must follow AddCommand; a
// command added there needs its entry at the same place.
MimicKind KindOfCommand(AddCommand command) {
    static constexpr K kKinds[] = {K::LabelA,     K::BevelA,       K::EditA,  K::RectangleC,
                                   K::RectangleA, K::RectangleB,   K::ShapeA, K::ButtonA,
                                   K::CheckBoxA,  K::RadioButtonA, K::LineA,  K::LabeledEditA};
    return kKinds[static_cast<int>(command)];
}

bool CommandNeedsChannel(AddCommand command) {
    return command != AddCommand::Label && command != AddCommand::Bevel;
}

// Returns null and leaves the model unchanged when the command needs a channel and none is given.
// Otherwise the result points to the element now held by the model.
TMimicElement* AddElement(TMimicScreenModel& model, AddCommand command,
                          const std::optional<TNodeChannel>& channel, const std::string& caption,
                          int clientWidth, int clientHeight) {
    if (CommandNeedsChannel(command) && !channel) return nullptr;
    // A given channel's name wins over the caption, also for labels and bevels that could do
    // without a channel.
    std::string text = channel ? channel->Name : caption;
    // A labeled edit carries its unit in the text: name "Speed" with unit "m/s" gives
    // "Speed[m/s]"; without a unit the name stands alone.
    if (command == AddCommand::LabeledEdit && channel && !channel->Unit.empty())
        text += "[" + channel->Unit + "]";
    std::unique_ptr<TMimicElement> made = NewElement(command, text);
    if (channel) {
        // Assigning the new binding would wipe the kind that MakeDefaultElement stored, so it is
        // saved and put back.
        const uint8_t kind = made->Bound.ElementKind;
        made->Bound = BoundValueOf(*channel);
        made->Bound.ElementKind = kind;
    }
    // Taken before the move, since made is empty afterwards.
    TMimicElement* e = made.get();
    const K kind = KindOfCommand(command);
    model.add(kind, std::move(made));
    // The cell is searched when the element is already in the model, with a separate search for
    // labeled edits, for labels and bevels, and for the remaining kinds.
    int16_t x = 0, y = 0;
    if (kind == K::LabeledEditA)
        FindFreeEditCell(model, x, y);
    else if (kind == K::LabelA || kind == K::BevelA)
        FindFreeLabelCell(model, clientWidth, clientHeight, x, y);
    else
        FindFreeFieldCell(model, clientWidth, clientHeight, x, y);
    MoveElementTo(*e, x, y);
    return e;
}

// The common gate of the selection commands: null for a kind that cannot be selected, for an index
// below 0, or when the model finds nothing there.
TMimicElement* SelectedElement(TMimicScreenModel& model, const TMimicSelection& selection) {
    if (!IsSelectableKind(selection.Kind) || selection.Index < 0) return nullptr;
    return model.find(selection.Kind, selection.Index);
}

// Narrower than SelectedElement: a line or a trace-id label can be selected, but gives null here.
TMimicElement* RemovableElement(TMimicScreenModel& model, const TMimicSelection& selection) {
    return IsArrangedKind(selection.Kind) ? SelectedElement(model, selection) : nullptr;
}

bool RemoveSelected(TMimicScreenModel& model, const TMimicSelection& selection) {
    if (!RemovableElement(model, selection)) return false;
    model.remove(selection.Kind, selection.Index);
    return true;
}

// The target is written only on success, so a refused command leaves the earlier rectangle in
// force.
bool TakeTarget(TMimicScreenModel& model, const TMimicSelection& selection, TTargetRect& target) {
    const TMimicElement* e = SelectedElement(model, selection);
    if (!e || !IsArrangedKind(selection.Kind)) return false;
    target = TTargetRect{e->Top, e->Left, e->Width, e->Height};
    return true;
}

// Moves or sizes the selected element after the target. The trace-id label takes part in
// LeftWidthHeight only; all other commands refuse it.
bool AlignToTarget(TMimicScreenModel& model, const TMimicSelection& selection, const TTargetRect& target,
                   AlignCommand command) {
    TMimicElement* e = SelectedElement(model, selection);
    const bool traceLabel = selection.Kind == static_cast<uint8_t>(K::LabelTraceIdA);
    if (!e || !(IsArrangedKind(selection.Kind) || (traceLabel && command == AlignCommand::LeftWidthHeight)))
        return false;
    // A target size of 0 or less counts as not set. Commands that use that size refuse it, while
    // Top and Left work without one.
    const bool width = target.Width > 0, height = target.Height > 0;
    // Starting from the present place lets the commands that only change the size fall through to
    // the move without shifting the element.
    int left = e->Left, top = e->Top;
    switch (command) {
        case AlignCommand::Top:
            top = target.Top;
            break;
        case AlignCommand::Left:
            left = target.Left;
            break;
        case AlignCommand::Width:
            if (!width) return false;
            e->Width = target.Width;
            break;
        case AlignCommand::Height:
            if (!height) return false;
            e->Height = target.Height;
            break;
        case AlignCommand::WidthHeight:
            // Both sizes are tested before either is written, so a refusal never leaves the
            // element half changed.
            if (!width || !height) return false;
            e->Width = target.Width;
            e->Height = target.Height;
            break;
        case AlignCommand::LeftWidth:
            if (!width) return false;
            left = target.Left;
            e->Width = target.Width;
            break;
        case AlignCommand::LeftWidthHeight:
            if (!width || !height) return false;
            left = target.Left;
            e->Width = target.Width;
            e->Height = target.Height;
            break;
    }
    // Runs after the new size is stored, so the move works on the element as it will be.
    MoveElementTo(*e, left, top);
    return true;
}

// Writes only the fields that the selected kind uses; the others keep what an earlier copy left.
// Copying a label and then a bevel gives the bevel's size and style but still the label's font,
// which a paste onto a label would then use.
bool CopyFormat(TMimicScreenModel& model, const TMimicSelection& selection, TCompFormat& f) {
    const TMimicElement* e = SelectedElement(model, selection);
    const uint8_t kind = selection.Kind;
    if (!e || kind == static_cast<uint8_t>(K::LabeledEditA)) return false;
    // A line counts as copied although nothing is taken, so f still holds the previous format.
    if (kind == static_cast<uint8_t>(K::LineA)) return true;
    f.Height = e->Height;
    f.Width = e->Width;
    const auto font = [&] {
        f.FontSize = e->Font.Size;
        f.FontColor = static_cast<int32_t>(e->Font.Color);
    };
    const auto bevel = [&] {
        // Bevel, shape and alignment travel as text in the format, and PasteFormat converts them
        // back.
        f.BevelShape = BevelShapeToText(e->BevelShape);
        f.BevelStyle = BevelStyleToText(e->BevelStyle);
    };
    const auto trueFalse = [&] {
        f.TrueColor = static_cast<int32_t>(e->TrueColor);
        f.FalseColor = static_cast<int32_t>(e->FalseColor);
    };
    switch (static_cast<K>(kind)) {
        case K::LabelA:
            f.Transparent = e->Transparent;
            f.Alignment = AlignmentToText(e->Alignment);
            bevel();
            f.Color = static_cast<int32_t>(e->Color);
            font();
            break;
        case K::BevelA:
            bevel();
            break;
        case K::ShapeA:
        case K::RMTraceShapeA:
        case K::CircleA:
            f.Shape = ShapeTypeToText(e->ShapeType);
            f.BorderWidth = e->BorderWidth;
            f.BorderColor = static_cast<int32_t>(e->BorderColor);
            trueFalse();
            break;
        case K::RectangleA:
            bevel();
            trueFalse();
            break;
        case K::RectangleB:
            f.Alignment = AlignmentToText(e->Alignment);
            bevel();
            trueFalse();
            font();
            break;
        case K::EditA:
        case K::RectangleC:
            f.Alignment = AlignmentToText(e->Alignment);
            f.Transparent = e->Transparent;
            bevel();
            f.Color = static_cast<int32_t>(e->Color);
            f.WarningColor = static_cast<int32_t>(e->WarningColor);
            f.AlarmColor = static_cast<int32_t>(e->AlarmColor);
            font();
            // RectangleC shares this case but has no decimals to offer, so f.dec keeps its earlier
            // value.
            if (kind == static_cast<uint8_t>(K::EditA)) f.dec = e->Bound.dec;
            break;
        case K::ButtonA:
            trueFalse();
            font();
            break;
        case K::CheckBoxA:
        case K::RadioButtonA:
            f.Color = static_cast<int32_t>(e->Color);
            font();
            break;
        default:  // the other tracking shapes and the trace-id label
            trueFalse();
            break;
    }
    return true;
}

// The kind of the receiving element decides which fields are used, not the kind they were copied
// from. The fields used for each kind mirror those CopyFormat writes, so a new field has to be
// added in both.
bool PasteFormat(TMimicScreenModel& model, const TMimicSelection& selection, const TCompFormat& f) {
    TMimicElement* e = SelectedElement(model, selection);
    const uint8_t kind = selection.Kind;
    if (!e || kind == static_cast<uint8_t>(K::LabeledEditA)) return false;
    // Reports success without changing the line, as CopyFormat does.
    if (kind == static_cast<uint8_t>(K::LineA)) return true;
    e->Height = f.Height;
    e->Width = f.Width;
    const auto font = [&] {
        e->Font.Size = f.FontSize;
        e->Font.Color = static_cast<uint32_t>(f.FontColor);
    };
    const auto bevel = [&] {
        e->BevelShape = TextToBevelShape(f.BevelShape);
        e->BevelStyle = TextToBevelStyle(f.BevelStyle);
    };
    const auto trueFalse = [&] {
        e->TrueColor = static_cast<uint32_t>(f.TrueColor);
        e->FalseColor = static_cast<uint32_t>(f.FalseColor);
    };
    const auto colour = [&] {
        e->Color = static_cast<uint32_t>(f.Color);
        // Shows the new colour at once for these kinds instead of waiting for something else to
        // set ShownColor.
        if (IsLabelBevel(kind)) e->ShownColor = e->Color;
    };
    switch (static_cast<K>(kind)) {
        case K::LabelA:
            e->Alignment = TextToAlignment(f.Alignment);
            e->Transparent = f.Transparent;
            bevel();
            colour();
            font();
            break;
        case K::BevelA:
            bevel();
            break;
        case K::ShapeA:
        case K::RMTraceShapeA:
        case K::CircleA:
            e->ShapeType = TextToShapeType(f.Shape);
            e->BorderWidth = f.BorderWidth;  // 0: no outline
            e->BorderColor = static_cast<uint32_t>(f.BorderColor);
            trueFalse();
            // The shape is drawn in its new false colour straight away; a refresh may later choose
            // the true one.
            e->ShownColor = e->FalseColor;
            break;
        // Kept apart from the default case because these shapes also renew ShownColor, which the
        // trace-id label does not.
        case K::FMTraceShapeA:
        case K::DCTraceShapeA:
            trueFalse();
            e->ShownColor = e->FalseColor;
            break;
        case K::RectangleA:
            bevel();
            trueFalse();
            break;
        case K::RectangleB:
            e->Alignment = TextToAlignment(f.Alignment);
            bevel();
            trueFalse();
            font();
            break;
        case K::EditA:
        case K::RectangleC:
            e->Alignment = TextToAlignment(f.Alignment);
            e->Transparent = f.Transparent;
            bevel();
            colour();
            e->WarningColor = static_cast<uint32_t>(f.WarningColor);
            e->AlarmColor = static_cast<uint32_t>(f.AlarmColor);
            font();
            // Decimals are pasted to an edit only, the one kind from which CopyFormat takes them.
            if (kind == static_cast<uint8_t>(K::EditA)) e->Bound.dec = f.dec;
            break;
        case K::ButtonA:
            trueFalse();
            font();
            break;
        case K::CheckBoxA:
        case K::RadioButtonA:
            colour();
            font();
            break;
        default:  // the trace-id label
            trueFalse();
            break;
    }
    return true;
}

}  // namespace qor
