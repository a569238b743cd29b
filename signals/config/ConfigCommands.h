#pragma once
// What the signal tree window's configuration commands do to the configuration in memory, apart from
// their dialogs: the save sequence of Config.csv, a confirmed connection edit, the connection of the
// logical signals, the copy and paste of channel records, and emptying the whole configuration. Tests call
// these without a window.
#include <optional>
#include <string>

#include "datasources/MessageBoxHook.h"
#include "model/Systems.h"
#include "signals/SignalTreeNode.h"

namespace qor {

// Config.csv and System.ini of the program folder.
std::string ProgramConfigCsvPath();

// A confirmed connection edit: the line applied to the record (its channels kept, grown or cut to the
// new count), then the derived fields brought up to date. Nothing for a missing record.
void ApplyConnectionLine(TConnection* connection, const std::string& line);

// Appends the logical signals as one connection of kind 37 ("Logicals") whose number is one above the
// highest number in use, its channel g mirroring logical signal g (references to connection 0 turned to
// the new number). Nothing when there are no logical signals or the table is full (100 connections). The
// new connection's number, 0 when nothing was added.
int32_t AppendLogicalsConnection();

// The channel record a channel node names (level 2 with a parent and a grandparent; the grandparent's
// image index is the opened-file row); nullptr when there is none.
TChannelRecord* ChannelRecordOfNode(const TTreeNode* node);

// Paste: the copied record over the node's channel; the node's text, state image and property lines
// follow. Nothing when nothing was copied or the node names no channel; true when pasted.
bool PasteChannelRecord(TSignalTree& tree, TTreeNode* node, const std::optional<TChannelRecord>& copied);
// The node text of a pasted channel: number ":" name, with "(" Adr/note ")" when it has one.
std::string PastedChannelNodeText(int channel, const TChannelRecord& record);

// "Delete All Connection": the configuration and the opened-file tables emptied (the files closed).
void DeleteAllConnections();

}  // namespace qor
