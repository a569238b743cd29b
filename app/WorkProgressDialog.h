#pragma once
// Long work (an import, a long-term build) runs on a thread of its own while a window-modal progress dialog
// shows how far it got and keeps the window responsive; its Cancel button asks the work to stop.
#include <QString>

#include <functional>
#include <string>

#include "datasources/WorkProgress.h"

class QWidget;

namespace qor {

// Runs `work` on a new thread and returns when it has ended. The dialog appears when the work takes longer
// than a moment. Returns the text of an exception the work ended with, or an empty text.
std::string RunWithProgressDialog(QWidget* parent, const QString& title, TWorkProgress& progress,
                                  const std::function<void()>& work);

}  // namespace qor
