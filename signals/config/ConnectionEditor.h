#pragma once
// TfmConnection, the connection editor: the settings of one connection (number, channel count, time base,
// kind and the kind's addresses and parameters) with reference pages on the connection kinds, the Modbus
// function codes and OPC types, and the DL/T645-2007 data identifiers. A confirmation hands back a
// connection line (the 20 fields of a Config.csv section line) and whether the whole configuration is to
// be saved. The window is thin over signals/config/ConnectionEditModel.h.
#include <QDialog>

#include <string>
#include <utility>
#include <vector>

#include "model/Systems.h"
#include "model/TableCaptions.h"
#include "signals/SignalTreeNode.h"
#include "signals/config/ConnectionEditChecks.h"
#include "signals/config/ConnectionEditModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTimer;

namespace qor {

// What the command that opens the editor does with the confirmed line: it replaces the node's connection,
// goes in as a new connection before it, or as a new one at the end.
enum class TConnectionEditPurpose { Edit, Insert, Add };

class TfmConnection : public QDialog {
    Q_OBJECT

public:
    explicit TfmConnection(QWidget* parent = nullptr);

    // The connection node to edit (level 1), or none for a new connection, and what the command does
    // with the result; set before the dialog is shown.
    void SetConnectionNode(TTreeNode* node, TConnectionEditPurpose purpose = TConnectionEditPurpose::Edit) {
        connectionNode_ = node;
        purpose_ = purpose;
    }
    // Fills the controls from the node's connection (also run when the dialog is shown).
    void FormShow();
    // Checks the fields and builds the line; false (the dialog stays open) after the refusal message: a
    // field that cannot hold its text, a number another connection uses, a Profinet device without a
    // name. A time base that the common base period will replace is said in a message, then confirmed.
    bool ConStrCalc();

    const std::string& ConnectionLine() const { return connectionLine_; }
    bool SaveAll() const { return saveAll_; }
    TConnection* EditedConnection() const { return editedConnection_; }

    TConnectionFields FieldsFromControls() const;
    void ShowFields(const TConnectionFields& fields);
    QWidget* Control(const QString& name) const;
    // The control that shows a field.
    QWidget* FieldControl(std::string TConnectionFields::*field) const;
    // Enables and captions the controls for the kind in txtKind.
    void txtKindChange();
    void Button1Click();  // duplicate channel names
    void Button2Click();  // duplicate Field texts
    void Copy1Click();    // the selected cells of the DL/T645-2007 table to the clipboard

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSettingsPage(QWidget* page);
    void buildReferencePages();
    void confirm(bool saveAll);
    void txtPortChange();
    void txtModbusFunCodeChange();
    void colourModbusStart();
    void enterPressed(QObject* control);

    QTabWidget* pages_ = nullptr;
    std::vector<std::pair<std::string TConnectionFields::*, QLineEdit*>> edits_;
    std::vector<std::pair<QWidget*, QLabel*>> labels_;  // every control with its label
    QLineEdit* portHex_ = nullptr;                      // Edit1
    QComboBox* swap_ = nullptr;
    TTableCaptions captions_;
    QComboBox* slot_ = nullptr;
    QComboBox* baudRate_ = nullptr;
    QComboBox* station_ = nullptr;
    QComboBox* modbusFunction_ = nullptr;
    QLabel* slotNote_ = nullptr;
    QLabel* mpiNote_ = nullptr;
    QLabel* serialNote_ = nullptr;
    QLabel* macExample_ = nullptr;
    QLabel* accessPathExample_ = nullptr;
    QLabel* accessPathHint_ = nullptr;
    QLabel* noteHint_ = nullptr;
    QLabel* opcHint_ = nullptr;
    QLabel* serverExample_ = nullptr;
    QPlainTextEdit* pdu_ = nullptr;
    QPlainTextEdit* duplicates_ = nullptr;
    QTableWidget* dlt645_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* okSave_ = nullptr;
    QPushButton* queryNames_ = nullptr;
    QPushButton* queryFields_ = nullptr;
    QTimer* modbusTimer_ = nullptr;

    // The label text of a field's control, for the messages that name it.
    std::string fieldLabel(std::string TConnectionFields::*field) const;
    TConnectionTable table() const;

    TTreeNode* connectionNode_ = nullptr;
    TConnectionEditPurpose purpose_ = TConnectionEditPurpose::Edit;
    TConnection* editedConnection_ = nullptr;
    int editedIndex_ = 0;
    std::string connectionLine_;
    TConnectionFields shown_;  // the fields as the dialog showed them; a field left so is not checked
    bool saveAll_ = false;
};

struct TConnectionEditResult {
    bool Confirmed = false;
    bool SaveAll = false;
    std::string Line;               // the confirmed connection line
    TConnection* Edited = nullptr;  // the connection the node named; none for a new one
};

// Opens the connection editor (one per owner, kept with its contents between uses) with the command's
// caption as its hint: on a connection node to edit it or to start a new one from its values, or without
// a node for a new connection (the time base then starts at "10.0"). A new connection starts with the
// next number that no connection uses.
TConnectionEditResult EditConnection(QWidget* owner, const QString& hint, TTreeNode* node,
                                     TConnectionEditPurpose purpose);

}  // namespace qor
