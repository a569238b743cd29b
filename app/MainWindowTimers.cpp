/*
 * Runs the main window's periodic work on three repeating timers, which the constructor creates
 * and starts. The slow tick brings menu checks in line with global program state, renews the crash
 * log's data and then looks through open message boxes. The menus can ask for the same state pass
 * through a callback set here. The decisions themselves, on time axes, auto scale and box texts,
 * are free functions that take their input from arguments or globals and change nothing.
 */
#include "app/MainWindowTimers.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/CrashLog.h"
#include "app/KeySender.h"
#include "app/MainCommandMenus.h"
#include "app/shell/ReportJobNotice.h"
#include "curves/PanelState.h"
#include "curves/drawing/PausedLiveHold.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/MonitorFiles.h"
#include "platform/CodePage.h"

namespace qor {

TStateTimerSources StateTimerSources;

namespace {

constexpr int kTimer2IntervalMs = 3000;
constexpr int kTimer3IntervalMs = 3000;
constexpr int kErrorBoxChildTexts = 3;  // the watchdog reads a box's first three texts
constexpr int kPausedViewLookMs = 500;

bool connectionKindEnabled(int connection) {
    if (connection < 0 || static_cast<size_t>(connection) >= Connections.size()) return false;
    // A kind beyond the table counts as not enabled, which TimeAxisChecks takes as time-stamped.
    const uint16_t kind = Connections[connection].Kind;
    return kind < ConnectionTypeEnabled.size() && ConnectionTypeEnabled[kind];
}

// The texts a message box shows, in the order a reader meets them.
QStringList boxTexts(const QMessageBox& box) {
    return {box.text(), box.informativeText(), box.detailedText()};
}

}  // namespace

// Example: highest connection 2, table {1, 1, 0} and no kind enabled. The table covers index 2,
// connection 1 passes and connection 2 has no axis, so PacketAlone is false, while element 0 makes
// Common true.
TTimeAxisChecks TimeAxisChecks(int highestConnection, std::span<const uint8_t> packetTimeAxisLoaded,
                               const std::function<bool(int connection)>& kindEnabled) {
    TTimeAxisChecks checks;
    // An empty table gives -1, so even a highest connection of 0 leaves both items untouched.
    const int highestLoaded = static_cast<int>(packetTimeAxisLoaded.size()) - 1;
    if (highestConnection > highestLoaded) return checks;
    bool alone = true;
    // Starts at 1 because element 0 is the common axis. The return above keeps the index inside
    // the table, and with no connection from 1 upwards the result stays true.
    for (int connection = 1; connection <= highestConnection && alone; ++connection)
        alone = !kindEnabled(connection) && packetTimeAxisLoaded[connection] != 0;
    checks.PacketAlone = alone;
    if (packetTimeAxisLoaded.size() > 1) checks.Common = packetTimeAxisLoaded[0] != 0;
    return checks;
}

bool AllAreasAutoScaled() {
    // Areas count from 1, and the cap keeps the loop within kAreaCount if AreaCount is larger.
    const int last = std::min<int>(AreaCount, kAreaCount);
    for (int area = 1; area <= last; ++area)
        if (AreaRescaleRequests[area] == 0) return false;
    return true;
}

// The text is lowered once, so every pattern here must be written in lower case. A memory error
// needs all three fragments, because the addresses and the module name between them vary: "Access
// violation at address 00401000 in module 'a.exe'. Read of address 00000000" matches.
TErrorBoxKind ClassifyErrorBoxText(const QString& text) {
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("access violation at address")) &&
        lower.contains(QLatin1String("in module")) && lower.contains(QLatin1String("of address")))
        return TErrorBoxKind::MemoryError;
    if (lower.contains(QLatin1String("invalid pointer operation."))) return TErrorBoxKind::InvalidPointer;
    return TErrorBoxKind::None;
}

