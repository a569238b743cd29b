#include "model/ConfigurationSnapshot.h"

#include <mutex>
#include <utility>

namespace qor {

namespace {

struct TPublication {
    std::mutex Mutex;
    TConfigurationSnapshot Snapshot = std::make_shared<const TConfiguration>(StartConfiguration());
};

TPublication& Publication() {
    static TPublication publication;
    return publication;
}

// The snapshot of the thread's open round and how many rounds are open on it.
thread_local TConfigurationSnapshot roundSnapshot;
thread_local int openRounds = 0;

}  // namespace

TConfigurationSnapshot PublishedConfiguration() {
    TPublication& publication = Publication();
    std::lock_guard lock(publication.Mutex);
    return publication.Snapshot;
}

void PublishConfiguration(TConfiguration configuration) {
    auto snapshot = std::make_shared<const TConfiguration>(std::move(configuration));
    TPublication& publication = Publication();
    {
        std::lock_guard lock(publication.Mutex);
        std::swap(publication.Snapshot, snapshot);
    }
    // The old snapshot is let go here, outside the lock, when no round holds it any more.
}

void PublishWorkingConfiguration() {
    PublishConfiguration(WorkingConfiguration);
}

TConfigurationRound::TConfigurationRound() {
    if (openRounds++ == 0) roundSnapshot = PublishedConfiguration();
    configuration_ = roundSnapshot.get();
}

TConfigurationRound::~TConfigurationRound() {
    if (--openRounds == 0) roundSnapshot.reset();
}

}  // namespace qor
