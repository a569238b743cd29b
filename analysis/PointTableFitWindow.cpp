/*
 * Runs the curve-fit window: points come either from the first two curves of the selected area or
 * from the typed table, and both ways end in Fit, which reads the edits, calls RunPointFit and
 * shows the outcome. The table's texts live in table_, and the grid is a view of it: a command
 * changes table_ and GridRefresh redraws, while a cell typed by the user travels back through
 * tableCellEdited. CurRow and CurCol, counted from 1, name the cell the table commands work on.
 * Texts pass between the program's code page and Qt's strings wherever they enter or leave the
 * grid or the clipboard.
 */
#include "analysis/PointTableFitWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "analysis/FitWindowParts.h"
#include "analysis/ShownCurveValues.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/statistics/StatGridText.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/FileDialogTexts.h"
#include "model/FileRoadTexts.h"
#include "model/FormatNumber.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Texts of the language table.
constexpr int kDataQuantity = 300;
constexpr int kCurveFitCaption = 301;
constexpr int kFamilyCaption = 302;
// The four family names stand in a row, 303 to 306; the radio button with id n shows entry 303 +
// n.
constexpr int kFirstFamilyName = 303;
constexpr int kDataQuantityLabel = 307;
constexpr int kPolynomialLabel = 308;
constexpr int kFitButtonHint = 310;
// Label keys.
constexpr int kLoadKey = 1007;
constexpr int kSaveKey = 1008;
constexpr int kFitCurvesKey = 1011;
constexpr int kFitTableKey = 1012;
constexpr int kNotAnalog = 551;
constexpr int kCannotWrite = 745;
constexpr int kCannotCreate = 1244;
constexpr int kFirstCurvePowerError = 1247;
constexpr int kSecondCurvePowerError = 1248;
constexpr int kCurvePairError = 1249;
constexpr int kTooFewData = 1250;
constexpr int kTooFewCurves = 1307;
constexpr int kSystemInformation = 1243;

// Bounds the exponent edits on both sides and is also the limit handed to the formatting in
// takeExponent, so both change together.
constexpr float kExponentLimit = 1e12f;
constexpr uint8_t kExponentPrecision = 5;

// The hourglass for the time of one fit.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs its restore. The destructor does
    // that on every way out of Fit, the early returns included.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The exponent of an edit the number rule accepted, written back as the fit uses it.
float takeExponent(QLineEdit* edit, const TNumberEdits& numbers) {
    // The edit must have passed the number rule before this is called; Fit sees to that. The cast
    // comes before the formatting, so the text is compared with the single-precision value the fit
    // gets.
    const auto value = static_cast<float>(numbers.value(edit));
    // The exponent's usual form, unless it would show another value than the one the fit takes.
    const std::string shown = FormatByMagnitude(value, kExponentLimit, kExponentPrecision);
    if (ReadsBackAsSingle(shown, value)) edit->setText(QString::fromStdString(shown));
    return value;
}

}  // namespace

