/*
 * Edits the system settings, held in SystemIni and other global variables, through a dialog of
 * seven tabbed pages. The build methods create the controls once and register how each is filled
 * and stored: texts and combo boxes in bindings_, checked numbers and addresses in numbers_. On
 * showing, FillControls copies the settings into the controls. A confirming button first runs
 * numbersAccepted, and only when no field is refused does SystemConfigRefresh copy the controls
 * back. The dialog changes the settings in memory and reports through EditSystemConfig whether the
 * saving button was used.
 */
#include "signals/config/SystemConfigDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>
#include <type_traits>

#include "curves/PanelState.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/SystemIniReader.h"
#include "model/SystemIniWriter.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/DialogKeys.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"
#include "signals/config/FieldRefusalBox.h"
#include "signals/config/SystemConfigModel.h"

namespace qor {

namespace {

// The width limits are applied with substr to the converted string, so they count bytes and not
// characters.
constexpr size_t kSettingNameWidth = 160;
// The page shows the file length in minutes while the setting holds milliseconds: 60 minutes are
// stored as 3600000.
constexpr int32_t kMinuteMs = 60000;
constexpr size_t kAreaCommentWidth = 50;

// The counterpart of typed(): both convert with the current language and character set, so text
// goes back in the encoding it came from.
QString shown(const std::string& bytes) {
    return toQString(bytes, CurrentLang, UiCharset);
}

std::string typed(const QLineEdit* edit) {
    return fromQString(edit->text(), CurrentLang, UiCharset);
}

// For directories, addresses and numbers, where blanks around the text carry no meaning; typed()
// keeps them.
std::string trimmedTyped(const QLineEdit* edit) {
    return fromQString(edit->text().trimmed(), CurrentLang, UiCharset);
}

// The text is looked up in the language current at the call, so callers must ask again after a
// language change.
QString systemText(int key) {
    return toQString(LangText(LangSection::Label, key), CurrentLang, UiCharset);
}

// The position of an item is the value stored for it, here and in the flags below, so the order
// must not change.
const QStringList kWatchdogCodes = {"0", "1", "2", "3"};
const QStringList kFlags = {"0", "1"};
// TRUE is item 0, so index 0 means true; the bindings that use this list have to turn the index
// round.
const QStringList kTrueFalse = {"TRUE", "FALSE"};
// The item index is stored as the CompareOp of a judge condition. Reordering the list would change
// the meaning of existing settings.
const QStringList kComparisons = {">", "<", "=", ">=", "<=", "<>"};

// The data-link dialog of the "SEL" buttons: the parts of a connection string.
bool askConnectionString(QWidget* owner, std::string& connectionString) {
    QDialog dialog(owner);
    dialog.setObjectName("DataLinkDialog");
    dialog.setWindowTitle(systemText(kTextDataLink));
    auto* form = new QFormLayout(&dialog);
    const std::pair<int, const char*> parts[] = {{kTextProvider, "Provider"},
                                                 {kTextDataSource, "DataSource"},
                                                 {kTextUserName, "UserName"},
                                                 {kTextPassword, "Password"},
                                                 {kTextInitialCatalog, "InitialCatalog"}};
    // Filled in the order of parts; the fixed indices 0 to 4 below rely on that order.
    std::vector<QLineEdit*> edits;
    for (const auto& [key, name] : parts) {
        auto* edit = new QLineEdit(&dialog);
        edit->setObjectName(name);
        if (key == kTextPassword) edit->setEchoMode(QLineEdit::Password);
        form->addRow(systemText(key), edit);
        edits.push_back(edit);
    }
    // A starting value for the provider, which the user can overwrite.
    edits[0]->setText("SQLOLEDB.1");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // On cancel the caller's string is left untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The edits belong to the local dialog and disappear with it, so their texts are taken before
    // the function returns.
    connectionString = ComposeConnectionString(
        {typed(edits[0]), typed(edits[1]), typed(edits[2]), typed(edits[3]), typed(edits[4])});
    return true;
}

}  // namespace

TfrmSystemConfig::TfrmSystemConfig(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSystemConfig");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    pages_->tabBar()->setStyleSheet("QTabBar::tab:selected { font-weight: bold; }");
    // The order of these calls is the tab order. The caption keys in applyCaptions and the focus
    // names in showEvent are indexed by it.
    buildDataFilePage();
    buildWatchdogPage();
    buildMonitorPage();
    buildQualityPage();
    buildAreaPage();
    buildDatabasePage();
    buildTimeSeriesPage();
    ok_ = new QPushButton(this);
    ok_->setObjectName("BitBtn1");
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("BitBtn2");
    okSave_ = new QPushButton(this);
    okSave_->setObjectName("BitBtn3");
    connect(ok_, &QPushButton::clicked, this, &TfrmSystemConfig::BitBtn1Click);
    connect(okSave_, &QPushButton::clicked, this, &TfrmSystemConfig::BitBtn3Click);
    // Cancel stores nothing; the abandoned texts are overwritten when FillControls runs at the
    // next showing.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    SetDefaultButton(ok_);
    unsaved_ = new QLabel(this);
    unsaved_->setObjectName("UnsavedNotice");
    unsaved_->setWordWrap(true);
    unsaved_->setStyleSheet("color: #b00000;");
    // Hidden until FillControls asks whether there are unsaved settings.
    unsaved_->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(unsaved_, 1);
    buttons->addWidget(ok_);
    buttons->addWidget(okSave_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    resize(1100, 700);
    // The only place where System.ini is read: the settings come from the file on the first opening and
    // from memory afterwards.
    ReadSystemIni();
}

// Returns the grid of a widget inside a scroll area, so long pages can scroll. The builders use
// the grid's parentWidget(), which is that inner widget, as the parent of their controls. The tab
// title stays empty until applyCaptions sets it.
QGridLayout* TfrmSystemConfig::newPage(const char* name) {
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* grid = new QGridLayout(content);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(content);
    pages_->addTab(scroll, QString());
    return grid;
}

// A column here is a pair of grid columns: the caption goes to column * 2 and the edit beside it,
// so column 1 takes grid columns 2 and 3. The builders fetch captions back with itemAtPosition on
// the same arithmetic, so both must change together.
QLineEdit* TfrmSystemConfig::addEdit(QGridLayout* page, int row, int column, const QString& name,
                                     const QString& label) {
    auto* caption = new QLabel(label, page->parentWidget());
    auto* edit = new QLineEdit(page->parentWidget());
    // NumberFields finds the caption of a field through this link when the field has no label of
    // its own.
    caption->setBuddy(edit);
    edit->setObjectName(name);
    edit->setMinimumWidth(80);
    page->addWidget(caption, row, column * 2);
    page->addWidget(edit, row, column * 2 + 1);
    return edit;
}

// Uses the same column pairs as addEdit but sets no buddy, since combo boxes are not looked up by
// caption.
QComboBox* TfrmSystemConfig::addCombo(QGridLayout* page, int row, int column, const QString& name,
                                      const QString& label, const QStringList& items) {
    auto* caption = new QLabel(label, page->parentWidget());
    auto* combo = new QComboBox(page->parentWidget());
    combo->setObjectName(name);
    combo->addItems(items);
    page->addWidget(caption, row, column * 2);
    page->addWidget(combo, row, column * 2 + 1);
    return combo;
}

// Keeps the raw setting pointer for as long as the dialog lives, so it must point to something
// that outlives the dialog, such as a member of the global SystemIni. The text is stored without a
// check at each confirmation, with outer blanks removed when trimmed is set.
void TfrmSystemConfig::bindText(QLineEdit* edit, std::string* setting, bool trimmed) {
    bindings_.push_back(
        {[edit, setting] { edit->setText(shown(*setting)); },
         [edit, setting, trimmed] { *setting = trimmed ? trimmedTyped(edit) : typed(edit); }});
}

// Registers a number with its rule, a function that renders the setting and one that stores the
// parsed value. An empty label makes NumberFields use the translated caption beside the field.
// Because SystemConfigRefresh stores only fields whose text changed, the rendered text may be
// coarser than the setting without harming it.
void TfrmSystemConfig::bindNumber(QLineEdit* edit, const std::string& label, const TNumberRule& rule,
                                  std::function<QString()> text, std::function<void(double value)> store,
                                  QLabel* hint) {
    // The last member, Shown, starts empty; FillControls puts the rendered text there.
    numbers_.push_back({{edit, label, rule, hint},
                        std::move(text),
                        [store = std::move(store)](const std::string&, double value) { store(value); },
                        QString()});
}

// Addresses go through the same check as numbers, but the store function takes the text and
// ignores the numeric value. With dottedQuad set the text passes through NormalizedDottedQuad
// before it is stored.
void TfrmSystemConfig::bindAddress(QLineEdit* edit, const std::string& label, std::string* setting,
                                   bool dottedQuad) {
    numbers_.push_back({{edit, label, Optional(AddressRule()), nullptr},
                        [setting] { return shown(*setting); },
                        [setting, dottedQuad](const std::string& text, double) {
                            *setting = dottedQuad ? NormalizedDottedQuad(text) : text;
                        },
                        QString()});
}

// Returns copies in the order of numbers_, one for each binding; numbersAccepted relies on that to
// use the same index in both lists.
std::vector<TfrmSystemConfig::TNumberField> TfrmSystemConfig::NumberFields() const {
    std::vector<TNumberField> fields;
    for (const TNumberBinding& binding : numbers_) {
        fields.push_back(binding.Field);
        if (!fields.back().Label.empty()) continue;
        // No label of its own: the caption beside the field, in the language shown.
        for (const QLabel* caption : findChildren<QLabel*>())
            if (caption->buddy() == binding.Field.Edit)
                fields.back().Label = fromQString(caption->text().trimmed(), CurrentLang, UiCharset);
    }
    return fields;
}

// Binds a signal reference of two fields: the port is a checked number, the name plain text cut to
// 160 bytes. The variable must outlive the dialog, because both bindings keep the pointer.
void TfrmSystemConfig::bindVariable(QLineEdit* port, QLineEdit* name, TQDR_Var* var,
                                    const std::string& label) {
    bindNumber(
        port, label + " Port / Id", ConnectionNumberRule(),
        [var] { return QString::number(var->ConnectionNumber); },
        [var](double value) { var->ConnectionNumber = static_cast<int32_t>(value); });
    bindings_.push_back({[name, var] { name->setText(shown(var->Name)); },
                         [name, var] { var->Name = typed(name).substr(0, kSettingNameWidth); }});
}

// Checks the typed numbers against their rules, handing over the text shown at filling time as
// well, so a field can be judged by whether it changed. It stops at the first refusal, so the user
// gets one message at a time, and it stores nothing itself.
bool TfrmSystemConfig::numbersAccepted() {
    const std::vector<TNumberField> fields = NumberFields();
    for (size_t k = 0; k < fields.size(); ++k) {
        const std::string message = ChangedFieldRefusal(
            fields[k].Label, trimmedTyped(fields[k].Edit),
            fromQString(numbers_[k].Shown.trimmed(), CurrentLang, UiCharset), fields[k].Rule);
        if (message.empty()) continue;
        ShowFieldRefusal(this, fields[k].Edit, message);
        return false;
    }
    return true;
}

// Finds a control by its object name and returns null when there is none. The object names given
// in the build methods are therefore lookup keys and not just decoration.
QWidget* TfrmSystemConfig::Control(const QString& name) const {
    return findChild<QWidget*>(name);
}

namespace {

// A signal reference: connection number and name.
struct TReferenceEdits {
    QLineEdit* Port;
    QLineEdit* Name;
};

}  // namespace

void TfrmSystemConfig::buildDataFilePage() {
    QGridLayout* page = newPage("TabSheet1");
    // The row counter is often advanced inside the addEdit call; the caption of the field just
    // added is then found at row - 1.
    int row = 0;
    // The caption of the field in `column` of `row`: a line of the page's table entry.
    const auto captioned = [this, page](int atRow, int column, int line, const char* english) {
        // The field must already have been added: an empty grid cell would give a null item here.
        // The cast holds because addEdit puts a QLabel in that cell.
        auto* label = static_cast<QLabel*>(page->itemAtPosition(atRow, column * 2)->widget());
        captions_.add([label](const QString& caption) { label->setText(caption); }, kSystemConfigCaptions,
                      line, english);
    };
    QLineEdit* prefix = addEdit(page, row, 0, "Edit1", "Prefix:");
    // Pairs the caption with the key of its text, which applyCaptions sets in the current language
    // at each showing. The English text given to addEdit is only its first content.
    captionedLabels_.emplace_back(page->itemAtPosition(row, 0)->widget(), 180);
    QLineEdit* suffix = addEdit(page, row++, 1, "Edit2", "Suffix:");
    captionedLabels_.emplace_back(page->itemAtPosition(row - 1, 2)->widget(), 181);
    // Prefix and suffix share one binding so that both can be stored under a single lock.
    bindings_.push_back({[prefix, suffix] {
                             prefix->setText(shown(DataFilePrefix).trimmed());
                             suffix->setText(shown(DataFileSuffix).trimmed());
                         },
                         [prefix, suffix] {
                             // Held across both assignments, so a thread that takes the same mutex
                             // does not meet a new prefix together with an old suffix.
                             const std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
                             DataFilePrefix = trimmedTyped(prefix);
                             DataFileSuffix = trimmedTyped(suffix);
                         }});
    bindText(addEdit(page, row++, 0, "txtTitle", "Title"), &SystemIni.Title, true);
    captioned(row - 1, 0, 0, "Title");
    QLineEdit* timeBase = addEdit(page, row, 0, "Edit0", "TimeBase: (ms)");
    captionedLabels_.emplace_back(page->itemAtPosition(row, 0)->widget(), 285);
    // The field and its caption are hidden but the binding remains. Its text is filled and cannot
    // be edited by the user, so SystemConfigRefresh finds it unchanged and leaves BasePeriodMs
    // alone.
    timeBase->setVisible(false);
    page->itemAtPosition(row++, 0)->widget()->setVisible(false);
    bindNumber(
        timeBase, "", BasePeriodRule(),
        [] { return QString::fromStdString(FormatDialogNumber("%.10f", BasePeriodMs, TNumberKind::Real)); },
        [](double value) { BasePeriodMs = value; });
    QLineEdit* timeLength = addEdit(page, row, 0, "Edit5", "Time length");
    captionedLabels_.emplace_back(page->itemAtPosition(row, 0)->widget(), 182);
    // Shows the unit and range, and is also handed to bindNumber as the hint of this field.
    auto* minutes = new QLabel("min (1~480)", page->parentWidget());
    captionedLabels_.emplace_back(minutes, 184);
    page->addWidget(minutes, row++, 2);
    // The division drops parts of a minute: 90000 ms is shown as 1. The 90000 survives a
    // confirmation as long as the field is not changed; typing 2 stores 120000.
    bindNumber(
        timeLength, "", TimeLengthMinutesRule(),
        [] { return QString::number(DataFileDurationMs / kMinuteMs); },
        [](double minutes) { DataFileDurationMs = static_cast<int32_t>(minutes) * kMinuteMs; }, minutes);
    QLineEdit* path = addEdit(page, row, 0, "Edit3", "Path:");
    captionedLabels_.emplace_back(page->itemAtPosition(row++, 0)->widget(), 494);
    bindText(path, &DataDir, true);
    bindText(addEdit(page, row++, 0, "txtidatDir", "idatDir:"), &SystemIni.idatDir, true);
    bindText(addEdit(page, row++, 0, "Edit4", "Big data directory"), &SystemIni.BigDataDir, true);
    captioned(row - 1, 0, 1, "Big data directory");
    bindText(addEdit(page, row++, 0, "txtLTADir", "LTA(Long Trend Analysis) directory"), &SystemIni.LTADir,
             true);
    captioned(row - 1, 0, 2, "LTA(Long Trend Analysis) directory");
    QLineEdit* days = addEdit(page, row, 0, "Edit6", "Days of history data");
    captionedLabels_.emplace_back(page->itemAtPosition(row, 0)->widget(), 183);
    auto* dayRange = new QLabel("day (15~1080)", page->parentWidget());
    captionedLabels_.emplace_back(dayRange, 185);
    page->addWidget(dayRange, row++, 2);
    // The empty label makes a refusal message use the translated caption of the field.
    bindNumber(
        days, "", HistoryDaysRule(), [] { return QString::number(SystemIni.Days); },
        [](double value) { SystemIni.Days = static_cast<int32_t>(value); }, dayRange);
    QLineEdit* freeSpace = addEdit(page, row, 0, "txtFreeSpace", "G");
    auto* freeSpaceNote = new QLabel(page->parentWidget());
    captionedLabels_.emplace_back(freeSpaceNote, 422);
    page->addWidget(freeSpaceNote, row++, 2, 1, 4);
    // The caption beside this field is just G, so the message gets a fuller label of its own.
    bindNumber(
        freeSpace, "Free disk space (G)", FreeSpaceRule(),
        [] { return QString::number(SystemIni.FreeSpace); },
        [](double value) { SystemIni.FreeSpace = static_cast<int32_t>(value); }, freeSpaceNote);
    // The recording trigger.
    auto* triggerLabel = new QLabel(page->parentWidget());
    captions_.add([triggerLabel](const QString& caption) { triggerLabel->setText(caption); },
                  kSystemConfigCaptions, 3, "Trigger condition");
    page->addWidget(triggerLabel, row++, 0);
    QLineEdit* triggerPort = addEdit(page, row, 0, "txtTriggerPort", "Port / Id");
    QLineEdit* triggerChannel = addEdit(page, row, 1, "txtTriggerCH", "Channel No");
    // The items stand in a different order from kComparisons, so the index is not stored directly.
    QComboBox* triggerCompare = addCombo(page, row, 2, "txtTrigger", QString(), {">", "=", "<"});
    QLineEdit* triggerValue = addEdit(page, row++, 3, "txtTriggerValue", "Set value");
    captioned(row - 1, 0, 4, "Port / Id");
    captioned(row - 1, 1, 5, "Channel No");
    captioned(row - 1, 3, 6, "Set value");
    bindNumber(
        triggerPort, "Trigger condition Port / Id", ConnectionNumberRule(),
        [] { return QString::number(TriggerConnection); },
        [](double value) { TriggerConnection = static_cast<int32_t>(value); });
    bindNumber(
        triggerChannel, "Trigger condition Channel No", ChannelNumberRule(),
        [] { return QString::number(TriggerChannel); },
        [](double value) { TriggerChannel = static_cast<int16_t>(value); });
    // Item index and TriggerMode code are translated in both directions; the reverse call also
    // receives the present code.
    bindings_.push_back(
        {[=] { triggerCompare->setCurrentIndex(TriggerItemOfCode(TriggerMode)); },
         [=] { TriggerMode = TriggerCodeOfItem(triggerCompare->currentIndex(), TriggerMode); }});
    // Shown with three decimals. Finer digits of the setting are not lost, because an unchanged
    // text is not stored back.
    bindNumber(
        triggerValue, "Trigger condition Set value", SingleRule(),
        [] { return QString::fromStdString(SingleFixedText(TriggerValue, 3)); },
        [](double value) { TriggerValue = static_cast<float>(value); });
    // Five further references. The caption counts from 0 and the object name uses letters: k = 2
    // gives Name2 and txtTriggerNameCPort.
    for (int k = 0; k < 5; ++k) {
        const std::string name = "Name" + std::to_string(k);
        const std::string letter(1, static_cast<char>('A' + k));
        QLineEdit* port = addEdit(page, row, 0, QString::fromStdString("txtTriggerName" + letter + "Port"),
                                  QString::fromStdString(name));
        QLineEdit* channel =
            addEdit(page, row++, 1, QString::fromStdString("txtTriggerName" + letter + "CH"), "Channel No");
        captioned(row - 1, 1, 5, "Channel No");
        // The index is captured by value, since the functions run long after the loop has ended;
        // the array element is looked up at each call.
        bindNumber(
            port, name + " Port / Id", ConnectionNumberRule(),
            [k] { return QString::number(SystemIni.Name[k].ConnectionNumber); },
            [k](double value) { SystemIni.Name[k].ConnectionNumber = static_cast<uint32_t>(value); });
        bindNumber(
            channel, name + " Channel No", ChannelNumberRule(),
            [k] { return QString::number(SystemIni.Name[k].Channel); },
            [k](double value) { SystemIni.Name[k].Channel = static_cast<int16_t>(value); });
    }
    // Both buttons stay without text until applyCaptions finds them by these object names.
    auto* check = new QPushButton(page->parentWidget());
    check->setObjectName("Button7");
    auto* replace = new QPushButton(page->parentWidget());
    replace->setObjectName("Button8");
    connect(check, &QPushButton::clicked, this, &TfrmSystemConfig::Button7Click);
    connect(replace, &QPushButton::clicked, this, &TfrmSystemConfig::Button8Click);
    page->addWidget(check, row, 0);
    page->addWidget(replace, row++, 1);
    memo_ = new QPlainTextEdit(page->parentWidget());
    memo_->setObjectName("Memo1");
    // Without wrapping, each line reported by the address check stays on one line.
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    page->addWidget(memo_, row, 0, 1, 6);
}

void TfrmSystemConfig::buildWatchdogPage() {
    QGridLayout* page = newPage("TabSheet2");
    int row = 0;
    // A combo box of one watchdog setting, its item index being the setting's value. The clock settings
    // show any value but 0 as their second item.
    const auto addWatch = [&](const char* name, const char* label, const QStringList& items, auto setting,
                              bool nonZeroIsOne) {
        // The setting is a pointer to a member, and its type is deduced for each call, so one
        // lambda serves fields of different types.
        QComboBox* combo = addCombo(page, row++, 0, name, QString::fromLatin1(label), items);
        bindings_.push_back({[combo, setting, nonZeroIsOne] {
                                 // For the clock settings any value other than 0 selects item 1: a
                                 // stored -1 is shown as 1 and becomes 1 when the dialog is
                                 // confirmed.
                                 const int value = static_cast<int>(SystemIni.WatchDog.*setting);
                                 combo->setCurrentIndex(nonZeroIsOne && value != 0 ? 1 : value);
                             },
                             [combo, setting] {
                                 // An empty selection has index -1, which max turns into 0. The
                                 // cast then returns to the field's own type.
                                 auto& value = SystemIni.WatchDog.*setting;
                                 value = static_cast<std::remove_reference_t<decltype(value)>>(
                                     std::max(combo->currentIndex(), 0));
                             }});
    };
    using TWatch = TWatchDogSettings;
    addWatch("ComboBox1", "QORServer", kWatchdogCodes, &TWatch::QORServer, false);
    addWatch("ComboBox2", "QORClient", kWatchdogCodes, &TWatch::QORClient, false);
    addWatch("ComboBox5", "DOVServer", kWatchdogCodes, &TWatch::DOVServer, false);
    addWatch("ComboBox8", "ModbusTcpServer", kWatchdogCodes, &TWatch::ModbusTcpServer, false);
    addWatch("ComboBox9", "ZadIR", kWatchdogCodes, &TWatch::ZadIR, false);
    addWatch("ComboBox10", "qorCloud", kWatchdogCodes, &TWatch::qorCloud, false);
    addWatch("ComboBox11", "ProcessServer", kWatchdogCodes, &TWatch::ProcessServer, false);
    addWatch("ComboBox12", "MaskDesktopLocked", kFlags, &TWatch::MaskDesktopLocked, false);
    addWatch("ComboBox13", "MaskSizeFileNum", kFlags, &TWatch::MaskSizeFileNum, false);
    addWatch("ComboBox6", "Clock synchronization", kFlags, &TWatch::ClockSyn, true);
    addWatch("ComboBox7", "Broadcast clock enabled", kFlags, &TWatch::BroadcastClock, true);
    // Four lines of explanation with the text keys 187 to 190, placed beside the first four combo
    // boxes.
    for (int k = 0; k < 4; ++k) {
        auto* legend = new QLabel(page->parentWidget());
        captionedLabels_.emplace_back(legend, 187 + k);
        page->addWidget(legend, k, 2, 1, 3);
    }
    page->addWidget(new QLabel("Retransfer", page->parentWidget()), row++, 0);
    QLineEdit* sourceIp = addEdit(page, row, 0, "txtRetransferSourceIP", "Source IP");
    QLineEdit* sourcePort = addEdit(page, row++, 1, "txtRetransferSourcePort", "Source Port");
    // The label is given explicitly, because the caption alone would not tell which address on the
    // page is meant.
    bindAddress(sourceIp, "Retransfer Source IP", &SystemIni.SourceIP.Address, false);
    bindNumber(
        sourcePort, "Retransfer Source Port", IpPortRule(),
        [] { return QString::number(SystemIni.SourcePort); },
        [](double value) { SystemIni.SourcePort = static_cast<uint16_t>(value); });
    // Two targets share a grid row: k = 5 goes to row + 2, second column. The row counter is not
    // advanced, which is fine as nothing follows on this page.
    for (int k = 0; k < 20; ++k) {
        bindAddress(addEdit(page, row + k / 2, k % 2, "txtRetransferIP" + QString::number(k),
                            k == 0 ? QString("Target IP 0") : QString::number(k)),
                    "Retransfer Target IP " + std::to_string(k), &SystemIni.IP[k].Address, false);
    }
}

void TfrmSystemConfig::buildMonitorPage() {
    QGridLayout* page = newPage("TabSheet3");
    auto* title = new QLabel(page->parentWidget());
    captionedLabels_.emplace_back(title, 191);
    page->addWidget(title, 0, 0);
    QComboBox* automatic = addCombo(page, 1, 0, "ComboBox3", "Auto", kTrueFalse);
    // Any value other than 0 counts as TRUE, which is item 0. Storing writes -1 for TRUE and 0 for
    // FALSE.
    bindings_.push_back({[automatic] { automatic->setCurrentIndex(SystemIni.Auto != 0 ? 0 : 1); },
                         [automatic] { SystemIni.Auto = automatic->currentIndex() == 0 ? -1 : 0; }});
    page->addWidget(
        new QLabel("ftp IP, username, Password, directory, date directory type(0 yymmdd 1 yyyymmdd "
                   "2 yyyy-mm-dd 3 yyyy\\yymmdd 4 yyyy\\yyyymmdd 5 yyyy\\yyyy-mm-dd 6 yy\\mm\\dd 7 "
                   "yyyy\\mm\\dd)",
                   page->parentWidget()),
        2, 0, 1, 4);
    page->addWidget(new QLabel("file shared directory, , , , date directory type(0 yymmdd 1 yyyymmdd 2 "
                               "yyyy-mm-dd 3 yyyy\\yymmdd 4 yyyy\\yyyymmdd 5 yyyy\\yyyy-mm-dd 6 yy\\mm\\dd 7 "
                               "yyyy\\mm\\dd)",
                               page->parentWidget()),
                    3, 0, 1, 4);
    // Rows 0 to 3 hold the title, the combo box and the two format notes, so the 26 directory
    // pairs begin at row 4.
    for (int k = 0; k < 26; ++k) {
        QLineEdit* source =
            addEdit(page, 4 + k, 0, "SourceDir" + QString::number(k), "SourceDir " + QString::number(k));
        QLineEdit* target = addEdit(page, 4 + k, 1, "TargetDir" + QString::number(k), "TargetDir");
        source->setMinimumWidth(230);
        target->setMinimumWidth(230);
        // The source has its own binding instead of bindText because it passes through
        // NormalizedFileCopySource before it is stored; the target is stored as typed.
        bindings_.push_back(
            {[source, k] { source->setText(shown(SystemIni.SourceDir[k])); },
             [source, k] { SystemIni.SourceDir[k] = NormalizedFileCopySource(typed(source)); }});
        bindText(target, &SystemIni.TargetDir[k], false);
    }
}

void TfrmSystemConfig::buildQualityPage() {
    QGridLayout* page = newPage("TabSheet4");
    int row = 0;
    QComboBox* only = addCombo(page, row, 0, "ComboBox4", "Only record Quality data", kTrueFalse);
    captionedLabels_.emplace_back(page->itemAtPosition(row++, 0)->widget(), 293);
    // TRUE is item 0, hence the reversed index when showing and the comparison with 0 when
    // storing.
    bindings_.push_back({[only] { only->setCurrentIndex(SystemIni.DOV_Only ? 0 : 1); },
                         [only] { SystemIni.DOV_Only = only->currentIndex() == 0; }});
    bindText(addEdit(page, row++, 0, "txtDOV_Dir", "DOV_Dir"), &SystemIni.DOV_Dir, true);
    const auto name = [](const std::string& text) { return QString::fromStdString(text); };
    // The endings of the object names: A0 to A2 belong to the three product id parts, B to E to
    // the four specification parts.
    const char* fileNameParts[] = {"A0", "A1", "A2", "B", "C", "D", "E"};
    for (int k = 0; k < 7; ++k) {
        // The first three entries map to ProductIdParts 0 to 2 and the rest to SpecParts 0 to 3: k
        // = 4 has the ending C and edits SpecParts[1].
        TQDR_Var* var = k < 3 ? &DOVFilename.ProductIdParts[k] : &DOVFilename.SpecParts[k - 3];
        const QString label = k < 3 ? QString("product Id") : "specification" + QString::number(k - 3);
        // The three product id fields have the same caption, so their message label gets the index
        // appended, as in "product Id 1 Port / Id". The specification captions already carry a
        // number.
        bindVariable(addEdit(page, row, 0, name(std::string("txtPort") + fileNameParts[k]), label),
                     addEdit(page, row, 1, name(std::string("txtName") + fileNameParts[k]), "Name"), var,
                     label.toStdString() + (k < 3 ? " " + std::to_string(k) : std::string()));
        ++row;
    }
    // The nine judge lines: begin 0..3, reverse, end 0..3.
    struct TLine {
        std::string Prefix;
        TQDR_JudgeCoilId* Line;
        bool Reverse;
    };
    // The list is local to this method, but its entries point to the global judge lines, and those
    // pointers are what the bindings keep.
    std::vector<TLine> lines;
    for (int k = 0; k < 4; ++k) lines.push_back({"DOV_Begin" + std::to_string(k), &DOV_Begin[k], false});
    lines.push_back({"DOV_Reverse", &DOV_Reverse, true});
    for (int k = 0; k < 4; ++k) lines.push_back({"DOV_End" + std::to_string(k), &DOV_End[k], false});
    for (const TLine& line : lines) {
        page->addWidget(new QLabel(QString::fromStdString(line.Prefix) + ":", page->parentWidget()), row++,
                        0);
        // Three ids side by side, with the port in this row and the name in the row below; that is
        // why the row advances by 2 afterwards.
        for (int c = 0; c < 3; ++c)
            bindVariable(
                addEdit(page, row, c, name(line.Prefix + "CoilNoPort" + std::to_string(c)), "product Id"),
                addEdit(page, row + 1, c, name(line.Prefix + "CoilNoName" + std::to_string(c)), "Name"),
                &line.Line->CoilIds[c], line.Prefix + " product Id " + std::to_string(c));
        row += 2;
        // The object names of the reverse line are spelled with a capital here,
        // DOV_ReverseJudgePort against DOV_Begin0judgePort. The operator and value names below use
        // the small letter for every line.
        const std::string judge = line.Reverse ? "Judge" : "judge";
        bindVariable(addEdit(page, row, 0, name(line.Prefix + judge + "Port"), "judge condition"),
                     addEdit(page, row, 1, name(line.Prefix + judge + "Name"), "Name"), &line.Line->Judge,
                     line.Prefix + " judge condition");
        QComboBox* compare =
            addCombo(page, row, 2, name(line.Prefix + "judgeOperate"), QString(), kComparisons);
        QLineEdit* value = addEdit(page, row++, 3, name(line.Prefix + "judgeValue"), QString());
        // Captured instead of the loop variable, which no longer exists when the bindings run.
        TQDR_Var* judgeVar = &line.Line->Judge;
        // A code above 5 is shown as the last item and stored as 5 on confirmation; an empty
        // selection is stored as 0.
        bindings_.push_back(
            {[=] { compare->setCurrentIndex(std::min<int>(judgeVar->CompareOp, 5)); },
             [=] { judgeVar->CompareOp = static_cast<uint8_t>(std::max(compare->currentIndex(), 0)); }});
        // Shown without decimals. A value with a fraction keeps it as long as the field is not
        // edited, since only changed texts are stored.
        bindNumber(
            value, line.Prefix + " judge value", SingleRule(),
            [judgeVar] { return QString::fromStdString(SingleFixedText(judgeVar->SetValue, 0)); },
            [judgeVar](double typedValue) { judgeVar->SetValue = static_cast<float>(typedValue); });
    }
    // The caption and the message label are the object name without its first three characters:
    // txtDOV_IP + 3 gives DOV_IP. Both addresses are stored in the normalized dotted form.
    for (const auto& [edit, setting] : {std::pair<const char*, std::string*>{"txtDOV_IP", &SystemIni.DOV_IP},
                                        {"txtDOV_ServerIP", &SystemIni.DOV_ServerIP}}) {
        bindAddress(addEdit(page, row++, 0, QString::fromLatin1(edit), QString::fromLatin1(edit + 3)),
                    edit + 3, setting, true);
    }
    // Each row pairs a server directory with its search directory. Blanks around these paths are
    // kept, unlike in DOV_Dir above.
    for (int k = 0; k < 10; ++k) {
        bindText(addEdit(page, row, 0, name("txtDOVServer" + std::to_string(k)),
                         "DOVServer Dir " + QString::number(k)),
                 &SystemIni.DOVServer[k], false);
        bindText(addEdit(page, row++, 1, name("txtSearchDir" + std::to_string(k)),
                         "Search Dir " + QString::number(k)),
                 &SystemIni.Search[k], false);
    }
    bindText(addEdit(page, row, 0, "txtDiagnosisDir", "Diagnosis Dir"), &SystemIni.DiagnosisDir, false);
    bindText(addEdit(page, row++, 1, "txtHDServer", "HDServer Dir"), &SystemIni.HDServer, false);
    bindText(addEdit(page, row, 0, "txtStiffnessDir", "Stiffness Dir"), &SystemIni.StiffnessDir, false);
    bindText(addEdit(page, row++, 1, "txtCalibrateDir", "Calibrate Dir"), &SystemIni.CalibrateDir, false);
    // Four directories below one another, again stored exactly as typed.
    for (int k = 0; k < 4; ++k)
        bindText(addEdit(page, row++, 0, name("txtRollChangeDir" + std::to_string(k)),
                         "RollChange Dir " + QString::number(k)),
                 &SystemIni.RollChange[k], false);
}

void TfrmSystemConfig::buildAreaPage() {
    QGridLayout* page = newPage("TabSheet5");
    const auto name = [](const std::string& text) { return QString::fromStdString(text); };
    // Object names count from 1, captions and array elements from 0: AreaPort1_0 edits part 0 of
    // DOV_Area[0], shown as Area 0. The areas start in grid row 1.
    for (int k = 1; k <= 32; ++k) {
        const QString label = "Area " + QString::number(k - 1);
        // The bindings below capture this by reference, which holds after the loop because it
        // refers to an element of the global array and not to a local copy.
        TQDR_Area& area = DOV_Area[k - 1];
        for (int p = 0; p < 3; ++p) {
            const std::string suffix = std::to_string(k) + "_" + std::to_string(p);
            // Port and name take the column pairs p * 2 and p * 2 + 1. Three parts fill columns 0
            // to 5, which leaves column 6 for the comment. The area caption appears only before
            // the first part.
            QLineEdit* port = addEdit(page, k, p * 2, name("AreaPort" + suffix), p == 0 ? label : QString());
            QLineEdit* nameEdit = addEdit(page, k, p * 2 + 1, name("AreaName" + suffix), QString());
            bindVariable(port, nameEdit, &area.ProductIdParts[p],
                         "Area " + std::to_string(k - 1) + " product Id " + std::to_string(p));
        }
        QLineEdit* comment = addEdit(page, k, 6, name("AreaComment" + std::to_string(k)), "Comment");
        // Bound by hand because the comment is cut to 50 bytes, which bindText does not do.
        bindings_.push_back(
            {[comment, &area] { comment->setText(shown(area.Comment)); },
             [comment, &area] { area.Comment = typed(comment).substr(0, kAreaCommentWidth); }});
    }
}

void TfrmSystemConfig::buildDatabasePage() {
    QGridLayout* page = newPage("TabSheet6");
    int row = 0;
    QLineEdit* cycle = addEdit(page, row, 0, "txtDB_Cycle", "Database cycle");
    captionedLabels_.emplace_back(page->itemAtPosition(row++, 0)->widget(), 486);
    // No label is given, so a refusal names the field by its translated caption.
    bindNumber(
        cycle, "", DatabaseCycleRule(), [] { return QString::number(SystemIni.Cycle); },
        [](double value) { SystemIni.Cycle = static_cast<uint16_t>(value); });
    bindText(addEdit(page, row++, 0, "txtDB_Path", "Path of database BigData file"), &SystemIni.DBPath, true);
    bindText(addEdit(page, row++, 0, "txtQORServerDir", "QORServerDir"), &SystemIni.QORServerDir, true);
    // The row is not advanced here, so the port lands beside the address.
    bindAddress(addEdit(page, row, 0, "txtOpcUaServerIP", "OpcUaServer IP"), "OpcUaServer IP",
                &SystemIni.OpcUaServer.Address, false);
    bindNumber(
        addEdit(page, row++, 1, "txtOpcUaServerPort", "OpcUaServer Port"), "OpcUaServer Port", IpPortRule(),
        [] { return QString::number(SystemIni.OpcUaServer.Port); },
        [](double value) { SystemIni.OpcUaServer.Port = static_cast<uint16_t>(value); });
    // Listed in the order of the connections A to J. The names do not follow the letters: k = 4 is
    // ADOConnectionE with Button1.
    const char* buttons[] = {"Button3", "Button4", "Button5", "Button6", "Button1",
                             "Button2", "ButtonG", "ButtonH", "ButtonI", "ButtonJ"};
    for (int k = 0; k < 10; ++k) {
        const QString letter(QChar('A' + k));
        QLineEdit* edit = addEdit(page, row, 0, "txtADOConnection" + letter, "ADOConnection" + letter);
        edit->setMinimumWidth(400);
        bindText(edit, &SystemIni.ADOConnection[k], true);
        auto* select = new QPushButton("SEL", page->parentWidget());
        select->setObjectName(buttons[k]);
        // The edit is captured for each button, so a selection fills the line the button stands
        // in.
        connect(select, &QPushButton::clicked, this, [this, edit] { chooseConnectionString(edit); });
        page->addWidget(select, row++, 2);
    }
    // The three addresses share a row, and only the last call advances it.
    bindAddress(addEdit(page, row, 0, "txtDB_IpA", "Ip A"), "Ip A", &SystemIni.IpA, false);
    bindAddress(addEdit(page, row, 1, "txtDB_IpB", "Ip B"), "Ip B", &SystemIni.IpB, false);
    bindAddress(addEdit(page, row++, 2, "txtDB_IpC", "Ip C"), "Ip C", &SystemIni.IpC, false);
    bindAddress(addEdit(page, row++, 0, "txtModbusTcpServerIP", "ModbusTcpServerIP"), "ModbusTcpServerIP",
                &SystemIni.ModbusTcpServerIP, false);
    bindText(addEdit(page, row++, 0, "txtEMail", "EMail"), &SystemIni.EMail, true);
    bindText(addEdit(page, row++, 0, "txtCloudDir", "CloudDir"), &SystemIni.CloudDir, true);
    QLineEdit* cloudRt = addEdit(page, row++, 0, "txtCloudRT",
                                 "CloudRT (>0 send realtime data to cloud per second by qorCloud.exe)");
    // The caption is a long explanation, so the message uses the short label CloudRT.
    bindNumber(
        cloudRt, "CloudRT", CloudSecondsRule(), [] { return QString::number(SystemIni.CloudRT); },
        [](double value) { SystemIni.CloudRT = static_cast<int16_t>(value); });
    bindText(addEdit(page, row++, 0, "txtCloudLogin", "CloudLogin"), &SystemIni.CloudLogin, true);
    bindText(addEdit(page, row++, 0, "txtNetwork_connection", "Network connection"),
             &SystemIni.NetworkConnection, true);
    bindText(addEdit(page, row++, 0, "txtNetwork_adapter", "Network adapter"), &SystemIni.NetworkAdapter,
             true);
}

void TfrmSystemConfig::buildTimeSeriesPage() {
    QGridLayout* page = newPage("TabSheet7");
    const auto name = [](const std::string& text) { return QString::fromStdString(text); };
    for (int k = 0; k < 3; ++k) {
        const std::string prefix = "txtTimeSeries" + std::to_string(k);
        // Four grid rows for each series, a heading and three rows of fields: the third series
        // starts at row 8.
        const int row = k * 4;
        page->addWidget(new QLabel("TimeSeries" + QString::number(k), page->parentWidget()), row, 0);
        // Refers to an element of the global settings, so the bindings can keep it after the loop.
        TTimeSeries& target = SystemIni.TimeSeries[k];
        bindText(addEdit(page, row + 1, 0, name(prefix + "IP"), "IP or computer name"), &target.Host, true);
        bindText(addEdit(page, row + 1, 1, name(prefix + "Disk"), "Storage disk"), &target.StorageDisk, true);
        QLineEdit* port = addEdit(page, row + 1, 2, name(prefix + "Port"), "Port");
        // The organization keeps its outer blanks, while host, disk and token are trimmed.
        bindText(addEdit(page, row + 2, 0, name(prefix + "org"), "organization"), &target.Organization,
                 false);
        bindText(addEdit(page, row + 2, 1, name(prefix + "Token"), "token"), &target.Token, true);
        QLineEdit* first = addEdit(page, row + 3, 0, name(prefix + "StartConn"), "Start conn");
        QLineEdit* last = addEdit(page, row + 3, 1, name(prefix + "EndConn"), "End conn");
        // Put before the labels so that a refusal tells which of the three series is meant, as in
        // "TimeSeries1 Port".
        const std::string series = "TimeSeries" + std::to_string(k) + " ";
        bindNumber(
            port, series + "Port", IpPortRule(), [&target] { return QString::number(target.Port); },
            [&target](double value) { target.Port = static_cast<int32_t>(value); });
        bindNumber(
            first, series + "Start conn", ConnectionNumberRule(),
            [&target] { return QString::number(target.FirstConnection); },
            [&target](double value) { target.FirstConnection = static_cast<int32_t>(value); });
        bindNumber(
            last, series + "End conn", ConnectionNumberRule(),
            [&target] { return QString::number(target.LastConnection); },
            [&target](double value) { target.LastConnection = static_cast<int32_t>(value); });
    }
}

// Changes only the text of the field. The setting follows when the dialog is confirmed, so Cancel
// also drops a connection string chosen here.
void TfrmSystemConfig::chooseConnectionString(QLineEdit* edit) {
    std::string connectionString;
    // A cancelled dialog keeps the text that was there.
    if (askConnectionString(this, connectionString)) edit->setText(shown(connectionString));
}

// Sets the texts that depend on the language. It runs at each showing and on a language change
// while the dialog is visible, so it must be repeatable and must not touch what the user has
// typed.
void TfrmSystemConfig::applyCaptions() {
    const int language = CurrentLang;
    const auto text = [language](int key) {
        return toQString(LangText(language, LangSection::Label, key), language, UiCharset);
    };
    setWindowTitle(text(178) + " System.ini");
    // One key for each tab in the order the pages were built. The fourth and fifth tabs share a
    // key, and so do the last two.
    const int pageKeys[] = {179, 186, 191, 87, 87, 483, 483};
    for (int k = 0; k < 7; ++k) pages_->setTabText(k, systemText(pageKeys[k]));
    // The cast is unchecked, so only QLabel widgets may be entered in captionedLabels_.
    for (const auto& [label, key] : captionedLabels_) static_cast<QLabel*>(label)->setText(systemText(key));
    captions_.apply();
    ok_->setText(shown(LangText(LangSection::Confirm)));
    cancel_->setText(shown(LangText(LangSection::Cancel)));
    okSave_->setText(systemText(794) + "\n" + systemText(822) + "\nSystem.ini");
    // Neither result is tested for null; the names must match those set in buildDataFilePage.
    static_cast<QPushButton*>(Control("Button7"))->setText(systemText(kTextModbusAddressCheck));
    static_cast<QPushButton*>(Control("Button8"))->setText(systemText(kTextReplaceEmptyName));
}

// The dialog is kept between openings, so font, captions and contents are brought up to date here
// and not in the constructor.
void TfrmSystemConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont font = this->font();
    font.setPointSize(UiCharset == 1 ? 9 : 10);
    setFont(font);
    applyCaptions();
    // Refilling replaces whatever an earlier cancelled showing left in the controls.
    FillControls();
    // The first control of each of the first six tabs. The seventh has no entry, which is why the
    // index is limited to below 6.
    const char* focus[] = {"Edit1", "ComboBox1", "ComboBox3", "txtPortA0", "AreaPort1_0", "txtDB_Cycle"};
    const int page = pages_->currentIndex();
    if (page >= 0 && page < 6)
        if (QWidget* first = Control(focus[page])) first->setFocus();
}

void TfrmSystemConfig::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A hidden dialog can skip this, because showEvent sets the captions before it is seen again.
    if (event->type() == QEvent::LanguageChange && isVisible()) applyCaptions();
}

