#pragma once
// TFormEditVars, the channel grid editor: the most used fields of all channels of one connection in one
// table, with tab-separated copy and paste through the clipboard. Thin over
// signals/config/ChannelGridModel.h.
#include <QDialog>

#include "signals/SignalTreeNode.h"
#include "signals/config/ChannelGridModel.h"

class QMenu;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace qor {

class TFormEditVars : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditVars(QWidget* parent = nullptr);

    void SetConnectionNode(TTreeNode* node) { connectionNode_ = node; }
    bool SaveAll() const { return saveAll_; }
    QTableWidget* StringGrid1() const { return grid_; }

    // Fills the grid from the node's connection (when the dialog is shown, not on every activation).
    void FillGrid();
    // Writes the grid back into the connection's channels.
    void Grid2ConnectRec();
    void CopyStringGridToClipboard();
    void PasteClipboardToStringGrid();
    void Delete1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TChannelGridCells cellsOfGrid() const;
    // Shows the cells; the data cells take typing only where their row holds a channel.
    void showCells(const TChannelGridCells& cells, bool rowsHoldChannels);
    TConnection* connection() const;
    void confirm(bool saveAll);
    // A type typed or pasted into a row puts the length the channel editor would into its length cell.
    void followTypeLength(QTableWidgetItem* item);

    QTableWidget* grid_ = nullptr;
    QMenu* popup_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* okSave_ = nullptr;
    TTreeNode* connectionNode_ = nullptr;
    TChannelGridCells shown_;
    bool saveAll_ = false;
    bool showingCells_ = false;
};

// Opens the grid editor (one per owner, kept) on a connection node; true when confirmed, with `saveAll`
// telling whether Config.csv is to be saved.
bool EditVariablesByTable(QWidget* owner, TTreeNode* connectionNode, bool* saveAll);

}  // namespace qor
