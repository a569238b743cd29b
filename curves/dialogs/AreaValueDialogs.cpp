/*
 * Builds six small value dialogs, whose results leave in three ways. Line width, bit rows and area
 * comment go straight to the apply functions of AreaDialogValues. The Y range and the span are
 * only checked or converted here and left in the edits, Accepted and Span for other code to use.
 * The export range asks for a file and runs the Export callback before it closes. Only the Y range
 * can refuse a confirmation through applyValues; the others return true.
 */
#include "curves/dialogs/AreaValueDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/dialogs/AreaDialogValues.h"
#include "curves/dialogs/DialogSupport.h"
#include "curves/templates/BufferIndexRepair.h"
#include "model/ClientSettings.h"
#include "model/FileDialogTexts.h"
#include "model/SingleFixedText.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

using S = LangSection;

// Serves the line width as well as the bit rows; for the line width it gives "1 ~ 8".
QString bitRangeHint(int low, int high) {
    return QString::asprintf("%d ~ %d", low, high);
}

}  // namespace

// ---- TFormMaxMin ----

TFormMaxMin::TFormMaxMin(QWidget* parent) : TValueDialog(parent, "FormMaxMin") {
    Edit1 = addEdit("Edit1", maxLabel_);
    Edit2 = addEdit("Edit2", minLabel_);
    addButtons(true);
    checkNumber(Edit1, AreaValueRule());
    checkNumber(Edit2, AreaValueRule());
    chainEdits({Edit1, Edit2});
}

// Sets captions and focus only. The two bounds are whatever the edits already hold, so the opener
// has to put them in.
void TFormMaxMin::fillValues() {
    setWindowTitle(TableText(S::Label, 151, "Set area max and min"));
    maxLabel_->setText(TableText(S::Label, 152, "Area Y max"));
    minLabel_->setText(TableText(S::Label, 153, "Area Y min"));
    Edit1->setFocus();
}

bool TFormMaxMin::applyValues() {
    std::string maxText = EditLatin(Edit1);
    std::string minText = EditLatin(Edit2);
    // Both texts come back rewritten with three decimals and are shown even when refused, so the
    // user sees the numbers that were compared. With 5 in both edits, each turns into 5.000 and
    // the pair is refused, because equal bounds leave no range.
    const bool ordered = CheckAreaMaxMin(maxText, minText);
    Edit1->setText(LatinText(maxText));
    Edit2->setText(LatinText(minText));
    if (!ordered) {
        ShowSystemInformation(this, TableText(S::Message, 73, "Please check!\r\rMax < min."));
        Edit1->setFocus();
        return false;
    }
    // Reached only past the order check, so a refused pair does not set it. The bounds themselves
    // are not stored here.
    Accepted = 1;
    return true;
}

// ---- TfrmSetLineWidth ----

TfrmSetLineWidth::TfrmSetLineWidth(QWidget* parent) : TValueDialog(parent, "frmSetLineWidth") {
    fontFollowsCharset_ = false;
    Edit2 = addEdit("Edit2", label_, &hint_);
    addButtons(false);
    // The rule and the hint in fillValues share these constants, so a new limit changes both
    // together.
    checkNumber(Edit2, WholeRule(kMinLineWidth, kMaxLineWidth));
    chainEdits({Edit2});
}

void TfrmSetLineWidth::fillValues() {
    // The table's caption may end in dots, as menu entries do; the window title goes without them.
    setWindowTitle(TableText(S::Label, 393, "Set line width").remove(QStringLiteral("...")));
    label_->setText(TableText(S::Label, 918, "Line width:"));
    hint_->setText(bitRangeHint(kMinLineWidth, kMaxLineWidth));
    Edit2->setText(LatinText(PopupCurveLineWidthText()));
    Edit2->setFocus();
}

bool TfrmSetLineWidth::applyValues() {
    ApplyPopupCurveLineWidth(EditLatin(Edit2));
    return true;
}

// ---- TfrmBOOLHeightInterval ----

