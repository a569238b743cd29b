#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "formula/FormulaEngine.h"
#include "formula/NumpyOracle.h"
#include "formula/UnaryFunctions.h"

namespace {

using namespace qor;
using qortest::formula::HaveNumpy;
using qortest::formula::NumpyResult;
using Floats = std::vector<float>;

class LibraryTableSignals : public TSignalArrays {
public:
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const auto found = arrays.find(std::string(reference));
        if (found == arrays.end()) return false;
        data = found->second.data();
        length = found->second.size();
        return true;
    }
    std::map<std::string, Floats> arrays;
};

Floats Repeat(size_t n, float value) {
    return Floats(n, value);
}
Floats Concat(std::initializer_list<Floats> parts) {
    Floats all;
    for (const Floats& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Evaluates at 10 ms per sample; channels [1:1], [1:2], ... are set by the tests.
class FunctionLibrary : public ::testing::Test {
protected:
    std::string eval(const std::string& expression, double periodMs = 10) {
        try {
            return PlainFormulaText(engine.evaluate(expression, signals, periodMs));
        } catch (const FormulaError&) {
            return "error";
        }
    }
    // The samples of the expression's array result.
    Floats values(const std::string& expression, double periodMs = 10) {
        const std::string text = eval(expression, periodMs);
        const TOperand operand = engine.resolve(text);
        EXPECT_EQ(operand.Kind, TOperandKind::Intermediate) << expression << " gave " << text;
        if (operand.Kind != TOperandKind::Intermediate) return {};
        return Floats(operand.Data, operand.Data + operand.Length);
    }
    void set(int channel, Floats samples) {
        signals.arrays["[1:" + std::to_string(channel) + "]"] = std::move(samples);
    }
    TFormulaEngine engine;
    LibraryTableSignals signals;
    qortest::ScratchDir scratch;
};

TEST_F(FunctionLibrary, NumberResults) {
    const std::pair<const char*, const char*> cases[] = {
        {"sqr(2)", "4.000000000"},
        {"abs(-2.5)", "2.500000000"},
        {"sign(-3)", "-1.000000000"},
        {"round(0.5)", "0.000000000"},
        {"round(1.5)", "2.000000000"},
        {"round(2.5)", "2.000000000"},
        {"round(-2.5)", "-2.000000000"},
        {"trunc(-2.7)", "-2.000000000"},
        {"cbrt(-8)", "-2.000000000"},
        {"reciprocal(0.0001)", "0.0"},
        {"reciprocal(4)", "0.250000000"},
        {"sqrt(-1)", "0.0"},  // not finite
        {"integral(2)", "20.000000000"},
        {"degtograd(90)", "100.000000000"},
        {"cycletodeg(0.5)", "180.000000000"},
        {"thrill(5)", "5"},
        {"on(3)", "0.0"},
        {"delay(3)", "0.0"},
        {"dif(3)+1", "error"},  // no number form: the call disappears, "+1" is left
        {"mod(-7,3)", "-1.000000000"},
        {"mod(7,-3)", "1.000000000"},
        {"mod(7,0)", "0.0"},
        {"mod(7.9,3.9)", "1.000000000"},  // the divisor's text read as an integer: 3
        {"shl(1,32)", "4294967296.000000000"},
        {"shl(1,64)", "0.000000000"},
        {"shl(1,63)", "-9223372036854775808.000000000"},
        {"shl(1,130)", "4.000000000"},  // counts from 128 shift by their low five bits
        {"shr(-9,1)", "-4.000000000"},
        {"shr(256,4)", "16.000000000"},
        {"intpower(2,-2)", "0.250000000"},
        {"intpower(1,2147483647)", "1.000000000"},  // square-and-multiply: no hang
        {"power(2,0.5)", "1.414213562"},
        {"power(-8,0.5)", "0.0"},
        {"power(0,3)", "0.000000000"},
        {"logn(2,8)", "3.000000000"},
        {"gt(3,2)", "1.000000000"},
        {"lt(3,2)", "0.000000000"},
        {"max(0.1,0)", "0.100000001"},  // numbers are held in single precision
        {"rif(1,7)", "7.000000000"},
        {"and(1,0)", "0.000000000"},
        {"or(1,0)", "1.000000000"},
        {"bit(262144,18)", "1.000000000"},
        {"bit(262144,32)+1", "error"},
        {"getdecimaldigit(12345,2)+1", "error"},
        {"span(5,3)", "5.000000000"},
        {"passnocalc(5,3)", "5.000000000"},
        {"rsa(1,0)", "0.000000000"},
        {"limit(5,10,0)", "0.000000000"},  // three numbers: bounds not sorted
        {"limit(5,0,10)", "5.000000000"},
        {"hold(4,3,3)", "4.000000000"},
        {"hold(4,3,4)", "0.0"},
        {"timer(1,2,3)+1", "error"},
        {"max(,2)+1", "error"},
        {"power(3)", "1.000000000"},  // the missing second argument is 0
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(eval(expression), expected) << expression;
}

// Element-wise functions against numpy in double precision, stored as float32.
TEST_F(FunctionLibrary, ElementWiseEqualNumpy) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-3, 3);
    Floats a(257);
    Floats b(257);
    for (float& v : a) v = value(random);
    for (float& v : b) v = value(random);
    a[3] = 0;
    b[3] = 0;
    a[4] = b[4];
    set(1, a);
    set(2, b);
    const std::pair<const char*, const char*> cases[] = {
        {"abs([1:1])", "np.abs(a)"},
        {"sqr([1:1])", "A*A"},
        {"sqrt([1:1])", "np.sqrt(A)"},
        {"cube([1:1])", "A*A*A"},
        {"exp([1:1])", "np.exp(A)"},
        {"ln([1:1])", "np.log(A)"},
        {"log10([1:1])", "np.log10(A)"},
        {"sin([1:1])", "np.sin(A)"},
        {"cot([1:1])", "1/np.tan(A)"},
        {"arcsin([1:1])", "np.arcsin(A)"},
        {"arccos([1:1])", "np.arccos(A)"},
        {"arccot([1:1])", "np.where(A == 0, np.pi/2, np.arctan(1/A))"},
        {"sign([1:1])", "np.sign(A)"},
        {"round([1:1]*4)", "np.round(a*f(4))"},
        {"radtodeg([1:1])", "np.degrees(A)"},
        {"gradtocycle([1:1])", "A/400"},
        {"max([1:1],[1:2])", "np.maximum(a,b)"},
        {"min([1:1],0.5)", "np.minimum(a,f(0.5))"},
        {"power([1:1],[1:2])", "np.where(B == 0, 1, np.power(A,B))"},
        {"power(2,[1:2])", "np.power(2.0,B)"},
        {"intpower([1:1],3)", "A**3"},
        {"logn(2,[1:2])", "np.log2(B)"},
        // A divisor of 0 leaves the sample (0 in a new row).
        {"mod([1:1]*10,[1:2]*3)",
         "np.where(np.trunc(b*f(3)) == 0, 0, np.fmod(np.trunc(a*f(10)), np.trunc(b*f(3))))"},
        {"le([1:1],[1:2])", "a <= b"},
        {"ne([1:1],[1:2])", "a != b"},
        {"and([1:1],[1:2])", "(a > 0) & (b > 0)"},
        {"rif([1:1],[1:2])", "np.where(a > 0, b, 0)"},
    };
    // One numpy run for all cases: their results one after the other.
    Floats ours;
    std::string oracles = "np.concatenate([";
    for (const auto& [expression, oracle] : cases) {
        const Floats result = values(expression);
        EXPECT_EQ(result.size(), a.size()) << expression;
        ours.insert(ours.end(), result.begin(), result.end());
        oracles += std::string("np.asarray((lambda A, B: ") + oracle +
                   ")(a.astype('f8'), b.astype('f8')), dtype=np.float32).reshape(-1),";
    }
    const Floats expected = NumpyResult(scratch, {a, b}, oracles + "])");
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        const char* expression = cases[i / a.size()].first;
        if (std::isnan(expected[i]) || std::isinf(expected[i])) {
            EXPECT_TRUE(std::isnan(ours[i]) || ours[i] == expected[i])
                << expression << " at " << i % a.size();
            continue;
        }
        EXPECT_NEAR(ours[i], expected[i], 2e-7 * std::max(1.0f, std::fabs(expected[i])))
            << expression << " at " << i % a.size();
    }
}

