#pragma once
// What the main window starts at its creation for the online layer: the server's status map with the ring
// watch and copy threads, its message socket (copy-data commands, the server's realtime message) and the
// monitor pipe. Everything is stopped and released when the object ends, and registered with the program's
// shutdown so that the threads end before anything they use is freed.
#include <QObject>

#include <memory>

#include "online/CommandEndpoints.h"
#include "online/RingCopy.h"

class QWidget;

namespace qor {

// The commands' effects on the main window.
class TMainWindowCommandTarget : public CommandTarget {
public:
    explicit TMainWindowCommandTarget(QWidget* window) : window_(window) {}
    void enableMainWindow() override;
    // The two commands that replace the opened data wait, in order, while a window, menu or dialog of the
    // program is open or curves are loaded; openDataFile then only says that the command was taken.
    bool openDataFile(const std::string& fileName) override;
    void clearPickedCurve() override;
    void setUpaEnabled(bool on) override;
    void applyAnalysisTemplate(const std::string& fileName) override;  // through the template menus
    TOwnerWindow owner() const override;

private:
    QWidget* window_;
};

class TOnlineEndpoints {
public:
    explicit TOnlineEndpoints(QWidget* window);
    ~TOnlineEndpoints();
    void Stop();

private:
    TMainWindowCommandTarget target_;
    TRamOnlineCopy ringCopy_;
    TMonitorPipe pipe_;
    std::unique_ptr<TCommandEndpoints> endpoints_;
    int workerStopId_ = 0;
};

}  // namespace qor
