#pragma once
// Small configurations for the signal tree tests: connections of named channels put into Connections (or
// into opened data files), the data-source state reset, and lookups of nodes by text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datasources/ConfigurationSource.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "signals/ConnectionSnapshot.h"
#include "signals/PickedSignals.h"
#include "signals/SignalGroups.h"
#include "signals/SignalTreeBuild.h"
#include "signals/TreeSelection.h"

namespace qortest::tree {

struct TTestChannel {
    TTestChannel(std::string name, std::string adrNote = "", std::string type = "REAL",
                 std::string group = "", uint16_t gFlag = 0)
        : Name(std::move(name)),
          AdrNote(std::move(adrNote)),
          Type(std::move(type)),
          Group(std::move(group)),
          GFlag(gFlag) {}
    std::string Name;
    std::string AdrNote;
    std::string Type;
    std::string Group;
    uint16_t GFlag;
};

inline qor::TConnection makeConnection(int number, const std::string& note,
                                       const std::vector<TTestChannel>& channels) {
    qor::TConnection c;
    c.Number = number;
    c.Note = note;
    c.PeriodMs = 10;
    c.Kind = 1;
    c.ChannelCount = static_cast<int16_t>(channels.size());
    c.Channels.resize(channels.size() + 1);
    for (size_t i = 0; i < channels.size(); ++i) {
        qor::TChannelRecord& r = c.Channels[i + 1];
        r.Name = channels[i].Name;
        r.AdrNote = channels[i].AdrNote;
        r.Type = channels[i].Type;
        r.Group = channels[i].Group;
        r.GFlag = channels[i].GFlag;
        r.Gain = 1;
        r.Unit = "mm";
    }
    return c;
}

// n REAL channels named "S1".."Sn".
inline qor::TConnection numberedConnection(int number, const std::string& note, int n) {
    std::vector<TTestChannel> channels;
    for (int i = 1; i <= n; ++i) channels.push_back({"S" + std::to_string(i)});
    return makeConnection(number, note, channels);
}

// Connections := the given table (1-based), with the derived flags.
inline void setConfiguration(std::vector<qor::TConnection> connections) {
    qor::Connections.assign(1, qor::TConnection{});
    for (auto& c : connections) qor::Connections.push_back(std::move(c));
    qor::ConnectionCount = static_cast<int32_t>(qor::Connections.size()) - 1;
    qor::FinishConnectionSetup();
    qor::DataSourceMode = qor::kDataSourceConfigCsv;
}

// Opened file `row` with its own table (for side-by-side mode) and the identity of a file.
inline void setOpenedFile(int row, const std::string& name, std::vector<qor::TConnection> connections = {}) {
    if (qor::OpenedDataFiles.size() <= static_cast<size_t>(row)) qor::OpenedDataFiles.resize(row + 1);
    qor::TOpenedDataFile& file = qor::OpenedDataFiles[row];
    file = qor::TOpenedDataFile{};
    file.FileName = name;
    file.Format = 80;
    file.Clock = 10;
    file.FileConnections.assign(1, qor::TConnection{});
    for (auto& c : connections) {
        for (size_t ch = 1; ch < c.Channels.size(); ++ch) {
            c.Channels[ch].IsBit = c.Channels[ch].Type == "BIT";
            c.Channels[ch].IsString = c.Channels[ch].Type == "STRING" || c.Channels[ch].Type == "CHAR";
        }
        file.FileConnections.push_back(std::move(c));
    }
    file.FileConnectionCount = static_cast<int16_t>(file.FileConnections.size() - 1);
    qor::OpenedDataFileCount = std::max<int32_t>(qor::OpenedDataFileCount, row + 1);
}

// A clean data source, groups, registry and selection, and the system settings as the program starts them.
class SignalTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qor::ResetSystemSettings();
        qor::ClearTreeSelection();
        qor::Connections.assign(1, qor::TConnection{});
        qor::ConnectionCount = 0;
        qor::OpenedDataFiles.clear();
        qor::OpenedDataFileCount = 0;
        qor::DataSourceMode = qor::kDataSourceNone;
        qor::OnlineConfigFileName.clear();
        qor::ShowSpareVariables = true;
        qor::ResetGroupLists();
        qor::ConnectionSnapshot.assign(1, {});
        qor::SignalTreeViews.fill(nullptr);
        qor::SelectedSignals.clear();
        qor::ClearSignalDragState();
    }
    void TearDown() override {
        qor::ClearTreeSelection();
        qor::SignalTreeViews.fill(nullptr);
    }

    // A tree of the given kind registered in its slot.
    static void configure(qor::TSignalTree& tree, int treeKind, bool group, int kind, int channelLevel) {
        tree.TreeKind = treeKind;
        tree.GroupFlag = group;
        tree.GroupKind = kind;
        tree.ChannelLevel = channelLevel;
    }
};

// The child of `parent` whose text starts with `prefix`.
inline qor::TTreeNode* child(qor::TTreeNode* parent, const std::string& prefix) {
    if (parent == nullptr) return nullptr;
    for (const auto& c : parent->Children)
        if (c->Text.rfind(prefix, 0) == 0) return c.get();
    return nullptr;
}

inline std::vector<std::string> texts(const qor::TTreeNode* parent) {
    std::vector<std::string> result;
    for (const auto& c : parent->Children) result.push_back(c->Text);
    return result;
}

}  // namespace qortest::tree
