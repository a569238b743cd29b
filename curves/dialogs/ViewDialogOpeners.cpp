#include "curves/dialogs/ViewDialogOpeners.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "curves/DialogTexts.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/ViewCommands.h"
#include "curves/dialogs/AreaSettingDialogs.h"
#include "curves/dialogs/AreaValueDialogs.h"
#include "curves/dialogs/DataFind.h"
#include "curves/dialogs/DataFindDialog.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr int kNoAreaRangeKey = 1225;  // Label: the selected area shows no curve, no range to set

// The one dialog of a class, made with the owner on first use and kept until its owner goes.
template <typename Dialog>
Dialog& keptViewDialog(QWidget* owner) {
    static QPointer<Dialog> dialog;
    if (dialog == nullptr) dialog = new Dialog(owner);
    return *dialog;
}

QString curveLabelText(const std::string& text) {
    return toQString(text, CurrentLang, UiCharset);
}

}  // namespace

void ShowAreaMaxMinDialog(QWidget* owner) {
    const int area = SelectedArea;
    // An area that shows no curve has no range to set: a range typed there would be kept nowhere.
    if (AreaRangeCurveCount(area) == 0) {
        ShowSystemInformation(owner, curveLabelText(LangText(LangSection::Label, kNoAreaRangeKey)));
        return;
    }
    TFormMaxMin& dialog = keptViewDialog<TFormMaxMin>(owner);
    dialog.Accepted = 0;
    const TAreaRangeTexts texts = AreaRangeTexts(area);
    dialog.Edit1->setText(QString::fromLatin1(texts.Max.c_str()));
    dialog.Edit2->setText(QString::fromLatin1(texts.Min.c_str()));
    dialog.exec();
    if (dialog.Accepted)
        ApplyAreaRange(area, dialog.Edit1->text().toStdString(), dialog.Edit2->text().toStdString());
}

void ShowTimeBaseDialog(QWidget* owner) {
    keptViewDialog<TfrmSetTimeBase>(owner).exec();
}

void ShowAlignDialog(QWidget* owner, int kind) {
    TfrmAlignSet& dialog = keptViewDialog<TfrmAlignSet>(owner);
    const TCurveSlot* first = CurveSlotAt(SelectedArea, 1);
    dialog.Label1->setText(first != nullptr ? curveLabelText(first->Name.str()) : QString());
    // The length alignment keeps the unit shown before.
    if (kind == 1)
        dialog.Memo1->setPlainText(first != nullptr ? curveLabelText(first->Unit.str()) : QString());
    dialog.setProperty("Tag", kind);
    dialog.exec();
}

void ShowHighLowerDialog(QWidget* owner) {
    keptViewDialog<TfrmSetHighLower>(owner).exec();
}

void ShowLineWidthDialog(QWidget* owner) {
    keptViewDialog<TfrmSetLineWidth>(owner).exec();
}

void ShowBitRowDialog(QWidget* owner) {
    keptViewDialog<TfrmBOOLHeightInterval>(owner).exec();
}

void ShowAreaCommentDialog(QWidget* owner) {
    keptViewDialog<TFormAreaComment>(owner).exec();
}

void FindDataCommand(QWidget* owner) {
    TfrmDataFind& dialog = keptViewDialog<TfrmDataFind>(owner);
    dialog.exec();
    const TCurveSlot* curve = CurveSlotAt(PopupCurveArea, PopupCurveSlot);
    MoveViewToFoundTime(dialog.Result, curve != nullptr ? curve->SamplePeriodMs : 0);
}

TfrmSpan& SpanDialog(QWidget* owner) {
    return keptViewDialog<TfrmSpan>(owner);
}

TFormRange& RangeDialog(QWidget* owner) {
    return keptViewDialog<TFormRange>(owner);
}

}  // namespace qor
