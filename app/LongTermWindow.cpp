/*
 * Lets the user pick two days, a time base in seconds and a folder, and builds a file from them.
 * The constructor makes the widgets without captions, and each show fills in the texts and the
 * limits for the chosen time base. The widgets themselves hold the input, so the handlers read
 * them afresh and no second copy has to be kept in step. OK checks the span first, then hands the
 * build to RunInBackground, and the outcome stays in lastResult_ for the caller after the window
 * has closed.
 */
#include "app/LongTermWindow.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/WorkProgressDialog.h"
#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "model/ClientSettings.h"
#include "model/DateTime.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

// Distance from today back to the preset start day: on 31 March of a common year the start
// calendar opens on 28 February.
constexpr int kLongTermDaysBack = 31;
constexpr int kLongTermTitleKey = 529;  // "Seconds merge of long-term data"
constexpr int kTimeBaseKey = 530;       // "Please select time base"
constexpr int kSelectDatesKey = 531;    // "Please select the start and end date"
constexpr int kMaxDaysKey = 532;        // "Maxiumum number of days"
constexpr int kMonthsKey = 533;         // "or months"
constexpr int kYearsKey = 534;          // "or years"
constexpr int kSpanTooLongKey = 535;    // "The selected start and end dates span is too much"
constexpr int kSpanDaysKey = 1403;      // %1 the days chosen, %2 the most days of the time base %3 (seconds)
constexpr int kSecondsKey = 94;         // "Sec"
constexpr int kSelectFolderKey = 1283;  // "Select directory"
constexpr int kSelectFolderTitleKey = 1284;  // "Select the QOR BigData directory"

// The suffix is joined before the conversion, so both go through the same charset; keep it plain
// ASCII, like the ":" used here.
QString CurrentText(LangSection section, int key, const char* suffix = "") {
    return toQString(LangText(section, key) + suffix, CurrentLang, UiCharset);
}

// No time of day is passed, so both ends of the span are encoded alike and differ by their days
// alone.
double DayOf(const QDate& date) {
    return EncodeDateTime(date.year(), date.month(), date.day());
}

}  // namespace