// Copies the settings into the controls and refreshes the notice about unsaved settings.
void TfrmSystemConfig::FillControls() {
    unsaved_->setText(systemText(kTextSystemIniUnsavedNotice));
    unsaved_->setVisible(SystemIniUnsaved());
    for (const TBinding& binding : bindings_) binding.Show();
    for (TNumberBinding& binding : numbers_) {
        // The rendered text is remembered as the baseline: numbersAccepted and SystemConfigRefresh
        // compare the field with it to tell whether the user changed it.
        binding.Shown = binding.Text();
        binding.Field.Edit->setText(binding.Shown);
    }
}

// Copies the controls into the settings. Texts and combo boxes are stored in any case, numbers and
// addresses only when changed. Call numbersAccepted first, because a text that its rule refuses is
// skipped here without a message.
void TfrmSystemConfig::SystemConfigRefresh() {
    for (const TBinding& binding : bindings_) binding.Store();
    for (const TNumberBinding& binding : numbers_) {
        // Storing an unchanged field could lose precision: a judge value of 2.5 is shown without
        // its fraction and would come back as a whole number.
        if (binding.Field.Edit->text().trimmed() == binding.Shown.trimmed()) continue;
        double value = 0;
        const std::string text = trimmedTyped(binding.Field.Edit);
        if (ReadNumberField(text, binding.Field.Rule, value)) binding.Store(text, value);
    }
}

