/*
 * Three dialogs turn calendar choices into times counted in days, and two of them go on to a list
 * of data files. In the range dialogs a changed input runs Check, which only refreshes what is
 * displayed. OK tests the input itself, scans the folder and puts the paths into the hidden Memo1
 * before accepting, so the list is complete when the dialog ends. Texts are written at show time,
 * so a dialog that is kept reopens in the language of the moment.
 */
#include "app/pickers/DatePickers.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "app/pickers/DatedFileScan.h"
#include "curves/DialogTexts.h"
#include "curves/dialogs/DialogSupport.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "platform/DialogKeys.h"
#include "platform/PlatformPaths.h"

namespace qor {

namespace {

using S = LangSection;
constexpr int kDefaultRangeDays = 10;
constexpr double kDefaultTimeRangeEndMinutes = 30;
constexpr double kMinutesInDay = 1440;

// Gives the chosen day without a time of day; StartTime and EndTime add that as a fraction.
double dateOfCalendar(const QCalendarWidget* calendar) {
    const QDate date = calendar->selectedDate();
    return EncodeDateTime(date.year(), date.month(), date.day());
}

// Drops the time of day, which the time range dialog decodes separately for its spin boxes.
QDate calendarDate(double value) {
    const TDateTimeParts parts = DecodeDateTime(value);
    return QDate(parts.year, parts.month, parts.day);
}

// Writes one path per line in place of the old text; an empty list leaves the memo empty. The
// paths are bytes in the file system's encoding, hence decodeName.
void showFiles(QPlainTextEdit* memo, const std::vector<std::string>& files) {
    QStringList lines;
    for (const std::string& file : files) lines << QFile::decodeName(QByteArray::fromStdString(file));
    memo->setPlainText(lines.join('\n'));
}

QString dataPathText(const char* key, const std::string& folder) {
    // The arg call applies to the short literal alone, so a folder name that contains "%1" is left
    // as it is. For the key "LTADir" the label is followed by " LTADir = ", the folder and "
    // (Config.csv)".
    return TableText(S::Label, 777, "Data files search path is") + QStringLiteral(" %1 = ").arg(key) +
           QFile::decodeName(QByteArray::fromStdString(folder)) + QStringLiteral(" (Config.csv)");
}

}  // namespace

// ---- TFormDate ----

TFormDate::TFormDate(QWidget* parent) : QDialog(parent) {
    setObjectName("FormDate");
    auto* layout = new QVBoxLayout(this);
    Calendar = new QCalendarWidget(this);
    Calendar->setSelectedDate(QDate::currentDate());
    Btn1 = new QPushButton(this);
    Btn1->setObjectName("Btn1");
    SetDefaultButton(Btn1);
    layout->addWidget(Calendar);
    layout->addWidget(Btn1);
    connect(Btn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormDate::showEvent(QShowEvent* event) {
    setWindowTitle(TableText(S::Message, 92, "Select date"));
    Btn1->setText(TableText(S::Confirm, 0, "Ok"));
    QDialog::showEvent(event);
}

double TFormDate::SelectedDate() const {
    return dateOfCalendar(Calendar);
}

TFormDate& RecorderDateDialog(QWidget* owner) {
    static QPointer<TFormDate> dialog;
    // The QPointer turns null when an owner deletes the dialog with its other children, and the
    // next call then makes a new one. While the dialog lives, its first owner stays its parent and
    // a different `owner` is ignored.
    if (dialog == nullptr) dialog = new TFormDate(owner);
    return *dialog;
}

// ---- TFormDateRange ----

TFormDateRange::TFormDateRange(QWidget* parent) : QDialog(parent) {
    setObjectName("FormDateRange");
    auto* layout = new QGridLayout(this);
    Calendar = new QCalendarWidget(this);
    // The start lies as many days back as the days field presets, both taken from the same
    // constant.
    Calendar->setSelectedDate(QDate::currentDate().addDays(-kDefaultRangeDays));
    startLabel_ = new QLabel(this);
    daysLabel_ = new QLabel(this);
    Edit1 = new QLineEdit(QString::number(kDefaultRangeDays), this);
    daysLabel_->setBuddy(Edit1);
    numbers_.add(Edit1, WholeRule(1, kMaxLongTermDays));
    Edit1->setObjectName("Edit1");
    layout->addWidget(Calendar, 0, 0, 4, 1);
    layout->addWidget(startLabel_, 0, 1, 1, 2);
    layout->addWidget(daysLabel_, 1, 1);
    layout->addWidget(Edit1, 1, 2);
    for (size_t i = 0; i < Levels.size(); ++i) {
        Levels[i] = new QCheckBox(this);
        Levels[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // The boxes only display the level that follows from the number of days, so the user
        // cannot tick them.
        Levels[i]->setEnabled(false);
        // Fills two columns to the right of the calendar: indexes 0 and 1 go to row 2, index 2 to
        // row 3, column 1.
        layout->addWidget(Levels[i], 2 + static_cast<int>(i) / 2, 1 + static_cast<int>(i) % 2);
    }
    pathLabel_ = new QLabel(this);
    layout->addWidget(pathLabel_, 4, 0, 1, 3);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    // Never placed in the layout or shown: the memo only carries the found paths to the caller.
    Memo1->hide();
    Btn1 = new QPushButton(this);
    Btn1->setObjectName("Btn1");
    SetDefaultButton(Btn1);
    layout->addWidget(Btn1, 5, 2);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Check(); });
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { Check(); });
    connect(Btn1, &QPushButton::clicked, this, [this] { Btn1Click(); });
}

void TFormDateRange::showEvent(QShowEvent* event) {
    applyTexts();
    QDialog::showEvent(event);
}

void TFormDateRange::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A hidden dialog can skip this, since showEvent writes the texts anyway.
    if (event->type() == QEvent::LanguageChange && isVisible()) applyTexts();
}

