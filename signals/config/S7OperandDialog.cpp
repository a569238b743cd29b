/*
 * A dialog that puts an S7 operand together from lists, number fields and arrow buttons. The state
 * lives in the model: the controls pass what the user does to it, and showModel then writes the
 * model back into the controls. EditS7Operand is the way in: it hands the address and type to the
 * model, runs the dialog and reads back the notation and type if the model was confirmed. The
 * values must be handed over before the dialog is shown, because showing it runs FormShow on the
 * model.
 */
#include "signals/config/S7OperandDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include "signals/config/FieldRefusalBox.h"

namespace qor {

namespace {

// Shared by the constructor and showModel, which moves the bit controls, so that the row stays
// level.
constexpr int kRowTop = 70;
constexpr int kListHeight = 150;

QString Text(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

void FillList(QListWidget* list, const TPickList& pick) {
    QStringList items;
    for (const std::string& item : pick.Items) items << Text(item);
    list->clear();
    list->addItems(items);
    // The row is chosen last because clearing the list drops the selection; an index of -1 leaves
    // no row selected.
    list->setCurrentRow(pick.Index);
}

QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    return label;
}

}  // namespace

TFormS7var::TFormS7var(QWidget* parent) : QDialog(parent) {
    setObjectName("FormS7var");
    setWindowTitle("S7 Operand Constuctor");
    setFixedSize(520, 300);
    MakeLabel(this, "Operand Notation", 10, 8);
    notation_ = new QLineEdit(this);
    notation_->setObjectName("Notation");
    notation_->setReadOnly(true);
    notation_->setGeometry(10, 26, 180, 24);
    MakeLabel(this, "Data type", 210, 8);
    dataType_ = new QComboBox(this);
    dataType_->setObjectName("DataType");
    dataType_->setEditable(true);
    dataType_->setGeometry(210, 26, 120, 24);

    MakeLabel(this, "Operand", 10, kRowTop - 18);
    operand_ = new QListWidget(this);
    operand_->setObjectName("Operand");
    operand_->setGeometry(10, kRowTop, 60, kListHeight);
    MakeLabel(this, "Address", 90, kRowTop - 18);
    adr_ = new QLineEdit("0", this);
    adr_->setObjectName("Adr");
    adr_->setGeometry(90, kRowTop, 60, 24);
    // These arrows are never hidden or moved, so local pointers are enough, while the other pairs
    // are kept in members for showModel.
    QToolButton *adrUp = nullptr, *adrDown = nullptr;
    spinButtons(adrUp, adrDown, 152, kRowTop, &TS7OperandModel::StepAdr);

    dbSeparator_ = MakeLabel(this, ".", 180, kRowTop);
    dbOperandLabel_ = MakeLabel(this, "DB Operand", 200, kRowTop - 18);
    dbOperand_ = new QListWidget(this);
    dbOperand_->setObjectName("DBOperand");
    dbOperand_->setGeometry(200, kRowTop, 60, 80);
    dbAdrLabel_ = MakeLabel(this, "DB Address", 280, kRowTop - 18);
    dbAdr_ = new QLineEdit("0", this);
    dbAdr_->setObjectName("DBAdr");
    dbAdr_->setGeometry(280, kRowTop, 60, 24);
    spinButtons(dbUp_, dbDown_, 342, kRowTop, &TS7OperandModel::StepDBAdr);

    // The horizontal places given here hold only until showModel moves the bit controls to the
    // positions in the model.
    bitSeparator_ = MakeLabel(this, ".", 188, kRowTop);
    bitLabel_ = MakeLabel(this, "Bit No.", 208, kRowTop - 18);
    bit_ = new QLineEdit("0", this);
    bit_->setObjectName("Bit");
    bit_->setGeometry(208, kRowTop, 36, 24);
    spinButtons(bitUp_, bitDown_, 246, kRowTop, &TS7OperandModel::StepBit);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Button1");
    ok->setGeometry(300, 250, 90, 30);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Button2");
    cancel->setGeometry(410, 250, 90, 30);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The model names the refused field by a pointer to its member, or null when all numbers
        // pass. The pointer is matched to its edit below, the bit field being the remaining case,
        // and the dialog stays open.
        const auto [field, refusal] = model_.NumberRefusal();
        if (field != nullptr) {
            ShowFieldRefusal(this,
                             field == &TS7OperandModel::Adr     ? adr_
                             : field == &TS7OperandModel::DBAdr ? dbAdr_
                                                                : bit_,
                             refusal);
            return;
        }
        // Taken from the box once more, so that the model confirms the type the user sees.
        model_.DataTypeText = dataType_->currentText().toStdString();
        model_.Confirm();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A mouse selection recomposes; the keyboard only moves the selection.
    connect(operand_, &QListWidget::currentRowChanged, this, [this](int row) { model_.Operand.Index = row; });
    connect(dbOperand_, &QListWidget::currentRowChanged, this,
            [this](int row) { model_.DBOperand.Index = row; });
    // Pressing the row that is already current also arrives here, whereas currentRowChanged
    // reports only a change of row.
    connect(operand_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        model_.SelectOperand(operand_->row(item));
        showModel();
    });
    connect(dbOperand_, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        model_.SelectDBOperand(dbOperand_->row(item));
        showModel();
    });
    connect(dataType_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { model_.DataTypeText = text.toStdString(); });
    // textEdited reports typing but not setText, so what showModel writes into these edits does
    // not come back to the setters. That is why showModel blocks no signals for them.
    const std::pair<QLineEdit*, void (TS7OperandModel::*)(const std::string&)> numbers[] = {
        {adr_, &TS7OperandModel::SetAdr},
        {dbAdr_, &TS7OperandModel::SetDBAdr},
        {bit_, &TS7OperandModel::SetBit}};
    for (const auto& [edit, set] : numbers)
        connect(edit, &QLineEdit::textEdited, this, [this, set = set](const QString& text) {
            (model_.*set)(text.toStdString());
            showModel();
        });
}