TEST_F(FunctionLibrary, SampleToSampleFunctions) {
    set(1, Repeat(5, 1));
    EXPECT_EQ(values("integral([1:1])"), (Floats{0, 10, 20, 30, 40}));
    set(2, {0, 10, 30, 30});
    EXPECT_EQ(values("dif([1:2])"), (Floats{1, 2, 0, 0}));  // the last sample is not written
    set(3, {0, 1, 0, 0, 0, 2, 0, 0});
    EXPECT_EQ(values("risingedgeinterval([1:3])"), (Floats{0, 0, 0, 0, 40, 40, 40, 0}));
    set(4, {1, 5, 3, 4, 2, 2});
    EXPECT_EQ(values("maxpeak([1:4])"), (Floats{0, 5, 5, 4, 4, 0}));
    set(5, {0.0001f, 0.00011f, -2});
    EXPECT_EQ(values("reciprocal([1:5])"),
              (Floats{0, static_cast<float>(1 / static_cast<double>(0.00011f)), -0.5f}));
    // trunc goes through a 64-bit integer, as every conversion to one: beyond its range, an infinity or
    // NaN gives -2^63.
    set(6, {1e30f, -2.5f, 2.5f});
    constexpr float kIndefinite = -9223372036854775808.0f;
    EXPECT_EQ(values("trunc([1:6])"), (Floats{kIndefinite, -2, 2}));
    set(9, {-1e19f, INFINITY, std::nanf(""), 9.2e18f});
    EXPECT_EQ(values("trunc([1:9])"), (Floats{kIndefinite, kIndefinite, kIndefinite, 9.2e18f}));
    EXPECT_EQ(values("sin([1:6]*[1:6])")[0], 0.0f);  // 1e60 overflows float: sine of infinity
    // No samples: the intermediate and nothing else; one sample.
    set(7, {});
    for (const char* name : {"integral", "dif", "thrillai", "on", "delay", "thrill"})
        EXPECT_TRUE(values(std::string(name) + "([1:7])").empty()) << name;
    set(8, {7});
    for (const auto& [name, expected] : std::initializer_list<std::pair<const char*, float>>{{"dif", 0},
                                                                                             {"maxpeak", 0},
                                                                                             {"integral", 0},
                                                                                             {"thrill", 7},
                                                                                             {"thrillai", 7},
                                                                                             {"on", 1},
                                                                                             {"delay", 7}})
        EXPECT_EQ(values(std::string(name) + "([1:8])"), Floats{expected}) << name;
}

