#pragma once
// The simulation data file: ten minutes of a simulated acquisition connection with 68 channels of every
// data type, written with the program's own data-file writer, so that writing, reading and drawing can be
// shown without a plant. The generation is kept apart from the menu command (app/MainWindow.h) so that a
// small tool can write the same file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "datasources/CurveLoading.h"
#include "model/Systems.h"

namespace qor {

inline constexpr int32_t kSimulationConnectionNumber = 1008;
inline constexpr int16_t kSimulationChannelCount = 68;
inline constexpr double kSimulationPeriodMs = 4.0;
inline constexpr int32_t kSimulationDurationMs = 600000;
inline constexpr int32_t kSimulationSampleCount = kSimulationDurationMs / 4;  // 150,000
inline constexpr uint16_t kSimulationConnectionKind = 25;
// Bytes of the data area of one raw frame: every channel in its natural size.
inline constexpr int32_t kSimulationRawDataBytes = 230;
// The counter of channel 1 runs from -20000 to 19999 and wraps.
inline constexpr int16_t kSimulationCounterLow = -20000;
inline constexpr int16_t kSimulationCounterHigh = 19999;

// The simulated connection with its 68 channel records; the random generator picks the 20 group texts.
TConnection BuildSimulationConnection(std::mt19937& random);

// The simulated signals of one sample, advanced sample by sample from a counter start.
class TSimulationSignals {
public:
    // firstFrameTime: date-time of sample 0; counterStart: the counter before sample 0 (0..9999).
    TSimulationSignals(double firstFrameTime, int16_t counterStart);

    // Computes sample i; samples are taken in order 0, 1, 2, ...
    void Advance(int32_t i);
    // Writes the sample into the raw frame's data area (RawFrameBytes - 14 bytes, zeroed first), every
    // channel at its raw offset in its natural size.
    void FillRawFrame(const TConnection& connection, uint8_t* raw, size_t rawBytes) const;

    double Time() const { return time_; }
    int16_t Counter() const { return counter_; }
    double SphereX() const { return sphereX_; }
    double SphereY() const { return sphereY_; }
    double SphereZ() const { return sphereZ_; }

private:
    double firstFrameTime_;
    double time_ = 0;
    int16_t counter_;
    // Sphere walk.
    int32_t walkX_ = 0;
    int32_t walkZ_ = 0;
    bool turned_ = false;
    double sphereX_ = 500;
    double sphereY_ = 500;
    double sphereZ_ = 300;
    // Texts.
    std::string coilNumberA_;
    std::string coilNumberB_;
    std::string order_;
    // Counters; unsigned so that they wrap at their widths.
    uint32_t d57_ = 0, d58_ = 0, d59_ = 0, d60_ = 0;
    uint8_t b61_ = 0, b62_ = 0;
    uint16_t w63_ = 0, w64_ = 0;
    double f65_ = 0, f66_ = 0;
};

// Converts one raw frame of connection row `row` of the table into the layout of the written frame: numbers
// become 32-bit reals at the channel's ring offset, texts (STRING, CHAR and LSTRING) are copied with their
// length, a BIT channel copies the byte holding it. A connection without byte swapping whose raw frame
// already has the written layout is copied as it is. Values that would lie outside either buffer end the
// conversion; false then.
bool WriteSimulationData(const TConfiguration& configuration, int32_t row, int32_t length, int32_t rawOffset,
                         int32_t frameOffset, const uint8_t* raw, size_t rawBytes, uint8_t* frame,
                         size_t frameBytes);

struct TSimulationOptions {
    std::optional<double> StartTime;      // the moment of the command; now when absent
    std::optional<int16_t> CounterStart;  // random 0..9999 when absent
    std::optional<uint32_t> Seed;         // of the group texts and the counter; from the clock when absent
    int32_t SampleCount = kSimulationSampleCount;
    // Folder of the data files: empty = DataDir when that folder exists, else the program folder. The
    // writer puts the file into a folder named after the start date below it.
    std::string DataFolder;
};

struct TSimulationResult {
    bool Ok = false;
    std::string FileName;   // the written file (a path of this machine)
    std::string ErrorText;  // why it could not be written
};

// Writes the simulation data file. The simulated connection is a table of its own that the writer records;
// the configuration in use stays as it is. The System.ini settings the writer reads (data folder, name
// prefix and suffix, file duration, trigger, file-name signals) and ServerDir are replaced for the
// generation and restored afterwards, so that nothing of the server's settings is changed by it.
TSimulationResult WriteSimulationDataFile(const TSimulationOptions& options = {});

// Channel `number` of an opened simulation data file (its connection is entry 1 of Connections) as
// AddCurveToArea takes it: a number, bit or text curve by the channel's type, a number curve on Y scale
// `curveNumber`. The tool that writes the demonstration template places its curves so.
TNewCurve SimulationChannelCurve(int16_t number, int16_t curveNumber);

}  // namespace qor
