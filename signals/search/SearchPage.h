#pragma once
// The search page of the signal tree window: two keywords joined by "and" or "or", a search button and
// the result tree below them. Enter in the first keyword moves to the second; Enter there, the button or
// the label searches.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qor {

class TSignalTreeView;

class TSearchPage : public QWidget {
    Q_OBJECT

public:
    TSearchPage(TSignalTreeView* results, QWidget* parent = nullptr);

    // The search of the two keywords into the result tree; nothing when both are empty.
    void Image2Click();
    void ApplyCaptions();
    QLineEdit* Edit2() const { return keyword1_; }
    QLineEdit* Edit3() const { return keyword2_; }
    QComboBox* AndOr() const { return andOr_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TSignalTreeView* results_;
    QLabel* label_ = nullptr;
    QLineEdit* keyword1_ = nullptr;
    QLineEdit* keyword2_ = nullptr;
    QComboBox* andOr_ = nullptr;
    QToolButton* searchButton_ = nullptr;
};

}  // namespace qor
