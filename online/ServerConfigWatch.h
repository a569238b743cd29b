#pragma once
// Whether the server published another configuration since the client loaded its own: a server started anew
// with other connections or periods writes its configuration file again. The ring road notices a server's
// objects made anew; the monitor-file road (a server on another machine) and a server started over its kept
// objects change nothing but that file. Watched by the poll thread, which hands a change to the handler of
// the server's changes (model/ServerFileMaps.h), which loads the configuration again.
#include <chrono>
#include <cstdint>
#include <string>

namespace qor {

// The configuration file (a path of this machine) was just loaded: its bytes as read now are the ones the
// client runs with.
void NoteLoadedServerConfig(const std::string& path);
// True once when the file's bytes differ from those loaded (looked at only when its time or size changed);
// false while nothing was loaded, or the file is missing, empty or cannot be read (a server writing it
// anew).
bool ServerConfigChanged();
// From a change found until the next load was tried: the monitor data file's blocks wait, since read with the
// old configuration's periods a new run's stamps are misjudged (1-ms stamps are one instant to a 100-ms
// time line). A load that fails lets the reads go on with the configuration held.
bool ServerConfigAwaitsLoad();
// How many times the server wrote its configuration file again (another write time or size) since the client
// first looked at it, with the same bytes or others: a server writes it as it starts, before its first frames,
// so each is a run started anew. Looked at by the read cycle, once a cycle, apart from the poll thread's looks.
uint64_t ServerConfigWrittenAgain();
// The count as it stood when a file of the server's was written at `fileWrittenAt` (its modification time, since
// the epoch): the writings counted that came later are left out. A block of the monitor data file written before
// the configuration's latest writing is the old run's, however late it is read (a block read before a hold and
// taken after it, a run's last file that waited in the folder while the client was held).
uint64_t ServerConfigWritesBefore(std::chrono::nanoseconds fileWrittenAt);
void NoteServerConfigLoadTried();

}  // namespace qor
