#pragma once
// The dialog that sets the client size of the screen window: the width above, the height below, and an
// Ok button that applies both and closes; a size its rule refuses is named and nothing changes. Enter moves
// from the width to the height to the button.
#include <QDialog>
#include <QSize>
#include <string>

#include "curves/NumberEdits.h"
#include "model/NumberFieldChecks.h"
#include "model/TableCaptions.h"

class QLineEdit;
class QLabel;
class QPushButton;

namespace qor {

// A side of the screen window: whole pixels from the smallest a window shows up to the desktop's available
// size, so that the window keeps its title bar and close button where the user reaches them.
inline constexpr int kSmallestScreenSide = 50;
QSize LargestScreenSize();
TNumberRule ScreenSideRule(int largest);

class TfrmHeghtWidth : public QDialog {
    Q_OBJECT
public:
    // The window whose client size the dialog sets; it owns the dialog.
    explicit TfrmHeghtWidth(QWidget* screen);
    // Shows the screen's current size and runs modally.
    int showFor(const QSize& clientSize);
    QLineEdit* heightEdit() const { return edit1_; }
    QLineEdit* widthEdit() const { return edit2_; }
    QPushButton* okButton() const { return button_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void applyCaptions();

    QWidget* screen_;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QPushButton* button_ = nullptr;
    TNumberEdits numbers_;
    TTableCaptions captions_;
};

}  // namespace qor