TfrmBOOLHeightInterval::TfrmBOOLHeightInterval(QWidget* parent)
    : TValueDialog(parent, "frmBOOLHeightInterval") {
    // Mind the names: Edit2 is the height and comes first, Edit1 is the interval. The Enter order
    // and the focus follow the layout, not the numbers.
    Edit2 = addEdit("Edit2", heightLabel_, &heightHint_);
    Edit1 = addEdit("Edit1", intervalLabel_, &intervalHint_);
    addButtons(false);
    checkNumber(Edit2, BitCurveHeightRule());
    checkNumber(Edit1, BitCurveIntervalRule());
    chainEdits({Edit2, Edit1});
}

void TfrmBOOLHeightInterval::fillValues() {
    setWindowTitle(TableText(S::Label, 396, "Set BOOL height and interval"));
    heightLabel_->setText(TableText(S::Label, 782, "Bool height"));
    intervalLabel_->setText(TableText(S::Label, 783, "Bool interval"));
    heightHint_->setText(bitRangeHint(kMinBitCurveHeight, kMaxBitCurveHeight));
    intervalHint_->setText(bitRangeHint(kMinBitCurveInterval, kMaxBitCurveInterval));
    const TBitRowTexts texts = BitRowDialogTexts();
    Edit2->setText(LatinText(texts.Height));
    Edit1->setText(LatinText(texts.Interval));
    Edit2->setFocus();
}

bool TfrmBOOLHeightInterval::applyValues() {
    // Height first, then interval, as in TBitRowTexts; both are strings, so the compiler would not
    // notice a swap.
    ApplyBitRowTexts({EditLatin(Edit2), EditLatin(Edit1)});
    return true;
}

// ---- TFormAreaComment ----

TFormAreaComment::TFormAreaComment(QWidget* parent) : TValueDialog(parent, "FormAreaComment") {
    Edit1 = addEdit("Edit1", label_);
    Edit1->setMinimumWidth(240);
    addButtons(true);
    chainEdits({Edit1});
}

void TFormAreaComment::fillValues() {
    const QString caption = TableText(S::Message, 102, "Area comment");
    setWindowTitle(caption);
    label_->setText(caption);
    // A comment is free text, so it is decoded by language and charset instead of LatinText.
    // applyValues must encode with the same pair, or an unchanged comment would be stored as
    // different bytes.
    Edit1->setText(toQString(AreaCommentText(SelectedArea), CurrentLang, UiCharset));
    Edit1->setFocus();
}

bool TFormAreaComment::applyValues() {
    ApplyAreaComment(SelectedArea, fromQString(Edit1->text(), CurrentLang, UiCharset));
    return true;
}

// ---- TfrmSpan ----

TfrmSpan::TfrmSpan(QWidget* parent) : TValueDialog(parent, "frmSpan") {
    // The last value of each list, not its length: the lists run 0 to 5, 0 to 12 and 0 to 31, so
    // each offers 0 for a part that is not wanted.
    static constexpr int kComboLast[3] = {5, 12, 31};
    for (size_t i = 0; i < Combos.size(); ++i) {
        const int row = grid()->rowCount();
        labels_[i] = new QLabel(this);
        Combos[i] = new QComboBox(this);
        Combos[i]->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        for (int value = 0; value <= kComboLast[i]; ++value) Combos[i]->addItem(QString::number(value));
        grid()->addWidget(labels_[i], row, 0);
        grid()->addWidget(Combos[i], row, 1);
    }
    for (size_t i = 0; i < Edits.size(); ++i) {
        // The labels form one row of seven: 0 to 2 belong to the lists, 3 to 6 to the edits.
        Edits[i] = addEdit(QStringLiteral("Edit%1").arg(i + 1).toLatin1().constData(), labels_[3 + i]);
        // Set here and not in fillValues, so filling the dialog again leaves the user's last
        // entries standing.
        Edits[i]->setText(QStringLiteral("0"));
        checkNumber(Edits[i], SpanPartRule());
    }
    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName("RadioButton2");
    const int row = grid()->rowCount();
    grid()->addWidget(RadioButton1, row, 0);
    grid()->addWidget(RadioButton2, row, 1);
    addButtons(true);
    // A choice in a year, month or day list moves on to the next list, the last one to the hour.
    for (size_t i = 0; i < Combos.size(); ++i) {
        QWidget* next = i + 1 < Combos.size() ? static_cast<QWidget*>(Combos[i + 1]) : Edits[0];
        // The activated signal comes only from a choice by the user, so setting a list from code
        // does not move the focus.
        connect(Combos[i], &QComboBox::activated, next, [next] { next->setFocus(); });
    }
    chainEdits({Edits.begin(), Edits.end()});
}

