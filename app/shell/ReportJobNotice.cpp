#include "app/shell/ReportJobNotice.h"

#include <QLabel>
#include <QMainWindow>

#include <algorithm>

#include "curves/DataReaders.h"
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
constexpr int kNoticeMargin = 6;

// The line of the running job, empty when none runs.
QString& runningLine() {
    static QString line;
    return line;
}

QString labelText(int key) {
    return toQString(LangText(CurrentLang, LangSection::Label, key), CurrentLang, UiCharset);
}

QLabel* notice(const QMainWindow& window) {
    return window.findChild<QLabel*>(QLatin1String(kNoticeName), Qt::FindDirectChildrenOnly);
}

// Centred over the top of the curve frame, as wide as its text where the frame allows.
void place(QMainWindow& window, QLabel& line) {
    const QWidget* centre = window.centralWidget();
    const QRect frame = centre != nullptr ? centre->geometry() : window.rect();
    const QSize wanted = line.sizeHint();
    const int width = std::min(wanted.width(), std::max(frame.width() - 2 * kNoticeMargin, 0));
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

void showLine(QMainWindow& window, const QString& text) {
    QLabel* line = notice(window);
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
    }
    if (line->isHidden() || line->text() != text)
        WriteLogLine(true, kWaitLogTag, kWaitLogCode, fromQString(text, CurrentLang, UiCharset));
    line->setText(text);
    place(window, *line);
    line->show();
}

}  // namespace

void ShowReportJobWait(QMainWindow& window, const TDataReader& reader) {
    showLine(window, reader ? ReportJobWaitText(reader) : runningLine());
}

void ShowReportJobRunning(QMainWindow& window, const QString& jobName, bool monitoringSwitchedOff) {
    QString& line = runningLine();
    line.clear();
    if (!jobName.isEmpty()) {
        line = labelText(kJobRunningKey).arg(jobName);
        if (monitoringSwitchedOff) line += QStringLiteral(". ") + labelText(kMonitoringOffKey).arg(jobName);
    }
    showLine(window, line);
}

QLabel* ReportJobWaitNotice(const QMainWindow& window) {
    QLabel* line = notice(window);
    return line != nullptr && !line->isHidden() ? line : nullptr;
}

}  // namespace qor