void TFormDateRange::applyTexts() {
    ApplyDialogFont(*this);
    setWindowTitle(TableText(S::Label, 771, "Long Trend Analysis") + " - " +
                   TableText(S::Label, 770, "Open data files by date range"));
    startLabel_->setText(TableText(S::Label, 791, "<--Please select the starting date"));
    daysLabel_->setText(TableText(S::Label, 792, "Please enter the number of days") + ":");
    Btn1->setText(TableText(S::Confirm, 0, "Ok"));
    pathLabel_->setText(dataPathText("LTADir", SystemIni.LTADir));
    static constexpr int kLevelKeys[3] = {774, 775, 776};
    for (size_t i = 0; i < Levels.size(); ++i) Levels[i]->setText(TableText(S::Label, kLevelKeys[i]));
    // Also sets the level boxes for the preset number of days, which was entered before the
    // signals were connected.
    Check();
}

void TFormDateRange::Check() {
    // A number of days the rule refuses chooses no level (Ok names it).
    const TLongTermLevel level = LongTermLevelForDays(static_cast<uint32_t>(numbers_.value(Edit1)));
    // The three tests compare one level with different values, so at most one box is ticked.
    Levels[0]->setChecked(level == TLongTermLevel::Second);
    Levels[1]->setChecked(level == TLongTermLevel::TenSeconds);
    Levels[2]->setChecked(level == TLongTermLevel::Minute);
}

void TFormDateRange::Btn1Click() {
    // Input that is not accepted leaves the dialog open with Memo1 unchanged; so does a number of
    // days without a level.
    if (!numbers_.accepted(this)) return;
    const uint32_t days = static_cast<uint32_t>(numbers_.value(Edit1));
    if (LongTermLevelForDays(days) == TLongTermLevel::None) return;
    Memo1->clear();
    // The scan takes the folder through mapWindowsPath, while the label shows it as configured. A
    // scan that finds nothing still ends the dialog with OK, with an empty memo.
    showFiles(Memo1,
              ScanDatedFiles(LongTermScan(mapWindowsPath(SystemIni.LTADir), dateOfCalendar(Calendar), days)));
    accept();
}

// ---- TFormTimeRange ----

