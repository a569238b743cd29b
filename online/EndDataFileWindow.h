#pragma once
// The small window "Request QORServer": the server's IPv4 address in four octet edits and two requests,
// end the current data file and close the server, each one UDP datagram.
#include <QDialog>

#include <array>
#include <chrono>
#include <string>

class QLineEdit;
class QPushButton;

namespace qor {

struct TServerRequestResult {
    bool Sent = false;
    std::string ErrorText;
    std::string Refusal;                // an entry that is no octet, named: nothing was sent
    int RefusedEntry = -1;              // 0..3
    std::array<std::string, 4> Octets;  // the entries as sent (0..255); as typed when refused
};

// Each entry must be a whole number 0..255 (the one number rule, named "QORServer IP 1".."4"); then the
// chosen request is sent to that address. A refused entry sends nothing.
TServerRequestResult SendServerRequest(const std::array<std::string, 4>& entries, bool closeServer,
                                       uint16_t port);

class TFormEndthecurrentdatafile : public QDialog {
    Q_OBJECT

public:
    explicit TFormEndthecurrentdatafile(QWidget* parent = nullptr);

    QLineEdit* Edit(int i) const { return edits_[i]; }  // 0..3 for Edit1..Edit4
    QPushButton* BitBtn1() const { return endButton_; }
    QPushButton* BitBtn2() const { return closeButton_; }
    QPushButton* BitBtn3() const { return exitButton_; }

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

    // Where the requests go and how long the buttons rest after one (the server takes that long to act; the
    // window stays responsive meanwhile).
    void setTarget(uint16_t port, std::chrono::milliseconds rest) {
        port_ = port;
        rest_ = rest;
    }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Send(bool closeServer);

    std::array<QLineEdit*, 4> edits_{};
    QPushButton* endButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    uint16_t port_;
    std::chrono::milliseconds rest_{6000};
};

}  // namespace qor
