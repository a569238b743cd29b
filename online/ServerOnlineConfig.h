#pragma once
// The acquisition configuration of a server folder: online.cfg when the server publishes one, else its
// Config.csv; then the signal groups and trees, and every shown curve slot bound to its connection and
// period again. Runs on the GUI thread (the online start, the deferred start, the server selection). While
// monitoring runs, the table loaded is the one the online side reads until monitoring ends or the server
// writes its configuration anew: an edit of the working table meanwhile does not reach the live road
// (PublishServerConfiguration, model/ConfigurationSnapshot.h).
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

// `folder` is a server folder as the settings hold it (with a trailing backslash). True when a
// configuration was loaded; otherwise the table stays as it was (the slots are bound again either way).
// With an owner window the Config.csv reader's messages (a connection line that fails its checks, ...)
// are shown in boxes it owns, after the load; without one they only go to the log.
bool LoadServerOnlineConfig(const std::string& folder, TOwnerWindow owner = 0);
// The same load as the monitoring switch-on takes it, before monitoring is on: the table loaded is held as
// the server's from here on, so that the live road's first look after the switch, and every stamp and time
// line the switch-on notes, read the server's rings by the places its table gives them (an edit of the
// working table before the switch-on may have moved or removed a connection there).
bool LoadServerTableAtSwitchOn(const std::string& folder, TOwnerWindow owner);

}  // namespace qor
