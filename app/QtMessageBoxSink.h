#pragma once
// The data layer's message boxes shown as Qt message boxes, their 8-bit texts converted for the current
// language and character set. A box asked for on a worker thread is shown on the GUI thread, and the
// worker waits until the user has closed it. Questions are asked on the GUI thread only.
#include "datasources/MessageBoxHook.h"

namespace qor {

class TQtMessageBoxSink : public MessageBoxSink {
public:
    void showMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& text,
                        TMessageIcon icon) override;
    // A question box with the question's buttons; closed unanswered (Escape, the title bar) gives the safe
    // answer.
    TAnswer askQuestion(TOwnerWindow owner, const TQuestion& question) override;
};

}  // namespace qor
