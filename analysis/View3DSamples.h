#pragma once
// How the 3D view reads one area of the curve panel: the value and x position of each sample as the area
// shows it (raw samples, derived series, spectra, FFT-filtered series, X-Y curves), the width of the area's
// x window, the value ranges of curves and areas and the colour range. Plain functions over the curve
// model, so that the frame preparation and its tests need no window. The caller holds the curve data lock.
#include <cstdint>
#include <vector>

namespace qor::view3d {

// The area's graph mode as far as the 3D view tells modes apart (first match wins).
enum class TAreaMode : uint8_t { Spectrum, FftFilter, Derived, XY, Plain };
TAreaMode AreaModeOf(int area);
bool IsXYArea(int area);       // "X-Y Align" or "X - Y": slot 1 is the x axis of the others
int FirstDrawnSlot(int area);  // 2 in an X-Y area, else 1

// One slot of an area, resolved once so that a walk over its samples does not look the mode up again.
// Every read outside the data (bad area or slot, negative index, index not below the sample count or
// beyond the array) yields 0.
class TSlotReader {
public:
    TSlotReader(int area, int slot, bool timeStamped);

    bool Numeric() const { return numeric_; }
    int Buffer() const { return buffer_; }
    double Value(int index) const;     // the sample as the area shows it
    double Position(int index) const;  // x in the area's x unit from the start of its x window
    // The samples as one contiguous array when the area shows them unchanged (raw or derived series):
    // the fast walks read it directly; null otherwise.
    const float* Plain() const { return plain_; }
    // The array Plain() points into (its min/max summary answers the columns' extents).
    const std::vector<float>* PlainSeries() const { return series_; }
    int PlainCount() const { return plainCount_; }
    // Fixed-period positions that grow linearly: Position(i) = (i - LinearFirst) * LinearStep.
    bool LinearPositions() const { return linear_; }
    int LinearFirst() const { return linearFirst_; }
    double LinearStep() const { return linearStep_; }

private:
    int area_ = 0;
    int slot_ = 0;
    int buffer_ = -1;
    bool numeric_ = false;
    bool timeStamped_ = false;
    TAreaMode mode_ = TAreaMode::Plain;
    int sampleCount_ = 0;
    const float* plain_ = nullptr;
    const std::vector<float>* series_ = nullptr;
    int plainCount_ = 0;
    bool linear_ = false;
    int linearFirst_ = 0;
    double linearStep_ = 0;
    const std::vector<double>* times_ = nullptr;  // time stamps of a time-stamped slot
};

// The named reads, one sample at a time.
double SampleValue(int area, int slot, int index);
double SamplePos(int area, int slot, int index);   // fixed-period data
double SampleTime(int area, int slot, int index);  // time-stamped data
// Width of the area's x window; a width that is not positive or not finite counts as 1, so that positions
// divided by it stay finite.
double XRange(int area);

// Value range of one curve (transform range in spectrum and FFT-filter areas); 0 for a non-numeric slot.
double CurveMax(int area, int slot);
double CurveMin(int area, int slot);
// Largest maximum / smallest minimum over the numeric slots firstSlot..curve count; -3.4e38 / 3.4e38 when
// there are none.
double AreaMax(int area, int firstSlot);
double AreaMin(int area, int firstSlot);

// The colour range of an area: largest and smallest display limits of its buffers, in single precision.
struct TColorRange {
    double Max = 0;
    double Min = 0;
};
TColorRange MaxMinCalc3D(int area);

// Red and blue parts of the colour ramp over the colour index (-1 at the minimum, 1 at the maximum).
double GetR(double c);
double GetB(double c);

}  // namespace qor::view3d
