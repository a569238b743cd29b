#pragma once
// What the two list pickers share: a folder tree, the folder's path, a list of data files with their size
// and time (report, list or icon view, sortable by column), and the picked list (Memo1) that the caller
// opens. Rows marked in the list are added with "Add" (at most 100 lines, none twice) or with OK.
#include <QDialog>

#include <string>
#include <vector>

#include "app/pickers/FileSearch.h"

class QFileSystemModel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class QVBoxLayout;
class QAbstractItemView;

namespace qor {

class TFilePickerBase : public QDialog {
    Q_OBJECT

public:
    QTreeView* ShellTreeView1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;  // Add
    QPushButton* Button4 = nullptr;  // Clear
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The rows of the list and the folder selected in the tree.
    void SetRows(const std::vector<TFoundFile>& rows);
    int RowCount() const;
    std::string SelectedFolder() const;
    void SelectFolder(const std::string& folder);
    // Marks every row / the rows given; "Add" adds the marked rows and unmarks them.
    void MarkAllRows();
    void MarkRow(int row);
    int MarkedRowCount() const;
    void AddMarkedRows();
    // The folder typed into the path field (Enter there): chosen in the tree and listed; false, with
    // nothing changed, when it is no folder.
    bool OpenTypedFolder();
    // The picked list's lines.
    std::vector<std::string> PickedFiles() const;
    // Sorts by the column in the direction of ListSortAscending, then flips it.
    void SortByColumn(int column);
    // 0 icon, 1 list, 2 report, 3 small icon.
    void SetViewStyle(int style);

protected:
    TFilePickerBase(QWidget* parent, const char* objectName, bool fullPathCaptions);
    // Row captions are the file name (multi-file picker) or its full path (search picker).
    bool fullPathCaptions_ = false;
    // A folder chosen in the tree.
    virtual void folderChanged(const std::string& folder) = 0;
    // The popup of the list; subclasses add their own items.
    QMenu* listPopup() const { return listPopup_; }
    // The area above the list that a subclass fills (the search conditions).
    QVBoxLayout* controls() const { return controls_; }
    void applyCommonTexts();
    void addAndClose();
    // Enter in the path field opens the typed folder instead of reaching the dialog's buttons.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* currentView() const;
    std::vector<int> markedRows() const;

    QFileSystemModel* folders_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QTreeView* report_ = nullptr;
    QListView* icons_ = nullptr;
    QMenu* listPopup_ = nullptr;
    QMenu* stylePopup_ = nullptr;
    QToolButton* styleButton_ = nullptr;
    QToolButton* upButton_ = nullptr;
    QVBoxLayout* controls_ = nullptr;
    std::vector<TFoundFile> files_;
};

}  // namespace qor
