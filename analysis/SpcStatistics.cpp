#include "analysis/SpcStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/SimdClones.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/FormatNumber.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"

namespace qor {

namespace {

constexpr float kNumberLimit = 1e10f;
constexpr uint8_t kValuePrecision = 3;
constexpr uint8_t kPpmPrecision = 4;
constexpr float kSpcRangeStart = 3.4e38f;

// The published constants of X-bar and R charts, subgroup sizes 2 .. 20.
constexpr std::array<TSpcFactors, 21> kFactors = {{
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {1.880f, 0, 3.267f, 1.128f},
    {1.023f, 0, 2.574f, 1.693f},
    {0.729f, 0, 2.282f, 2.059f},
    {0.577f, 0, 2.114f, 2.326f},
    {0.483f, 0, 2.004f, 2.534f},
    {0.419f, 0.076f, 1.924f, 2.704f},
    {0.373f, 0.136f, 1.864f, 2.847f},
    {0.337f, 0.184f, 1.816f, 2.970f},
    {0.308f, 0.223f, 1.777f, 3.078f},
    {0.285f, 0.256f, 1.744f, 3.173f},
    {0.266f, 0.283f, 1.717f, 3.258f},
    {0.249f, 0.307f, 1.693f, 3.336f},
    {0.235f, 0.328f, 1.672f, 3.407f},
    {0.223f, 0.347f, 1.653f, 3.472f},
    {0.212f, 0.363f, 1.637f, 3.532f},
    {0.203f, 0.378f, 1.622f, 3.588f},
    {0.194f, 0.391f, 1.608f, 3.640f},
    {0.187f, 0.403f, 1.597f, 3.689f},
    {0.180f, 0.415f, 1.585f, 3.735f},
}};

constexpr TCpkPpmRow kFixedPpmRows[12] = {
    {0.06f, 800000}, {0.13f, 700000}, {0.16f, 600000}, {0.22f, 500000}, {0.28f, 400000}, {0.30f, 368200},
    {0.35f, 293800}, {0.38f, 250000}, {0.40f, 230200}, {0.43f, 200000}, {0.45f, 177000}, {0.48f, 150000},
};

std::string number(double value) {
    return FormatByMagnitude(static_cast<float>(value), kNumberLimit, kValuePrecision);
}

// The smaller of the two one-sided indexes; when either is undefined (0 / 0: the mean on a limit with no
// spread at all) the index is undefined, and clampIndex makes it 0.
float capabilityIndex(double lowerSide, double upperSide) {
    if (std::isnan(lowerSide) || std::isnan(upperSide)) return std::nanf("");
    return static_cast<float>(std::min(lowerSide, upperSide));
}

// An index that is not a number, or below 0, counts as 0.
float clampIndex(float value) {
    return std::isnan(value) || value < 0 ? 0.0f : value;
}

// ---- The passes over the samples, four at a time in vector registers (the processor's widest vector unit
// is chosen at run time) ----

using TFloat4 = float __attribute__((vector_size(16)));
using TDouble4 = double __attribute__((vector_size(32)));
using TInt4 = int32_t __attribute__((vector_size(16)));

struct TSubgroupTotals {
    float Max, Min, RMax, RMin;
    double SumOfMeans, SumOfRanges;
};

// Mean (summed in double) and range of each of the k subgroups of n samples, and the totals over them. A
// value replaces a running extreme only when it is strictly beyond it, so NaN samples take no part there.
QOR_SIMD_CLONES void subgroupPass(const float* v, int64_t k, int n, double* means, float* ranges,
                                  TSubgroupTotals* totals) {
    TSubgroupTotals t{-kSpcRangeStart, kSpcRangeStart, -kSpcRangeStart, kSpcRangeStart, 0, 0};
    for (int64_t i = 0; i < k; ++i) {
        const float* group = v + i * n;
        TDouble4 sums = {0, 0, 0, 0};
        TFloat4 highs = {-kSpcRangeStart, -kSpcRangeStart, -kSpcRangeStart, -kSpcRangeStart};
        TFloat4 lows = {kSpcRangeStart, kSpcRangeStart, kSpcRangeStart, kSpcRangeStart};
        int j = 0;
        for (; j + 4 <= n; j += 4) {
            TFloat4 f;
            std::memcpy(&f, group + j, sizeof f);
            sums += __builtin_convertvector(f, TDouble4);
            highs = f > highs ? f : highs;
            lows = f < lows ? f : lows;
        }
        double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        float high = std::max(std::max(highs[0], highs[1]), std::max(highs[2], highs[3]));
        float low = std::min(std::min(lows[0], lows[1]), std::min(lows[2], lows[3]));
        for (; j < n; ++j) {
            const float f = group[j];
            sum += f;
            high = f > high ? f : high;
            low = f < low ? f : low;
        }
        const double mean = sum / n;
        const float range = high - low;
        means[i] = mean;
        ranges[i] = range;
        t.Max = std::max(t.Max, high);
        t.Min = std::min(t.Min, low);
        t.RMax = std::max(t.RMax, range);
        t.RMin = std::min(t.RMin, range);
        t.SumOfMeans += mean;
        t.SumOfRanges += range;
    }
    *totals = t;
}

// Σ (v - mean)² over the samples.
QOR_SIMD_CLONES double sumOfSquares(const float* v, int64_t n, double mean) {
    TDouble4 s0 = {0, 0, 0, 0}, s1 = s0;
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        TFloat4 a, b;
        std::memcpy(&a, v + i, sizeof a);
        std::memcpy(&b, v + i + 4, sizeof b);
        const TDouble4 d0 = __builtin_convertvector(a, TDouble4) - mean;
        const TDouble4 d1 = __builtin_convertvector(b, TDouble4) - mean;
        s0 += d0 * d0;
        s1 += d1 * d1;
    }
    const TDouble4 s = s0 + s1;
    double total = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i) {
        const double d = v[i] - mean;
        total += d * d;
    }
    return total;
}

