#pragma once
// The commands of the screen editor over the element model, without a window: the channel a tree node
// names, adding an element bound to it, removing the selected element, aligning it to a target rectangle,
// and copying and pasting a format between elements.
#include <cstdint>
#include <optional>
#include <string>

#include "mimic/MimicElements.h"

namespace qor {

struct TTreeNode;

// The channel a channel node of the variable tree stands for.
struct TNodeChannel {
    int32_t ConnectionNumber = 0;
    int16_t ConnectionIndex = 0;  // in Connections
    int16_t Channel = 0;
    std::string Name, Unit;
};

// The channel of a node on the channel level whose connection is configured and whose channel number
// lies inside that connection; nothing otherwise.
std::optional<TNodeChannel> ChannelOfNode(const TTreeNode* node);
// The channel numbers given: nothing unless the connection is configured and has the channel.
std::optional<TNodeChannel> ConfiguredNodeChannel(uint32_t connectionNumber, uint32_t channel);

// The binding of an element to the channel, from its record in Connections.
TBoundValue BoundValueOf(const TNodeChannel& channel);

// The add commands of the tree menu and the tree's double-click.
enum class AddCommand : uint8_t {
    Label,
    Bevel,
    Edit,
    SwitchField,  // RectangleC
    BoolField,    // RectangleA
    BoolCaption,  // RectangleB
    Shape,
    Button,
    CheckBox,
    Radio,
    Line,
    LabeledEdit,  // the double-click on a channel node
};
MimicKind KindOfCommand(AddCommand command);
bool CommandNeedsChannel(AddCommand command);
// Why a command that binds an element to a channel adds nothing for the node selected (no channel node
// selected, or a channel the configuration in use does not hold, as over a data file opened without its
// configuration); empty when it adds.
std::string AddRefusal(AddCommand command, const TTreeNode* node);
inline constexpr int kAddNeedsChannelKey = 1280;
inline constexpr int kAddChannelNotConfiguredKey = 1281;  // %1: the node's text

// Adds the element of the command into the first free slot of its kind and places it on a free cell of
// the screen's client area; `caption` is the text of the selected node for a label. Null when the command
// needs a channel and none is given.
TMimicElement* AddElement(TMimicScreenModel& model, AddCommand command,
                          const std::optional<TNodeChannel>& channel, const std::string& caption,
                          int clientWidth, int clientHeight);

// The selected element when it is one the editor commands work on; null otherwise.
TMimicElement* SelectedElement(TMimicScreenModel& model, const TMimicSelection& selection);
// The selected element when "&Remove" takes it (not a line or a trace-id label); null otherwise.
TMimicElement* RemovableElement(TMimicScreenModel& model, const TMimicSelection& selection);
// Removes that element; false when nothing was removed.
bool RemoveSelected(TMimicScreenModel& model, const TMimicSelection& selection);

struct TTargetRect {
    int32_t Top = 0, Left = 0, Width = 0, Height = 0;
};
enum class AlignCommand : uint8_t { Top, Left, Width, Height, WidthHeight, LeftWidth, LeftWidthHeight };
// "Top left width height as target": the selected element's rectangle; false when none is selected.
bool TakeTarget(TMimicScreenModel& model, const TMimicSelection& selection, TTargetRect& target);
// Moves or sizes the selected element to the target; false when the command does nothing.
bool AlignToTarget(TMimicScreenModel& model, const TMimicSelection& selection, const TTargetRect& target,
                   AlignCommand command);

// The format "Copy format" keeps and "Paste format" applies; fields a copy does not fill keep their values.
// Each field holds what the element's own field holds, so a paste gives back the value copied.
struct TCompFormat {
    int Height = 0, Width = 0;
    std::string Alignment;
    bool Transparent = false;
    std::string Shape;
    int BorderWidth = 0;
    int32_t BorderColor = 0;
    std::string BevelShape, BevelStyle;
    int32_t Color = 0, WarningColor = 0, AlarmColor = 0, TrueColor = 0, FalseColor = 0;
    uint8_t dec = 0;
    int FontSize = 0;
    int32_t FontColor = 0;
};
bool CopyFormat(TMimicScreenModel& model, const TMimicSelection& selection, TCompFormat& format);
bool PasteFormat(TMimicScreenModel& model, const TMimicSelection& selection, const TCompFormat& format);

}  // namespace qor
