#pragma once
// A signal picked in a signal tree leaves the tree as a self-contained record (TVarSelect), so that the
// curve panel and the editors need not know how trees are built. SelectedSignals holds the signals marked
// for a drop, in the order of the drag-tip list; PressedSignal the channel last pressed, in fixed-width
// fields, from which the panel takes a dragged signal.
#include <cstdint>
#include <string>
#include <vector>

#include "signals/SignalTreeNode.h"

namespace qor {

struct TVarSelect {
    int32_t ConnectionNumber = 0;  // group trees: the source connection
    int16_t ConnectionIndex = 0;   // in the table it was found in; 0 when not found
    int16_t ChannelCount = 0;
    double PeriodMs = 0;
    int16_t ConnectionKind = 0;
    int16_t ChannelNumber = 0;  // group trees: the source channel
    std::string Name;
    std::string Comment;
    uint8_t BitPosition = 0;
    std::string Unit;
    int16_t Len = 0;
    float Offset = 0;
    float Gain = 0;
    std::string TypeName;   // upper-cased
    int16_t ValueKind = 0;  // 5 number, 7 text, 9 bit
    std::string Alarm;      // ALM in decimal
    float HH = 0, HI = 0, LO = 0, LL = 0;
    int16_t FileRow = 0;
    uint8_t Decimals = 0;
    uint16_t GroupFlags = 0;
    float Max = 0;
    float Min = 0;
    int16_t TypeCode = 0;  // the channel's type code, for the curve slot
};

extern std::vector<TVarSelect> SelectedSignals;

// The channel last pressed, its texts cut to the field widths; the label is DraggedSignalLabel of the
// curve model (cleared with the drag state).
inline constexpr size_t kPressedNameWidth = 160;
inline constexpr size_t kPressedCommentWidth = 50;
inline constexpr size_t kPressedUnitWidth = 6;
inline constexpr size_t kPressedTypeWidth = 6;
inline constexpr size_t kPressedAlarmWidth = 3;
inline constexpr size_t kPressedLabelWidth = 250;
extern TVarSelect PressedSignal;
// A channel was pressed and may now be dragged to the curve panel (SignalDragActive of the curve model).
bool SignalDragPending();

// Level 2, 4 or 5 with the state of a number, bit or text channel.
bool IsChannelNode(const TTreeNode* node);
// Fills the record from a channel node of any tree; leaves it as it was for anything else. Sets
// SelectedSignalKind from the type (1 number, 2 bit, 3 text), or to 0 when `clearKind`.
void NodeToVarSelect(const TTreeNode* node, TVarSelect* record, bool clearKind, int kind, bool group);
// The value kind of an upper-cased type name.
int ValueKindOfTypeName(const std::string& upperTypeName);

// Name, then "[" comment "]" and "[" unit "]" when present (without a name the comment leads; without
// both the unit alone), cut to 250 characters.
std::string PressedSignalLabel(const TVarSelect& signal);
// Loads a pressed channel into PressedSignal with its label and sets the drag pending (no kind when the
// connection number is negative).
void LoadPressedSignal(const TVarSelect& signal);

}  // namespace qor
