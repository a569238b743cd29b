#pragma once
// The number of samples a compressed series holds, known before it is inflated, so that it can be inflated
// once, straight into its curve buffer's room of that size (SeriesInflate.h). The streams do not say how
// much they hold; it comes from what the same series inflated to at an earlier load of the same unchanged
// file, else from the file header's frame count at the series' period, else from a series of the same
// connection, kind and period already inflated from the same file (a recording's channels of one period
// hold the same frames). A guess that turns out wrong costs time, never samples: the inflater takes a
// series whole whatever it holds.
#include <cstddef>
#include <cstdint>

#include "datasources/KeptFileData.h"

namespace qor {

struct TSeriesKey {
    TFileIdentity File;
    int32_t ConnectionNumber = 0;
    uint8_t KindCode = 0;
    int16_t ChannelNumber = 0;
    double PeriodMs = 0;
};

// The samples the series is expected to hold (runs and stream together); 0 when nothing tells.
size_t ExpectedSeriesSamples(const TSeriesKey& key, int32_t headerFrames, double clockMs);
// Keeps what the series held (safe from several threads of one load).
void LearnSeriesSamples(const TSeriesKey& key, size_t samples);
// Forgets everything learnt (tests).
void ForgetSeriesSamples();

}  // namespace qor