TFormTimeRange::TFormTimeRange(QWidget* parent) : QDialog(parent) {
    setObjectName("FormTimeRange");
    auto* layout = new QGridLayout(this);
    // The preset is one hour that ended half an hour ago: opened at 14:45, it runs from 13:15 to
    // 14:15. Subtracting from the full date and time also carries over midnight: at 00:10 the end
    // is 23:40 of the day before, so each calendar takes its date from its own time.
    const double end = NowDateTime() - kDefaultTimeRangeEndMinutes / kMinutesInDay;
    const double start = end - 60 / kMinutesInDay;
    const std::array<double, 2> times{start, end};
    for (size_t i = 0; i < Calendars.size(); ++i) {
        const int column = static_cast<int>(i) * 2;
        Calendars[i] = new QCalendarWidget(this);
        Calendars[i]->setSelectedDate(calendarDate(times[i]));
        Hours[i] = new QSpinBox(this);
        Hours[i]->setRange(0, 23);
        Minutes[i] = new QSpinBox(this);
        Minutes[i]->setRange(0, 59);
        const TDateTimeParts parts = DecodeDateTime(times[i]);
        Hours[i]->setValue(parts.hour);
        Minutes[i]->setValue(parts.minute);
        layout->addWidget(Calendars[i], 0, column, 1, 2);
        layout->addWidget(Hours[i], 1, column);
        layout->addWidget(Minutes[i], 1, column + 1);
        // Connected only after this column has its values. Check reads both columns and Label1,
        // which do not all exist yet, so a preset must not trigger it.
        connect(Calendars[i], &QCalendarWidget::selectionChanged, this, [this] { Check(); });
        connect(Hours[i], &QSpinBox::valueChanged, this, [this] { Check(); });
        connect(Minutes[i], &QSpinBox::valueChanged, this, [this] { Check(); });
    }
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    pathLabel_ = new QLabel(this);
    Btn1 = new QPushButton(this);
    Btn1->setObjectName("Btn1");
    SetDefaultButton(Btn1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->hide();
    layout->addWidget(Label1, 2, 0, 1, 3);
    layout->addWidget(Btn1, 2, 3);
    layout->addWidget(pathLabel_, 3, 0, 1, 4);
    connect(Btn1, &QPushButton::clicked, this, [this] { Btn1Click(); });
}

double TFormTimeRange::StartTime() const {
    // Hours count as 1/24 of a day and minutes as 1/1440: 06:30 adds 0.25 + 0.0208, about 0.2708,
    // to the date.
    return dateOfCalendar(Calendars[0]) + Hours[0]->value() / 24.0 + Minutes[0]->value() / kMinutesInDay;
}

double TFormTimeRange::EndTime() const {
    return dateOfCalendar(Calendars[1]) + Hours[1]->value() / 24.0 + Minutes[1]->value() / kMinutesInDay;
}

void TFormTimeRange::showEvent(QShowEvent* event) {
    applyTexts();
    QDialog::showEvent(event);
}

void TFormTimeRange::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && isVisible()) applyTexts();
}

void TFormTimeRange::applyTexts() {
    ApplyDialogFont(*this);
    setWindowTitle(TableText(S::Label, 772, "Select data files by time range automatically"));
    Btn1->setText(TableText(S::Confirm, 0, "Ok"));
    pathLabel_->setText(dataPathText("Path", DataDir));
    Check();
}

void TFormTimeRange::Check() {
    // Rounded because fractions of a day are not exact in binary, so a span of 60 minutes may come
    // out slightly off 60. An end before the start shows as a negative number, for example -15.
    const double minutes = std::round((EndTime() - StartTime()) * kMinutesInDay);
    Label1->setText(QString::asprintf("%.0f ", minutes) +
                    TableText(S::Label, 773, "minutes are selected, the max is 360"));
}

void TFormTimeRange::Btn1Click() {
    // A range that is not allowed leaves the dialog open without a message; the label still shows
    // its length in minutes.
    if (!TimeRangeAllowed(StartTime(), EndTime())) return;
    Memo1->clear();
    // Both times are read from the widgets again, so the scan uses the range just tested and not a
    // stored copy.
    showFiles(Memo1, ScanDatedFiles(TimeRangeScan(mapWindowsPath(DataDir), StartTime(), EndTime())));
    accept();
}

}  // namespace qor
