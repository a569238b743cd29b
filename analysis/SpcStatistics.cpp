#include "analysis/SpcStatistics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/CurveModel.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr float kNumberLimit = 1e10f;
constexpr uint8_t kValuePrecision = 3;
constexpr uint8_t kPpmPrecision = 4;
constexpr float kRangeStart = 3.4e38f;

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

// Σ (v - mean)² over the samples, in four interleaved sums so that the additions do not wait on each other.
double sumOfSquares(const float* v, int64_t n, double mean) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double d0 = v[i] - mean, d1 = v[i + 1] - mean, d2 = v[i + 2] - mean, d3 = v[i + 3] - mean;
        s0 += d0 * d0;
        s1 += d1 * d1;
        s2 += d2 * d2;
        s3 += d3 * d3;
    }
    for (; i < n; ++i) {
        const double d = v[i] - mean;
        s0 += d * d;
    }
    return (s0 + s1) + (s2 + s3);
}

// Counts of the samples in bins [low + j·w, low + (j+1)·w), j < count; samples outside are not counted.
void countBins(const float* v, int64_t n, double low, double width, int count,
               std::array<int64_t, kSpcMaxHistBins>& bins) {
    bins.fill(0);
    if (!(width > 0) || !std::isfinite(width) || !std::isfinite(low)) return;
    std::array<double, kSpcMaxHistBins + 1> edges;
    for (int j = 0; j <= count; ++j) edges[j] = low + j * width;
    const double scale = 1.0 / width;
    for (int64_t i = 0; i < n; ++i) {
        const double value = v[i];
        if (!(value >= edges[0] && value < edges[count])) continue;
        // The division by multiplication can miss an edge by rounding; the edges themselves decide.
        int j = std::clamp(static_cast<int>((value - low) * scale), 0, count - 1);
        if (value < edges[j])
            --j;
        else if (value >= edges[j + 1])
            ++j;
        if (j >= 0 && j < count) ++bins[j];
    }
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
    r.RMax = -kRangeStart;
    r.RMin = kRangeStart;
    r.Max = -kRangeStart;
    r.Min = kRangeStart;
    double sumOfMeans = 0, sumOfRanges = 0;
    for (int64_t i = 0; i < k; ++i) {
        const float* group = v + i * n;
        double sum = 0;
        float high = -kRangeStart, low = kRangeStart;
        for (int j = 0; j < n; ++j) {
            const float value = group[j];
            sum += value;
            high = value > high ? value : high;
            low = value < low ? value : low;
        }
        const double mean = sum / n;
        const float range = high - low;
        r.SubgroupMeans[i] = mean;
        r.SubgroupRanges[i] = range;
        r.Max = std::max(r.Max, high);
        r.Min = std::min(r.Min, low);
        r.RMax = std::max(r.RMax, range);
        r.RMin = std::min(r.RMin, range);
        sumOfMeans += mean;
        sumOfRanges += range;
    }
    r.RBar = sumOfRanges / k;
    r.GrandMean = sumOfMeans / k;

    r.SL = SafeStrToFloat(in.TargetText);
    r.USL = SafeStrToFloat(in.UpperText);
    r.LSL = SafeStrToFloat(in.LowerText);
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
    countBins(v, count, gm - 3 * r.Sigma, r.HistBinWidth, r.HistBinCount, counts);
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
    // "%.3f" with "." whatever the locale.
    const auto fixed3 = [](double value) {
        char buffer[400];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
        return error == std::errc() ? std::string(buffer, end) : std::string();
    };
    texts.Target = fixed3(mean);
    texts.Upper = fixed3(mean + 1.5 * (max - mean));
    texts.Lower = fixed3(mean - 1.5 * (mean - min));
    return true;
}

}  // namespace qor
