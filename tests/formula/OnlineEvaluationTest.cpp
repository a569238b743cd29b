// The evaluation of logical signals over the live window: the window and where its result goes, the
// functions whose live form differs from the one over recorded data, the failures that store nothing,
// and the agreement with the evaluation over recorded data for the same samples.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "datasources/CurveLoading.h"
#include "datasources/LiveHistory.h"
#include "datasources/OnlineState.h"
#include "formula/FormulaEngine.h"
#include "formula/LogicalsTestSupport.h"
#include "formula/NumpyOracle.h"
#include "formula/OfflineEvaluation.h"
#include "formula/OnlineEvaluation.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"

namespace qortest::formula {
namespace {

using qor::CurveTimes;
using qor::CurveValues;

constexpr double kStartDay = 46000.0;  // some day in 2025

// Three live channels: a sine, a ramp with steps, and pulses of every width from 3 to 52 samples followed by
// level stretches of 20 to 400 samples.
struct TLiveChannels {
    explicit TLiveChannels(size_t n) : a(n), b(n), c(n) {
        for (size_t i = 0; i < n; ++i) {
            const auto x = static_cast<double>(i);
            a[i] = static_cast<float>(10 * std::sin(x / 7) + 0.5);
            b[i] = static_cast<float>(x / 40 - 3 + (i % 250 < 120 ? 2 : 0));
            c[i] = i < 900 ? static_cast<float>((i / (3 + (i / 60) * 3)) % 2)
                           : static_cast<float>((i / 180) % 3 == 0);
        }
    }
    std::vector<float> a, b, c;
};

// Live channels of connection 1 with their time stamps, as the online read cycle appends them, and the
// same window's samples in channels of connection 2, as a recording would hold them.
class OnlineEvaluation : public LogicalsFolderTest {
protected:
    void SetUp() override {
        LogicalsFolderTest::SetUp();
        qor::ResetCurveModel();
        qor::LogicalVarSources.clear();
        qor::testing_tables::setConnections({qor::testing_tables::makeConnection(1, {"a", "b", "c"}),
                                             qor::testing_tables::makeConnection(2, {"a", "b", "c"})});
        // The logical curves: buffers of channels that no test shows.
        target = BufferOf(9, 1);
        recordedTarget = BufferOf(9, 2);
        qor::RestartOnlineEvaluationLog();
        slicing_ = qor::OnlineSlicing();
    }
    void TearDown() override {
        qor::SetOnlineSlicing(slicing_);
        qor::LogicalVarSources.clear();
        qor::ResetCurveModel();
        LogicalsFolderTest::TearDown();
    }
    static int32_t BufferOf(int32_t connection, int16_t channel) {
        qor::AddLogicalVarSource("[" + std::to_string(connection) + ":" + std::to_string(channel) + "]",
                                 connection, channel, 5, 0);
        const int32_t buffer = qor::FindChannelBufferIndex(connection, channel, 0);
        qor::EnsureCurveBufferIndex(buffer);
        return buffer;
    }
    // Appends samples to live channel [1:channel], one every periodMs after the last.
    static void Append(int16_t channel, const std::vector<float>& values, double periodMs = 10) {
        const auto buffer = static_cast<size_t>(BufferOf(1, channel));
        for (const float v : values) {
            const double time = CurveTimes[buffer].empty()
                                    ? kStartDay
                                    : CurveTimes[buffer].back() + periodMs / qor::kMsPerDay;
            CurveValues[buffer].push_back(v);
            CurveTimes[buffer].push_back(time);
        }
    }
    // Samples [from, from + n) of each of the channels appended to live channels [1:1] to [1:3].
    static void Append(const TLiveChannels& channels, size_t from, size_t n) {
        const auto part = [&](const std::vector<float>& v) {
            return std::vector<float>(v.begin() + static_cast<ptrdiff_t>(from),
                                      v.begin() + static_cast<ptrdiff_t>(from + n));
        };
        Append(1, part(channels.a));
        Append(2, part(channels.b));
        Append(3, part(channels.c));
    }
    // Sets the window of every source by hand: W samples from `start` (the steps on their own).
    static void SetWindow(int32_t start, int32_t w) {
        qor::OnlineExpr.StartOffsets.assign(static_cast<size_t>(qor::OnlineExpr.Count), start);
        qor::OnlineWindowLength = w;
        qor::SetOnlineIntermediateCount(0);
    }
    // The samples of the expression over window [start, start + w) of the live channels, by the steps.
    static std::vector<float> Window(const std::string& expression, int32_t start, int32_t w,
                                     double periodMs) {
        qor::FillOnlineExpr(expression);
        SetWindow(start, w);
        const std::string text = qor::EvaluateFunctionsOnline(expression, target, periodMs);
        const std::string reduced =
            qor::ReduceAddSubOnline(qor::ReduceMulDivOnline(qor::ReducePowerOnline(text)));
        if (reduced.rfind("[ym:", 0) != 0) return {};
        return qor::OnlineIntermediate(std::stoi(reduced.substr(4)));
    }
    // One read cycle of the logical curve in `buffer` (the target unless named).
    static bool Refresh(const std::string& expression, int64_t keep = 100000, double periodMs = 10,
                        int32_t buffer = 0) {
        qor::BeginOnlineEvaluationCycle();
        return Evaluate(expression, buffer, keep, periodMs);
    }
    // A logical curve's round within the read cycle under way.
    static bool Evaluate(const std::string& expression, int32_t buffer = 0, int64_t keep = 100000,
                         double periodMs = 10) {
        qor::FillOnlineExpr(expression);
        return qor::EvaluateLogicalOnline(expression, buffer != 0 ? buffer : target, keep, periodMs);
    }
    // The expression over a recording of the first `taken` samples of the live channels: their copies in
    // connection 2 (each "[1:" of the expression read as "[2:"), into the recorded target.
    static const std::vector<float>& Recorded(const std::string& expression, size_t taken) {
        std::string recorded = expression;
        for (size_t at = recorded.find("[1:"); at != std::string::npos; at = recorded.find("[1:", at))
            recorded.replace(at, 3, "[2:");
        for (int16_t k = 1; k <= 3; ++k) {
            // Both buffers first: a new one may move the others.
            const auto copy = static_cast<size_t>(BufferOf(2, k));
            const std::vector<float>& live = CurveValues[static_cast<size_t>(BufferOf(1, k))];
            CurveValues[copy].assign(live.begin(),
                                     live.begin() + static_cast<ptrdiff_t>(std::min(taken, live.size())));
        }
        qor::EvaluateLogicalOffline(recorded, recordedTarget, 0, 10);
        return CurveValues[recordedTarget];
    }
    qor::TOnlineSlicing slicing_;
    static inline int32_t target = 0;
    static inline int32_t recordedTarget = 0;

