#pragma once
// TForm6, the find dialog: a text looked for in the node texts of the main signal tree in one of four
// directions. The last text is kept for the keyboard's next, previous and from-the-end searches, which run
// without showing the dialog.
#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

namespace qor {

class TSignalTree;
class TSignalTreeView;

extern int16_t FindMode;      // 0 from the top, 1 next, 2 previous, 3 from the end
extern std::string FindText;  // the last searched text, trimmed

class TForm6 : public QDialog {
    Q_OBJECT

public:
    TForm6(TSignalTreeView* tree, QWidget* parent = nullptr);

    // The search with FindMode and the edit's text: selects the hit and closes the dialog, or tells that
    // nothing was found (owned by the dialog when it is shown, else by the tree's window) and keeps the
    // previous selection. Callable without the dialog being shown.
    void Button1Click();
    bool FindCancelled() const { return findCancelled_; }
    void ClearFindCancelled() { findCancelled_ = false; }
    QLineEdit* Edit1() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSignalTreeView* tree_;
    QLineEdit* edit_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* close_ = nullptr;
    bool findCancelled_ = false;
};

}  // namespace qor
