#pragma once
// TfmVar, the channel editor: every field of one channel record on three pages, with the address help
// and check of the connection's PLC family, the S7 operand dialog on a double-click of the address and the
// expression editor on a double-click of the expression. Confirm writes the fields back into the record
// in place and refreshes the channel's tree node; "Confirm and save all" also raises SaveAll, on which
// the caller saves Config.csv. The window is thin over signals/config/ChannelEditModel.h.
#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/Systems.h"
#include "model/TableCaptions.h"
#include "signals/SignalTreeNode.h"
#include "signals/config/ChannelEditModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qor {

// Opens the logical-signal editor in its expression-only mode on an expression (8-bit text) for the
// channel of that name; true when the user confirmed a valid expression, which it leaves in `expression`.
using TChannelExpressionEditor =
    std::function<bool(QWidget* parent, std::string& expression, const std::string& channelName)>;
// Until one is set, the expression memo is edited as plain text.
void SetChannelExpressionEditor(TChannelExpressionEditor editor);
bool ChannelExpressionEditorInstalled();

class TfmVar : public QDialog {
    Q_OBJECT

public:
    explicit TfmVar(QWidget* parent = nullptr);

    // The channel node to edit and the tree it belongs to; set before the dialog is shown.
    void SetChannelNode(TSignalTree* tree, TTreeNode* node);
    // Fills the controls from the node's record (also run when the dialog is shown).
    void FormShow();
    bool SaveAll() const { return saveAll_; }
    bool HoldsChannel() const { return record_ != nullptr; }
    int ConnectionKind() const { return connectionKind_; }

    // The buttons' actions: Confirm, Confirm and save all. They close the dialog when the channel was
    // stored (or when there is none to store); a failing address keeps it open with the user's edits.
    void BitBtn1Click();
    void BitBtn3Click();
    // The address check: the address field's background white when the address passes, light yellow when
    // it fails; unchanged for kinds without a check. Returns whether it passes.
    bool NoteChange();
    // A number type chosen in place of the one shown puts its size into the length field; the type shown
    // brings back the length shown.
    void followTypeLength(const QString& style);
    // The help lines beside the address and below the Modbus address, for the kind and the style.
    void S73Refresh();
    void NoteDblClick();
    void txtExpressionsDblClick();

    TChannelFields FieldsFromControls() const;
    void ShowFields(const TChannelFields& fields);
    QWidget* Control(const QString& name) const;
    // The control that shows a field (none for the fields of memos and lists).
    QWidget* FieldControl(std::string TChannelFields::*field) const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    bool confirm();
    void refreshNode();
    void refreshBitSums();
    void enterPressed(QObject* control);

    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* name_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPlainTextEdit* expressions_ = nullptr;
    QPlainTextEdit* help_ = nullptr;  // S73
    std::array<QLabel*, 2> helpDecoration_{};
    std::array<QLabel*, 2> modbusHelp_{};
    QLabel* nameLabel_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* plcBit_ = nullptr;
    QComboBox* statistic_ = nullptr;
    QComboBox* area_ = nullptr;
    QComboBox* jOp_ = nullptr;
    QComboBox* reverse_ = nullptr;
    QComboBox* syn_ = nullptr;
    std::array<QCheckBox*, kGroupFlagBoxCount> groupBoxes_{};
    std::array<QCheckBox*, kAlarmBoxCount> alarmBoxes_{};
    std::array<QCheckBox*, kOprBoxCount> oprBoxes_{};
    std::vector<std::pair<std::string TChannelFields::*, QLineEdit*>> edits_;
    QLineEdit *groupHex_ = nullptr, *groupSum_ = nullptr, *alarmHex_ = nullptr, *alarmSum_ = nullptr;
    QLineEdit *oprHex_ = nullptr, *oprSum_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* confirmSave_ = nullptr;
    QPushButton* cancel_ = nullptr;
    TTableCaptions captions_;

    TSignalTree* tree_ = nullptr;
    TTreeNode* node_ = nullptr;
    uint64_t nodeGeneration_ = 0;
    TConnection* connection_ = nullptr;
    TChannelRecord* record_ = nullptr;
    int channel_ = 0;
    int connectionKind_ = 0;
    TChannelFields shown_;  // the fields as the dialog showed them; a field left so is not checked
    bool showingRecord_ = false;  // the record's fields are being put into the controls
    bool saveAll_ = false;
};

// Opens the channel editor (one per owner, kept between uses) on a channel node, after the node's property
// lines are added; true when the channel was stored, with `saveAll` telling whether the user asked for
// Config.csv to be saved.
bool EditChannel(QWidget* owner, TSignalTree* tree, TTreeNode* node, bool* saveAll = nullptr);

}  // namespace qor
