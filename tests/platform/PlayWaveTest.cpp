// The wave player's command line and its results, with stand-in players on the PATH.
#include "platform/PlayWave.h"

#include <gtest/gtest.h>

#include "main/FakePrograms.h"
#include "main/TestSupport.h"

namespace {

using qor::PlayWave;
using qor::TPlayWaveResult;

class PlayWaveTest : public ::testing::Test {
protected:
    void SetUp() override { qortest::writeText(wave_, "RIFF"); }
    qortest::ScratchDir dir_;
    const std::string wave_ = dir_.file("alarmHH.wav");
};

TEST_F(PlayWaveTest, EachPlayerGetsOnlyArgumentsItAccepts) {
    qortest::FakePrograms players;
    EXPECT_EQ(PlayWave(wave_), TPlayWaveResult::NoPlayer);
    // The first player found plays; aplay alone is told to keep quiet.
    struct Case {
        const char* player;
        std::string arguments;
    } cases[] = {{"aplay", "-q\n" + wave_ + "\n"}, {"pw-play", wave_ + "\n"}, {"paplay", wave_ + "\n"}};
    for (const Case& c : cases) {
        players.add(c.player, 0);
        EXPECT_EQ(PlayWave(wave_), TPlayWaveResult::Played) << c.player;
        EXPECT_EQ(players.lastArguments(c.player), c.arguments) << c.player;
    }
    EXPECT_EQ(PlayWave(dir_.file("missing.wav")), TPlayWaveResult::DefaultSound);
    players.add("paplay", 1);
    EXPECT_EQ(PlayWave(wave_), TPlayWaveResult::Failed) << "a player that reports an error";
}

}  // namespace
