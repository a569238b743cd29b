#pragma once
// The acquisition configuration as the threads share it: one immutable snapshot, published whole.
//
// A writer (a configuration load, the data-file opening, an editor, the DOV import) builds its table on the
// GUI thread, runs the setup and publishes it; FinishConnectionSetup() does so for the working
// configuration. A reader on any other thread takes the published snapshot once per round and keeps it for
// that round, so that it never sees a table half replaced; the old snapshot lives until its last reader
// lets go.
//
// A round is a TConfigurationRound on the stack: the outermost one of a thread takes the published
// snapshot, every round opened inside it (the read cycle inside the copy round, the alarm check inside the
// drawing) shares the same one.
#include <memory>

#include "model/Systems.h"

namespace qor {

using TConfigurationSnapshot = std::shared_ptr<const TConfiguration>;

// The snapshot published last; the start configuration before the first publication.
TConfigurationSnapshot PublishedConfiguration();
// A table put in place whole (a load: Config.csv, online.cfg, a data file's header, a tag import): published
// as it stands, and a server's table held before is let go.
void PublishConfiguration(TConfiguration configuration);
void PublishWorkingConfiguration();
// The working configuration after an edit in place (a connection or channel changed, added, inserted or
// deleted, periods set, logicals built into it): published, unless the table the server runs with is held.
// While monitoring runs, the online side reads the server's table: an edit then changes what the user edits
// and saves, not what the live road reads.
void PublishEditedConfiguration();
// The working configuration as just loaded from the server's folder while monitoring runs: published and held
// until monitoring ends (ReleaseServerConfiguration) or another table is loaded.
void PublishServerConfiguration();
// Monitoring ended: the hold ends and the working configuration, with its edits, is published.
void ReleaseServerConfiguration();

class TConfigurationRound {
public:
    TConfigurationRound();
    ~TConfigurationRound();
    TConfigurationRound(const TConfigurationRound&) = delete;
    TConfigurationRound& operator=(const TConfigurationRound&) = delete;

    const TConfiguration& operator*() const { return *configuration_; }
    const TConfiguration* operator->() const { return configuration_; }

private:
    const TConfiguration* configuration_;
};

}  // namespace qor