// The bin of every sample of a block: j for bin j, count for a sample outside the bins, -1 where the sample
// lies so close to an edge (or is no number) that the edges themselves must decide.
QOR_SIMD_CLONES void guessBins(const float* v, size_t len, double low, double scale, int count,
                               int32_t* bins) {
    constexpr double kNearEdge = 1e-7;             // bins; far above the rounding of the scaled value
    constexpr double kRound = 6755399441055744.0;  // 1.5 · 2^52: adding it rounds to a whole number
    const TDouble4 top = {count - 1.0, count - 1.0, count - 1.0, count - 1.0};
    size_t i = 0;
    for (; i + 4 <= len; i += 4) {
        TFloat4 f;
        std::memcpy(&f, v + i, sizeof f);
        const TDouble4 t = (__builtin_convertvector(f, TDouble4) - low) * scale;
        const TDouble4 nearest = (t + kRound) - kRound;
        const TDouble4 distance = t > nearest ? t - nearest : nearest - t;
        // The choices are made on whole numbers held as doubles; one conversion makes them integers.
        // t is brought into 0 .. count - 1 (a NaN to 0) before it is cut to a whole number.
        TDouble4 clamped = t > 0.0 ? t : 0.0;
        clamped = clamped < top ? clamped : top;
        TDouble4 bin = __builtin_convertvector(__builtin_convertvector(clamped, TInt4), TDouble4);
        const TDouble4 outside = {static_cast<double>(count), static_cast<double>(count),
                                  static_cast<double>(count), static_cast<double>(count)};
        bin = (t >= 0.0) & (t < static_cast<double>(count)) ? bin : outside;
        bin = distance >= kNearEdge ? bin : TDouble4{-1, -1, -1, -1};
        const TInt4 binIndex = __builtin_convertvector(bin, TInt4);
        std::memcpy(bins + i, &binIndex, sizeof binIndex);
    }
    for (; i < len; ++i) bins[i] = -1;
}

using TFloat8 = float __attribute__((vector_size(32)));
using TInt8 = int32_t __attribute__((vector_size(32)));

// The same in single precision, eight samples at a time: the samples are singles, so a sample lies at or
// above a double edge exactly when it lies at or above the smallest single at or above that edge
// (edgeLow, edgeHigh: the first and the last edge so rounded up). The bin is guessed from the scaled value,
// and a guess whose fraction lies within `tolerance` bins of a whole number is left to the edges.
QOR_SIMD_CLONES void guessBinsSingle(const float* v, size_t len, float low, float scale, float tolerance,
                                     float edgeLow, float edgeHigh, int count, int32_t* bins) {
    const float countf = static_cast<float>(count);
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        TFloat8 f;
        std::memcpy(&f, v + i, sizeof f);
        const TFloat8 t = (f - low) * scale;
        TFloat8 clamped = t > 0.0f ? t : 0.0f;  // a NaN becomes 0, then counts as next to an edge
        clamped = clamped < countf ? clamped : 0.0f;
        const TInt8 whole = __builtin_convertvector(clamped, TInt8);
        const TFloat8 fraction = clamped - __builtin_convertvector(whole, TFloat8);
        TInt8 bin = (f >= edgeLow) & (f < edgeHigh) ? whole : TInt8{count, count, count, count,
                                                                    count, count, count, count};
        bin = (fraction < tolerance) | (fraction > 1.0f - tolerance) ? TInt8{-1, -1, -1, -1, -1, -1, -1, -1}
                                                                     : bin;
        std::memcpy(bins + i, &bin, sizeof bin);
    }
    for (; i < len; ++i) bins[i] = -1;
}

