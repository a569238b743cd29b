#pragma once
// TfrmDragTipAI, the drag-tip window: a small translucent stay-on-top window beside the cursor that shows
// the pressed signal's label with its kind icon, and the list of the marked signals. Its timer asks the
// curve panel every 100 ms what to show (EndSignalDrag).
#include <QWidget>

#include "curves/panel/PanelDrop.h"

class QLabel;
class QListWidget;
class QTimer;

namespace qor {

class TfrmDragTipAI : public QWidget, public TDragTipView {
    Q_OBJECT

public:
    explicit TfrmDragTipAI(QWidget* parent = nullptr);
    ~TfrmDragTipAI() override;

    void showTip(int image, const std::string& label, QPoint topLeft) override;
    void hideTip() override;

    // The list follows DragTipRows.
    void RefreshRows();
    QListWidget* ListView1() const { return list_; }
    QLabel* Label1() const { return label_; }
    QTimer* Timer1() const { return timer_; }
    int ShownImage() const { return shownImage_; }

private:
    void Timer1Timer();

    QLabel* images_[3] = {};
    QLabel* label_ = nullptr;
    QListWidget* list_ = nullptr;
    QTimer* timer_ = nullptr;
    int shownImage_ = 0;
};

}  // namespace qor
