#pragma once
// TFormS7var, the S7 operand dialog ("S7 Operand Constuctor"): list selections and numbers that compose an
// S7 operand notation and its data type; a thin window over TS7OperandModel.
#include <QDialog>

#include "signals/config/S7OperandModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qor {

class TFormS7var : public QDialog {
    Q_OBJECT

public:
    explicit TFormS7var(QWidget* parent = nullptr);

    TS7OperandModel& Model() { return model_; }
    // Fills the controls from the notation handed over to the model.
    void FormShow();

    QLineEdit* Notation() const { return notation_; }
    QComboBox* DataType() const { return dataType_; }
    QListWidget* Operand() const { return operand_; }
    QListWidget* DBOperand() const { return dbOperand_; }
    QLineEdit* Adr() const { return adr_; }
    QLineEdit* DBAdr() const { return dbAdr_; }
    QLineEdit* Bit() const { return bit_; }
    QLabel* BitLabel() const { return bitLabel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows what the model holds; the controls' own signals stay quiet meanwhile.
    void showModel();
    void spinButtons(QToolButton*& up, QToolButton*& down, int left, int top,
                     void (TS7OperandModel::*step)(int));

    TS7OperandModel model_;
    QLineEdit* notation_ = nullptr;
    QComboBox* dataType_ = nullptr;
    QListWidget* operand_ = nullptr;
    QListWidget* dbOperand_ = nullptr;
    QLineEdit* adr_ = nullptr;
    QLineEdit* dbAdr_ = nullptr;
    QLineEdit* bit_ = nullptr;
    QLabel* dbSeparator_ = nullptr;
    QLabel* dbOperandLabel_ = nullptr;
    QLabel* dbAdrLabel_ = nullptr;
    QLabel* bitSeparator_ = nullptr;
    QLabel* bitLabel_ = nullptr;
    QToolButton* dbUp_ = nullptr;
    QToolButton* dbDown_ = nullptr;
    QToolButton* bitUp_ = nullptr;
    QToolButton* bitDown_ = nullptr;
};

// Opens the dialog (one per owner, kept) for an address of a connection of kind 1, 3, 21 or 27; true
// when the user confirmed, with the composed notation and data type.
bool EditS7Operand(QWidget* owner, uint8_t connectionKind, const std::string& address,
                   const std::string& dataType, std::string& notation, std::string& chosenType);

}  // namespace qor