// Creates a pair of arrows, one above the other, that call the given model step with 1 or -1 and
// then refresh the dialog. The buttons are handed back through the references.
void TFormS7var::spinButtons(QToolButton*& up, QToolButton*& down, int left, int top,
                             void (TS7OperandModel::*step)(int)) {
    up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(left, top, 20, 12);
    down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(left, top + 12, 20, 12);
    connect(up, &QToolButton::clicked, this, [this, step] {
        (model_.*step)(1);
        showModel();
    });
    connect(down, &QToolButton::clicked, this, [this, step] {
        (model_.*step)(-1);
        showModel();
    });
}

// Runs at each showing, so a dialog that is used again starts from the values just handed over.
void TFormS7var::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormS7var::FormShow() {
    model_.FormShow();
    showModel();
}

void TFormS7var::showModel() {
    // Refilling the lists and the box changes their current row and text. Unblocked, those signals
    // would write back into the model while it is being shown: clearing the type box could empty
    // DataTypeText before it is read below. The blockers end with the function.
    const QSignalBlocker blockOperand(operand_), blockDb(dbOperand_), blockType(dataType_);
    notation_->setText(Text(model_.Notation));
    FillList(operand_, model_.Operand);
    FillList(dbOperand_, model_.DBOperand);
    dataType_->clear();
    for (const std::string& item : model_.DataType.Items) dataType_->addItem(Text(item));
    dataType_->setCurrentIndex(model_.DataType.Index);
    // Must follow setCurrentIndex, which puts the item's own text into the box; a type typed by
    // hand would be lost in the other order.
    dataType_->setEditText(Text(model_.DataTypeText));
    for (const auto& [edit, text] :
         {std::pair{adr_, &model_.Adr}, {dbAdr_, &model_.DBAdr}, {bit_, &model_.Bit}})
        if (edit->text().toStdString() != *text) edit->setText(Text(*text));
    for (QWidget* part : std::initializer_list<QWidget*>{dbSeparator_, dbOperandLabel_, dbAdrLabel_,
                                                         dbOperand_, dbAdr_, dbUp_, dbDown_})
        part->setVisible(model_.ShowDataBlock);
    for (QWidget* part : std::initializer_list<QWidget*>{bitSeparator_, bitLabel_, bit_, bitUp_, bitDown_})
        part->setVisible(model_.ShowBit);
    bitLabel_->setText(Text(model_.BitLabel()));
    // No layout manages the label, so it would keep the width of its former text.
    bitLabel_->adjustSize();
    bitSeparator_->move(model_.BitSeparatorLeft, kRowTop);
    bitLabel_->move(model_.BitLabelLeft, kRowTop - 18);
    bit_->move(model_.BitEditLeft, kRowTop);
    bitUp_->move(model_.BitSpinLeft, kRowTop);
    bitDown_->move(model_.BitSpinLeft, kRowTop + 12);
}

bool EditS7Operand(QWidget* owner, uint8_t connectionKind, const std::string& address,
                   const std::string& dataType, std::string& notation, std::string& chosenType) {
    // One dialog per owner is used again. Only direct children are searched, so a dialog that
    // belongs to a nested widget is not picked up.
    auto* dialog =
        owner != nullptr ? owner->findChild<TFormS7var*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (dialog == nullptr) dialog = new TFormS7var(owner);
    // Must come before exec, which shows the dialog and so starts FormShow. The second argument is
    // true for every type except exactly "BIT".
    dialog->Model().HandOver(connectionKind, dataType != "BIT", address, dataType);
    dialog->exec();
    // The model's flag decides, not the result of exec; without a confirmation the caller's two
    // strings stay as they were.
    if (!dialog->Model().Confirmed) return false;
    notation = dialog->Model().Notation;
    chosenType = dialog->Model().DataTypeText;
    return true;
}

}  // namespace qor