    int logLines() const {
        int lines = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
            const std::string text = readText(entry.path().string());
            for (size_t at = text.find("EvaluateLogicalOnline"); at != std::string::npos;
                 at = text.find("EvaluateLogicalOnline", at + 1))
                ++lines;
        }
        return lines;
    }
};

std::vector<float> Ramp(size_t n, float scale = 1, float offset = 0) {
    std::vector<float> values(n);
    for (size_t i = 0; i < n; ++i) values[i] = offset + scale * static_cast<float>(i);
    return values;
}

TEST_F(OnlineEvaluation, ARoundWritesTheNewSamplesAfterTheWholeHistoryOnce) {
    Append(1, Ramp(501));     // 5 s at 10 ms
    Append(2, Ramp(600, 2));  // a longer history, ending later
    ASSERT_TRUE(Refresh("[1:1]+[1:2]"));
    // The latest common time is that of sample 500 of [1:1]: the first round takes the whole history up
    // to it.
    EXPECT_EQ(qor::OnlineWindowLength, 501);
    ASSERT_EQ(CurveValues[target].size(), 501u);
    EXPECT_FLOAT_EQ(CurveValues[target][0], 0);
    EXPECT_FLOAT_EQ(CurveValues[target][500], 500 + 1000);
    const size_t first = static_cast<size_t>(BufferOf(1, 1));
    EXPECT_DOUBLE_EQ(CurveTimes[target][500], CurveTimes[first][500]);
    EXPECT_EQ(qor::CurveBufferInfos[target].SampleCount, 501);

    // Nothing new: nothing written. Ten new samples: the round's window is just those (the expression
    // looks neither back nor ahead).
    EXPECT_FALSE(Refresh("[1:1]+[1:2]"));
    Append(1, Ramp(10, 1, 501));
    ASSERT_TRUE(Refresh("[1:1]+[1:2]"));
    Append(1, Ramp(10, 1, 511));
    ASSERT_TRUE(Refresh("[1:1]+[1:2]"));
    EXPECT_EQ(qor::OnlineWindowLength, 10);
    ASSERT_EQ(CurveValues[target].size(), 521u);
    EXPECT_FLOAT_EQ(CurveValues[target][520], 520 + 1040);
    EXPECT_DOUBLE_EQ(CurveTimes[target][520], CurveTimes[first][520]);

    // A target holding more than 1.2 times the samples it keeps is cut to its newest ones after the cycle
    // (its thread tends the live histories once it let the curve data go), not in the round.
    Append(1, Ramp(1, 1, 521));
    ASSERT_TRUE(Refresh("[1:1]+[1:2]", 250));
    EXPECT_EQ(CurveValues[target].size(), 522u);
    qor::TendLiveHistories();
    EXPECT_EQ(CurveValues[target].size(), 250u);
    EXPECT_EQ(CurveTimes[target].size(), 250u);
    EXPECT_EQ(qor::CurveBufferInfos[target].SampleCount, 250);
    EXPECT_DOUBLE_EQ(CurveTimes[target][0], CurveTimes[first][272]);
    EXPECT_FLOAT_EQ(CurveValues[target][249], 521 + 1042);

    // An expression that needs the whole history (a spectrum) is computed over the newest 3 s every round,
    // from its first round on.
    ASSERT_TRUE(Refresh("fftampl([1:1])"));
    EXPECT_EQ(qor::OnlineWindowLength, 300);
    Append(1, Ramp(1, 1, 522));
    ASSERT_TRUE(Refresh("fftampl([1:1])"));
    EXPECT_EQ(qor::OnlineWindowLength, 300);
}

// A round writes its result into the curve buffer as it computes it: bit for bit what the steps of the
// evaluation give over the same window (NaN, infinities and divisors too small included), over the whole
// history first and over the new samples of the rounds after it.
TEST_F(OnlineEvaluation, ARoundWritesWhatTheStepsComputeBitForBit) {
    TLiveChannels channels(2100);
    channels.a[3] = NAN;
    channels.a[1400] = INFINITY;
    channels.b[4] = -INFINITY;
    channels.b[7] = 0;
    channels.c[2050] = NAN;
    const auto bits = [](const std::vector<float>& samples) {
        std::vector<uint32_t> words(samples.size());
        std::memcpy(words.data(), samples.data(), samples.size() * sizeof(float));
        return words;
    };
    for (const char* expression : {"[1:1]+[1:2]*2-abs([1:3])", "[1:1]/([1:2]-[1:3])*3", "sin([1:1])+[1:2]/[1:3]",
                                   "2-[1:2]^2", "[1:3]"}) {
        SCOPED_TRACE(expression);
        qor::ResetCurveModel();
        qor::LogicalVarSources.clear();
        target = BufferOf(9, 1);
        size_t taken = 0;
        for (const size_t n : {1300u, 777u, 1u}) {
            Append(channels, taken, n);
            taken += n;
            ASSERT_TRUE(Refresh(expression));
            const std::vector<float> live = CurveValues[target];
            std::vector<float> steps = Window(expression, 0, static_cast<int32_t>(taken), 10);
            if (steps.empty()) steps = CurveValues[static_cast<size_t>(BufferOf(1, 3))];  // a channel alone
            ASSERT_EQ(bits(live), bits(steps)) << "after " << taken << " samples";
        }
    }
}

TEST_F(OnlineEvaluation, FailuresStoreNothingAndAreLoggedOncePerSwitchOn) {
    Append(1, Ramp(400));
    Append(2, Ramp(400));
    CurveValues[target] = {7};
    CurveTimes[target] = {kStartDay};
    for (const char* failing : {"[1:1]*-[1:2]", "2^3^2*[1:1]", "[1:1]+foo",
                                "nsw6string([1:1],[1:2],[1:2],[1:2],[1:2],[1:2],[1:2])"}) {
        EXPECT_FALSE(Refresh(failing)) << failing;
        EXPECT_EQ(CurveValues[target], std::vector<float>{7}) << failing;
    }
    EXPECT_EQ(logLines(), 4);
    EXPECT_FALSE(Refresh("[1:1]+foo"));
    EXPECT_EQ(logLines(), 4);
    qor::RestartOnlineEvaluationLog();
    EXPECT_FALSE(Refresh("[1:1]+foo"));
    EXPECT_EQ(logLines(), 5);

    // A number result, and a source without samples yet, write nothing either and are no failure.
    EXPECT_FALSE(Refresh("sqr(2)+1"));
    EXPECT_FALSE(Refresh("[1:1]+[1:3]"));
    EXPECT_EQ(CurveValues[target], std::vector<float>{7});
    EXPECT_EQ(logLines(), 5);

    // A reference that is not among the sources stops the step; it never reads another channel.
    qor::FillOnlineExpr("[1:1]");
    SetWindow(0, 10);
    EXPECT_EQ(qor::EvaluateFunctionsOnline("abs([1:2])", target, 10), "");
    EXPECT_EQ(qor::ReduceAddSubOnline("[1:1]+[1:2]"), "");
    EXPECT_EQ(qor::ReduceAddSubOnline("[1:1]+1"), "[ym:1]");
}

TEST_F(OnlineEvaluation, WindowFunctionsOverSixSamples) {
    Append(1, {0, 0, 1, 1, 0, 1});
    Append(2, {1, 3, 2, 2, 5, 4});
    std::vector<float> edges = Window("risingedgeinterval([1:1])", 0, 6, 10);
    ASSERT_EQ(edges.size(), 6u);
    EXPECT_EQ(std::vector<float>(edges.begin() + 1, edges.begin() + 5), (std::vector<float>{10, 10, 10, 30}));
    EXPECT_EQ(edges[5], 0);  // not written: the new intermediate's zero
    const std::vector<float> peaks = Window("maxpeak([1:2])", 0, 6, 10);
    EXPECT_EQ(std::vector<float>(peaks.begin() + 1, peaks.begin() + 5), (std::vector<float>{3, 3, 3, 5}));

    // rsb: set, reset and a limit in ms, restarted every window.
    qor::ResetCurveModel();
    qor::LogicalVarSources.clear();
    Append(1, {0, 0, 1, 0, 0, 0}, 100);
    Append(2, {0, 0, 0, 0, 1, 0}, 100);
    EXPECT_EQ(Window("rsb([1:1],[1:2],1000)", 0, 6, 100), (std::vector<float>{0, 0, 1, 1, 0, 0}));
    EXPECT_EQ(Window("rsb([1:1],[1:2],150)", 0, 6, 100), (std::vector<float>{0, 0, 1, 0, 0, 0}));
    // Two number bounds are sorted, as over recorded data.
    EXPECT_EQ(Window("limit([1:1]+5,10,0)", 0, 6, 100), (std::vector<float>{5, 5, 6, 5, 5, 5}));

    // W = 0: the intermediate is made and nothing is written.
    EXPECT_TRUE(Window("dif([1:1])", 0, 0, 10).empty());
}

TEST_F(OnlineEvaluation, ConstantsAsText) {
    Append(1, Ramp(10));
    qor::FillOnlineExpr("[1:1]");
    SetWindow(0, 5);
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"mod(7,3)", "1.000000000"},        {"mod(-7,3)", "-1.000000000"},  {"mod(7,0)", "0.0"},
        {"shr(-9,1)", "-4.000000000"},      {"shl(1,64)", "0.000000000"},   {"integral(2)", "40.000000000"},
        {"reciprocal(0.00005)", "0.0"},     {"sign(-3.2)", "-1.000000000"}, {"sqrt(-1)", "0.0"},
        {"abs(max(-2,-3))", "2.000000000"}, {"max(-4)", "0.000000000"},     {"limit(5,10,0)", "0.000000000"},
    };
    // A step hands a negative result on as one signed operand; the user reads its plain text.
    for (const auto& c : cases)
        EXPECT_EQ(qor::PlainFormulaText(qor::EvaluateFunctionsOnline(c.expression, target, 20)), c.text)
            << c.expression;

    // Python's round as the oracle of halves to the even neighbour.
    if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is missing";
    for (const char* half : {"2.5", "3.5", "-2.5", "0.5"}) {
        int status = 1;
        const std::string python =
            runCommand(std::string(kPython) + " -c 'print(\"%.9f\" % round(" + half + "))'", &status);
        EXPECT_EQ(qor::PlainFormulaText(
                      qor::EvaluateFunctionsOnline(std::string("round(") + half + ")", target, 20)) +
                      "\n",
                  python)
            << half;
    }
}

