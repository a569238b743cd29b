/*
 * Asks for the report name, the force minimum and the expression, and turns them into the mill
 * stiffness report. One window object is kept between openings, so each showing renews the
 * captions and the name while the other entries stay. OK starts a chain of checks, from monitoring
 * to the template file, and a check that rules out the report ends the run with the window still
 * open. After them the areas are evaluated, and the picture and placeholders go to the Word
 * report. The force minimum is held in the global StiffnessForceMin, written once an area has
 * passed its checks.
 */
#include "mill/stiffness/StiffnessTraceWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "curves/NumberEdits.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OnlineState.h"
#include "mill/MillTexts.h"
#include "mill/ReportTemplates.h"
#include "mill/WordReport.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "mill/stiffness/StiffnessTrace.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kTraceCaption = 471;       // "Mill stiffness trace report"
constexpr int kReportNameLabel = 472;    // "Report name"
constexpr int kForceMinLabel = 473;      // "Force min of alone side"
constexpr int kDefaultReportName = 474;  // "Mill Stiffness Trace Report"
constexpr int kAreaCurveLabel = 475;     // "Area curve"
constexpr int kFirstCurveLabels = 476;   // 476..480 curves 1..5, 486..489 curves 6..9
constexpr int kLaterCurveLabels = 486;
constexpr int kPrintCheck = 481;               // "Print to create pdf report"
constexpr int kExpressionCaption = 483;        // "Select expression"
constexpr int kOnlineRefusal = 550;            // "Cannot calibrate at online status!"
constexpr int kSaveTitle = 553;                // "Save mill stiffness trace report as"
constexpr int kTraceSystemInformation = 1243;  // "System information"
constexpr int kTemplateMissing = 1322;         // "template file is not existing! "
constexpr int kConfirm = 1366, kCancel = 1371;
// The position here becomes the button id in Expression. RunReport reads id 1 as Polynomial and
// anything else as Linear, so the order of the two must stay.
const char* const kExpressionItems[2] = {"f = k * s + b", "s = c0 + c1 * f + c2 * sqrt(f)"};

QString uiText(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

}  // namespace

TFrmStiffnessTrace::TFrmStiffnessTrace(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmStiffnessTrace");
    ApplyTreeFont(this);
    auto* form = new QGridLayout;
    l1_ = new QLabel;
    l2_ = new QLabel;
    Edit1 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    Edit1->setText(MillText(kDefaultReportName));
    // StiffnessForceMin is read into the field only here. showEvent leaves the field alone, so a
    // typed number is still there at the next opening.
    Edit2 = new QLineEdit(QString::fromStdString(OilFilmNumber(StiffnessForceMin, 0)));
    Edit2->setObjectName("Edit2");
    form->addWidget(l1_, 0, 0);
    form->addWidget(Edit1, 0, 1, 1, 2);
    form->addWidget(l2_, 1, 0);
    form->addWidget(Edit2, 1, 1);
    form->addWidget(new QLabel("kN"), 1, 2);

    l3_ = new QLabel;
    auto* curves = new QVBoxLayout;
    curves->addWidget(l3_);
    for (int k = 0; k < 9; ++k) {
        curveLabels_[k] = new QLabel;
        curveLabels_[k]->setObjectName(QString("c%1").arg(k + 1));
        curves->addWidget(curveLabels_[k]);
    }

    RadioGroup1 = new QGroupBox;
    RadioGroup1->setObjectName("RadioGroup1");
    auto* expressions = new QVBoxLayout(RadioGroup1);
    Expression = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(kExpressionItems[i]));
        expressions->addWidget(item);
        // The id is given explicitly because Qt would otherwise assign negative ids, and the test
        // for id 1 in RunReport would not match.
        Expression->addButton(item, i);
    }
    Expression->button(0)->setChecked(true);
    CheckBox2 = new QCheckBox;
    CheckBox2->setObjectName("CheckBox2");
    BitBtn1 = new QPushButton;
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton;
    BitBtn2->setObjectName("BitBtn2");
    // The result is dropped on purpose of the signature only: RunReport closes the window itself
    // after a written report.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { RunReport(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox2);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    // Widgets and layouts made above without a parent get one through this layout, so the dialog
    // deletes them with itself.
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(curves);
    main->addWidget(RadioGroup1);
    main->addWidget(Memo1);
    main->addLayout(buttons);
    // Has to come last, since it sets texts on labels, buttons and the group box that must all
    // exist by then.
    applyCaptions();
}

void TFrmStiffnessTrace::applyCaptions() {
    setWindowTitle(MillText(kTraceCaption));
    l1_->setText(MillText(kReportNameLabel));
    l2_->setText(MillText(kForceMinLabel));
    l3_->setText(MillText(kAreaCurveLabel));
    // Two number ranges are joined here: k = 4 gives 476 + 4 = 480, and k = 5 jumps to 486 + 0.
    for (int k = 0; k < 9; ++k)
        curveLabels_[k]->setText(MillText(k < 5 ? kFirstCurveLabels + k : kLaterCurveLabels + k - 5));
    CheckBox2->setText(MillText(kPrintCheck));
    RadioGroup1->setTitle(MillText(kExpressionCaption));
    BitBtn1->setText(MillText(kConfirm));
    BitBtn2->setText(MillText(kCancel));
}

