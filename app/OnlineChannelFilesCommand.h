#pragma once
// The Record menu's switch of the per-channel online files (online/OnlineChannelFiles.h), and how the
// writer's problems (too few file descriptors) reach the user from the online cycle's thread.

namespace qor {

// Flips the switch; on creates the folder and reports when it cannot be created.
void ToggleOnlineChannelFiles();

// Installs the writer's notice sink (a box posted to the GUI thread, which does not block the cycle) and the
// closing of the files at program end.
void InstallOnlineChannelFiles();

}  // namespace qor