TEST_F(OnlineEvaluation, SamplesOverTheWindow) {
    Append(1, {12345, 5, -4, 0.0002f, 0.00005f, 9, 2.6f, 7});
    // getdecimaldigit, bit of a channel (nearest integer) and of an intermediate (truncated after + 0.1).
    EXPECT_FLOAT_EQ(Window("getdecimaldigit([1:1],2)", 0, 1, 10).at(0), 3);
    EXPECT_EQ(Window("bit([1:1],2)", 1, 1, 10), std::vector<float>{1});
    EXPECT_EQ(Window("bit([1:1],1)", 1, 1, 10), std::vector<float>{0});
    EXPECT_EQ(Window("bit([1:1],32)", 1, 1, 10), std::vector<float>{0});  // n = 32 writes nothing
    EXPECT_EQ(Window("bit([1:1],0)", 6, 1, 10), std::vector<float>{1});
    EXPECT_EQ(Window("bit(abs([1:1]),0)", 6, 1, 10), std::vector<float>{0});
    // reciprocal skips a divisor of at most 0.0001; sqrt and ln skip what has no value; arccot of 0.
    const std::vector<float> reciprocals = Window("reciprocal([1:1])", 3, 2, 10);
    ASSERT_EQ(reciprocals.size(), 2u);
    EXPECT_NEAR(reciprocals[0], 5000, 0.01);
    EXPECT_EQ(reciprocals[1], 0);
    const std::vector<float> roots = Window("sqrt([1:1])", 1, 3, 10);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_FLOAT_EQ(roots[0], std::sqrt(5.0f));
    EXPECT_EQ(roots[1], 0);
    EXPECT_FLOAT_EQ(roots[2], std::sqrt(0.0002f));
    EXPECT_EQ(Window("ln([1:1]-9)", 5, 3, 10), std::vector<float>(3, 0));
    EXPECT_FLOAT_EQ(Window("arccot([1:1]*0)", 0, 1, 10).at(0), static_cast<float>(M_PI / 2));
    EXPECT_EQ(Window("exp([1:1])", 0, 2, 10), (std::vector<float>{0, std::exp(5.0f)}));  // overflow skipped
    // random below 1 draws nothing.
    EXPECT_EQ(Window("random([1:1]*0)", 0, 3, 10), std::vector<float>(3, 0));
}