TForm12::TForm12(QWidget* parent) : QDialog(parent) {
    // Column 0 shows the row number, so grid columns 1 and 2 have the same numbers as in
    // TPointTable. Grid rows count from 0 and table rows from 1, which is why rows are shifted by
    // one between the two and columns are not.
    StringGrid1 = new QTableWidget(1, 3, this);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(1, 56);
    StringGrid1->setColumnWidth(2, 56);
    StringGrid1->setFixedWidth(30 + 56 + 56 + 24);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    loadButton_ = new QPushButton(this);
    loadButton_->setObjectName("LoadButton");
    saveButton_ = new QPushButton(this);
    saveButton_->setObjectName("SaveButton");
    QPushButton* loadButton = loadButton_;
    QPushButton* saveButton = saveButton_;
    auto* tableColumn = new QVBoxLayout;
    tableColumn->addWidget(StringGrid1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(loadButton);
    fileRow->addWidget(saveButton);
    tableColumn->addLayout(fileRow);

    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Edit2 = new QLineEdit("3", this);
    Edit2->setFixedWidth(40);
    Label3 = new QLabel(this);
    // A power of 1.0 leaves the values as they are, so the window starts with a fit of the plain
    // points.
    Edit3 = new QLineEdit("1.0", this);
    Edit3->setFixedWidth(60);
    Label4 = new QLabel(this);
    Edit4 = new QLineEdit("1.0", this);
    Edit4->setFixedWidth(60);
    // The label ends in an open "Power(name," and the small label after the edit closes the
    // bracket, so a row reads as x=Power(name, 1.0 ).
    const auto exponentRow = [this](QLabel* label, QLineEdit* edit) {
        auto* row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(label);
        row->addWidget(edit);
        row->addWidget(new QLabel(")", this));
        row->addStretch();
        return row;
    };
    familyBox_ = new QGroupBox(this);
    QGroupBox* familyBox = familyBox_;
    auto* familyLayout = new QHBoxLayout(familyBox);
    RadioGroup1 = new QButtonGroup(this);
    for (int entry = 0; entry < 4; ++entry) {
        auto* button = new QRadioButton(familyBox);
        // The button's id is the family number RunPointFit expects; Fit reads it back with
        // checkedId, so the order of the buttons is not free.
        RadioGroup1->addButton(button, entry);
        familyLayout->addWidget(button);
    }
    // One button is checked from the start. idClicked answers to clicks and not to setChecked, so
    // a family set by the program starts no fit.
    RadioGroup1->button(0)->setChecked(true);
    Button1 = new QPushButton(this);
    Button2 = new QPushButton(this);
    Plot = new TFitPlotView(this);
    Memo1 = CreateFormulaBox(this);
    legends_ = CreateFitLegends(this);

    auto* controls = new QVBoxLayout;
    auto* termsRow = new QHBoxLayout;
    termsRow->addWidget(Label1);
    termsRow->addStretch();
    termsRow->addWidget(Label2);
    termsRow->addWidget(Edit2);
    controls->addLayout(termsRow);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(Edit3);
    Label4->setBuddy(Edit4);
    // More terms than the fit takes are cut to its most when it runs, and said (the fit's own rule): the field
    // takes any count its whole number holds.
    numbers_.add(Edit2, WholeRule(1, std::numeric_limits<uint32_t>::max()));
    numbers_.add(Edit3, SingleRule(-kExponentLimit, kExponentLimit));
    numbers_.add(Edit4, SingleRule(-kExponentLimit, kExponentLimit));
    controls->addLayout(exponentRow(Label3, Edit3));
    controls->addLayout(exponentRow(Label4, Edit4));
    controls->addWidget(familyBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(legends_.Fit);
    buttons->addWidget(legends_.Raw);
    controls->addLayout(buttons);
    controls->addWidget(Plot);
    controls->addWidget(Memo1);
    auto* top = new QHBoxLayout(this);
    top->addLayout(tableColumn);
    top->addLayout(controls);

    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm12::Button2Click);
    // Choosing a family or pressing Enter in an edit fits the curves again; the table's points are
    // fitted through Button2.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { Button1Click(); });
    for (QLineEdit* edit : {Edit2, Edit3, Edit4})
        connect(edit, &QLineEdit::returnPressed, this, &TForm12::Button1Click);
    connect(loadButton, &QPushButton::clicked, this, [this] {
        // An empty name means the dialog was cancelled, and the table is then left alone.
        const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), FileKindFilter({"csv"}));
        if (!name.isEmpty()) LoadTable(QFile::encodeName(name).toStdString());
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        TSaveFileDialog dialog(this);
        dialog.setNameFilter(FileKindFilter({"csv"}));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveTable(SaveFileNameBytes(dialog.selectedFiles().front()));
    });
    // cellChanged also fires when the program sets an item. The connection is made before the
    // first GridRefresh below, so the refreshing_ flag is needed from the start.
    connect(StringGrid1, &QTableWidget::cellChanged, this, &TForm12::tableCellEdited);
    // A press on the row number leaves the earlier current cell in force.
    connect(StringGrid1, &QTableWidget::cellPressed, this, [this](int row, int column) {
        if (column >= 1) SelectCell(row + 1, column);
    });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row gives an invalid index, and column 0 holds no data; neither
        // opens the menu.
        const QModelIndex index = StringGrid1->indexAt(at);
        if (!index.isValid() || index.column() < 1) return;
        // The cell under the pointer becomes the current one first, since the commands take their
        // place from CurRow and CurCol and not from the menu.
        SelectCell(index.row() + 1, index.column());
        // The commands by the Label keys of their captions.
        static const std::pair<int, TTableCommand> kEntries[] = {
            {555, TTableCommand::Copy},           {798, TTableCommand::Paste},
            {1014, TTableCommand::CopyWholeData}, {1015, TTableCommand::AddRow},
            {1016, TTableCommand::InsertRow},     {1017, TTableCommand::DeleteCurrentRow},
            {1018, TTableCommand::DeleteEndRow},  {1019, TTableCommand::DeleteAllRows},
            {1020, TTableCommand::ClearCell},     {1021, TTableCommand::ClearRow},
            {1022, TTableCommand::ClearAllData},
        };
        // The menu is built anew for each opening, so its captions follow the language in use at
        // that moment.
        QMenu menu(this);
        // The lambda takes its own copy of the command, because it runs after this loop has ended.
        for (const auto& [key, command] : kEntries)
            menu.addAction(LanguageText(CurrentLang, langPosition(LangSection::Label, key)), this,
                           [this, command = command] { RunTableCommand(command); });
        // The position arrives in the coordinates of the grid's viewport, not of the grid with its
        // header. exec waits for the choice, so the local menu lives long enough for its actions.
        menu.exec(StringGrid1->viewport()->mapToGlobal(at));
    });
    GridRefresh();
    applyCaptions();
}

