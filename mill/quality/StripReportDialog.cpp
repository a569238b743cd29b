/*
 * Builds the setup dialog of the strip quality report and starts the report from it.
 * ShowStripReportDialog turns away data or areas the report cannot use, then runs one dialog
 * instance that is kept between calls. The constructor lays out the controls and fills the edits
 * from StripSettings, while showEvent sets the captions again at each showing. On Ok the number
 * edits are checked first, then the texts go to StripQualityReport together with strip_, which
 * carries the last strip from one report to the next. The dialog closes only when the report was
 * written.
 */
#include "mill/quality/StripReportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"
#include "platform/ListEntries.h"

namespace qor {

namespace {

// Added to a Label key to get the DialogText position: key 132, the window title, is read at 242 +
// 132 = 374.
constexpr int kReportLabelBase = 242;  // record position of Label 0
constexpr int kReportConfirm = 1366;   // "Ok"
constexpr int kReportCancel = 1371;    // "&Cancel"
constexpr int kAreaNotFitMessage = 61;
constexpr int kStampedDataLabel = 1228;  // the report measures on a fixed sample period only

// Carriage returns become line feeds, the character at which a QLabel breaks its lines.
QString reportLabelText(int key) {
    return DialogText(kReportLabelBase + key).replace('\r', '\n');
}

// The tolerance guide beside the edits (not translated).
const char* const kToleranceGuide[] = {
    "1.5<H<=2.0          40 um     25 um",  "2.0<H<=3.0          50 um     30 um",
    "3.0<H<=5.0          55 um      35 um", "5.0<H<=7.0          60 um      38 um",
    "7.0<H<=10.0        80 um      42 um",  "10.0<H<=12.7   100 um       60 um",
    "12.7<H<=19.0   120 um       60 um",
};
// Paired by index with kToleranceGuide. The layout loop is bounded by the guide's length, so this
// list must not be shorter.
const char* const kToleranceGuideNames[] = {"l15", "l20", "l30", "l50", "l70", "l100", "l127"};

}  // namespace

// Captions are created without text here and get it in showEvent. The edits read StripSettings
// only at this point, so later showings keep what was typed instead of reloading the settings.
TFrmReport::TFrmReport(QWidget* owner) : QDialog(owner) {
    setObjectName("FrmReport");
    QFont arial = font();
    arial.setFamily(QStringLiteral("Arial"));
    setFont(arial);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(label("lAreaCurve", 136), row, 0);
    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label1_->setEnabled(false);
    grid->addWidget(label1_, row, 1);
    comboBox1_ = new QComboBox(this);
    comboBox1_->setObjectName("ComboBox1");
    comboBox1_->setEditable(true);
    comboBox1_->addItems({QStringLiteral(">"), QStringLiteral("<")});
    HoldToEntries(comboBox1_);
    grid->addWidget(comboBox1_, row, 2);
    maskEdit1_ = new QLineEdit(this);
    maskEdit1_->setObjectName("MaskEdit1");
    // The mask allows a sign or digit, six more digits and three decimals, none of them required,
    // with blanks for the empty places. This edit is not in numbers_; StripQualityReport checks
    // the threshold itself.
    maskEdit1_->setInputMask(QStringLiteral("#000000.000; "));
    maskEdit1_->setText(QString::fromStdString(SingleFixedText(StripSettings.Threshold, 0)));
    grid->addWidget(maskEdit1_, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("m"), this), row, 4);

    // Starts a new grid row at each call through the captured row counter: caption in column 0,
    // edit in column 3, unit in column 4. The buddy link lets a mnemonic in the caption move the
    // focus to its edit.
    const auto edit = [&](const char* name, const char* labelName, int key, const char* unit, double value) {
        ++row;
        QLabel* caption = label(labelName, key);
        grid->addWidget(caption, row, 0);
        auto* e = new QLineEdit(QString::fromStdString(SingleFixedText(value, 1)), this);
        caption->setBuddy(e);
        e->setObjectName(name);
        grid->addWidget(e, row, 3);
        grid->addWidget(new QLabel(QString::fromLatin1(unit), this), row, 4);
        return e;
    };
    edit1_ = edit("Edit1", "lHeaderlength", 133, "m", StripSettings.HeadLength);
    edit2_ = edit("Edit2", "lTaillength", 134, "m", StripSettings.TailLength);
    edit3_ = edit("Edit3", "lTolerance", 135, "um", StripSettings.DeviationTolerance);
    // A refusal names the field by its caption, quotes the text as it was typed and puts the focus there.
    numbers_.add(edit1_, StripEndLengthRule());
    numbers_.add(edit2_, StripEndLengthRule());
    numbers_.add(edit3_, StripToleranceRule());

