#pragma once
// The number of samples a compressed series holds, known before it is inflated, so that it can be inflated
// once, straight into its curve buffer's room of that size (SeriesInflate.h). The streams do not say how
// much they hold; it comes from what the same series inflated to at an earlier load of the same unchanged
// file, else from the file header's frame count at the series' period, else from a series of the same
// connection, kind and period already inflated from the same file (a recording's channels of one period
// hold the same frames). When none of these tells, one series of that family measures its stream while the
// others of the family wait for what it learns. A guess that turns out wrong costs time, never samples: the
// inflater takes a series whole whatever it holds.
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

// The samples a series is expected to hold (runs and stream together; 0 when nothing tells), asked for
// before its stream is read. When nothing tells them and another series of its family (file, connection,
// kind and period) is measuring its own, this waits for what that one learns (or for its end); when none is,
// measures() says that this series is to measure its stream and learn the size, and the others of the
// family wait for it as long as this claim lives.
class TSeriesSizeClaim {
public:
    TSeriesSizeClaim(const TSeriesKey& key, int32_t headerFrames, double clockMs);
    ~TSeriesSizeClaim();
    TSeriesSizeClaim(const TSeriesSizeClaim&) = delete;
    TSeriesSizeClaim& operator=(const TSeriesSizeClaim&) = delete;

    size_t samples() const { return samples_; }
    bool measures() const { return measuring_; }

private:
    const TSeriesKey key_;
    size_t samples_ = 0;
    bool measuring_ = false;
};

// Keeps what the series held (safe from several threads of one load).
void LearnSeriesSamples(const TSeriesKey& key, size_t samples);
// Forgets everything learnt (tests).
void ForgetSeriesSamples();

}  // namespace qor