// The smallest single at or above the value.
float singleAtOrAbove(double value) {
    float f = static_cast<float>(value);
    if (static_cast<double>(f) < value) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// Counts of the samples in bins [low + j·w, low + (j+1)·w), j < count; samples outside are not counted.
void countBins(const float* v, int64_t n, double low, double width, int count, float magnitude,
               std::array<int64_t, kSpcMaxHistBins>& bins) {
    bins.fill(0);
    if (!(width > 0) || !std::isfinite(width) || !std::isfinite(low)) return;
    std::array<double, kSpcMaxHistBins + 1> edges;
    for (int j = 0; j <= count; ++j) edges[j] = low + j * width;
    // The bin by the edges themselves, for the samples next to one.
    const auto exactBin = [&edges, count](double value) {
        if (!(value >= edges[0] && value < edges[count])) return count;
        int j = 0;
        while (value >= edges[j + 1]) ++j;
        return j;
    };
    // Four sets of counters taken in turn, and one beyond the bins for the samples outside them, so that
    // the last increment of a counter does not hold up the next sample.
    std::array<std::array<int64_t, kSpcMaxHistBins + 1>, 4> sets{};
    // Single precision guesses are close enough while a bin is wide against the spacing of singles near the
    // samples (magnitude: the largest sample or edge); the bound covers the rounding of the scaled value.
    const float lowSingle = static_cast<float>(low);
    const float scaleSingle = static_cast<float>(1.0 / width);
    const double spacing =
        std::max<double>(std::fabs(static_cast<double>(std::nextafter(magnitude, INFINITY)) - magnitude),
                         std::numeric_limits<float>::denorm_min());
    const double tolerance = 4 * spacing / width + 4 * (count + 1) * std::numeric_limits<float>::epsilon();
    const bool single = tolerance < 0.1 && std::isfinite(tolerance);
    const float edgeLow = singleAtOrAbove(edges[0]), edgeHigh = singleAtOrAbove(edges[count]);
    constexpr size_t kBlock = 1024;
    int32_t guesses[kBlock];
    for (int64_t start = 0; start < n; start += kBlock) {
        const size_t len = static_cast<size_t>(std::min<int64_t>(kBlock, n - start));
        if (single)
            guessBinsSingle(v + start, len, lowSingle, scaleSingle, static_cast<float>(tolerance), edgeLow,
                            edgeHigh, count, guesses);
        else
            guessBins(v + start, len, low, 1.0 / width, count, guesses);
        for (size_t i = 0; i < len; ++i) {
            const int bin = guesses[i] >= 0 ? guesses[i] : exactBin(v[start + i]);
            ++sets[i & 3][bin];
        }
    }
    for (int j = 0; j < count; ++j) bins[j] = sets[0][j] + sets[1][j] + sets[2][j] + sets[3][j];
}

void addLine(TSpcReport& report, const char* label, std::string value) {
    report.Labels.emplace_back(label);
    report.Values.push_back(std::move(value));
}

void writeReport(const TSpcResults& r, double sigmaHat, TSpcReport& report) {
    addLine(report, "样本量(Sample Size) = ", std::to_string(int64_t{r.SubgroupSize} * r.SubgroupCount));
    addLine(report, "组容(每组数据个数) = ", std::to_string(r.SubgroupSize) + " pcs");
    addLine(report, "组数 = ", std::to_string(r.SubgroupCount));
    addLine(report, "目标值(SL) = ", number(r.SL));
    addLine(report, "目标值上限(USL) = ", number(r.USL));
    addLine(report, "目标值下限(LSL) = ", number(r.LSL));
    addLine(report, "目标值公差(T) = ", number(r.T));
    addLine(report, "最大值(MAX) = ", number(r.Max));
    addLine(report, "最小值(MIN) = ", number(r.Min));
    addLine(report, "跨距(R) = ", number(r.RMax));
    addLine(report, "平均值(AVE) = ", number(r.GrandMean));
    addLine(report, "平均跨距(R-bar) = ", number(r.RBar));
    addLine(report, "标准差(R-bar/d2) = ", number(sigmaHat));
    addLine(report, "标准差(STD- σ) = ", number(r.Sigma));
    addLine(report, "控制上限(UCLx) = ", number(r.UCLx));
    addLine(report, "控制中心(CLx) = ", number(r.CLx));
    addLine(report, "控制下限(LCLx) = ", number(r.LCLx));
    addLine(report, "全距控制上限(UCLr) = ", number(r.UCLr));
    addLine(report, "全距控制中心(CLr) = ", number(r.CLr));
    addLine(report, "过程偏移度(Ca) = ", number(100 * static_cast<double>(r.Ca)) + "%");
    addLine(report, "短期过程能力(Cp) = ", number(r.Cp));
    addLine(report, "短期綜合指数(Cpk) = ", number(r.Cpk));
    addLine(report, "Cpk等級 = ", r.CpkGrade);
    addLine(report, "长期过程能力(Pp) = ", number(r.Pp));
    addLine(report, "长期綜合指数(Ppk) = ", number(r.Ppk));
    addLine(report, "Ppk等級 = ", r.PpkGrade);
    addLine(report, "估计不良率(ppm) = ", FormatByMagnitude(r.RejectPpm, kNumberLimit, kPpmPrecision));
}

}  // namespace

