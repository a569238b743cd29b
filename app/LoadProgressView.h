#pragma once
// The sign of work a long curve load gives in the main window: once the load has run a moment, a progress
// bar with a cancel button over the foot of the curve panel's frame, and the window's events let through
// every few milliseconds while the load runs on the window's thread, the curves drawn as they arrive. Of
// the user's input the menus, a box the load shows and the cancel pass; the commands given meanwhile (menu
// items, buttons, shortcuts, keys) run once the load is over, closing the window asks whether to cancel
// the load, Escape cancels it, and the rest is refused with a note above the bar (app/LoadInputGate.h); the
// program's sockets wait until the load is over, so that nothing starts another load or changes the curves
// under it.
#include <functional>

class QLabel;
class QObject;
class QProgressBar;
class QPushButton;

namespace qor {

struct TLoadProgressTimes {
    int ShowAfterMs = 300;   // a load shorter than this shows nothing
    int AnswerEveryMs = 40;  // the window's events run at most this often
};

// Installs the progress hook (datasources/LoadProgress.h) for the main window Form1.
void InstallLoadProgressView(TLoadProgressTimes times = {});
// The bar while a load shows it; null otherwise.
QProgressBar* LoadProgressBar();
// The note above the bar that an input was refused during the load, while it shows; null otherwise.
QLabel* LoadRefusedInputNote();
// The cancel button beside it while a load shows it; null otherwise.
QPushButton* LoadCancelButton();
// Runs the call now, or, while curves are being loaded or a report job runs, once that is over, after the
// calls that wait already: for calls that other threads post to the window and that change the curves (the
// events of the window run during a load).
void RunWhenNoLoad(QObject* context, std::function<void()> call);

}  // namespace qor