TMainWindowTimers::TMainWindowTimers(QMainWindow* window, TMainCommandMenus* menus)
    : QObject(window),
      window_(window),
      menus_(menus),
      timer2_(new QTimer(this)),
      timer3_(new QTimer(this)),
      pausedViewLook_(new QTimer(this)) {
    timer2_->setObjectName("Timer2");
    timer2_->setInterval(kTimer2IntervalMs);
    connect(timer2_, &QTimer::timeout, this, &TMainWindowTimers::Timer2Timer);
    timer3_->setObjectName("Timer3");
    timer3_->setInterval(kTimer3IntervalMs);
    connect(timer3_, &QTimer::timeout, this, &TMainWindowTimers::Timer3Timer);
    // The callback holds this object's pointer, so the menus must not tick after it is gone.
    menus_->StateTimerTick = [this] { SyncStateItems(); };
    pausedViewLook_->setInterval(kPausedViewLookMs);
    connect(pausedViewLook_, &QTimer::timeout, this,
            [this] { ShowPausedViewNotice(*window_, PausedWindowBeforeHistory()); });
    timer2_->start();
    timer3_->start();
    pausedViewLook_->start();
}

// Until a 3D template is seen the timer simply fires again; once stopped, nothing here restarts
// it.
void TMainWindowTimers::Timer2Timer() {
    if (TemplateIs3D != 0) timer2_->stop();
}

// The box watch comes last because it may close the window and quit the program.
void TMainWindowTimers::Timer3Timer() {
    SyncStateItems();
    ArmCrashLog();  // the date, the time offset, the title and the log folder may have changed
    WatchErrorBoxes();
}

// A name without an action is passed over. Setting the check emits toggled but not triggered, so a
// command connected to triggered does not run.
void TMainWindowTimers::setChecked(const char* component, bool on) {
    if (QAction* action = menus_->Action(component)) action->setChecked(on);
}

void TMainWindowTimers::SyncStateItems() {
    // The area grid and the variable names, with every other check that follows the view state.
    menus_->SyncChecks();
    // Calling an unset std::function would throw, so a source not yet installed is read as an
    // empty table.
    const std::vector<uint8_t> loaded = StateTimerSources.PacketTimeAxisLoaded
                                            ? StateTimerSources.PacketTimeAxisLoaded()
                                            : std::vector<uint8_t>{};
    const TTimeAxisChecks axes =
        TimeAxisChecks(static_cast<int>(Connections.size()) - 1, loaded, connectionKindEnabled);
    // An empty optional means "not known", and the item then keeps its present check.
    if (axes.PacketAlone) setChecked("PacketalonetimeaxialOK1", *axes.PacketAlone);
    if (axes.Common) setChecked("CommontimeaxisisOK1", *axes.Common);
    setChecked("isRealtimeData1", RealtimeDataMode);
    setChecked("Ramonline1", RamOnlineActive);
    setChecked("AutoScaleallselected1", AllAreasAutoScaled());
    // The server takes the request file away when it restarts: while monitoring it is written again.
    std::error_code error;
    // The error_code form does not throw; a failed look-up returns false, so the file is then
    // written as if it were missing.
    if (MonitoringOn && !MonitorRequestFileName.empty() && !std::filesystem::exists(MonitorRequestFileName, error))
        UpdateMonitorRequestFile();
}

// A box run with exec() has its own event loop in which the timer still fires, so it can be
// handled while it blocks its caller.
void TMainWindowTimers::WatchErrorBoxes() {
    const QString title = toQString(LangText(LangSection::SoftName), CurrentLang, UiCharset);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        if (box->windowTitle().compare(title, Qt::CaseInsensitive) != 0) continue;
        const QStringList texts = boxTexts(*box);
        for (int child = 0; child < kErrorBoxChildTexts && child < texts.size(); ++child) {
            const TErrorBoxKind kind = ClassifyErrorBoxText(texts[child]);
            if (kind == TErrorBoxKind::MemoryError) {
                // The log line is written before the close begins, while the program is still
                // whole. The return leaves the remaining boxes alone, as the program is ending.
                WriteMemoryErrorLine();
                window_->close();
                QCoreApplication::quit();
                return;
            }
            if (kind == TErrorBoxKind::InvalidPointer) {
                // The box comes to the front and its default button takes the Enter key.
                box->raise();
                box->activateWindow();
                QApplication::setActiveWindow(box);
                // Focus is set before the Enter key is sent; a box without a default button only
                // skips this step.
                if (QPushButton* button = box->defaultButton()) button->setFocus();
                SendKeyString(QStringLiteral("\r"), false);
                // Leaves this box's texts only, so one box gets one Enter and the later windows
                // are still checked.
                break;
            }
        }
    }
}

}  // namespace qor