TEST_F(OnlineEvaluation, SpanReachesBackIntoTheBufferOnlyForAChannel) {
    Append(1, Ramp(20));
    EXPECT_EQ(Window("span([1:1],0)", 10, 5, 10), Ramp(5, 1, 10));
    EXPECT_EQ(Window("span([1:1],30)", 10, 5, 10), Ramp(5, 1, 7));
    EXPECT_EQ(Window("span(abs([1:1]),30)", 10, 5, 10), (std::vector<float>{0, 0, 0, 10, 11}));
}

TEST_F(OnlineEvaluation, FftAmplitudesAreNumpysOverHalfTheLength) {
    if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is missing";
    std::vector<float> signal(320);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>(3 * std::sin(0.3 * static_cast<double>(i)) +
                                       std::cos(0.05 * static_cast<double>(i)));
    Append(1, signal);
    const std::vector<float> live = Window("fftampl([1:1])", 10, 300, 10);
    const std::vector<float> window(signal.begin() + 10, signal.begin() + 310);
    const ScratchDir dir;
    const std::vector<float> oracle =
        NumpyResult(dir, {window}, "np.abs(np.fft.fft(a[:256].astype(np.float64)))/128");
    ASSERT_EQ(oracle.size(), 256u);
    ASSERT_GE(live.size(), 256u);
    for (size_t k = 0; k < 256; ++k) EXPECT_NEAR(live[k], oracle[k], 1e-4 + 1e-5 * oracle[k]) << k;
}

