#pragma once
// Memo marks: free one-line text notes the user places on the curve panel. A mark is a borderless memo
// that can be dragged with the left button, grows with its number of lines and opens the mark pop-up on a
// right click. The list keeps every mark until the program ends; marks are only hidden and shown.
#include <QPlainTextEdit>
#include <QPointer>

#include <cstdint>
#include <vector>

class QMenu;

namespace qor {

class TMark : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kLineHeight = 14;
    static constexpr int kStartWidth = 160;

    explicit TMark(QWidget* owner = nullptr);

    QMenu* PopupMenuA = nullptr;  // shown on a right click

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A mark has the mark pop-up only, never the text editor's own menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int pressX_ = 0;  // client position of the left press; 0 while no drag runs
    int pressY_ = 0;
};

// Height of a mark holding that many lines: one line at least.
int MarkHeightForLines(int lines);

// Marks[1..MarkCount]; entry 0 holds no mark.
extern std::vector<QPointer<TMark>> Marks;
extern uint16_t MarkCount;
extern uint16_t PopupMarkIndex;  // the mark whose pop-up was opened last

// "Add mark": every mark shown, then a new one centred on the panel with the focus. Null (nothing added)
// once 65535 marks exist.
TMark* AddMark(QWidget* panel, QMenu* popup);
void SetAllMarksVisible(bool visible);
void HidePopupMark();

}  // namespace qor
