#include "app/shell/ReportJobNotice.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <algorithm>

#include "app/WindowLanguage.h"
#include "app/shell/DataTransaction.h"
#include "app/shell/ReportJobTexts.h"
#include "curves/DataReaders.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OpenedDataFiles.h"
#include "model/LogWriter.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

namespace {

constexpr const char* kNoticeName = "ReportJobWaitNotice";
constexpr const char* kWaitLogTag = "ReportJobThread";
constexpr int kWaitLogCode = 4;
constexpr int kWaitsForWindowKey = 806;     // Label 806 "... until this window is closed:"
constexpr int kWaitsForMenuKey = 807;       // Label 807 "... until the menu is closed"
constexpr int kWaitsForOperationKey = 808;  // Label 808 "... until the current operation has ended"
constexpr int kJobRunningKey = 1180;  // Label 1180 "Report job %1 running: commands wait until it has ended"
constexpr int kMonitoringOffKey =
    1181;  // Label 1181 "Report job %1 switched monitoring off; it comes back ..."
// Label 1406 "The paused view lies before the oldest live data the client still keeps, so it shows no ..."
constexpr int kPausedBeforeHistoryKey = 1406;
constexpr int kNoticeMargin = 6;
// How often a shown told line looks whether what it speaks of is still shown: any road that replaces the
// content (the user's File > Open, a template's files, monitoring switched) takes it away within this.
constexpr int kToldLookMs = 250;

// The running job, kept as what its line tells (not as finished text) so that a language switch re-words
// it; no name when none runs.
struct TRunningJob {
    QString Name;
    bool MonitoringSwitchedOff = false;
};

TRunningJob& runningJob() {
    static TRunningJob job;
    return job;
}

QString labelText(int key);

// The line of the running job in the shown language, empty when none runs.
QString runningLine() {
    const TRunningJob& job = runningJob();
    if (job.Name.isEmpty()) return {};
    QString line = labelText(kJobRunningKey).arg(job.Name);
    if (job.MonitoringSwitchedOff) line = JoinedSentences(line, labelText(kMonitoringOffKey).arg(job.Name));
    return line;
}

// What unattended work met and could not show in a box, kept by the window until the user clicks it away
// or the content it was told about is replaced; empty when none.
constexpr const char* kToldProperty = "unattendedTold";
constexpr const char* kToldContentProperty = "unattendedToldContent";
// The language and character set the told line was told in.
constexpr const char* kToldLanguageProperty = "unattendedToldLanguage";
constexpr const char* kToldCharsetProperty = "unattendedToldCharset";
// Set on the line while it shows the told line (not a job's running or waiting line).
constexpr const char* kShowsToldProperty = "showsTold";
// On the window: the paused view lies before the history kept, and the user has clicked that line away
// (until the view is in the history again); on the line: it shows that line.
constexpr const char* kPausedBeforeHistoryProperty = "pausedBeforeHistory";
constexpr const char* kPausedLineDismissedProperty = "pausedLineDismissed";
constexpr const char* kShowsPausedProperty = "showsPaused";

// What the window shows, as far as a told line speaks of it: the opened files and whether it follows the
// plant.
QString shownContent() {
    QString content = MonitoringOn ? QStringLiteral("online") : QStringLiteral("offline");
    for (int32_t row = 0; row < OpenedDataFileCount && row < static_cast<int32_t>(OpenedDataFiles.size()); ++row)
        content += '\n' + QString::fromStdString(OpenedDataFiles[static_cast<size_t>(row)].FileName);
    return content;
}

// The told line while it still speaks of what the window shows; a line about content since replaced goes.
// While a job runs the window shows the job's content, not the user's: the line is kept for afterwards.
QString toldLine(QObject& window) {
    const QString told = window.property(kToldProperty).toString();
    if (told.isEmpty() || DataTransactionOpen()) return told;
    if (window.property(kToldContentProperty).toString() == shownContent()) return told;
    window.setProperty(kToldProperty, QString());
    return {};
}

// A told line that a newer one covered: it comes back when the newer one is taken back (an empty job file
// filled, a job file that could not be removed gone), as long as it speaks of what the window shows.
struct TCoveredTold {
    QString Told;
    QString Content;
    int Language = 0;
    int Charset = 0;
    std::vector<TReportJobTelling> Tellings;
};

// The newest covered lines are kept, so that a line told many times over stays bounded.
constexpr size_t kCoveredToldKept = 8;

// The job thread's tellings on the told line, kept as they were told (entries and their arguments, not
// finished text): the line words them in the shown language, again at every switch.
class TToldTellings : public QObject {
public:
    using QObject::QObject;
    std::vector<TReportJobTelling> Tellings;
    std::vector<TCoveredTold> Covered;  // oldest first
};

constexpr const char* kToldTellingsName = "ReportJobToldTellings";

TToldTellings& toldTellings(QMainWindow& window) {
    auto* told = dynamic_cast<TToldTellings*>(
        window.findChild<QObject*>(QLatin1String(kToldTellingsName), Qt::FindDirectChildrenOnly));
    if (told != nullptr) return *told;
    told = new TToldTellings(&window);
    told->setObjectName(kToldTellingsName);
    return *told;
}

QString wordedTellings(const std::vector<TReportJobTelling>& tellings) {
    QStringList parts;
    for (const TReportJobTelling& telling : tellings) parts.append(ReportJobTellingShown(telling));
    return parts.join(QLatin1String(kLogLineBreak));
}

// The told line in the shown language: the job thread's tellings are worded anew; of a box's text each part
// that is an entry of the table in the language it was told in becomes that entry in the shown one.
void rewordTold(QMainWindow& window) {
    const QString told = window.property(kToldProperty).toString();
    if (told.isEmpty()) return;
    const std::vector<TReportJobTelling>& tellings = toldTellings(window).Tellings;
    window.setProperty(kToldProperty,
                       !tellings.empty()
                           ? wordedTellings(tellings)
                           : WordedInCurrentLanguage(told, window.property(kToldLanguageProperty).toInt(),
                                                     window.property(kToldCharsetProperty).toInt()));
    window.setProperty(kToldLanguageProperty, static_cast<int>(CurrentLang));
    window.setProperty(kToldCharsetProperty, static_cast<int>(UiCharset));
}

void showLine(QMainWindow& window, const QString& shown);

// A click on the line of what was told takes it away; a language switch re-words the line.
class TToldLineDismiss : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            auto* window = qobject_cast<QMainWindow*>(watched->parent());
            if (window != nullptr) {
                rewordTold(*window);
                if (!static_cast<QWidget*>(watched)->isHidden()) showLine(*window, runningLine());
            }
            return false;
        }
        if (event->type() != QEvent::MouseButtonPress || !runningLine().isEmpty()) return false;
        // Only a told line (or the paused view's) is clicked away: a job's line says what holds it and stays
        // while it holds (the told line behind it is kept for afterwards).
        if (!watched->property(kShowsToldProperty).toBool() && !watched->property(kShowsPausedProperty).toBool())
            return false;
        if (auto* line = qobject_cast<QLabel*>(watched)) {
            auto* window = qobject_cast<QMainWindow*>(line->parent());
            if (window != nullptr && line->property(kShowsPausedProperty).toBool()) {
                window->setProperty(kPausedLineDismissedProperty, true);
            } else if (window != nullptr) {
                // The user has read it: what it covered goes with it.
                window->setProperty(kToldProperty, QString());
                toldTellings(*window).Covered.clear();
            }
            line->hide();
            // What else there is to say (a paused view before the history) shows in its place.
            if (window != nullptr) showLine(*window, runningLine());
        }
        return true;
    }
};

