#pragma once
// TfrmSystemConfig, the System.ini editor: the server's system settings on seven pages, filled from the
// settings whenever it is shown and copied back on either confirm button; the caller saves System.ini when
// the dialog was left with "save all". Two tools on the first page act on the configuration in memory:
// the duplicate Modbus address check and the names for unnamed channels. The rules live in
// signals/config/SystemConfigModel.h; the window only binds its controls to the settings.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "model/NumberFieldChecks.h"
#include "model/TableCaptions.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QComboBox;

namespace qor {

struct TQDR_Var;

class TfrmSystemConfig : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSystemConfig(QWidget* parent = nullptr);

    bool SaveAll() const { return saveAll_; }
    // Fills every control from the settings (on every showing).
    void FillControls();
    // Copies every control back into the settings.
    void SystemConfigRefresh();
    void BitBtn1Click();  // Ok
    void BitBtn3Click();  // Ok and save all to System.ini
    void Button7Click();  // Modbus address check
    void Button8Click();  // Replace empty name
    QWidget* Control(const QString& name) const;

    // A number or address field with its rule and the label beside it that shows its range, if any.
    struct TNumberField {
        QLineEdit* Edit;
        std::string Label;
        TNumberRule Rule;
        QLabel* Hint;
    };
    std::vector<TNumberField> NumberFields() const;

protected:
    void showEvent(QShowEvent* event) override;
    // A language switch while the window is open: its captions, the title's file name among them, anew.
    void changeEvent(QEvent* event) override;

private:
    struct TBinding {
        std::function<void()> Show;
        std::function<void()> Store;
    };
    // A number or address field: checked by its rule on confirming, stored only when its text changed
    // from the shown one, so that a value the file held is kept as it stands.
    struct TNumberBinding {
        TNumberField Field;
        std::function<QString()> Text;  // the setting as the field shows it
        std::function<void(const std::string& text, double value)> Store;
        QString Shown;
    };
    void bindNumber(QLineEdit* edit, const std::string& label, const TNumberRule& rule,
                    std::function<QString()> text, std::function<void(double value)> store,
                    QLabel* hint = nullptr);
    void bindAddress(QLineEdit* edit, const std::string& label, std::string* setting, bool dottedQuad);
    // A signal reference: its connection number and its name.
    void bindVariable(QLineEdit* port, QLineEdit* name, TQDR_Var* var, const std::string& label);
    // False after the message on the first changed field that its rule refuses.
    bool numbersAccepted();
    QGridLayout* newPage(const char* name);
    QLineEdit* addEdit(QGridLayout* page, int row, int column, const QString& name, const QString& label);
    QComboBox* addCombo(QGridLayout* page, int row, int column, const QString& name, const QString& label,
                        const QStringList& items);
    void bindText(QLineEdit* edit, std::string* setting, bool trimmed);
    void buildDataFilePage();
    void buildWatchdogPage();
    void buildMonitorPage();
    void buildQualityPage();
    void buildAreaPage();
    void buildDatabasePage();
    void buildTimeSeriesPage();
    void applyCaptions();
    void chooseConnectionString(QLineEdit* edit);

    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* okSave_ = nullptr;
    QLabel* unsaved_ = nullptr;  // shown while the settings hold values that the last save could not keep
    std::vector<TBinding> bindings_;
    std::vector<TNumberBinding> numbers_;
    std::vector<std::pair<QWidget*, int>> captionedLabels_;  // label and its Label-section key
    TTableCaptions captions_;                                // the captions one a line of an entry
    bool saveAll_ = false;
};

// Opens the editor (created on first use, which reads System.ini into the settings); true when confirmed,
// with `saveAll` telling whether System.ini is to be rewritten.
bool EditSystemConfig(QWidget* owner, bool* saveAll);

}  // namespace qor
