#pragma once
// Wave files played through the desktop's sound player (PulseAudio's or PipeWire's player, else ALSA's),
// a child process that the caller waits for, so that a sound plays to its end before the next one.
#include <string>

namespace qor {

enum class TPlayWaveResult {
    Played,
    DefaultSound,  // the file is missing: the desktop's bell rang instead
    NoPlayer,      // no sound player on this machine: nothing was heard
    Failed,        // the player could not be started or reported an error
};

// Blocks until the sound has ended. Safe on any thread.
TPlayWaveResult PlayWave(const std::string& fileName);

// The player program that plays the next sound: the first of paplay, pw-play and aplay on the PATH; empty
// when there is none.
std::string WavePlayerProgram();

}  // namespace qor