QString labelText(int key) {
    return toQString(LangText(CurrentLang, LangSection::Label, key), CurrentLang, UiCharset);
}

// The line for the log in the code page of the shown language; a line that code page cannot hold (a text
// told in another language, a name) is written as the system spells it rather than losing its words.
std::string logText(const QString& text) {
    // A character the code page lacks comes out as "?" (no byte of a code page's double-byte code is "?").
    const std::string bytes = fromQString(text, CurrentLang, UiCharset);
    if (std::count(bytes.begin(), bytes.end(), '?') == text.count(QChar('?'))) return bytes;
    return text.toStdString();
}

QLabel* notice(const QMainWindow& window) {
    return window.findChild<QLabel*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
}

// Centred over the top of the curve frame, as wide as its text where the frame allows; a text wider than
// the frame ends in an ellipsis and shows whole as the line's tool tip.
void place(QMainWindow& window, QLabel& line, const QString& text) {
    const QWidget* centre = window.centralWidget();
    const QRect frame = centre != nullptr ? centre->geometry() : window.rect();
    line.setText(text);
    const QSize wanted = line.sizeHint();
    const int room = std::max(frame.width() - 2 * kNoticeMargin, 0);
    const int width = std::min(wanted.width(), room);
    if (wanted.width() > room) {
        const int textRoom = std::max(room - (wanted.width() - line.fontMetrics().horizontalAdvance(text)), 0);
        line.setText(line.fontMetrics().elidedText(text, Qt::ElideRight, textRoom));
    }
    line.setToolTip(text);
    line.setGeometry(frame.left() + (frame.width() - width) / 2, frame.top() + kNoticeMargin, width,
                     wanted.height());
    line.raise();
}

}  // namespace

