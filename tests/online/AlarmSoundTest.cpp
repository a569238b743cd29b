// The alarm sound through stand-in players: a player that fails, and a machine without one, are each
// logged once however often the sound thread tries.
#include <gtest/gtest.h>

#include <filesystem>

#include "AlarmTestSupport.h"
#include "main/FakePrograms.h"
#include "online/AlarmThreads.h"

namespace qor {
namespace {

class AlarmSound : public qortest::AlarmTest {
protected:
    // Every line of the program folder's log files that holds the text.
    int loggedLines(const std::string& text) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
            if (entry.path().extension() != ".log") continue;
            const std::string log = qortest::readText(entry.path().string());
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        }
        return count;
    }
};

TEST_F(AlarmSound, FailingAndMissingPlayersAreLoggedOnce) {
    const std::string wave = scratch.file("alarmHH.wav");
    qortest::writeText(wave, "RIFF");
    qortest::FakePrograms players;
    players.add("paplay", 1);
    for (int round = 0; round < 3; ++round) PlayAlarmWave(wave);
    EXPECT_EQ(players.lastArguments("paplay"), wave + "\n");
    EXPECT_EQ(loggedLines("could not play"), 1);

    players.remove("paplay");
    for (int round = 0; round < 3; ++round) PlayAlarmWave(wave);
    EXPECT_EQ(loggedLines("No sound player"), 1);
    EXPECT_EQ(loggedLines("could not play"), 1);
}

}  // namespace
}  // namespace qor
