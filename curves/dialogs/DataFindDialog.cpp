#include "curves/dialogs/DataFindDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "curves/NumberEdits.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/dialogs/DataFind.h"
#include "curves/dialogs/DialogSupport.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"
#include "platform/ListEntries.h"

namespace qor {

namespace {

constexpr int kFindDataKey = 98;  // Message 98 "Find data"
constexpr int kSearchKey = 68;    // Popu 68 "&Search"
constexpr int kNothingFoundKey = 1204;  // %1 the curve, %2 the condition, %3 the value
constexpr int kIncludeKey = 1262;       // Label 1262 "include", the first condition

}  // namespace

TfrmDataFind::TfrmDataFind(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDataFind");
    resize(284, 167);
    auto* layout = new QGridLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    for (const char* condition : kFindConditionTexts) ComboBox1->addItem(QString::fromLatin1(condition));
    HoldToEntries(ComboBox1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName("BitBtn1");
    SetDefaultButton(BitBtn1);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(Label2, 1, 0, 1, 2);
    layout->addWidget(ComboBox1, 2, 0);
    layout->addWidget(Edit2, 2, 1);
    layout->addWidget(BitBtn1, 3, 1);
    ChainEnter(Edit2, BitBtn1);
    numbers_.add(Edit2, FindValueRule(), [this] { return windowTitle(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmDataFind::BitBtn1Click);
}

void TfrmDataFind::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfrmDataFind::FormShow() {
    Result = 0;
    area_ = PopupCurveArea;
    slot_ = PopupCurveSlot;
    setWindowTitle(TableText(LangSection::Message, kFindDataKey, "Find data"));
    BitBtn1->setText(TableText(LangSection::Popu, kSearchKey, "&Search"));
    ComboBox1->setItemText(static_cast<int>(TFindCondition::Include),
                           TableText(LangSection::Label, kIncludeKey, "include"));
    const TCurveSlot* curve = CurveSlotAt(area_, slot_);
    Label1->setText(curve ? toQString(curve->Name.str(), CurrentLang, UiCharset) : QString());
    Label2->setText(curve ? toQString(curve->Comment.str(), CurrentLang, UiCharset) : QString());
    const bool text = curve != nullptr && IsTextCurveKind(curve->ValueKind);
    ComboBox1->setCurrentIndex(static_cast<int>(text ? TFindCondition::Include : TFindCondition::Greater));
    Edit2->setFocus();
}

void TfrmDataFind::BitBtn1Click() {
    // On a number curve the value is a number of the curve's kind; one the rule refuses is named and the
    // dialog stays, where it found the first sample below 0.
    const TCurveSlot* curve = CurveSlotAt(area_, slot_);
    const bool numbers = curve != nullptr && !IsTextCurveKind(curve->ValueKind);
    if (numbers && !numbers_.accepted(this)) return;
    // The condition by its place in the list (its first entry is shown in the user's language); a text
    // that is none of the entries matches nothing.
    const QString shownCondition = ListEntryText(ComboBox1);
    const int entry = ComboBox1->findText(shownCondition, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const TFindCondition condition = entry >= 0 ? static_cast<TFindCondition>(entry) : TFindCondition::None;
    const std::string needle = fromQString(Edit2->text(), CurrentLang, UiCharset);
    Result = TakenWithCurveData([&] { return FindDataTime(area_, slot_, condition, needle); });
    if (Result == 0) {
        // Nothing matches: said so, and the dialog stays for another value (a view that stays where it is
        // would look as if the first sample shown matched).
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0),
                       FillTextArgs(MessageBoxText(LangSection::Label, kNothingFoundKey),
                                    {curve != nullptr ? curve->Name.str() : std::string(),
                                     fromQString(shownCondition, CurrentLang, UiCharset),
                                     TrimText(needle)}));
        return;
    }
    accept();
}

}  // namespace qor