// Puts the default report name back at each showing, so a name typed earlier is lost, while the
// expression, the print check and the lines in Memo1 stay as they were.
void TFrmStiffnessTrace::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    applyCaptions();
    Edit1->setText(MillText(kDefaultReportName));
    Edit1->setFocus();
}

void TFrmStiffnessTrace::keyPressEvent(QKeyEvent* event) {
    // Enter moves from the name to the force minimum and from there to OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Returning without the base class keeps QDialog from clicking its default button on Enter
        // while the entries are still being filled in.
        if (Edit1->hasFocus()) {
            Edit2->setFocus();
            return;
        }
        if (Edit2->hasFocus()) {
            BitBtn1->setFocus();
            return;
        }
    }
    // With the focus on OK, Enter arrives here and QDialog clicks the button; Escape is handled
    // here too.
    QDialog::keyPressEvent(event);
}

bool TFrmStiffnessTrace::RunReport() {
    // Set before the first message box, because each one below takes it as its owner.
    ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(this);
    const std::string caption = MillTextBytes(kTraceSystemInformation);
    // StiffnessRegression leaves the monitoring check to its caller, so it has to happen before
    // anything is evaluated.
    if (MonitoringOn) {
        ShowMessageBox(ReportOwnerWindow, caption, MillTextBytes(kOnlineRefusal), TMessageIcon::Warning);
        return false;
    }
    // Read once, so that the check, the quoted refusal and the conversion further down all work on
    // the same text.
    const std::string forceMin = NumberEditText(Edit2);
    const TTypedRefusal refused =
        FirstNumberRefusal({{MillTextBytes(kForceMinLabel), forceMin, StiffnessForceMinRule()}});
    if (refused) {
        // The refused text quoted as typed, whatever the language's code page holds.
        const QString told = RefusalAsTyped(refused.Message, forceMin, Edit2->text());
        ShowMessageBox(ReportOwnerWindow, caption, fromQStringAsTyped(told, CurrentLang, UiCharset),
                       TMessageIcon::Warning);
        Edit2->setFocus();
        return false;
    }
    Memo1->clear();
    // One area that passes is enough to go on; the others only leave their line in the list.
    bool possible = false;
    // Area 1 is checked also when no area is shown, so that the list says why nothing can be reported.
    for (int area = 1; area <= std::max(AreaCount, 1); ++area) {
        const std::string failure = TakenWithCurveData([area] { return StiffnessAreaCheck(area); });
        if (failure.empty())
            possible = true;
        else
            Memo1->appendPlainText(uiText(failure));
    }
    // No message box is needed here, as Memo1 already holds a reason for each refused area.
    if (!possible) return false;
    const std::string title = fromQString(Edit1->text().trimmed(), CurrentLang, UiCharset);
    // The text has passed the same rule above. From here on the new minimum stays stored, even if
    // the template is missing or the report is not written.
    StiffnessForceMin = static_cast<float>(AcceptedNumber(forceMin, StiffnessForceMinRule()));
    const auto expression =
        Expression->checkedId() == 1 ? TStiffnessExpression::Polynomial : TStiffnessExpression::Linear;
    const std::string templatePath = ReportTemplatePath(
        expression == TStiffnessExpression::Linear ? "StiffnessDOV1.doc" : "StiffnessDOV2.doc");
    // Checked before the evaluation, so that a missing template is reported without first working
    // through the curves.
    if (!QFileInfo(QString::fromStdString(templatePath)).isFile()) {
        ShowMessageBox(ReportOwnerWindow, caption,
                       title + "\r\r" + ShownFileName(templatePath) + "\r\r" + MillTextBytes(kTemplateMissing));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TStiffnessReport evaluated =
        TakenWithCurveData([&] { return BuildStiffnessReport(title, expression, StiffnessForceMin); });
    // Restored before RunWordReport, which is given a save dialog title, so that the user does not
    // meet a wait cursor there.
    QApplication::restoreOverrideCursor();
    TWordReport report;
    report.TemplatePath = templatePath;
    report.SaveTitle = MillText(kSaveTitle).toStdString();
    report.DefaultName =
        StiffnessReportName(fromQString(Edit1->text(), CurrentLang, UiCharset), expression, NowDateTime());
    report.Pictures.push_back({1, evaluated.Picture});
    report.Replacements = evaluated.Replacements;
    report.Print = CheckBox2->isChecked();
    // Any other outcome leaves the window open with its entries, and OK can be pressed again.
    if (RunWordReport(report) != TReportOutcome::Written) return false;
    accept();
    return true;
}

// The QPointer turns null when the owner deletes the window, and the next call then creates a new
// one. While the window lives, the owner passed in is ignored.
TFrmStiffnessTrace* StiffnessTraceWindow(QWidget* owner) {
    static QPointer<TFrmStiffnessTrace> window;
    if (window == nullptr) window = new TFrmStiffnessTrace(owner);
    return window;
}

}  // namespace qor
