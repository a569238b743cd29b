#pragma once
// What the main window starts at its creation for the online layer: the online side (online/OnlineSide.h:
// the switch, the server's status map with the ring watch and copy threads), its message socket (copy-data
// commands, the server's realtime message) and the monitor pipe. Everything is stopped and released when the
// object ends, and registered with the program's shutdown so that the threads end before anything they use
// is freed.
#include <QObject>

#include <memory>

#include "online/CommandEndpoints.h"
#include "online/OnlineSide.h"

class QObject;
class QWidget;

namespace qor {

// The commands' effects on the main window.
class TMainWindowCommandTarget : public CommandTarget {
public:
    explicit TMainWindowCommandTarget(QWidget* window) : window_(window) {}
    void enableMainWindow() override;
    // The File command's road: the same opening and curve load, and the window's title.
    bool openDataFile(const std::string& fileName) override;
    void clearPickedCurve() override;
    void setUpaEnabled(bool on) override;
    void applyAnalysisTemplate(const std::string& fileName) override;  // through the template menus
    TOwnerWindow owner() const override;
    // In one order with the user's held commands, after a running report job, while no window, menu or
    // dialog of the program is open and no curves are loaded; a box it meets goes to the log.
    void whenDataFree(std::function<void(CommandTarget& target)> command) override;

private:
    QWidget* window_;
};

// What the monitor pipe's client asks for, on the GUI thread: the monitoring switch, on the copy-data
// commands' road (TMainWindowCommandTarget::whenDataFree): after a running report job and the commands
// before it, while nothing reads the data and no curves load, a box it meets going to the log.
void RequestMonitoringToggle(QObject* window);

class TOnlineEndpoints {
public:
    explicit TOnlineEndpoints(QWidget* window);
    ~TOnlineEndpoints();
    void Stop();

private:
    TMainWindowCommandTarget target_;
    std::unique_ptr<TOnlineSide> online_;
    TMonitorPipe pipe_;
    std::unique_ptr<TCommandEndpoints> endpoints_;
    int workerStopId_ = 0;
};

}  // namespace qor
