#pragma once
// One report job is one transaction over the panel's data: from the opening of its first file to its last
// picture nothing else replaces them. Meanwhile every command that would - what the user picks from a menu
// or a tool bar, a shortcut, a key (held by a TLoadInputGate, the panel's own presses refused), a command
// of another program (copy-data, the monitor pipe), the start of a plug-in (a menu item) - waits, the main
// window's notice line names the job, and they run after it in the order they came.
//
// Nobody is at the screen while a job runs: from the transaction's opening to its end every box, the data
// layer's or a window's, goes to the log and to the job's messages (app/shell/UnattendedRun.h).
//
// The same queue holds the calls that wait for a load to end (RunWhenNoLoad), so that one order serves
// both. GUI thread throughout.
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QMainWindow;
class QObject;
class QWidget;

namespace qor {

// Opens the transaction of the job `name` over the window: user input is held or refused, and the notice
// line names the job. False when one is open already.
bool OpenDataTransaction(QMainWindow& window, const QString& name);
// Ends it: the input passes again, the notice line goes, and the waiting calls run in order.
void CloseDataTransaction();
bool DataTransactionOpen();
// The running job's name while a transaction is open, else empty.
QString DataTransactionName();
// The boxes met in the transaction until now, "caption: text", oldest first; the list is emptied.
std::vector<std::string> TakeDataTransactionMessages();

// Runs the call now when nothing waits before it, no transaction is open, no curves are being loaded and,
// with `needsFreeData`, nothing could read the data (curves/DataReaders.h: a window, menu or dialog loop
// of the program over `context`'s window); else later, in the order the calls came. A call whose context
// has gone is dropped. `ready`, when given, must hold as well (it is asked each time the call could run).
void RunWhenDataFree(QObject* context, std::function<void()> call, bool needsFreeData,
                     std::function<bool()> ready = {});
// Calls wait in the queue.
bool DataWorkWaiting();

}  // namespace qor