QString ReportJobWaitText(const TDataReader& reader) {
    switch (reader.Kind) {
        case TDataReaderKind::None:
            return {};
        case TDataReaderKind::Menu:
            return labelText(kWaitsForMenuKey);
        case TDataReaderKind::Window:
            if (!reader.Title().isEmpty()) return labelText(kWaitsForWindowKey) + ' ' + reader.Title();
            break;
        case TDataReaderKind::Nested:
            break;
    }
    return labelText(kWaitsForOperationKey);
}

namespace {

// The paused view's line while its window lies before the history kept and the user has not clicked it
// away; else empty.
QString pausedLine(const QObject& window) {
    if (!window.property(kPausedBeforeHistoryProperty).toBool() ||
        window.property(kPausedLineDismissedProperty).toBool())
        return {};
    return labelText(kPausedBeforeHistoryKey);
}

void showLine(QMainWindow& window, const QString& shown) {
    QLabel* line = notice(window);
    QString text = shown.isEmpty() ? toldLine(window) : shown;
    // Nothing else to say: the paused view's line, if it has one.
    const bool paused = text.isEmpty();
    if (paused) text = pausedLine(window);
    if (text.isEmpty()) {
        if (line != nullptr) line->hide();
        return;
    }
    if (line == nullptr) {
        line = new QLabel(&window);
        line->setObjectName(kNoticeName);
        line->setFrameShape(QFrame::StyledPanel);
        line->setAutoFillBackground(true);
        line->setMargin(4);
        line->installEventFilter(new TToldLineDismiss(line));
        auto* look = new QTimer(line);
        look->setInterval(kToldLookMs);
        QObject::connect(look, &QTimer::timeout, line, [&window, line] {
            if (line->isHidden() || !line->property(kShowsToldProperty).toBool() || DataTransactionOpen()) return;
            if (toldLine(window).isEmpty()) showLine(window, runningLine());
        });
        look->start();
    }
    // What the line says of a job goes into the log; a told line was logged by whoever told it, and the
    // paused view's line tells only the view's state, not kept in the log.
    if (!shown.isEmpty() && (line->isHidden() || line->toolTip() != text))
        WriteLogLine(true, kWaitLogTag, kWaitLogCode, logText(text));
    line->setProperty(kShowsToldProperty, shown.isEmpty() && !paused);
    line->setProperty(kShowsPausedProperty, paused);
    place(window, *line, text);
    line->show();
}

// The told line shown now, as a covered line.
TCoveredTold currentTold(QMainWindow& window) {
    return {window.property(kToldProperty).toString(), window.property(kToldContentProperty).toString(),
            window.property(kToldLanguageProperty).toInt(), window.property(kToldCharsetProperty).toInt(),
            toldTellings(window).Tellings};
}

// A newer told line covers the one shown (kept while it still speaks of what the window shows).
void coverTold(QMainWindow& window) {
    if (toldLine(window).isEmpty()) return;
    std::vector<TCoveredTold>& covered = toldTellings(window).Covered;
    covered.push_back(currentTold(window));
    if (covered.size() > kCoveredToldKept) covered.erase(covered.begin());
}

// The newest covered line that still speaks of what the window shows comes back, in the shown language;
// none when none is left.
void uncoverTold(QMainWindow& window) {
    TToldTellings& told = toldTellings(window);
    window.setProperty(kToldProperty, QString());
    told.Tellings.clear();
    while (!told.Covered.empty()) {
        TCoveredTold back = std::move(told.Covered.back());
        told.Covered.pop_back();
        if (!DataTransactionOpen() && back.Content != shownContent()) continue;
        window.setProperty(kToldProperty, back.Told);
        window.setProperty(kToldContentProperty, back.Content);
        window.setProperty(kToldLanguageProperty, back.Language);
        window.setProperty(kToldCharsetProperty, back.Charset);
        told.Tellings = std::move(back.Tellings);
        rewordTold(window);
        return;
    }
}

// The told line as it is shown now, kept with what the window showed and the language it was told in.
void showTold(QMainWindow& window, const QString& told) {
    window.setProperty(kToldProperty, told);
    window.setProperty(kToldContentProperty, shownContent());
    window.setProperty(kToldLanguageProperty, static_cast<int>(CurrentLang));
    window.setProperty(kToldCharsetProperty, static_cast<int>(UiCharset));
    showLine(window, runningLine());
}

}  // namespace

