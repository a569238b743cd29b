/*
 * Takes the held error text and shows it at most once.
 */
#include "app/PendingErrorBox.h"

#include <string>
#include <utility>

#include "model/LastErrorText.h"

namespace qor {

namespace {

constexpr int kPendingSystemInformationKey = 0;  // Message 0 "System information"

}  // namespace

void ShowPendingErrorText(TOwnerWindow owner) {
    // Emptied before the box opens, so a call made while it is up finds nothing to show.
    std::string text = std::exchange(LastErrorText, std::string());
    if (text.empty()) return;
    ShowMessageBox(owner, MessageBoxText(LangSection::Message, kPendingSystemInformationKey), text,
                   TMessageIcon::Information);
}

}  // namespace qor