TfrmLongTerm::TfrmLongTerm(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLongTerm");
    setFont(QFont(font().family(), ClientSettings.TreeFontSize));
    startDay_ = new QCalendarWidget(this);
    startDay_->setObjectName("MonthCalendar1");
    endDay_ = new QCalendarWidget(this);
    endDay_->setObjectName("MonthCalendar2");
    const QDate today = QDate::currentDate();
    startDay_->setSelectedDate(today.addDays(-kLongTermDaysBack));
    endDay_->setSelectedDate(today);
    timeBase_ = new QComboBox(this);
    timeBase_->setObjectName("ComboBox1");
    // The handlers take index + 1 as the seconds, which holds only while the list starts at 1 and
    // rises by one: index 0 is 1 second, index 59 is 60.
    for (int seconds = kLongTermMinStepSeconds; seconds <= kLongTermMaxStepSeconds; ++seconds)
        timeBase_->addItem(QString::number(seconds));
    // Edit1 to Edit3 show the limits and Edit4 the folder. They are read-only, so the folder
    // changes only through SetFolder, which the folder button calls too.
    for (int i = 0; i < 4; ++i) {
        edits_[i] = new QLineEdit(this);
        edits_[i]->setObjectName(QString("Edit%1").arg(i + 1));
        edits_[i]->setReadOnly(true);
    }
    for (int i = 0; i < 5; ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setObjectName(QString("Label%1").arg(i + 1));
    }
    selectFolder_ = new QPushButton(this);
    selectFolder_->setObjectName("Button1");
    ok_ = new QPushButton(this);
    ok_->setObjectName("BitBtn1");
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("BitBtn2");

    auto* days = new QHBoxLayout;
    days->addWidget(startDay_);
    days->addSpacing(10);
    days->addWidget(endDay_);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    days->addLayout(buttons);
    auto* limits = new QGridLayout;
    limits->addWidget(labels_[0], 0, 0);
    limits->addWidget(timeBase_, 0, 1);
    limits->addWidget(labels_[1], 0, 2);
    limits->addWidget(labels_[2], 1, 0);
    limits->addWidget(edits_[0], 1, 1);
    limits->addWidget(labels_[3], 1, 2);
    limits->addWidget(edits_[1], 1, 3);
    limits->addWidget(labels_[4], 1, 4);
    limits->addWidget(edits_[2], 1, 5);
    auto* folder = new QHBoxLayout;
    folder->addWidget(selectFolder_);
    folder->addWidget(edits_[3], 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(days);
    all->addLayout(limits);
    all->addLayout(folder);

    // Connected only now, because adding the first item to an empty combo box already changes its
    // index, and ComboBox1Change would then have written to fields not yet made.
    connect(timeBase_, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(selectFolder_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The returned text is the failure of the run, empty if there was none; BitBtn1Click relies on
    // that.
    RunInBackground = [this](const QString& title, TWorkProgress& progress,
                             const std::function<void()>& work) {
        return RunWithProgressDialog(this, title, progress, work);
    };
}

QLineEdit* TfrmLongTerm::Edit(int number) const {
    return number >= 1 && number <= 4 ? edits_[number - 1] : nullptr;
}

// Edit4 is the only store of the folder. Its bytes pass through Qt's file name encoding here and
// back through it in Folder().
void TfrmLongTerm::SetFolder(const std::string& folder) {
    edits_[3]->setText(QFile::decodeName(QByteArray::fromStdString(folder)));
}

std::string TfrmLongTerm::Folder() const {
    return QFile::encodeName(edits_[3]->text()).toStdString();
}

// A show event can come more than once in the window's life; FormShow rewrites texts and limits
// only, so the chosen days, time base and folder stay.
void TfrmLongTerm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLongTerm::FormShow() {
    ok_->setText(CurrentText(LangSection::Confirm, 0));
    cancel_->setText(CurrentText(LangSection::Cancel, 0));
    selectFolder_->setText(CurrentText(LangSection::Label, kSelectFolderKey));
    selectFolder_->setToolTip(CurrentText(LangSection::Label, kSelectFolderTitleKey));
    labels_[0]->setText(CurrentText(LangSection::Label, kTimeBaseKey, ":"));
    labels_[1]->setText(CurrentText(LangSection::Label, kSecondsKey));
    labels_[2]->setText(CurrentText(LangSection::Label, kMaxDaysKey, ":"));
    labels_[3]->setText(CurrentText(LangSection::Label, kMonthsKey, ":"));
    labels_[4]->setText(CurrentText(LangSection::Label, kYearsKey, ":"));
    setWindowTitle(toQString(MessageBoxText(LangSection::Label, kLongTermTitleKey) + " - " +
                                 MessageBoxText(LangSection::Label, kSelectDatesKey),
                             CurrentLang, UiCharset));
    // The limits need this first call, since the index change of the first item came before the
    // signal was connected.
    ComboBox1Change();
}

void TfrmLongTerm::ComboBox1Change() {
    const TLongTermLimitTexts texts = LongTermLimitTexts(timeBase_->currentIndex() + 1);
    edits_[0]->setText(QString::fromStdString(texts.Days));
    edits_[1]->setText(QString::fromStdString(texts.Months));
    edits_[2]->setText(QString::fromStdString(texts.Years));
}

void TfrmLongTerm::Button1Click() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, CurrentText(LangSection::Label, kSelectFolderTitleKey), edits_[3]->text());
    // An empty name means the user cancelled, and the old folder stays.
    if (chosen.isEmpty()) return;
    // The stored folder ends in one slash: "/data/x" becomes "/data/x/", while "/" stays as it is.
    SetFolder(QFile::encodeName(chosen.endsWith('/') ? chosen : chosen + '/').toStdString());
}

// Closes the window only on success; after a refused span, a cancel or an error it stays open with
// the choices kept, so the user can change them and press OK again.
void TfrmLongTerm::BitBtn1Click() {
    const int seconds = timeBase_->currentIndex() + 1;
    const double first = DayOf(startDay_->selectedDate());
    const double last = DayOf(endDay_->selectedDate());
    const int32_t days = LongTermSpanDays(first, last);
    const std::string caption = LangText(LangSection::Message, 0);
    if (!LongTermSpanAllowed(days, seconds)) {
        // The limit named in the message grows in proportion to the time base: at 10 seconds it is
        // ten times that at 1 second.
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), caption,
                       LangText(LangSection::Label, kSpanTooLongKey) + " !\r\r" +
                           FillTextArgs(LangText(LangSection::Label, kSpanDaysKey),
                                        {std::to_string(days), std::to_string(kLongTermDaysPerStepSecond * seconds),
                                         std::to_string(seconds)}));
        return;
    }
    TWorkProgress progress;
    const QString title = CurrentText(LangSection::Label, kLongTermTitleKey);
    std::string failure;
    // The work uses locals of this method by reference, so RunInBackground must not return before
    // the work has ended.
    lastResult_ = RunLongTermBuild(
        {Folder(), first, last, seconds}, progress,
        [&](const std::function<void()>& work) { failure = RunInBackground(title, progress, work); });
    // A failure of the run itself takes the place of any error text from the build.
    if (!failure.empty()) lastResult_.Error = failure;
    if (lastResult_.Ok) {
        // Shown before accept(), while the window that owns the box is still open.
        if (!lastResult_.Notice.empty())
            ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), caption, lastResult_.Notice);
        accept();
        return;
    }
    // A cancel is the user's own choice and brings no message.
    if (!lastResult_.Cancelled && !lastResult_.Error.empty())
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), caption, lastResult_.Error);
}

}  // namespace qor