    const std::pair<const char*, int> roles[] = {
        {"lLengthAct", 137}, {"lThicknessDev", 138}, {"lWidthAct", 139}, {"lThicknessSet", 142},
        {"lWidthSet", 143},  {"lCoilNo", 140},       {"lKind", 141}};
    // The curve role captions run down column 5 on their own counter from row 0, beside the edits,
    // and leave row where the left part continues.
    int roleRow = 0;
    for (const auto& [name, key] : roles) grid->addWidget(label(name, key), roleRow++, 5);
    lhead_ = label("lhead", 144);
    ltail_ = label("ltail", 145);
    grid->addWidget(lhead_, ++row, 0, 1, 4);
    grid->addWidget(ltail_, ++row, 0, 1, 4);
    grid->addWidget(label("lExam", 148), ++row, 0);
    grid->addWidget(label("lrange", 149), row, 1, 1, 3);
    for (size_t i = 0; i < std::size(kToleranceGuide); ++i) {
        auto* guide = new QLabel(QString::fromLatin1(kToleranceGuide[i]), this);
        guide->setObjectName(kToleranceGuideNames[i]);
        grid->addWidget(guide, ++row, 1, 1, 3);
    }
    checkBox2_ = new QCheckBox(this);
    checkBox2_->setObjectName("CheckBox2");
    grid->addWidget(checkBox2_, ++row, 0, 1, 2);
    bitBtn1_ = new QPushButton(this);
    bitBtn1_->setObjectName("BitBtn1");
    SetDefaultButton(bitBtn1_);
    bitBtn2_ = new QPushButton(this);
    bitBtn2_->setObjectName("BitBtn2");
    grid->addWidget(bitBtn1_, row, 3);
    grid->addWidget(bitBtn2_, row, 4, 1, 2);
    connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(bitBtn2_, &QPushButton::clicked, this, &QDialog::reject);
    // Only these four edits are filtered; Enter pressed in another control keeps the normal dialog
    // handling.
    for (QLineEdit* e : {maskEdit1_, edit1_, edit2_, edit3_}) e->installEventFilter(this);
}

// Registers the label with its key in captions_, from which showEvent fills the text. A label made
// without this method would need its text set separately.
QLabel* TFrmReport::label(const char* name, int key) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    captions_.emplace_back(l, key);
    return l;
}

void TFrmReport::showEvent(QShowEvent* event) {
    setWindowTitle(reportLabelText(132));
    for (const auto& [l, key] : captions_) l->setText(reportLabelText(key));
    lhead_->setToolTip(reportLabelText(146));
    ltail_->setToolTip(reportLabelText(147));
    bitBtn1_->setText(DialogText(kReportConfirm));
    bitBtn2_->setText(DialogText(kReportCancel));
    checkBox2_->setText(reportLabelText(239));
    // A text refused before and left there with Cancel is put back to the last one taken.
    numbers_.markShown();
    QDialog::showEvent(event);
    maskEdit1_->setFocus();
}

// Enter is consumed in the edits; passed on, it would reach the dialog and press the default
// button before the remaining fields were visited. At most one of the tests matches, since watched
// does not change while the focus moves.
bool TFrmReport::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks threshold, head, tail, tolerance and then the Ok button.
            if (watched == maskEdit1_) edit1_->setFocus();
            if (watched == edit1_) edit2_->setFocus();
            if (watched == edit2_) edit3_->setFocus();
            if (watched == edit3_) bitBtn1_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks head, tail and tolerance before anything else happens. The owner window is set before the
// report starts, because its message boxes use ReportOwnerWindow as their parent.
void TFrmReport::BitBtn1Click() {
    if (!numbers_.accepted(this)) return;
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(this);
    TStripReportInput input;
    input.Criterion = ListEntryText(comboBox1_).toStdString();
    input.ThresholdText = maskEdit1_->text().toStdString();
    input.HeadText = NumberEditText(edit1_);
    input.TailText = NumberEditText(edit2_);
    input.ToleranceText = NumberEditText(edit3_);
    input.Print = checkBox2_->isChecked();
    // With any outcome other than Written the dialog stays open, so the entries can be corrected
    // and Ok pressed again.
    if (StripQualityReport(static_cast<int16_t>(SelectedArea), input, strip_) == TReportOutcome::Written)
        accept();
}

// The checks run in order and the first refusal ends the call. Their boxes belong to the main
// window, as the dialog may not exist yet.
void ShowStripReportDialog(QWidget* mainWindow, int16_t area) {
    const auto refuse = [mainWindow](LangSection section, int key) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(mainWindow), MessageBoxText(LangSection::Message, 0),
                       MessageBoxText(section, key));
    };
    if (RealtimeDataMode) {
        refuse(LangSection::Label, kStampedDataLabel);
        return;
    }
    // Also establishes that the area is valid and has a first curve, which the caption below reads
    // without a further check.
    if (!StripAreaFits(area)) {
        refuse(LangSection::Message, kAreaNotFitMessage);
        return;
    }
    // QPointer turns null when the main window deletes its child dialog, so a later call makes a
    // new one instead of using a dangling pointer.
    static QPointer<TFrmReport> dialog;
    if (dialog.isNull()) dialog = new TFrmReport(mainWindow);
    dialog->Label1()->setText(
        toQString(CurveSlots[area][1].Name.str(), CurrentLang, ClientSettings.UiCharset));
    dialog->exec();
}

}  // namespace qor