TEST_F(FunctionLibrary, RandomFollowsTheGenerator) {
    set(1, {10, 1000, 0, -5, 7});
    SeedFormulaRandom(12345);
    const Floats ours = values("random([1:1])");
    // The generator s := s * 134775813 + 1 (mod 2^32), value = (s * n) >> 32; no draw for n < 1.
    uint32_t s = 12345;
    Floats expected;
    for (const float n : signals.arrays["[1:1]"]) {
        if (n < 1) {
            expected.push_back(0);
            continue;
        }
        s = s * 134775813u + 1u;
        expected.push_back(static_cast<float>((static_cast<uint64_t>(s) * static_cast<uint32_t>(n)) >> 32));
    }
    EXPECT_EQ(ours, expected);
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_LT(ours[i], std::max(1.0f, signals.arrays["[1:1]"][i]));
}

TEST_F(FunctionLibrary, ConditioningFunctions) {
    set(1, {0, 0, 1, 1, 1, 0, 0});
    EXPECT_EQ(values("thrill([1:1])"), Repeat(7, 0));
    // A low gap of 299 samples between long high stretches is filled; one of 300 stays.
    for (const size_t gap : {299u, 300u}) {
        set(2, Concat({Repeat(40, 1), Repeat(gap, 0), Repeat(40, 1)}));
        const Floats y = values("thrill([1:2])");
        EXPECT_EQ(y[40 + gap / 2], gap < 300 ? 1.0f : 0.0f) << gap;
    }
    // "on": 100 equal samples between changes keep 1; 101 read 0 up to the next change.
    for (const size_t stretch : {100u, 101u}) {
        set(3, Concat({{5}, Repeat(stretch, 1), {2, 3}}));
        const Floats y = values("on([1:3])");
        const float expected = stretch == 100 ? 1.0f : 0.0f;
        EXPECT_EQ(y[1], expected) << stretch;
        EXPECT_EQ(y[stretch + 1], expected) << stretch;  // the sample of the next change
        EXPECT_EQ(y[stretch + 2], 1.0f) << stretch;
    }
    // "delay": a rise after two zeros is delayed by 301 samples; one between samples 0 and 1 is not.
    set(4, Concat({{0, 0}, Repeat(400, 1)}));
    EXPECT_EQ(values("delay([1:4])"), Concat({Repeat(303, 0), Repeat(99, 1)}));
    set(5, Concat({{0}, Repeat(10, 1)}));
    EXPECT_EQ(values("delay([1:5])"), signals.arrays["[1:5]"]);
    // "thrillai": a plateau of fewer than 100 samples takes the last long plateau's value.
    set(6, Concat({Repeat(100, 3), Repeat(5, 7), Repeat(100, 4)}));
    EXPECT_EQ(values("thrillai([1:6])"), Concat({Repeat(106, 3), Repeat(99, 4)}));
}