// Applies the settings without asking for a save. The check comes before the store, so a refused
// number leaves the settings unchanged and the dialog open.
void TfrmSystemConfig::BitBtn1Click() {
    if (!numbersAccepted()) return;
    SystemConfigRefresh();
    // Must be set in both confirming handlers, since the dialog object is reused and would keep
    // the earlier choice.
    saveAll_ = false;
    accept();
}

// Same steps as BitBtn1Click, but saveAll_ tells the caller that saving was asked for. No file is
// written here.
void TfrmSystemConfig::BitBtn3Click() {
    if (!numbersAccepted()) return;
    SystemConfigRefresh();
    saveAll_ = true;
    accept();
}

void TfrmSystemConfig::Button7Click() {
    // Cleared first, so the box shows the result of the latest check only.
    memo_->clear();
    for (const std::string& line : ModbusDuplicateLines()) memo_->appendPlainText(shown(line));
}

// Takes effect at once and not on confirmation, so Cancel does not undo it.
void TfrmSystemConfig::Button8Click() {
    ReplaceEmptyChannelNames();
}

// Runs the dialog modally and returns whether the user confirmed. The saveAll pointer is optional;
// it receives true only when the saving button closed the dialog.
bool EditSystemConfig(QWidget* owner, bool* saveAll) {
    if (saveAll != nullptr) *saveAll = false;
    // An earlier dialog is found again among the direct children of the owner, so its controls and
    // current tab are reused. Dialogs that belong to nested widgets are not picked up.
    auto* dialog = owner != nullptr
                       ? owner->findChild<TfrmSystemConfig*>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
    if (dialog == nullptr) dialog = new TfrmSystemConfig(owner);
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // The confirmation has to be tested too: after a cancel SaveAll() still holds the value from
    // an earlier opening.
    if (saveAll != nullptr) *saveAll = confirmed && dialog->SaveAll();
    return confirmed;
}

}  // namespace qor