// Called when the window is built and again at each show, so a language, character set or selected
// area changed in between is taken up. It also puts the plain caption back into Label1, which Fit
// overwrites with the point count.
void TForm12::applyCaptions() {
    const int language = CurrentLang;
    QFont windowFont = font();
    windowFont.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(windowFont);
    setWindowTitle(LanguageText(language, kCurveFitCaption));
    familyBox_->setTitle(LanguageText(CurrentLang, kFamilyCaption));
    for (int entry = 0; entry < 4; ++entry)
        RadioGroup1->button(entry)->setText(LanguageText(language, kFirstFamilyName + entry));
    Label1->setText(LanguageText(CurrentLang, kDataQuantityLabel));
    // The 50 is written out here and has to agree with kMaxPointFitTerms, to which Fit cuts the
    // count.
    Label2->setText(LanguageText(CurrentLang, kPolynomialLabel) + "50" + " ) : ");
    // Both fit: the first from the curves, the second from the table.
    Button1->setText(LanguageText(CurrentLang, langPosition(LangSection::Label, kFitCurvesKey)));
    Button2->setText(LanguageText(CurrentLang, langPosition(LangSection::Label, kFitTableKey)));
    loadButton_->setText(LanguageText(CurrentLang, langPosition(LangSection::Label, kLoadKey)));
    saveButton_->setText(LanguageText(CurrentLang, langPosition(LangSection::Label, kSaveKey)));
    legends_.SetTexts();
    Button1->setToolTip(LanguageText(CurrentLang, kFitButtonHint));
    const auto slotName = [](int slot) {
        // Without a curve in the slot the name is empty and the label reads "x=Power(,".
        const TCurveSlot* s = CurveSlotAt(SelectedArea, slot);
        return s == nullptr ? QString() : toQString(s->Name.str(), CurrentLang, UiCharset);
    };
    Label3->setText("x=Power(" + slotName(1) + ",");
    Label4->setText("y=Power(" + slotName(2) + ",");
}

void TForm12::showEvent(QShowEvent* event) {
    // The captions come before the fit: the other way round, the point count Fit writes into
    // Label1 would be lost at once.
    applyCaptions();
    QDialog::showEvent(event);
    Edit3->setFocus();
    // The window opens with the curves already fitted, so the messages of Button1Click can appear
    // here as well.
    Button1Click();
}

void TForm12::Button1Click() {
    const int language = CurrentLang;
    const int area = SelectedArea;
    // The area is checked before it is used as an index; the order of the two conditions matters.
    if (!IsValidArea(area) || AreaCurveCounts[area] < 2) {
        ShowFitMessage(this, language, kTooFewCurves, TMessageIcon::Warning, true);
        return;
    }
    // Text curves have no numbers to fit. The count of at least 2 checked above stands behind the
    // use of slots 1 and 2.
    if (CurveSlots[area][1].ValueKind == kValueKindText || CurveSlots[area][2].ValueKind == kValueKindText) {
        ShowFitMessage(this, language, kNotAnalog, TMessageIcon::Warning, true);
        return;
    }
    // The pair's counts and values from the same cycle of the live curves.
    std::vector<float> x, y;
    // The points are paired by position, so 500 samples against 499 are refused, as is a single
    // sample. The values are copied into x and y inside the call, while the fit and the message
    // boxes run after it and do not hold up the curve data.
    const bool paired = TakenWithCurveData([&] {
        const int count = ShownSampleCount(area, 1);
        if (count != ShownSampleCount(area, 2) || count <= 1) return false;
        x = ShownCurveValues(area, 1);
        y = ShownCurveValues(area, 2);
        return true;
    });
    if (!paired) {
        ShowFitMessage(this, language, kCurvePairError, TMessageIcon::Warning);
        return;
    }
    Fit(x, y);
}

