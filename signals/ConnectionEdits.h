#pragma once
// Edits of a connection table addressed through a connection node, for the configuration commands: append,
// insert before, delete. They change the table only; the caller refreshes the trees. In side-by-side mode
// they work on the opened file of the node's row, otherwise on Connections.
#include <functional>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"
#include "model/ConfigCsv.h"  // kMaxConnections
#include "model/Systems.h"
#include "signals/SignalTreeNode.h"

namespace qor {

inline constexpr int kMaxConnectionChannels = 30000;

// Fills a record from a connection line (the text between "[" and "]" of a Config.csv section line) and
// sizes its channel array to the channel count + 1. Installed at start-up by the configuration reader.
using TConnectionLineParser = std::function<void(const std::string& line, TConnection& connection)>;
void SetConnectionLineParser(TConnectionLineParser parser);
bool ConnectionLineParserInstalled();

// The channel count a connection line names (its second comma field without "CH").
int ConnectionLineChannelCount(const std::string& line);

// Each returns true when the table was changed. A table that would exceed 100 connections, or a line of
// more than 30,000 channels, is refused with a message owned by `owner`.
bool AppendConnectionFromText(TTreeNode* node, const std::string& line, TOwnerWindow owner = 0);
bool InsertConnectionFromText(TTreeNode* node, const std::string& line, TOwnerWindow owner = 0);
bool DeleteConnectionOfNode(TTreeNode* node);
// Insert and delete move the place each shown curve notes for its connection (TCurveSlot::ConnectionIndex)
// with it; after every connection was deleted, the shown curves note none.
void ForgetNotedConnectionPlaces();

// The connection a connection node stands for and its index in its table (0 and nullptr when none): the
// node's place among the connection nodes of its root when that connection carries the node's number, so
// that of two connections with one number (an older file) each node keeps its own; otherwise the first
// connection of the node's number.
int ConnectionIndexOfNode(const TTreeNode* node);
TConnection* ConnectionOfNode(const TTreeNode* node);
// The table of the node's connection, for the checks that compare a connection with the others.
const std::vector<TConnection>* ConnectionTableOfNode(const TTreeNode* node, int* count);

}  // namespace qor
