#pragma once
// Unattended work on the GUI thread (a report job's step, a command of another program): nobody is at the
// screen to close a box. While a TUnattendedRun lives, the data layer's boxes go to the log and its list
// (TUnattendedBoxes), and so does every message box any window opens, whoever opened it: the box is closed
// as soon as it shows (as by Escape, so that a question gets its safe answer) and its texts are kept.
#include <QObject>

#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"

namespace qor {

class TUnattendedRun : public QObject {
public:
    // GUI thread.
    explicit TUnattendedRun(const std::string& logTag);
    ~TUnattendedRun() override;

    // The boxes met until now, "caption: text", oldest first; the list is emptied.
    std::vector<std::string> Take() { return boxes_.Take(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TUnattendedBoxes boxes_;
};

}  // namespace qor
