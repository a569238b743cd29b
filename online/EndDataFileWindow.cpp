/*
 * Asks for the server's address and sends it one of two requests as a single datagram. Both
 * buttons run through the same send step, which reads the four edits, has the entries checked and
 * sent by a function that knows nothing of the window, and writes the resulting octets back. Texts
 * and address are filled in at each show, not at construction. After a send the two request
 * buttons stay disabled for a rest period, while a refused entry gives them back at once.
 */
#include "online/EndDataFileWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "datasources/MessageBoxHook.h"
#include "model/NumberFieldChecks.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "online/ServerCommands.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// Positions of the window's texts in the text table.
constexpr int kTextCaption = 103;
constexpr int kTextEndDataFile = 87;
constexpr int kTextCloseServer = 136;
constexpr int kTextExit = 21;
constexpr int kTextSystemInformation = 1243;
const std::string kAddressLabel = "QORServer IP ";

// A position without a key in the text table gives an empty string. Carriage returns become
// newlines before the text is converted for the given language.
QString Text(int language, int position) {
    const std::optional<LangKey> key = langKeyAt(position);
    if (!key) return {};
    std::string text = LangText(language, key->section, key->key);
    for (char& c : text)
        if (c == '\r') c = '\n';
    return toQString(text, language);
}

}  // namespace

// All four entries are checked before a datagram is built. With "10", "20", "300", "4" the third
// is refused: RefusedEntry is 2, Octets holds the entries as typed, and Sent stays false.
TServerRequestResult SendServerRequest(const std::array<std::string, 4>& entries, bool closeServer,
                                       uint16_t port) {
    TServerRequestResult result;
    std::vector<TTypedNumber> typed;
    for (int i = 0; i < 4; ++i)
        typed.push_back({kAddressLabel + std::to_string(i + 1), entries[i], WholeRule(0, 255)});
    if (const TTypedRefusal refused = FirstNumberRefusal(typed)) {
        result.Refusal = refused.Message;
        // The refusal's field is the index in `typed`, which was filled in entry order, so it
        // serves as the edit's index too.
        result.RefusedEntry = static_cast<int>(refused.Field);
        result.Octets = entries;
        return result;
    }
    for (int i = 0; i < 4; ++i) result.Octets[i] = ClampOctetText(entries[i]);
    const std::string address =
        result.Octets[0] + "." + result.Octets[1] + "." + result.Octets[2] + "." + result.Octets[3];
    const std::vector<uint8_t> datagram =
        closeServer ? BuildCloseServerCommand(CommandRandom()) : BuildEndDataFileCommand(CommandRandom());
    // UDP brings no acknowledgement: Sent tells that the datagram was handed over, not that the
    // server got it or acted on it.
    result.Sent = SendServerCommand(address, datagram, port, &result.ErrorText);
    return result;
}

// The buttons get no text here; FormShow sets it in the language current at that time.
TFormEndthecurrentdatafile::TFormEndthecurrentdatafile(QWidget* parent)
    : QDialog(parent), port_(kServerCommandPort) {
    setObjectName("FormEndthecurrentdatafile");
    auto* layout = new QVBoxLayout(this);
    auto* addressRow = new QHBoxLayout();
    addressRow->addWidget(new QLabel(QString::fromStdString(kAddressLabel + ": "), this));
    for (int i = 0; i < 4; ++i) {
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QString("Edit%1").arg(i + 1));
        edits_[i]->setMaximumWidth(48);
        edits_[i]->setProperty(kNumberRuleProperty, true);
        // The dialog sees the edits' key presses first, which eventFilter needs to catch Enter.
        edits_[i]->installEventFilter(this);
        addressRow->addWidget(edits_[i]);
        if (i < 3) addressRow->addWidget(new QLabel(".", this));
    }
    layout->addLayout(addressRow);
    auto* buttons = new QHBoxLayout();
    endButton_ = new QPushButton(this);
    closeButton_ = new QPushButton(this);
    exitButton_ = new QPushButton(this);
    endButton_->setObjectName("BitBtn1");
    closeButton_->setObjectName("BitBtn2");
    exitButton_->setObjectName("BitBtn3");
    for (QPushButton* button : {endButton_, closeButton_, exitButton_}) buttons->addWidget(button);
    layout->addLayout(buttons);
    connect(endButton_, &QPushButton::clicked, this, &TFormEndthecurrentdatafile::BitBtn1Click);
    connect(closeButton_, &QPushButton::clicked, this, &TFormEndthecurrentdatafile::BitBtn2Click);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::close);
}

void TFormEndthecurrentdatafile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFormEndthecurrentdatafile::FormShow() {
    setWindowTitle(Text(CurrentLang, kTextCaption));
    endButton_->setText(Text(CurrentLang, kTextEndDataFile));
    closeButton_->setText(Text(CurrentLang, kTextCloseServer));
    exitButton_->setText(Text(CurrentLang, kTextExit));
    endButton_->setEnabled(true);
    // The address comes from Connections[1], so the list must hold at least two elements. With no
    // connection the edits keep what they hold.
    if (ConnectionCount >= 1 && Connections.size() > 1) {
        for (int i = 0; i < 4; ++i)
            edits_[i]->setText(
                QString::fromStdString(GetDelimitedField(Connections[1].ServerAddress, i + 1, ".")));
    }
}

// Enter moves from octet to octet and from the fourth to the end button, without pressing it.
// Returning true keeps the key from QDialog, where Enter can click a default button and so send a
// request from a half-typed address.
bool TFormEndthecurrentdatafile::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int i = 0; i < 4; ++i) {
                if (watched != edits_[i]) continue;
                if (i < 3)
                    edits_[i + 1]->setFocus();
                else
                    endButton_->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormEndthecurrentdatafile::BitBtn1Click() {
    Send(false);
}

void TFormEndthecurrentdatafile::BitBtn2Click() {
    Send(true);
}

void TFormEndthecurrentdatafile::Send(bool closeServer) {
    // Both requests are blocked before the send, so a second click cannot follow while the first
    // is being dealt with.
    endButton_->setEnabled(false);
    closeButton_->setEnabled(false);
    std::array<std::string, 4> entries;
    for (int i = 0; i < 4; ++i) entries[i] = edits_[i]->text().toStdString();
    const TServerRequestResult result = SendServerRequest(entries, closeServer, port_);
    // Shows what was really used: the octets as sent, or the entries unchanged after a refusal,
    // ready to be corrected.
    for (int i = 0; i < 4; ++i) edits_[i]->setText(QString::fromStdString(result.Octets[i]));
    if (!result.Refusal.empty()) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), LangTextAt(kTextSystemInformation), result.Refusal,
                       TMessageIcon::Warning);
        edits_[result.RefusedEntry]->setFocus();
        // Nothing was sent, so there is no rest to wait for.
        endButton_->setEnabled(true);
        closeButton_->setEnabled(true);
        return;
    }
    // A failed send is reported, but the buttons still rest as after a successful one.
    if (!result.Sent)
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), LangTextAt(kTextSystemInformation),
                       "Send command error!");
    // The buttons rest while the server acts on the request; the window itself stays usable.
    QTimer::singleShot(rest_, this, [this] {
        // The timer has the window as its context object, so this does not run once the window is
        // destroyed.
        endButton_->setEnabled(true);
        closeButton_->setEnabled(true);
    });
}

}  // namespace qor
