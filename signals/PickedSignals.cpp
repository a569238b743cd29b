/*
 * Turns a pressed or marked tree node into a TVarSelect record that no longer depends on the tree,
 * and prepares the channel last pressed for a drag. NodeToVarSelect resolves the node to its
 * channel, directly or through the source noted in a group copy, and sets SelectedSignalKind.
 * LoadPressedSignal then takes such a record into PressedSignal and the drop variables of the
 * curve model. It changes SelectedSignalKind only for a negative connection number, so otherwise
 * the kind set while filling the record stays in force.
 */
#include "signals/PickedSignals.h"

#include "datasources/ChannelLookups.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalGroups.h"
#include "signals/SignalTreeBuild.h"

namespace qor {

std::vector<TVarSelect> SelectedSignals;
TVarSelect PressedSignal;

namespace {

// Counts bytes; a text of exactly `width` bytes stays whole.
std::string cut(const std::string& text, size_t width) {
    return text.size() > width ? text.substr(0, width) : text;
}

}  // namespace

bool SignalDragPending() {
    return SignalDragActive != 0;
}

// Both tests are needed: the level alone does not tell a channel from another node at the same
// depth, nor does the state alone check the place in the tree.
bool IsChannelNode(const TTreeNode* node) {
    if (node == nullptr) return false;
    const int level = node->Level();
    return (level == 2 || level == 4 || level == 5) &&
           (node->StateIndex == kStateNumberChannel || node->StateIndex == kStateBitChannel ||
            node->StateIndex == kStateTextChannel);
}

int ValueKindOfTypeName(const std::string& upperTypeName) {
    if (upperTypeName == "BIT") return kValueKindBit;
    // Expects upper case, so "string" would count as a number, as does every name not listed here.
    if (upperTypeName == "LSTRING" || upperTypeName == "STRING" || upperTypeName == "CHAR")
        return kValueKindText;
    return kValueKindNumber;
}

void NodeToVarSelect(const TTreeNode* node, TVarSelect* record, bool clearKind, int kind, bool group) {
    if (record == nullptr || !IsChannelNode(node)) return;
    const TTreeNode* top = node;
    while (top->Parent != nullptr) top = top->Parent;
    const int row = top->ImageIndex;
    if (group) {
        // The copy in the group list names its source; a group index or copy position out of range finds
        // nothing and leaves the record as it is.
        const TConnection* groupConnection = GroupConnectionAt(kind, NodeNumber(node->Parent), row);
        // The node's number is the 1-based place of the copy within its group, not the channel
        // number in the source connection.
        const int position = NodeNumber(node);
        if (groupConnection == nullptr || position < 1 || position > groupConnection->ChannelCount ||
            static_cast<size_t>(position) >= groupConnection->Channels.size())
            return;
        const TChannelRecord& copy = groupConnection->Channels[position];
        // Undoes the unsigned cast made when the group was built, so a source number of -1 comes
        // back as -1.
        record->ConnectionNumber = static_cast<int32_t>(copy.jPort);
        record->ChannelNumber = copy.jCH;
    } else {
        record->ConnectionNumber = NodeNumber(node->Parent);
        record->ChannelNumber = static_cast<int16_t>(NodeNumber(node));
    }
    record->FileRow = static_cast<int16_t>(row);
    TConnection* connection = nullptr;
    // A tree's own channel goes by its connection's place (two connections may share a number in an older
    // file); a group copy names its source by number.
    record->ConnectionIndex = group ? GetConnectionByNumber(row, record->ConnectionNumber)
                                    : static_cast<int16_t>(ConnectionIndexOfNode(node->Parent));
    TChannelRecord* channel = nullptr;
    // When this lookup fails, the connection number, channel number, row and index are already
    // written, while the other fields and SelectedSignalKind keep their earlier values.
    if (!GetChannelRecord(row, record->ConnectionIndex, record->ChannelNumber, &channel, &connection) ||
        channel == nullptr || connection == nullptr)
        return;
    record->ChannelCount = connection->ChannelCount;
    record->PeriodMs = connection->PeriodMs;
    record->ConnectionKind = static_cast<int16_t>(connection->Kind);
    record->Name = channel->Name;
    record->Comment = channel->AdrNote;
    record->BitPosition = channel->BitNumber;
    record->Decimals = channel->Dec;
    record->Unit = channel->Unit;
    record->Len = static_cast<int16_t>(channel->Len);
    record->Offset = channel->Offset;
    record->Gain = channel->Gain;
    // Upper-cased before ValueKindOfTypeName reads it below: "bit" becomes "BIT" and gives
    // SelectedSignalKind 2.
    record->TypeName = UpperAscii(channel->Type);
    record->TypeCode = channel->TypeCode;
    record->Alarm = std::to_string(channel->ALM);
    record->HH = channel->HH;
    record->HI = channel->HI;
    record->LO = channel->LO;
    record->LL = channel->LL;
    record->GroupFlags = channel->GFlag;
    record->Max = channel->Max;
    record->Min = channel->Min;
    record->ValueKind = static_cast<int16_t>(ValueKindOfTypeName(record->TypeName));
    SelectedSignalKind = record->ValueKind == kValueKindBit ? 2 : record->ValueKind == kValueKindText ? 3 : 1;
    if (clearKind) SelectedSignalKind = 0;
}

// Name "T1", comment "Oil" and unit "C" give "T1[Oil][C]"; without the name the comment loses its
// brackets and the result is "Oil[C]".
std::string PressedSignalLabel(const TVarSelect& signal) {
    const std::string comment = cut(signal.Comment, kPressedCommentWidth);
    const std::string unit = cut(signal.Unit, kPressedUnitWidth);
    std::string label = cut(signal.Name, kPressedNameWidth);
    if (label.empty())
        label = comment;
    else if (!comment.empty())
        label += "[" + comment + "]";
    if (label.empty())
        label = unit;
    else if (!unit.empty())
        label += "[" + unit + "]";
    // With the present widths the longest label is 160 + 52 + 8 = 220 bytes, brackets included, so
    // this limit matters only if a width grows.
    return cut(label, kPressedLabelWidth);
}

void LoadPressedSignal(const TVarSelect& signal) {
    PressedSignal = signal;
    PressedSignal.Name = cut(signal.Name, kPressedNameWidth);
    PressedSignal.Comment = cut(signal.Comment, kPressedCommentWidth);
    PressedSignal.Unit = cut(signal.Unit, kPressedUnitWidth);
    PressedSignal.TypeName = cut(signal.TypeName, kPressedTypeWidth);
    PressedSignal.Alarm = cut(signal.Alarm, kPressedAlarmWidth);
    // Built from the full record; the label cuts its parts to the same widths itself.
    DraggedSignalLabel = PressedSignalLabel(signal);
    DropConnectionNumber = signal.ConnectionNumber;
    DropChannelNumber = signal.ChannelNumber;
    DropFileRow = signal.FileRow;
    DropValueKind = static_cast<uint8_t>(signal.ValueKind);
    SignalDragActive = 1;
    if (signal.ConnectionNumber < 0) SelectedSignalKind = 0;
}

}  // namespace qor