// Every kind of function with a live form of its own: with memory along the signal, looking back, looking
// ahead, over several sources.
const char* const kLiveExpressions[] = {
        "[1:1]+[1:2]*2-abs([1:3])",
        "filter([1:1],50)",
        "integral([1:1])",
        "integral(filter([1:2],30))*2",
        "filter(difa([1:1],5),40)",
        "dif([1:1])",
        "difa([1:1],5)",
        "span([1:1],30)",
        "span([1:1],-40)",
        "timer([1:1],-2,5)",
        "counter([1:1],-2,5)",
        "rsa([1:3],[1:2])",
        "rsb([1:3],[1:2],200)",
        "passnocalc([1:3],[1:2])",
        "maxpeak([1:1])+risingedgeinterval([1:3])",
        "delay([1:3])",
        "thrill([1:3])",
        "thrillai(round([1:2]))",
        "on(round([1:2]/3))",
        "spana([1:3],[1:1],abs([1:2]))",
        "limit([1:1],-2,5)+sign([1:2])",
        "limit([1:1],5,-2)",
        "limit([1:1],3,3)",
        "limit([1:1],0/0,5)+limit([1:1],5,0/0)",
        "limit([1:1],[1:2],5)+limit([1:1],5,[1:2])",
        "limit([1:1],[1:2],[1:2]+3)",
        "limit(2,[1:2],[1:3])+limit(2,[1:2],4)+limit(2,4,[1:2])",
        "hold([1:1],5,5)+hold([1:1],[1:3],[1:3])",
        "hold([1:1],[1:3],1)",
    };

