#pragma once
// TForm10, the expertise browser: the topic folders and documents of every expertise root on the left, the
// document's picture on the right and its text below. The library itself is app/shell/ExpertiseLibrary.h.
#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {

class TForm10 : public QDialog {
    Q_OBJECT

public:
    // programFolder: the folder of the running program as its command line names it.
    TForm10(QWidget* parent, std::string programFolder);

    QTreeWidget* TreeView1() const { return tree_; }
    QLabel* Image1() const { return image_; }
    QPlainTextEdit* Memo1() const { return memo_; }

    // Fills the tree from the roots (appending to what an earlier showing listed).
    void FormShow();
    // Shows the document of a document node; other nodes do nothing.
    void ShowDocument(QTreeWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* tree_ = nullptr;
    QLabel* image_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    std::string commandLineFolder_;  // with a trailing backslash
};

}  // namespace qor