TSpcFactors SpcFactors(int subgroupSize) {
    return kFactors[std::clamp(subgroupSize, 2, kSpcMaxSubgroup)];
}

const std::array<TCpkPpmRow, kCpkPpmRows>& CpkPpmTable() {
    static const std::array<TCpkPpmRow, kCpkPpmRows> table = [] {
        std::array<TCpkPpmRow, kCpkPpmRows> rows{};
        std::copy(std::begin(kFixedPpmRows), std::end(kFixedPpmRows), rows.begin());
        for (int row = 12; row < kCpkPpmRows; ++row) {
            const double cpk = (51 + (row - 12)) / 100.0;
            const double ppm = 1e6 * std::erfc(3 * cpk / std::sqrt(2.0));
            const double unit = row - 12 <= 112 ? 100.0 : 10000.0;  // Cpk up to 1.63: two decimals
            rows[row] = {static_cast<float>(cpk), static_cast<float>(std::round(ppm * unit) / unit)};
        }
        return rows;
    }();
    return table;
}

float RejectRatePpm(float cpk) {
    const auto& table = CpkPpmTable();
    for (int row = kCpkPpmRows - 1; row >= 0; --row)
        if (!(table[row].Cpk > cpk)) return table[row].Ppm;
    return table[0].Ppm;
}

std::string CapabilityGrade(float index) {
    if (index >= 2.00f) return "A++";
    if (index >= 1.67f) return "A+";
    if (index >= 1.33f) return "A";
    if (index >= 1.00f) return "B";
    if (index >= 0.67f) return "C";
    return "D";
}

int SpcSubgroupSize(int64_t sampleCount, int32_t chartWidth) {
    for (int n = kSpcMinSubgroup; n <= kSpcMaxSubgroup; ++n)
        if (sampleCount / n <= chartWidth) return n;
    return kSpcMaxSubgroup;
}