TEST_F(FunctionLibrary, IntegerAndBitFunctionsOnArrays) {
    set(1, {7, -7, 9});
    EXPECT_EQ(values("mod([1:1],0)"), Repeat(3, 0));
    EXPECT_EQ(values("mod([1:1],3)"), (Floats{1, -1, 0}));
    // A divisor of -1 with the most negative integer value (NaN) gives 0, no trap.
    set(2, {std::nanf(""), 5, -9});
    EXPECT_EQ(values("mod([1:2],[1:2]*0-1)"), (Floats{0, 0, 0}));
    EXPECT_EQ(values("shr([1:2],1)"), (Floats{-4611686018427387904.0f, 2, -4}));
    set(3, {4, 262144, 2.6f});
    EXPECT_EQ(values("bit([1:3],18)"), (Floats{0, 1, 0}));
    EXPECT_EQ(values("bit([1:3],0)"), (Floats{0, 0, 1}));      // a signal sample is rounded: 3
    EXPECT_EQ(values("bit([1:3]*1,0)"), (Floats{0, 0, 0}));    // an intermediate adds 0.1, truncates: 2
    EXPECT_EQ(values("bit([1:3],[1:3])"), (Floats{0, 0, 0}));  // no code for two arrays
    set(4, {12345, -12345, 99.9f});
    EXPECT_EQ(values("getdecimaldigit([1:4],2)"), (Floats{3, -3, 0}));
    EXPECT_EQ(values("getdecimaldigit([1:4],19)"), (Floats{0, 0, 0}));
    EXPECT_EQ(values("getdecimaldigit([1:4],31)"), (Floats{0, 0, 0}));
    EXPECT_EQ(eval("getdecimaldigit([1:4],[1:4])"), "[ym:1]");
    // Lengths: two arrays give the shorter, one array its own.
    set(5, Repeat(1000, 1));
    set(6, Repeat(800, 2));
    EXPECT_EQ(values("max([1:5],[1:6])").size(), 800u);
    EXPECT_EQ(values("max([1:5],5)").size(), 1000u);
    EXPECT_EQ(values("power([1:6])"), Repeat(800, 1));
}

