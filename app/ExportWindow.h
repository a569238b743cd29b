#pragma once
// TfrmExport, "Export data from opened file": a tick tree over the connections of the opened data files and
// the two exports of the ticked channels, as CSV or as a reduced data file (datasources/DataExport.h). The
// window is made once and shown modally; its tree and ticks stay while the connection headers stay. Each
// export runs on a thread of its own behind a progress dialog that can cancel; a cancelled or failed export
// leaves no file.
#include <QDialog>

#include <functional>
#include <string>

#include "app/ExportTree.h"
#include "datasources/DataExport.h"
#include "datasources/MessageBoxHook.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {

class TfrmExport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmExport(QWidget* parent, TOwnerWindow owner);

    QTreeWidget* TreeView1() const { return tree_; }
    QCheckBox* CheckBox1() const { return withTimeStamps_; }

    // Whether an export may run now (no load under way, a data file open, a supported first file); shows
    // the reason otherwise.
    bool ExportCondition();
    // The two buttons: the save dialog, then the export.
    void BitBtn1Click();
    void BitBtn2Click();
    // The exports of the ticked channels into the file (its extension added when missing). True when the
    // file was written.
    bool DataExportCsv(const std::string& fileName);
    bool DataExportBinary(const std::string& fileName);
    // "&Collapse Tree": every connection folded, the selected node's connection selected.
    void Collapsetree1Click();

    // How the window asks for the file and waits for the work; tests replace them.
    std::function<std::string(const QString& title, const QString& filter)> ChooseSaveFile;
    std::function<std::string(const QString& title, TWorkProgress& progress,
                              const std::function<void()>& work)>
        RunInBackground;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    TDataExportJob Job() const;
    bool RunExport(const std::string& fileName, bool binary);
    void ShowBox(const std::string& text) const;

    TOwnerWindow owner_;
    QTreeWidget* tree_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    QCheckBox* withTimeStamps_ = nullptr;
    QPushButton* binaryButton_ = nullptr;
    QPushButton* csvButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QAction* collapseAction_ = nullptr;
    TExportTreeSnapshot snapshot_;
    bool built_ = false;
};

}  // namespace qor