void TfrmSpan::fillValues() {
    setWindowTitle(TableText(S::Label, 787, "Span area curves"));
    // Keys and English texts stand in the order of TSpanFields; 501 for the minute is out of
    // sequence on purpose of that order.
    static constexpr int kKeys[7] = {919, 920, 921, 922, 501, 923, 924};
    static constexpr const char* kEnglish[7] = {"Year",   "Month(30days)", "Day",       "Hour",
                                                "Minute", "Second",        "MillSecond"};
    for (size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setText(TableText(S::Label, kKeys[i], kEnglish[i]));
    RadioButton1->setText(TableText(S::Label, 788, "Span left"));
    RadioButton2->setText(TableText(S::Label, 789, "Span right"));
}

// Lists fill fields 0 to 2 and edits fields 3 to 6. One day and two hours give 86400000 + 7200000
// = 93600000 ms. A single month of 30 days is 2592000000 ms, more than a signed 32-bit integer
// holds, so keep the result a double. The choice between left and right is not read here.
bool TfrmSpan::applyValues() {
    TSpanFields fields;
    for (size_t i = 0; i < Combos.size(); ++i) fields[i] = Combos[i]->currentText().toStdString();
    for (size_t i = 0; i < Edits.size(); ++i) fields[3 + i] = EditLatin(Edits[i]);
    Span = SpanMilliseconds(fields);
    return true;
}

// ---- TFormRange ----

TFormRange::TFormRange(QWidget* parent) : TValueDialog(parent, "FormRange") {
    Label3 = addLabel("Label3");
    Edit1 = addEdit("Edit1", lowLabel_);
    Edit1->setText(QStringLiteral("100.0"));
    Edit2 = addEdit("Edit2", highLabel_);
    Edit2->setText(QStringLiteral("1000.0"));
    // These signs need no translation, so they are set once here and fillValues leaves them alone.
    lowLabel_->setText(QStringLiteral(">"));
    highLabel_->setText(QStringLiteral("<"));
    addButtons(true);
    checkNumber(Edit1, AreaValueRule());
    checkNumber(Edit2, AreaValueRule());
    chainEdits({Edit1, Edit2});
}

void TFormRange::fillValues() {
    setWindowTitle(TableText(S::Label, 283, "Setup export data range"));
    Edit1->setFocus();
}

bool TFormRange::applyValues() {
    // Read before the edits are rewritten, so the export is not cut to three decimals: 1.23456 is
    // shown as 1.235, but low keeps the value first read.
    const double low = numberValue(Edit1);
    const double high = numberValue(Edit2);
    Edit1->setText(LatinText(FormatDialogNumber("%.3f", low)));
    Edit2->setText(LatinText(FormatDialogNumber("%.3f", high)));
    // Mode 1 means CSV; every other value means the binary format. The flag picks the filter, the
    // title and the format passed to Export.
    const bool csv = Mode == 1;
    TSaveFileDialog dialog(this);
    // The folder is kept in the encoded form of file names, hence decodeName here and encodeName
    // below. While it is empty the file dialog chooses its own start folder.
    if (!ClientSettings.ExportDialogFolder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(ClientSettings.ExportDialogFolder)));
    dialog.setNameFilter(FileKindFilter({csv ? "csv" : "dat"}));
    dialog.setWindowTitle(TableText(S::Label, csv ? 435 : 436,
                                    csv ? "Export all analysis data within range as Excel(.csv)"
                                        : "Export all analysis data within range as Binary(.dat)"));
    // Cancelling the file dialog skips the export and leaves the remembered folder alone, yet the
    // range dialog still counts as confirmed.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().front();
        // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor
        // after the export.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ClientSettings.ExportDialogFolder = QFile::encodeName(QFileInfo(chosen).absolutePath()).toStdString();
        // The callback may be unset; then no export runs, but the chosen folder has already been
        // remembered.
        if (Export) Export(csv, QFile::encodeName(chosen).toStdString(), low, high);
        QApplication::restoreOverrideCursor();
    }
    return true;
}

}  // namespace qor
