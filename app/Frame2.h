#pragma once
// The scrolling frame that holds the curve panel. It scrolls a control into view only when asked to
// (ScrollOnFocus), so that the view does not jump when a control inside it - an area's button, the panel
// itself - takes the keyboard focus.
#include <QScrollArea>

namespace qor {

class TFrame2 : public QScrollArea {
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

    bool ScrollOnFocus = false;
    void AutoScrollInView(QWidget* control);

protected:
    bool focusNextPrevChild(bool next) override;
};

}  // namespace qor
