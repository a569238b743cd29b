#pragma once
// Spectrum measures of a block of samples for the formula functions, and the FFT filters built on the
// same transform. Only the first N samples enter the transform, N the largest power of two that is not
// above the count. Bin k has the frequency m × 1000 / (N × periodMs) Hz with m = k in the lower half and
// m = N − k in the upper half (bin N − k mirrors bin k), periodMs the signal's own sample period.
#include <cstddef>
#include <cstdint>

namespace qor {

// The largest power of two not above count; 0 for a count below 1.
int32_t FftLength(int64_t count);

// Each writes output[0..count-1]; nothing for a missing array or count <= 0.
// The largest amplitude of the bins above 0.1 Hz, in every entry.
void FftAmplMax(const float* input, float* output, int32_t count, double periodMs);
// The amplitude of bin j (1 for a unit sine); entries from N on repeat the last bin's.
void FftAmpl(const float* input, float* output, int32_t count, double periodMs);
// The phase of bin j in degrees, 0..360 (a sine 270, a cosine 0); 0 from N on.
void FftPhase(const float* input, float* output, int32_t count, double periodMs);
// The frequency of bin j in Hz; 0 from N on (samples beyond the transform have no bin).
void FftFrequency(const float* input, float* output, int32_t count, double periodMs);
// The phase difference in degrees (0..180) between the strongest components above 0.1 Hz of the two
// inputs, in every entry.
void FftPhaseDiff(const float* input1, const float* input2, float* output, int32_t count, double periodMs);

// Filters the first N samples in the frequency domain: a bin is cleared when its frequency lies outside
// [low, high] (keepInside) or strictly inside (low, high) (not keepInside); mirror bins go together, so
// the result stays real. Output entries from N to count - 1 are 0.
void FftBandFilter(const float* input, float* output, int64_t count, double periodMs, double low, double high,
                   bool keepInside);

// Registers "fftamplmax", "fftampl", "fftphase", "fftfrequency" and "fftphasediff".
void RegisterFftFunctions();

}  // namespace qor