void TForm12::Button2Click() {
    // Every cell of a row that holds a point is read by the number rule; the first cell it refuses is
    // named by its column and row and selected, and nothing is fitted. A row left blank holds no point.
    std::vector<TTypedNumber> typed;
    // Runs in step with typed, which gets two entries for each point, x and then y. With rows 1
    // and 3 filled and row 2 blank it holds 1, 1, 3, 3.
    std::vector<int> rows;
    for (int row = 1; row <= table_.RowCount(); ++row) {
        const TPointRow& point = table_.Rows[static_cast<size_t>(row - 1)];
        // Both cells have to be blank for the row to be skipped. With one of them filled, the
        // blank one goes to the number rule too, so x and y cannot slip out of step.
        if (TrimText(point.X).empty() && TrimText(point.Y).empty()) continue;
        for (const char* column : {"x", "y"}) {
            const std::string& text = column[0] == 'x' ? point.X : point.Y;
            typed.push_back({std::string(column) + " " + std::to_string(row), text, SingleRule()});
            rows.push_back(row);
        }
    }
    if (const TTypedRefusal refused = FirstNumberRefusal(typed)) {
        ShowFitText(this, CurrentLang, refused.Message, TMessageIcon::Warning);
        // An even field is an x and an odd one a y: in the example of rows 1, 1, 3, 3, field 3
        // leads to row 3 and column 3 % 2 + 1 = 2.
        SelectCell(rows[refused.Field], static_cast<int>(refused.Field % 2) + 1);
        return;
    }
    std::vector<float> xs, ys;
    // Steps over the pairs, i for x and i + 1 for y, reading the texts by the same rule that has
    // just accepted them.
    for (size_t i = 0; i + 1 < typed.size(); i += 2) {
        xs.push_back(static_cast<float>(AcceptedNumber(typed[i].Text, typed[i].Rule)));
        ys.push_back(static_cast<float>(AcceptedNumber(typed[i + 1].Text, typed[i + 1].Rule)));
    }
    Fit(xs, ys);
}

// The common end of both buttons. The edits are checked first, so a refused number changes nothing
// in the window; after that the exponents and the term count are written back as the fit uses
// them.
void TForm12::Fit(const std::vector<float>& xs, const std::vector<float>& ys) {
    if (!numbers_.accepted(this)) return;
    TWaitCursor wait;
    const int language = CurrentLang;
    const float px = takeExponent(Edit3, numbers_);
    const float py = takeExponent(Edit4, numbers_);
    // A typed 80 becomes 50 here and is shown as 50 further down. The number rule has already kept
    // out 0, so PointFitTermCount is not needed.
    const auto terms = std::min(static_cast<uint32_t>(numbers_.value(Edit2)), kMaxPointFitTerms);
    // checkedId is -1 when no button is checked; without the max, the cast to uint8_t would turn
    // that into 255.
    const int family = std::max(RadioGroup1->checkedId(), 0);
    const TPointFitResult r = RunPointFit(xs, ys, px, py, terms, static_cast<uint8_t>(family));
    // Returns before the count, the term edit and the plot are touched, so these still show the
    // fit before.
    if (r.Status == TPointFitStatus::XNotNumber || r.Status == TPointFitStatus::YNotNumber) {
        const int text =
            r.Status == TPointFitStatus::XNotNumber ? kFirstCurvePowerError : kSecondCurvePowerError;
        ShowFitMessage(this, language, text, TMessageIcon::Information);
        return;
    }
    // Written before the check for too few points, so that message appears beside the number of
    // points it is about.
    Label1->setText(LanguageText(CurrentLang, kDataQuantity) + " " + QString::number(r.X.size()));
    Edit2->setText(QString::number(terms));
    if (r.Status == TPointFitStatus::TooFewPoints) {
        ShowFitMessage(this, language, kTooFewData, TMessageIcon::Information);
        return;
    }
    // Reached without a solution as well: r.Fitted is then empty and the points are drawn alone.
    // There is no formula in that case, hence the condition on the next line.
    Plot->ShowFit(r.X, r.Y, r.Fitted, r.XRange, r.YRange);
    if (r.Status == TPointFitStatus::Fitted) AppendFormula(Memo1, r.Formula);
}

// Moves the place the table commands work on together with the grid's own current cell. A place
// outside the table is ignored and the earlier one stays.
void TForm12::SelectCell(int row, int column) {
    if (row < 1 || row > table_.RowCount() || column < 1 || column > 2) return;
    CurRow = row;
    CurCol = column;
    StringGrid1->setCurrentCell(row - 1, column);
}

