#pragma once
// The rings feed the cycle only while a server announces blocks in them. A server that stops writing them
// (it ended, or was started anew without shared memory over objects a killed run left) announces nothing
// more, while a server writing the monitor data file goes on there. The poll thread asks this watch every
// round while the rings feed the cycle; it hands the cycle back to the monitor data file once the rings
// announced nothing for twice the time their ring spans (at least 2 s) and the monitor data file brought a
// block after that (or brought one of a run started anew since, online/FileBlocksKept.h, whose blocks were
// kept meanwhile). A server that announces in the rings again takes them up as on any switch-on. The
// silence is what the copy's looks found: the time the copy was held, looking at nothing, is none.
#include <chrono>

namespace qor {

// True when it handed the cycle back to the monitor data file in this call (RamOnlineActive cleared).
bool HandBackWhenTheRingsFallSilent(std::chrono::steady_clock::time_point now);
// Forgets the silence watched so far (the rings do not feed the cycle, or monitoring is off).
void ForgetRingSilence();

}  // namespace qor
