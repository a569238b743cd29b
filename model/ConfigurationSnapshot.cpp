#include "model/ConfigurationSnapshot.h"

#include <mutex>
#include <utility>

namespace qor {

namespace {

struct TPublication {
    std::mutex Mutex;
    TConfigurationSnapshot Snapshot = std::make_shared<const TConfiguration>(StartConfiguration());
    bool ServerTableHeld = false;  // the snapshot is the table the server runs with, while monitoring runs
};

TPublication& Publication() {
    static TPublication publication;
    return publication;
}

// The snapshot of the thread's open round and how many rounds are open on it.
thread_local TConfigurationSnapshot roundSnapshot;
thread_local int openRounds = 0;

// What is published: an edit does not take the place of the server's table held; the server's load holds its
// table, any other publication lets it go.
enum class TPublicationKind { Load, Edit, Server };

void publish(TConfiguration configuration, TPublicationKind kind) {
    auto snapshot = std::make_shared<const TConfiguration>(std::move(configuration));
    TPublication& publication = Publication();
    {
        std::lock_guard lock(publication.Mutex);
        // Unpublished, the edited table is let go on the way out, after the lock.
        if (kind == TPublicationKind::Edit && publication.ServerTableHeld) return;
        publication.ServerTableHeld = kind == TPublicationKind::Server;
        std::swap(publication.Snapshot, snapshot);
    }
    // The old snapshot is let go here, outside the lock, when no round holds it any more.
}

}  // namespace

TConfigurationSnapshot PublishedConfiguration() {
    TPublication& publication = Publication();
    std::lock_guard lock(publication.Mutex);
    return publication.Snapshot;
}

void PublishConfiguration(TConfiguration configuration) {
    publish(std::move(configuration), TPublicationKind::Load);
}

void PublishWorkingConfiguration() {
    publish(WorkingConfiguration, TPublicationKind::Load);
}

void PublishEditedConfiguration() {
    publish(WorkingConfiguration, TPublicationKind::Edit);
}

void PublishServerConfiguration() {
    publish(WorkingConfiguration, TPublicationKind::Server);
}

void ReleaseServerConfiguration() {
    publish(WorkingConfiguration, TPublicationKind::Load);
}

TConfigurationRound::TConfigurationRound() {
    if (openRounds++ == 0) roundSnapshot = PublishedConfiguration();
    configuration_ = roundSnapshot.get();
}

TConfigurationRound::~TConfigurationRound() {
    if (--openRounds == 0) roundSnapshot.reset();
}

}  // namespace qor