TEST_F(FunctionLibrary, SignalFunctions) {
    const Floats a{1, 2, 3, 4, 5};
    set(1, a);
    EXPECT_EQ(values("span([1:1],20)"), (Floats{0, 0, 1, 2, 3}));
    EXPECT_EQ(values("span([1:1],-20)"), (Floats{3, 4, 5, 0, 0}));
    EXPECT_EQ(values("span([1:1],15)"), (Floats{0, 1, 2, 3, 4}));
    EXPECT_EQ(values("span(5,[1:1])"), Repeat(5, 5));
    EXPECT_EQ(values("span([1:1],1e30)"), Repeat(5, 0));  // a huge delay: no source sample
    set(2, {0, 10, 0, -10, 20});
    EXPECT_EQ(values("span([1:1],[1:2])"), (Floats{1, 1, 3, 5, 3}));

    set(3, {0, 1, 1, 2, 2, 3});
    set(4, {1, 1, -1, -1, 1, 1});
    EXPECT_EQ(values("passnocalc([1:3],[1:4])"), (Floats{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(values("passnocalc([1:3],2)"), signals.arrays["[1:3]"]);

    set(5, {0, 1, 1, 0, 0, 0});
    set(6, {0, 0, 1, 1, 0, 0});
    EXPECT_EQ(values("rsa([1:5],[1:6])"), (Floats{0, 1, 1, 1, 0, 0}));
    // Each call starts from 0.
    EXPECT_EQ(values("rsa([1:5],[1:6])+rsa([1:5],1)"), (Floats{0, 2, 2, 2, 1, 1}));

    set(7, {0, 10, 20, 30});
    EXPECT_EQ(values("difa([1:7],1)"), (Floats{0, 1, 1, 0}));
    EXPECT_EQ(values("difa([1:7],0)"), Repeat(4, 0));
    EXPECT_EQ(values("difa([1:7],2)"), Repeat(4, 0));
    EXPECT_EQ(values("difa([1:7],[1:7])"), Repeat(4, 0));

    set(8, {9});
    EXPECT_EQ(values("filter([1:8],100)"), Floats{9});
}

TEST_F(FunctionLibrary, FilterEqualsScipyLfilter) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    Floats step(50, 1);
    step[0] = 0;
    set(1, step);
    const Floats ours = values("filter([1:1],100)");
    EXPECT_NEAR(ours[1], 0.1f, 1e-7f);
    EXPECT_NEAR(ours[2], 0.19f, 1e-7f);
    EXPECT_NEAR(ours[3], 0.271f, 1e-7f);
    const Floats expected = NumpyResult(scratch, {step},
                                        "__import__('scipy.signal', fromlist=['lfilter']).lfilter([0.1], [1, "
                                        "-0.9], a.astype('f8'), zi=[0.9*a[0]])[0]");
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_NEAR(ours[i], expected[i], 1e-6f) << i;
}

TEST_F(FunctionLibrary, BoundsTimersAndCounters) {
    set(1, {-5, 3, 12});
    set(2, {0, 0, 20});
    EXPECT_EQ(values("limit([1:1],10,0)"), (Floats{0, 3, 10}));
    EXPECT_EQ(values("limit([1:1],[1:2],10)"), (Floats{0, 3, 10}));
    // lo 20 > hi 10: a value not above hi gives lo.
    EXPECT_EQ(values("limit(4,[1:2],10)"), (Floats{4, 4, 20}));
    EXPECT_EQ(values("hold([1:1],3,3)"), signals.arrays["[1:1]"]);
    EXPECT_EQ(values("hold([1:1],3,4)"), Repeat(3, 0));
    EXPECT_EQ(values("hold([1:1],[1:2],0)"), (Floats{-5, 3, 0}));
    set(3, {200, 100});
    EXPECT_EQ(values("convert([1:3],360,180)"), (Floats{-160, 100}));
    set(4, {5, 5, 5, 20, 5});
    EXPECT_EQ(values("timer([1:4],0,10)"), (Floats{0, 10, 20, 0, 10}));
    set(5, {20, 5, 5, 20, 5});
    EXPECT_EQ(values("counter([1:5],0,10)"), (Floats{0, 1, 1, 1, 2}));
    // Combinations: one of another function hands out an untouched row; none of the table writes nothing.
    EXPECT_EQ(eval("timer([1:4],[1:5],3)"), "[ym:1]");
    EXPECT_EQ(values("timer([1:4],[1:5],3)"), Repeat(5, 0));
    EXPECT_EQ(eval("limit([1:4],[1:5]*1,[1:5]*1)+1"), "error");
    EXPECT_EQ(eval("limit([1:4]*1,[1:5]*1,5)"), "[ym:3]");
}

TEST_F(FunctionLibrary, LatchesSelectorsAndSampleAndDelay) {
    // rsb with lim 100 ms at 10 ms: a set lasting 20 samples outputs 1 for the first 10.
    set(1, Concat({Repeat(20, 1), Repeat(5, 0)}));
    set(2, Repeat(25, 0));
    EXPECT_EQ(values("rsb([1:1],[1:2],100)"), Concat({Repeat(10, 1), Repeat(15, 0)}));
    set(3, {1, 0, 0, 0});
    set(4, {0, 2, 0, 0});
    set(5, {0, 0, 3, 0});
    EXPECT_EQ(values("sn([1:3],[1:4],[1:5])"), (Floats{1, 2, 3, 0}));
    // spana: h = 5 gives a delay of 450, raised to 1000; the captured value is held afterwards.
    set(6, Concat({{0, 1}, Repeat(1198, 1)}));
    set(7, Repeat(1200, 42));
    set(8, Repeat(1200, 5));
    const Floats y = values("spana([1:6],[1:7],[1:8]*1)");
    EXPECT_EQ(y[999], 0);
    EXPECT_EQ(y[1000], 42);
    EXPECT_EQ(y[1199], 42);
}

// The backward search from each rise, as the plain walk does it (reference for random data).
Floats CastOnByWalk(const Floats& x, const Floats& g, double limit, double periodMs) {
    const auto n = static_cast<int64_t>(std::min(x.size(), g.size()));
    Floats y(static_cast<size_t>(n), 1);
    for (int64_t u = n - 1; u >= 1; --u) {
        if (!(x[u] > 0.5f && x[u - 1] < 0.5f)) continue;
        double acc = 0;
        for (int64_t i = u; i >= 0; --i) {
            acc += static_cast<double>(g[i]) * periodMs / 1000;
            if (acc >= limit) {
                for (int64_t j = i; j <= std::min(i + 9, n - 1); ++j) y[j] = 0;
                break;
            }
        }
    }
    return y;
}

TEST_F(FunctionLibrary, CastTrackers) {
    // 1000 units/s at 10 ms is 10 per sample: 100 is reached 9 samples before the rise at 50.
    Floats x(80, 0);
    for (size_t i = 50; i < 80; ++i) x[i] = 1;
    set(1, x);
    set(2, Repeat(80, 1000));
    const Floats y = values("castoncalc([1:1],[1:2],100)");
    for (size_t i = 0; i < y.size(); ++i) EXPECT_EQ(y[i], i >= 41 && i <= 50 ? 0.0f : 1.0f) << i;
    // castidcalc: the identifier at the rise from 4 samples after the mark on, carried forward.
    set(3, Repeat(80, 7));
    const Floats id = values("castidcalc([1:1],[1:2],100,[1:3])");
    for (size_t i = 0; i < id.size(); ++i) EXPECT_EQ(id[i], i >= 45 ? 7.0f : 0.0f) << i;
    EXPECT_EQ(eval("castidcalc([1:1],[1:2],100,5)+1"), "error");

    // Random speeds of both signs and many rises against the plain walk.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> speed(-200, 1000);
    Floats trigger(5000);
    Floats g(5000);
    for (size_t i = 0; i < g.size(); ++i) {
        trigger[i] = (random() % 7 == 0) ? 1.0f : 0.0f;
        g[i] = speed(random);
    }
    set(4, trigger);
    set(5, g);
    for (const double limit : {50.0, 400.0, 1e9, -3.0})
        EXPECT_EQ(values("castoncalc([1:4],[1:5]," + std::to_string(limit) + ")"),
                  CastOnByWalk(trigger, g, limit, 10))
            << limit;
    g[2500] = std::nanf("");  // step by step from here on, as the plain walk
    set(5, g);
    EXPECT_EQ(values("castoncalc([1:4],[1:5],400)"), CastOnByWalk(trigger, g, 400, 10));
}

}  // namespace
