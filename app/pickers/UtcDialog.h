#pragma once
// TfrmUTC: Beijing time and UTC time stamps, now (every second) and converted both ways.
#include <QDialog>

#include <array>
#include <string>

class QLabel;
class QLineEdit;
class QTimer;

namespace qor {

class TfrmUTC : public QDialog {
    Q_OBJECT

public:
    explicit TfrmUTC(QWidget* parent = nullptr);
    // Edit1..Edit8: now (Beijing time, ms, ns), the Beijing time entered (4) with its ms (8) and ns (5),
    // the ns entered (7) with its Beijing time (6).
    std::array<QLineEdit*, 9> Edits{};
    // One tick of the second timer.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLabel*, 8> labels_{};
    QLabel* Label10 = nullptr;
    QLabel* refusal_ = nullptr;  // why a result field is empty
    QString beijingRefusal_;     // as shown: the part quoted as typed
    QString stampRefusal_;
    void showRefusals();
    QTimer* timer_ = nullptr;
};

}  // namespace qor