// The same expression over the same samples: live, round by round as blocks of samples come, and over a
// recording of every sample so far. After every round the live curve equals the recorded one at every sample:
// the functions with memory carry their state over the rounds, the ones that look back or ahead take their
// samples around the new ones, and the samples a look-ahead changes are written again.
TEST_F(OnlineEvaluation, LiveAndRecordedAgreeAfterEveryRound) {
    constexpr size_t kSamples = 1700;
    const TLiveChannels channels(kSamples);
    const size_t blocks[] = {1, 3, 17, 64, 5, 128, 2, 40, 300, 9, 1};
    for (const char* expression : kLiveExpressions) {
        SCOPED_TRACE(expression);
        qor::ResetCurveModel();
        qor::LogicalVarSources.clear();
        target = BufferOf(9, 1);
        recordedTarget = BufferOf(9, 2);
        size_t taken = 0;
        for (size_t round = 0; taken < kSamples; ++round) {
            const size_t n = std::min(blocks[round % std::size(blocks)], kSamples - taken);
            Append(channels, taken, n);
            taken += n;
            ASSERT_TRUE(Refresh(expression));
            {
                // The drawing's min/max summary of the live curve follows the samples a round computed anew.
                const std::vector<float>& live = CurveValues[target];
                const qor::TCurveSummaryLease lease = qor::CurveSummaryOf(live);
                const auto n = static_cast<int64_t>(live.size());
                const qor::TSampleExtent summarised = lease.extent(0, n);
                const qor::TSampleExtent scanned = qor::ScanSampleExtent(live.data(), 0, n);
                ASSERT_TRUE((summarised.empty() && scanned.empty()) ||
                            (summarised.Low == scanned.Low && summarised.High == scanned.High))
                    << "after " << taken << " samples";
            }
            ASSERT_EQ(CurveValues[target], Recorded(expression, taken)) << "after " << taken << " samples";
        }
        EXPECT_EQ(CurveTimes[target], CurveTimes[static_cast<size_t>(BufferOf(1, 1))]);
    }
}

// A new logical over a long live history takes it in slices, oldest first, one per read cycle here (the
// cycle's time is spent at once), while new samples keep coming. After every cycle the live curve holds
// the history up to some sample, with its stamps, and equals the recorded logical over the samples up to
// there; once it caught up, over every sample.
TEST_F(OnlineEvaluation, LiveAndRecordedAgreeAcrossASlicedHistory) {
    constexpr size_t kSlice = 97;
    qor::SetOnlineSlicing({kSlice, 0});
    constexpr size_t kHistory = 1500;
    constexpr size_t kPerCycle = 3;
    constexpr size_t kSamples = 1800;
    const TLiveChannels channels(kSamples);
    for (const char* expression : kLiveExpressions) {
        SCOPED_TRACE(expression);
        qor::ResetCurveModel();
        qor::LogicalVarSources.clear();
        target = BufferOf(9, 1);
        recordedTarget = BufferOf(9, 2);
        Append(channels, 0, kHistory);
        size_t taken = kHistory;
        int cycles = 0;
        int afterwards = 0;  // cycles after it caught up
        while (afterwards < 3) {
            ASSERT_LE(taken + kPerCycle, kSamples) << "never caught up";
            Append(channels, taken, kPerCycle);
            taken += kPerCycle;
            ++cycles;
            ASSERT_TRUE(Refresh(expression));
            const std::vector<double>& times = CurveTimes[target];
            const std::vector<double>& sourceTimes = CurveTimes[static_cast<size_t>(BufferOf(1, 1))];
            if (cycles == 1) {
                ASSERT_EQ(times.size(), kSlice);
                ASSERT_TRUE(qor::OnlineHistoryFilling(target));
            }
            ASSERT_TRUE(std::equal(times.begin(), times.end(), sourceTimes.begin()));
            ASSERT_EQ(CurveValues[target], Recorded(expression, times.size())) << "after " << cycles << " cycles";
            if (times.size() == taken) ++afterwards;
        }
        EXPECT_FALSE(qor::OnlineHistoryFilling(target));
    }
}