// The two copying commands return at once because they leave the table as it was; the others break
// out to the common end, which puts CurRow back in range and redraws.
void TForm12::RunTableCommand(TTableCommand command) {
    QClipboard* clipboard = QApplication::clipboard();
    switch (command) {
        case TTableCommand::Copy:
            clipboard->setText(toQString(table_.Cell(CurRow, CurCol), CurrentLang, UiCharset));
            return;
        case TTableCommand::Paste:
            table_.Paste(CurRow, CurCol, fromQString(clipboard->text(), CurrentLang, UiCharset));
            break;
        case TTableCommand::CopyWholeData:
            clipboard->setText(toQString(table_.WholeDataText(), CurrentLang, UiCharset));
            return;
        case TTableCommand::AddRow:
            table_.AddRow();
            // The new row becomes the current one, so a Paste right after it lands there.
            CurRow = table_.RowCount();
            break;
        case TTableCommand::InsertRow:
            // CurRow keeps its number and so now points at the new empty row, with the old one
            // below it.
            table_.InsertRow(CurRow);
            break;
        case TTableCommand::DeleteCurrentRow:
            table_.DeleteRow(CurRow);
            break;
        case TTableCommand::DeleteEndRow:
            table_.DeleteEndRow();
            break;
        case TTableCommand::DeleteAllRows:
            table_.DeleteAllRows();
            break;
        case TTableCommand::ClearCell:
            table_.SetCell(CurRow, CurCol, {});
            break;
        case TTableCommand::ClearRow:
            table_.ClearRow(CurRow);
            break;
        case TTableCommand::ClearAllData:
            table_.ClearAll();
            break;
    }
    // With 5 rows and CurRow 5, deleting the end row leaves 4 and CurRow becomes 4. The clamp
    // needs an upper end of at least 1, which holds because the table keeps one row.
    CurRow = std::clamp(CurRow, 1, table_.RowCount());
    GridRefresh();
}

bool TForm12::LoadTable(const std::string& fileName) {
    std::string refusal;
    // A refused file leaves table_ unchanged, so the grid needs no redraw and CurRow stays valid.
    if (!LoadPointTableCsv(fileName, table_, refusal)) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), LangTexts[CurrentLang].at(kSystemInformation), refusal,
                       TMessageIcon::Warning);
        return false;
    }
    // The loaded table may be shorter than the old one, and row 1 is there in any case. CurCol can
    // stay, since the columns do not change.
    CurRow = 1;
    GridRefresh();
    return true;
}

bool TForm12::SaveTable(const std::string& chosenName) {
    const std::string name = CsvFileName(chosenName);
    // The texts are written as they stand in table_, including cells that are not numbers.
    const TWriteOutcome saved = SavePointTableCsv(name, table_);
    if (saved.ok()) return true;
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), LangTexts[CurrentLang].at(kSystemInformation),
                   FileWriteMessage(saved), TMessageIcon::Warning);
    return false;
}

// Adds the value to the table without starting a fit or moving the current cell.
void TForm12::AppendFitValue(int column, const std::string& text) {
    table_.AppendValue(column, text);
    GridRefresh();
}

void TForm12::GridRefresh() {
    // Setting items raises cellChanged. Without the flag, tableCellEdited would write each text
    // back into table_ during the redraw, after a trip through the code page that may alter
    // characters.
    refreshing_ = true;
    StringGrid1->setRowCount(table_.RowCount());
    StringGrid1->setHorizontalHeaderLabels({QString(), "x", "y"});
    for (int row = 1; row <= table_.RowCount(); ++row) {
        auto* number = new QTableWidgetItem(QString::number(row));
        // Enabled and nothing else: the row number can be neither edited nor selected.
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        number->setBackground(palette().button());
        // The grid owns its items and deletes the one replaced here, so a pointer to an item must
        // not be kept across a refresh.
        StringGrid1->setItem(row - 1, 0, number);
        for (int column = 1; column <= 2; ++column) {
            auto* cell = new QTableWidgetItem(toQString(table_.Cell(row, column), CurrentLang, UiCharset));
            cell->setTextAlignment(Qt::AlignCenter);
            StringGrid1->setItem(row - 1, column, cell);
        }
    }
    refreshing_ = false;
}

void TForm12::tableCellEdited(int row, int column) {
    // Lets through the user's own edits of x and y; changes made by GridRefresh and in the number
    // column are dropped.
    if (refreshing_ || column < 1) return;
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    table_.SetCell(row + 1, column,
                   item == nullptr ? std::string() : fromQString(item->text(), CurrentLang, UiCharset));
}

TForm12* CurveFitWindow() {
    // One window serves all callers and keeps its table from one show to the next. It has no
    // parent to delete it; should it be deleted all the same, QPointer turns null and the next
    // call builds a new one with an empty table. A QApplication must exist before the first call.
    static QPointer<TForm12> window;
    if (window.isNull()) window = new TForm12();
    return window.data();
}

}  // namespace qor