void ShowReportJobWait(QMainWindow& window, const TDataReader& reader) {
    showLine(window, reader ? ReportJobWaitText(reader) : runningLine());
}

void ShowReportJobRunning(QMainWindow& window, const QString& jobName, bool monitoringSwitchedOff) {
    runningJob() = {jobName, !jobName.isEmpty() && monitoringSwitchedOff};
    showLine(window, runningLine());
}

void ShowUnattendedMessages(QMainWindow& window, const std::vector<std::string>& texts) {
    // Nothing new to tell: a line told before stays only while it speaks of what the window still shows.
    if (texts.empty()) {
        if (!window.property(kToldProperty).toString().isEmpty()) showLine(window, runningLine());
        return;
    }
    std::string told;
    for (const std::string& text : texts) told += (told.empty() ? "" : kLogLineBreak) + text;
    // One line, its breaks shown as the log shows them.
    for (size_t at = 0; (at = told.find_first_of("\r\n", at)) != std::string::npos;) {
        const size_t end = told.find_first_not_of("\r\n", at);
        told.replace(at, end == std::string::npos ? std::string::npos : end - at,
                     end == std::string::npos ? "" : kLogLineBreak);
    }
    coverTold(window);
    toldTellings(window).Tellings.clear();
    showTold(window, toQString(told, CurrentLang, UiCharset));
}

void ShowReportJobTellings(QMainWindow& window, const std::vector<TReportJobTelling>& tellings) {
    if (tellings.empty()) return;
    coverTold(window);
    toldTellings(window).Tellings = tellings;
    showTold(window, wordedTellings(tellings));
}

void WithdrawReportJobTelling(QMainWindow& window, const TReportJobTelling& telling) {
    TToldTellings& told = toldTellings(window);
    const auto isThis = [&telling](const std::vector<TReportJobTelling>& tellings) {
        return tellings.size() == 1 && tellings.front() == telling;
    };
    // Covered, it will not come back.
    told.Covered.erase(std::remove_if(told.Covered.begin(), told.Covered.end(),
                                      [&](const TCoveredTold& covered) { return isThis(covered.Tellings); }),
                       told.Covered.end());
    if (window.property(kToldProperty).toString().isEmpty() || !isThis(told.Tellings)) return;
    uncoverTold(window);
    showLine(window, runningLine());
}

void ShowPausedViewNotice(QMainWindow& window, bool beforeHistory) {
    const bool was = window.property(kPausedBeforeHistoryProperty).toBool();
    if (was == beforeHistory) return;
    window.setProperty(kPausedBeforeHistoryProperty, beforeHistory);
    if (!beforeHistory) window.setProperty(kPausedLineDismissedProperty, false);
    // A job's running or waiting line, or a told line, stays; the paused view's line comes or goes in its
    // own place only.
    QLabel* line = notice(window);
    if (line == nullptr || line->isHidden() || line->property(kShowsPausedProperty).toBool())
        showLine(window, runningLine());
}

QLabel* ReportJobWaitNotice(const QMainWindow& window) {
    QLabel* line = notice(window);
    return line != nullptr && !line->isHidden() ? line : nullptr;
}

}  // namespace qor
