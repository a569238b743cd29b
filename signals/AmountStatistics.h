#pragma once
// The amount statistics of the configuration: per connection its frame bytes and how many number, bit
// and text channels it has, with totals; shown by TForm13 in a grid.
#include <QDialog>

#include <string>
#include <vector>

#include "model/TableCaptions.h"

class QLineEdit;
class QTableWidget;

namespace qor {

inline constexpr int kAmountColumnCount = 14;

struct TAmountStatistics {
    std::vector<std::vector<std::string>> Rows;  // one per connection, 14 cells
    int NumberTotal = 0;
    int BitTotal = 0;
    int TextTotal = 0;
    std::string SmallestPeriod;  // "%.4f"; empty without connections
    int FrameBytes = 0;          // AllFramesSize
};

// Runs FinishConnectionSetup first so that the derived flags and frame sizes are current.
TAmountStatistics ComputeAmountStatistics();
const std::vector<std::string>& AmountStatisticsHeaders();

class TForm13 : public QDialog {
    Q_OBJECT

public:
    explicit TForm13(QWidget* parent = nullptr);
    // Fills the grid and the totals anew.
    void FormShow();
    QTableWidget* StringGrid1() const { return grid_; }
    QLineEdit* TotalEdit() const { return total_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QTableWidget* grid_ = nullptr;
    QLineEdit* connections_ = nullptr;
    QLineEdit* period_ = nullptr;
    QLineEdit* frame_ = nullptr;
    QLineEdit* numbers_ = nullptr;
    QLineEdit* bits_ = nullptr;
    QLineEdit* texts_ = nullptr;
    QLineEdit* total_ = nullptr;
    TTableCaptions captions_;
};

}  // namespace qor
