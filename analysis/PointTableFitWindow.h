#pragma once
// TForm12, the curve-fit window: fits a polynomial to point pairs (x, y) transformed to (x^px, y^py),
// taken either from the first two curves of the selected area or from its editable point table, and shows
// the points, the fitted curve and the formula. Created once and shown modally each time; the statistics
// grid may create it without showing it, to append values to the table.
#include <QDialog>

#include <string>
#include <vector>

#include "analysis/FitWindowParts.h"
#include "analysis/PointTable.h"
#include "analysis/PointTableFit.h"
#include "curves/NumberEdits.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace qor {

class TFitPlotView;

class TForm12 : public QDialog {
    Q_OBJECT

public:
    explicit TForm12(QWidget* parent = nullptr);

    // Fit from the first two curves of the selected area; fit from the table.
    void Button1Click();
    void Button2Click();
    // The table commands of the pop-up menu, on the cell last clicked (CurRow, CurCol).
    enum class TTableCommand {
        Copy,
        Paste,
        CopyWholeData,
        AddRow,
        InsertRow,
        DeleteCurrentRow,
        DeleteEndRow,
        DeleteAllRows,
        ClearCell,
        ClearRow,
        ClearAllData
    };
    void RunTableCommand(TTableCommand command);
    // Loads and saves the table as CSV (the file dialogs ask for the names).
    bool LoadTable(const std::string& fileName);
    bool SaveTable(const std::string& chosenName);
    // "Add to Fit.x" (column 1) and "Add to Fit.y" (column 2) of the statistics grid.
    void AppendFitValue(int column, const std::string& text);

    const TPointTable& Table() const { return table_; }
    void SelectCell(int row, int column);
    int CurRow = 1;
    int CurCol = 1;

    QLineEdit* Edit2 = nullptr;  // number of terms
    QLineEdit* Edit3 = nullptr;  // exponent of x
    QLineEdit* Edit4 = nullptr;  // exponent of y
    QButtonGroup* RadioGroup1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label1 = nullptr;
    TFitPlotView* Plot = nullptr;
    QTableWidget* StringGrid1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TNumberEdits numbers_;
    void Fit(const std::vector<float>& xs, const std::vector<float>& ys);
    void GridRefresh();
    void tableCellEdited(int row, int column);
    void applyCaptions();

    TPointTable table_;
    bool refreshing_ = false;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* familyBox_ = nullptr;  // the frame and caption of RadioGroup1
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* loadButton_ = nullptr;  // the table from a file
    QPushButton* saveButton_ = nullptr;  // the table to a file
    TFitLegends legends_;
};

// The one curve-fit window, created on first use.
TForm12* CurveFitWindow();

}  // namespace qor
