#pragma once
// Statistical process control of one curve between the cursors: the samples are cut into equal subgroups
// of 5 to 20, and the X-bar and R control limits, the capability indexes Ca, Cp, Cpk, Pp and Ppk with their
// grades, the estimated reject rate in parts per million and a histogram are computed, together with the
// 27-line report the SPC window shows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

inline constexpr int kSpcMinSubgroup = 5;
inline constexpr int kSpcMaxSubgroup = 20;
inline constexpr int kSpcMaxHistBins = 18;
inline constexpr int kCpkPpmRows = 162;
inline constexpr const char* kSpcRawDataError = "The raw data is error!";

// The control-chart factors of a subgroup size 2 .. 20.
struct TSpcFactors {
    float A2, D3, D4, d2;
};
TSpcFactors SpcFactors(int subgroupSize);

struct TCpkPpmRow {
    float Cpk;
    float Ppm;
};
// 162 rows in ascending Cpk: 12 fixed pairs, then Cpk 0.51 .. 2.00 with the two-sided normal tail beyond
// 3·Cpk standard deviations in ppm (two decimals up to Cpk 1.63, four from 1.64).
const std::array<TCpkPpmRow, kCpkPpmRows>& CpkPpmTable();
// The ppm of the last row whose Cpk is not above the given one; row 0's 800000 below the first row.
float RejectRatePpm(float cpk);
// "D" below 0.67, "C", "B" from 1.00, "A" from 1.33, "A+" from 1.67, "A++" from 2.00.
std::string CapabilityGrade(float index);

// Subgroup size n for N samples and a chart of the given width: the first n of 5 .. 20 with N div n at most
// the width, else 20.
int SpcSubgroupSize(int64_t sampleCount, int32_t chartWidth);

struct TSpcInputs {
    int32_t CurveBuffer = 0;  // row of CurveValues
    int32_t StartIndex = 0;   // first sample of the range
    int32_t EndIndex = 0;     // last sample, inclusive
    int32_t ChartWidth = 0;   // largest wanted number of subgroups
    std::string TargetText;   // SL, USL and LSL as the edits hold them
    std::string UpperText;
    std::string LowerText;
};

struct TSpcResults {
    int32_t SampleCount = 0;  // N, a whole number of subgroups
    int16_t SubgroupSize = 0;
    int32_t SubgroupCount = 0;
    std::vector<double> SubgroupMeans;
    std::vector<float> SubgroupRanges;
    double GrandMean = 0;
    double RBar = 0;
    double Sigma = 0;  // of the N samples about GrandMean, divisor N
    float Max = 0, Min = 0;
    float RMax = 0, RMin = 0;
    float CLx = 0, UCLx = 0, LCLx = 0;
    float CLr = 0, UCLr = 0, LCLr = 0;
    float SL = 0, USL = 0, LSL = 0, T = 0;
    float Ca = 0, Cp = 0, Cpk = 0, Pp = 0, Ppk = 0;
    std::string CpkGrade, PpkGrade;
    float XChartTop = 0, XChartBottom = 0;
    float RChartTop = 0, RChartBottom = 0;
    uint8_t HistBinCount = 0;
    double HistBinWidth = 0;
    std::array<float, kSpcMaxHistBins> HistBins{};  // bar lengths in pixels, the fullest 100
    float RejectPpm = 0;
};

// The two report columns: labels and values, line by line (UTF-8 texts).
struct TSpcReport {
    std::vector<std::string> Labels;
    std::vector<std::string> Values;
};

// Judges the range of the curve buffer (CurveValues). A buffer or range outside the data, or fewer than 5
// samples, gives the single label line "The raw data is error!" and false; the results then keep those of
// the previous call, but for N, n and k when the range was readable.
bool SpcCalc(const TSpcInputs& inputs, TSpcResults& results, TSpcReport& report);

// The limits the SPC window takes from the cursors when the mean is its target: nothing when the target is
// within a tenth of the mean's magnitude of the mean; otherwise mean, mean + 1.5·(max - mean) and
// mean - 1.5·(mean - min), each as "%.3f".
struct TSpcLimitTexts {
    std::string Target, Upper, Lower;
};
bool SpcLimitsFromCursors(float currentTarget, double mean, double max, double min, TSpcLimitTexts& texts);

}  // namespace qor