bool SpcCalc(const TSpcInputs& in, TSpcResults& r, TSpcReport& report) {
    ExpectCurveDataHeld("a curve's samples read for the SPC");
    report = {};
    const auto refuse = [&report] {
        report.Labels.assign(1, kSpcRawDataError);
        return false;
    };
    const int64_t rangeCount = static_cast<int64_t>(in.EndIndex) - in.StartIndex + 1;
    if (CurveValues.empty() || in.CurveBuffer < 0 ||
        static_cast<size_t>(in.CurveBuffer) >= CurveValues.size())
        return refuse();
    const std::vector<float>& samples = CurveValues[in.CurveBuffer];
    // A start before the first sample is refused like an end beyond the last.
    if (in.EndIndex < 0 || static_cast<size_t>(in.EndIndex) >= samples.size() || in.StartIndex < 0)
        return refuse();
    const int n = SpcSubgroupSize(rangeCount, in.ChartWidth);
    const int64_t k = rangeCount > 0 ? rangeCount / n : 0;
    r.SubgroupSize = static_cast<int16_t>(n);
    r.SubgroupCount = static_cast<int32_t>(k);
    r.SampleCount = static_cast<int32_t>(k * n);
    if (k < 1) return refuse();

    const float* v = samples.data() + in.StartIndex;
    const int64_t count = k * n;
    r.SubgroupMeans.assign(k, 0.0);
    r.SubgroupRanges.assign(k, 0.0f);
    TSubgroupTotals totals;
    subgroupPass(v, k, n, r.SubgroupMeans.data(), r.SubgroupRanges.data(), &totals);
    r.Max = totals.Max;
    r.Min = totals.Min;
    r.RMax = totals.RMax;
    r.RMin = totals.RMin;
    const double sumOfMeans = totals.SumOfMeans, sumOfRanges = totals.SumOfRanges;
    r.RBar = sumOfRanges / k;
    r.GrandMean = sumOfMeans / k;

    r.SL = static_cast<float>(TypedNumber(in.TargetText, SingleRule()));
    r.USL = static_cast<float>(TypedNumber(in.UpperText, SingleRule()));
    r.LSL = static_cast<float>(TypedNumber(in.LowerText, SingleRule()));
    r.T = r.USL - r.LSL;

    const TSpcFactors f = SpcFactors(n);
    r.CLx = static_cast<float>(r.GrandMean);
    r.UCLx = static_cast<float>(r.GrandMean + f.A2 * r.RBar);
    r.LCLx = static_cast<float>(r.GrandMean - f.A2 * r.RBar);
    r.CLr = static_cast<float>(r.RBar);
    r.UCLr = static_cast<float>(f.D4 * r.RBar);
    r.LCLr = static_cast<float>(f.D3 * r.RBar);
    r.RChartTop = r.RMax < r.UCLr ? r.UCLr : r.RMax;
    r.RChartBottom = r.RMin > r.LCLr ? r.LCLr : r.RMin;

    r.Sigma = std::sqrt(sumOfSquares(v, count, r.GrandMean) / static_cast<double>(count));

    const double sigmaHat = r.RBar / f.d2;
    const double gm = r.GrandMean;
    r.Ca = static_cast<float>((gm - r.SL) / (r.T / 2.0));
    r.Cp = static_cast<float>(r.T / (6 * sigmaHat));
    r.Pp = static_cast<float>((static_cast<double>(r.USL) - r.LSL) / (6 * r.Sigma));
    r.Cpk = clampIndex(capabilityIndex((gm - r.LSL) / (3 * sigmaHat), (r.USL - gm) / (3 * sigmaHat)));
    r.Ppk = clampIndex(capabilityIndex((gm - r.LSL) / (3 * r.Sigma), (r.USL - gm) / (3 * r.Sigma)));
    r.CpkGrade = CapabilityGrade(r.Cpk);
    r.PpkGrade = CapabilityGrade(r.Ppk);

    r.XChartTop = r.UCLx < r.USL ? r.USL : r.UCLx;
    r.XChartBottom = r.LCLx > r.LSL ? r.LSL : r.LCLx;

    r.HistBinCount = k > 300 ? 18 : 12;
    r.HistBinWidth = 6 * r.Sigma / r.HistBinCount;
    std::array<int64_t, kSpcMaxHistBins> counts;
    const float magnitude =
        static_cast<float>(std::max({std::fabs(static_cast<double>(r.Max)),
                                     std::fabs(static_cast<double>(r.Min)), std::fabs(gm) + 3 * r.Sigma}));
    countBins(v, count, gm - 3 * r.Sigma, r.HistBinWidth, r.HistBinCount, magnitude, counts);
    r.HistBins.fill(0);
    const int64_t fullest = *std::max_element(counts.begin(), counts.begin() + r.HistBinCount);
    // An empty histogram (a constant curve, sigma 0) keeps every bar at 0 instead of dividing by 0.
    if (fullest > 0) {
        const float largest = static_cast<float>(static_cast<double>(fullest) / count);
        for (int j = 0; j < r.HistBinCount; ++j)
            r.HistBins[j] = static_cast<float>(static_cast<double>(counts[j]) / count) * 100 / largest;
    }
    r.RejectPpm = RejectRatePpm(r.Cpk);
    writeReport(r, sigmaHat, report);
    return true;
}

bool SpcLimitsFromCursors(float currentTarget, double mean, double max, double min, TSpcLimitTexts& texts) {
    if (!(std::fabs(currentTarget - mean) > std::fabs(mean) / 10)) return false;
    // "%.3f" in the edits' shown form: where three decimals would show another value (0.0001234 as 0.000),
    // as many as the value needs.
    const auto fixed3 = [](double value) { return FormatDialogNumber("%.3f", value); };
    texts.Target = fixed3(mean);
    texts.Upper = fixed3(mean + 1.5 * (max - mean));
    texts.Lower = fixed3(mean - 1.5 * (mean - min));
    return true;
}

}  // namespace qor
