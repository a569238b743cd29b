#pragma once
// The dialog that sets the client size of the screen window: the width above, the height below, and an
// Ok button that applies both and closes. Enter moves from the width to the height to the button.
#include <QDialog>
#include <QSize>
#include <string>

class QLineEdit;
class QLabel;
class QPushButton;

namespace qor {

// The size the two texts ask for; a dimension of 0 or below (an empty or unreadable text) keeps the
// current one, as no window can be that small.
QSize ScreenSizeFromTexts(const QSize& current, const std::string& heightText, const std::string& widthText);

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget* screen_;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QLineEdit* edit2_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace qor
