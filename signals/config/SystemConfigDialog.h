#pragma once
// TfrmSystemConfig, the System.ini editor: the server's system settings on seven pages, filled from the
// settings whenever it is shown and copied back on either confirm button; the caller saves System.ini when
// the dialog was left with "save all". Two tools on the first page act on the configuration in memory:
// the duplicate Modbus address check and the names for unnamed channels. The rules live in
// signals/config/SystemConfigModel.h; the window only binds its controls to the settings.
#include <QDialog>

#include <functional>
#include <vector>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QComboBox;

namespace qor {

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct TBinding {
        std::function<void()> Show;
        std::function<void()> Store;
    };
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
    std::vector<TBinding> bindings_;
    std::vector<std::pair<QWidget*, int>> captionedLabels_;  // label and its Label-section key
    bool saveAll_ = false;
};

// Opens the editor (created on first use, which reads System.ini into the settings); true when confirmed,
// with `saveAll` telling whether System.ini is to be rewritten.
bool EditSystemConfig(QWidget* owner, bool* saveAll);

}  // namespace qor
