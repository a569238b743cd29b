/*
 * Keeps the tick tree of the export window and reads the channels to export back from it.
 * BuildExportTree makes the nodes from Connections and stores in each its state and its row or
 * channel number; ToggleTreeViewCheckBoxes changes the states, and TickedExportChannels follows
 * the stored numbers back to the data. Those numbers hold only while Connections stays as it was,
 * so a TExportTreeSnapshot taken at the build tells when the tree must be made anew.
 */
#include "app/ExportTree.h"

#include <algorithm>

#include "curves/PanelState.h"
#include "model/ConfigCsv.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// The state is written before the check box, so for a moment the two can disagree. Whoever listens
// to the tree's itemChanged must block it around this call.
void SetNodeState(QTreeWidgetItem* node, int state) {
    node->setData(0, kExportStateRole, state);
    node->setCheckState(0, state > kExportTicked ? Qt::Checked : Qt::Unchecked);
}

// The remainder by 6 strips an earlier tick, so ticking twice does not add 6 twice: a number
// channel at 2 or 8 has kind 2 and becomes 8 when ticked, 2 when not. This needs every kind to
// stay below 6.
void SetTicked(QTreeWidgetItem* node, bool ticked) {
    const int kind = ExportNodeState(node) % kExportTicked;
    SetNodeState(node, ticked ? kind + kExportTicked : kind);
}

// Covers what lies below the node; the node itself is left to the caller.
void SetSubtreeTicked(QTreeWidgetItem* node, bool ticked) {
    for (int i = 0; i < node->childCount(); ++i) {
        SetTicked(node->child(i), ticked);
        SetSubtreeTicked(node->child(i), ticked);
    }
}

QTreeWidgetItem* TreeRootOf(QTreeWidgetItem* node) {
    while (node->parent() != nullptr) node = node->parent();
    return node;
}

QString NodeText(const std::string& text) {
    return toQString(text, CurrentLang, UiCharset);
}

bool SameHeader(const TConnection& a, const TConnection& b) {
    return a.Number == b.Number && a.ChannelCount == b.ChannelCount && a.PeriodMs == b.PeriodMs &&
           a.Kind == b.Kind && a.PlcAddress == b.PlcAddress && a.Note == b.Note;
}

}  // namespace

// A null node gives 0, which is no kind and counts as unticked.
int ExportNodeState(const QTreeWidgetItem* node) {
    return node == nullptr ? 0 : node->data(0, kExportStateRole).toInt();
}

bool IsExportNodeTicked(const QTreeWidgetItem* node) {
    return ExportNodeState(node) > kExportTicked;
}

void BuildExportTree(QTreeWidgetItem* root) {
    qDeleteAll(root->takeChildren());
    SetNodeState(root, kExportRoot);
    // Row 0 of Connections is not used, so a vector of size 4 holds rows 1 to 3. The smaller limit
    // keeps the loop inside the vector when ConnectionCount runs ahead of it; an empty vector
    // gives -1 and no pass.
    const int32_t count = std::min<int32_t>(ConnectionCount, static_cast<int32_t>(Connections.size()) - 1);
    for (int32_t c = 1; c <= count; ++c) {
        const TConnection& connection = Connections[static_cast<size_t>(c)];
        auto* connectionNode = new QTreeWidgetItem(root, {NodeText(FormatConnectionRef(connection))});
        SetNodeState(connectionNode, kExportConnection);
        connectionNode->setData(0, kExportIndexRole, c);
        const int channels =
            std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
        for (int k = 1; k <= channels; ++k) {
            const TChannelRecord& channel = connection.Channels[static_cast<size_t>(k)];
            std::string text = std::to_string(k) + ":" + channel.Name;
            std::string note = channel.AdrNote;
            // The trimmed copy only decides whether there is a note: one of blanks alone becomes
            // empty and adds no brackets. The shown text takes the note untrimmed.
            note.erase(0, note.find_first_not_of(' '));
            note.erase(note.find_last_not_of(' ') + 1);
            if (!note.empty()) text += "(" + channel.AdrNote + ")";
            auto* channelNode = new QTreeWidgetItem(connectionNode, {NodeText(text)});
            // Text is asked first, so a channel flagged as both string and bit counts as text.
            SetNodeState(channelNode, channel.IsString != 0 ? kExportText
                                      : channel.IsBit != 0  ? kExportBit
                                                            : kExportNumber);
            channelNode->setData(0, kExportIndexRole, k);
        }
    }
    root->setExpanded(true);
}

// The new tick is the opposite of the node's stored state. A connection with one of three channels
// ticked is itself ticked, so toggling it unticks all three.
void ToggleTreeViewCheckBoxes(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    const bool tick = !IsExportNodeTicked(node);
    SetTicked(node, tick);
    const int kind = ExportNodeState(node) % kExportTicked;  // the state without the tick
    if (kind == kExportConnection || kind == kExportRoot) SetSubtreeTicked(node, tick);
    // Every connection follows its channels, the root follows all of them.
    QTreeWidgetItem* root = TreeRootOf(node);
    bool anyTicked = false;
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* connection = root->child(c);
        bool ticked = false;
        // Stops at the first ticked channel. A connection without channels ends unticked here,
        // even when it was the node toggled.
        for (int k = 0; k < connection->childCount() && !ticked; ++k)
            ticked = IsExportNodeTicked(connection->child(k));
        SetTicked(connection, ticked);
        anyTicked = anyTicked || ticked;
    }
    SetTicked(root, anyTicked);
}

std::vector<TExportChannel> TickedExportChannels(const QTreeWidgetItem* root) {
    std::vector<TExportChannel> channels;
    for (int c = 0; c < root->childCount(); ++c) {
        const QTreeWidgetItem* connection = root->child(c);
        for (int k = 0; k < connection->childCount(); ++k) {
            const QTreeWidgetItem* channel = connection->child(k);
            if (!IsExportNodeTicked(channel)) continue;
            TExportChannel exported;
            // A ticked channel for which MakeExportChannel returns false is left out, so the list
            // can be shorter than the ticks.
            if (MakeExportChannel(static_cast<int16_t>(connection->data(0, kExportIndexRole).toInt()),
                                  static_cast<int16_t>(channel->data(0, kExportIndexRole).toInt()), exported))
                channels.push_back(std::move(exported));
        }
    }
    return channels;
}

// Headers counts from 0 and Connections from 1, hence the shift by one: Headers[0] belongs to row
// 1. A changed count or a row outside the vector is a mismatch.
bool TExportTreeSnapshot::matches() const {
    if (static_cast<int32_t>(Headers.size()) != ConnectionCount) return false;
    for (int32_t c = 1; c <= ConnectionCount; ++c)
        if (static_cast<size_t>(c) >= Connections.size() ||
            !SameHeader(Headers[static_cast<size_t>(c) - 1], Connections[static_cast<size_t>(c)]))
            return false;
    return true;
}

void TExportTreeSnapshot::take() {
    Headers.clear();
    for (int32_t c = 1; c <= ConnectionCount && static_cast<size_t>(c) < Connections.size(); ++c) {
        TConnection header = Connections[static_cast<size_t>(c)];
        // SameHeader compares no channel records, so the copies are dropped and the snapshot stays
        // small.
        header.Channels.clear();
        Headers.push_back(std::move(header));
    }
}

}  // namespace qor