// The read cycle's time is shared: a logical whose history waits while the cycle is spent keeps all as it
// was, and those past their history never wait. Here every cycle is spent at once: one slice per cycle.
TEST_F(OnlineEvaluation, HistoriesWaitForTheirCycleInTurn) {
    qor::SetOnlineSlicing({100, 0});
    const int32_t second = BufferOf(9, 3);
    const int32_t third = BufferOf(9, 4);
    Append(1, Ramp(50));
    ASSERT_TRUE(Refresh("integral([1:1])"));  // a short history: one slice
    Append(1, Ramp(250, 1, 50));
    qor::BeginOnlineEvaluationCycle();
    EXPECT_TRUE(Evaluate("integral([1:1])"));        // past its history: never waits
    EXPECT_TRUE(Evaluate("abs([1:1])", second));     // the cycle's slice
    EXPECT_FALSE(Evaluate("abs([1:1])*2", third));   // waits
    EXPECT_EQ(CurveValues[target].size(), 300u);
    EXPECT_EQ(CurveValues[second].size(), 100u);
    EXPECT_TRUE(CurveValues[third].empty());
    for (int cycle = 0; cycle < 2; ++cycle) {
        qor::BeginOnlineEvaluationCycle();
        EXPECT_TRUE(Evaluate("abs([1:1])", second));
        EXPECT_FALSE(Evaluate("abs([1:1])*2", third));
    }
    EXPECT_EQ(CurveValues[second].size(), 300u);
    qor::BeginOnlineEvaluationCycle();
    EXPECT_FALSE(Evaluate("abs([1:1])", second));  // nothing new
    EXPECT_TRUE(Evaluate("abs([1:1])*2", third));
    EXPECT_EQ(CurveValues[third].size(), 100u);
    EXPECT_FLOAT_EQ(CurveValues[third][99], 198);

    // A curve emptied by others (put anew into an area) takes its history anew, in slices again.
    CurveValues[second].clear();
    CurveTimes[second].clear();
    ASSERT_TRUE(Refresh("abs([1:1])", 100000, 10, second));
    EXPECT_EQ(CurveValues[second].size(), 100u);
    EXPECT_DOUBLE_EQ(CurveTimes[second][0], kStartDay);
}

// The read cycle evaluates on its worker thread under the curve data lock while the GUI thread loads
// logical curves over recorded data: the two engines share nothing.
TEST_F(OnlineEvaluation, LiveAndRecordedEvaluationsRunOnTwoThreads) {
    Append(1, Ramp(401));
    CurveValues[static_cast<size_t>(BufferOf(2, 1))] = Ramp(300, 1, 100);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::atomic<int> appended{401};
    std::thread cycle([&] {
        while (!stop) {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            if (Refresh("abs([1:1])*2+integral([1:1])*0")) ++written;
            Append(1, {static_cast<float>(appended++)});
        }
    });
    for (int round = 0; round < 200; ++round) {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        qor::EvaluateLogicalOffline("abs([2:1])*2", recordedTarget, 0, 10);
        ASSERT_FLOAT_EQ(CurveValues[recordedTarget].back(), 2 * 399.0f);
    }
    while (written < 20) std::this_thread::yield();
    stop = true;
    cycle.join();
    const qor::TCurveDataLock lock = qor::LockCurveData();
    ASSERT_EQ(CurveValues[target].size(), static_cast<size_t>(appended - 1));
    EXPECT_FLOAT_EQ(CurveValues[target][0], 0);
    EXPECT_FLOAT_EQ(CurveValues[target].back(), 2.0f * static_cast<float>(appended - 2));
}

}  // namespace
}  // namespace qortest::formula
