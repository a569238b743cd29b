#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "formula/FormulaEngine.h"
#include "formula/NumpyOracle.h"

namespace {

using namespace qor;
using qortest::formula::HaveNumpy;
using qortest::formula::NumpyResult;

// Channel arrays by reference text.
class EngineTableSignals : public TSignalArrays {
public:
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const auto found = arrays.find(std::string(reference));
        if (found == arrays.end()) return false;
        data = found->second.data();
        length = found->second.size();
        return true;
    }
    std::map<std::string, std::vector<float>> arrays;
};

std::vector<float> Ramp(size_t n, float start, float step) {
    std::vector<float> values(n);
    for (size_t i = 0; i < n; ++i) values[i] = start + step * static_cast<float>(i);
    return values;
}

class FormulaEngineTest : public ::testing::Test {
protected:
    // The final text with signed numbers written with "-", or "error" when the evaluation failed.
    std::string eval(const std::string& expression) {
        try {
            return PlainFormulaText(engine.evaluate(expression, signals, 10));
        } catch (const FormulaError&) {
            return "error";
        }
    }
    std::vector<float> row(const std::string& text) {
        const TOperand operand = engine.resolve(text);
        EXPECT_EQ(operand.Kind, TOperandKind::Intermediate) << text;
        return std::vector<float>(operand.Data, operand.Data + operand.Length);
    }
    TFormulaEngine engine;
    EngineTableSignals signals;
};

TEST_F(FormulaEngineTest, NumberTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"2^3", "8.000000000"},
        {"-2^2", "-4.000000000"},    // the sign stands outside the power
        {"(1-3)^2", "4.000000000"},  // a group's result is one signed operand
        {"6/0", "0.0"},
        {"6/0.0001", "0.0"},
        {"6/0.5", "12.000000000"},
        {"5+2", "7.000000000"},
        {"1-3", "-2.000000000"},
        {"-5", "-5.000000000"},
        {"2-5+1", "-2.000000000"},  // the chain goes on after a negative step
        {"2*(3+4)", "14.000000000"},
        {"(2-3)*(4-6)", "2.000000000"},
        {"1-(0-2)", "3.000000000"},
        {"pi*2", "6.283185482"},  // pi read in single precision
        {"0.1+0.2", "0.300000004"},
        {"2*3-4/8+1", "6.500000000"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(FormulaEngineTest, FailuresEndWithAnError) {
    signals.arrays["[1:1]"] = Ramp(10, 1, 1);
    for (const char* expression : {"foo([1:1])", "fooabs([1:1])", "2^3^2", "2*-[1:1]", "[1:1]*", "[1:9]+1",
                                   "(1+2", "nsw6string([1:1])+1", "[ym:3]+1", "1--2"})
        EXPECT_EQ(eval(expression), "error") << expression;
}

TEST_F(FormulaEngineTest, SignedNumbersAreCarriedThroughTheChain) {
    signals.arrays["[1:1]"] = {1, 2, 3};
    EXPECT_EQ(eval("1+2+[1:1]"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(eval("[1:1]*(0-1)"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(eval("-[1:1]"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{-1, -2, -3}));
    EXPECT_EQ(eval("[1:1]+-3"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{-2, -1, 0}));
}

TEST_F(FormulaEngineTest, ArraysCombineByIndexOverTheShortest) {
    signals.arrays["[1:3]"] = Ramp(100, 1, 0.5f);
    signals.arrays["[1:4]"] = Ramp(80, -3, 0.25f);
    EXPECT_EQ(eval("[1:3]*[1:4]"), "[ym:1]");
    const std::vector<float> product = row("[ym:1]");
    ASSERT_EQ(product.size(), 80u);
    for (size_t i = 0; i < 80; ++i)
        EXPECT_EQ(product[i], signals.arrays["[1:3]"][i] * signals.arrays["[1:4]"][i]);

    // Two steps, the second in place: one intermediate.
    EXPECT_EQ(eval("[1:3]*2*[1:4]"), "[ym:1]");
    EXPECT_EQ(engine.intermediateCount(), 1);
    EXPECT_EQ(row("[ym:1]").size(), 80u);
}

TEST_F(FormulaEngineTest, IntermediatesHoldOnlyThisEvaluationsSamples) {
    signals.arrays["[1:1]"] = Ramp(1000, 1, 1);
    signals.arrays["[1:2]"] = Ramp(900, 1, 1);
    signals.arrays["[1:3]"] = Ramp(800, 1, 1);
    signals.arrays["[1:5]"] = Ramp(500, 7, 0);
    EXPECT_EQ(eval("[1:1]*2"), "[ym:1]");
    // A later, shorter evaluation in the same row: nothing of the first one is left in its result.
    EXPECT_EQ(eval("[1:5]*1"), "[ym:1]");
    const std::vector<float> reused = row("[ym:1]");
    EXPECT_EQ(reused, std::vector<float>(500, 7));
    // A chain over unequal lengths ends at the shortest operand, not with a tail of an earlier step.
    EXPECT_EQ(eval("[1:1]+[1:2]-[1:3]"), "[ym:1]");
    const std::vector<float> chain = row("[ym:1]");
    ASSERT_EQ(chain.size(), 800u);
    EXPECT_EQ(chain[799], 800.0f);
}

TEST_F(FormulaEngineTest, SmallDivisorsSkipTheSample) {
    signals.arrays["[1:1]"] = {10, 10, 10};
    signals.arrays["[1:3]"] = {2, 0.00005f, -4};
    // A new row: the skipped sample is 0.
    EXPECT_EQ(eval("[1:1]/[1:3]"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{5, 0, -2.5f}));
    // In place: the skipped sample keeps the intermediate's own value.
    EXPECT_EQ(eval("[1:1]*3/[1:3]"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{15, 30, -7.5f}));
}

TEST_F(FormulaEngineTest, FunctionTableDispatch) {
    signals.arrays["[1:1]"] = {1, 2};
    // a2v has no computation here: an empty intermediate of the argument's length.
    EXPECT_EQ(eval("a2v([1:1]*5)"), "[ym:2]");
    EXPECT_EQ(row("[ym:2]"), (std::vector<float>{0, 0}));
    EXPECT_EQ(FindFormulaFunction("nosuchfunction"), nullptr);
    EXPECT_EQ(eval("reciprocal(-4)"), "-0.250000000");
    EXPECT_EQ(eval("2*reciprocal([1:1])+1"), "[ym:1]");
    EXPECT_EQ(row("[ym:1]"), (std::vector<float>{3, 2}));
}

TEST_F(FormulaEngineTest, AbsInsideAChainGivesEverySampleOfASeparatePass) {
    // Longer than one block of the pending chain, with a NaN and both zeros: abs of a channel, of a chain
    // still pending, of itself, written into in place by the steps after it, and read by a function.
    constexpr size_t kLength = 5003;
    std::vector<float> a = Ramp(kLength, -2500, 1);
    std::vector<float> b = Ramp(kLength + 7, 40, -0.25f);
    a[3000] = NAN;
    a[17] = -0.0f;
    signals.arrays["[1:1]"] = a;
    signals.arrays["[1:2]"] = b;
    struct TCase {
        const char* expression;
        float (*sample)(float a, float b);
    };
    const TCase cases[] = {
        {"abs([1:1])", [](float x, float) { return std::fabs(x); }},
        {"[1:2]+[1:2]*2-abs([1:1])", [](float x, float y) { return y + y * 2 - std::fabs(x); }},
        {"abs([1:1]-[1:2]*3)*2", [](float x, float y) { return std::fabs(x - y * 3) * 2; }},
        {"abs(abs([1:1])-1000)", [](float x, float) { return std::fabs(std::fabs(x) - 1000); }},
        {"abs([1:1])*2+[1:2]", [](float x, float y) { return std::fabs(x) * 2 + y; }},
        {"sqrt(abs([1:1])+1)*4", [](float x, float) { return std::sqrt(std::fabs(x) + 1) * 4; }},
    };
    for (const TCase& c : cases) {
        const std::string result = eval(c.expression);
        ASSERT_NE(result, "error") << c.expression;
        const std::vector<float> got = row(result);
        ASSERT_EQ(got.size(), kLength) << c.expression;
        for (size_t i = 0; i < kLength; ++i) {
            const float expected = c.sample(a[i], b[i]);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got[i])) << c.expression << " at " << i;
            else
                ASSERT_EQ(got[i], expected) << c.expression << " at " << i;
        }
    }
    EXPECT_EQ(eval("abs(0-4.5)"), "4.500000000");
}

// The last operations run block by block straight into a caller's array give, sample for sample (bit for
// bit, NaN and infinities included), what running them into the engine's rows and copying gives: for rows
// born in the chain, rows a function wrote and the chain then changes in place, divisions that keep a sample,
// operands of other lengths, any part of the result and an array that holds samples already.
TEST_F(FormulaEngineTest, TheLastOperationsWrittenIntoAnArrayGiveTheRowsSamples) {
    constexpr size_t kLength = 1500;  // some blocks and a part of one
    std::vector<float> a = Ramp(kLength, -700, 0.93f);
    std::vector<float> b = Ramp(kLength + 40, 3, -0.0041f);
    std::vector<float> c = Ramp(kLength - 9, -1, 0.37f);
    for (const size_t at : {5u, 600u, 1499u}) a[at] = NAN;
    a[7] = INFINITY;
    a[8] = -INFINITY;
    b[9] = 0;
    b[10] = -0.0f;
    b[11] = 5e-5f;  // below the smallest divisor
    c[12] = INFINITY;
    signals.arrays = {{"[1:1]", a}, {"[1:2]", b}, {"[1:3]", c}};
    const char* const expressions[] = {
            "[1:1]+[1:2]*2-abs([1:3])",
            "[1:1]/[1:2]",
            "[1:3]/([1:2]-[1:2])",
            "[1:1]/([1:2]*[1:3])*3",
            "sin([1:1])+[1:2]",
            "[1:2]*cos([1:1])/[1:2]",
            "abs([1:3])",
            "2-[1:1]^2",
            "-[1:1]+3",
            "([1:1]+1)*([1:2]-1)/([1:3]+0.5)-abs(abs([1:2])-2)",
            // an abs read by the operation that writes it in place (a division keeps its value where it
            // cannot divide), twice by one operation, and over a row of the chain
            "abs([1:3])/[1:2]",
            "[1:2]/abs([1:3])",
            "abs([1:3])*2+[1:1]",
            "abs([1:3])*abs([1:1])-abs([1:2])",
            "abs([1:1]*2)-[1:2]*abs([1:3]-1)",
    };
    struct TPart {
        size_t from;
        size_t to;  // 0: the whole result
    };
    const TPart parts[] = {{0, 0}, {0, 1}, {513, 1200}, {700, 700}, {1030, 0}};
    const auto bits = [](const std::vector<float>& samples) {
        std::vector<uint32_t> words(samples.size());
        std::memcpy(words.data(), samples.data(), samples.size() * sizeof(float));
        return words;
    };
    for (const char* expression : expressions) {
        for (const TPart& part : parts) {
            SCOPED_TRACE(std::string(expression) + " from " + std::to_string(part.from));
            const std::vector<float> whole = row(engine.evaluate(expression, signals, 10));
            const size_t to = part.to == 0 ? whole.size() : part.to;
            std::vector<float> expected = {1, 2, 3};
            expected.insert(expected.end(), whole.begin() + static_cast<ptrdiff_t>(part.from),
                            whole.begin() + static_cast<ptrdiff_t>(to));

            const TOperand result = engine.resolve(engine.evaluate(expression, signals, 10, false));
            std::vector<float> out = {1, 2, 3};
            ASSERT_TRUE(engine.finishInto(result.Row, part.from, to, out));
            EXPECT_EQ(bits(out), bits(expected));
        }
    }
    // Fewer samples than asked for, or an operand in the array's own memory: nothing runs, nothing is written.
    const TOperand result = engine.resolve(engine.evaluate("[1:1]*2", signals, 10, false));
    std::vector<float> out;
    EXPECT_FALSE(engine.finishInto(result.Row, 0, kLength + 1, out));
    EXPECT_FALSE(engine.finishInto(result.Row, 0, kLength, signals.arrays["[1:1]"]));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(signals.arrays["[1:1]"].size(), kLength);
    engine.finish();
    EXPECT_EQ(row("[ym:1]")[1], a[1] * 2);
}

TEST_F(FormulaEngineTest, EqualsNumpyFloat32) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-50, 50);
    std::vector<std::vector<float>> arrays(3);
    const size_t lengths[] = {5000, 4800, 4800};
    for (size_t k = 0; k < 3; ++k) {
        for (size_t i = 0; i < lengths[k]; ++i) arrays[k].push_back(value(random));
        signals.arrays["[1:" + std::to_string(k + 1) + "]"] = arrays[k];
    }
    arrays[2][10] = 0.00001f;  // a divisor too small
    signals.arrays["[1:3]"] = arrays[2];
    qortest::ScratchDir dir;
    struct Case {
        const char* expression;
        const char* result;
        const char* python;
    };
    const Case cases[] = {
        {"[1:1]+[1:2]*2-[1:3]", "[ym:1]", "a+b*f(2)-c"},
        {"([1:1]-[1:2])*(0-1)/4", "[ym:1]", "(a-b)*f(-1)/f(4)"},
        {"-[1:2]+3-[1:1]*[1:1]", "[ym:2]", "f(0)-b+f(3)-a*a"},
        {"[1:1]/[1:3]", "[ym:1]",
         "np.where(np.abs(c)>f(1e-4), a/np.where(np.abs(c)>f(1e-4), c, f(1)), f(0))"},
        {"2/[1:3]*[1:2]", "[ym:1]",
         "np.where(np.abs(c)>f(1e-4), f(2)/np.where(np.abs(c)>f(1e-4), c, f(1)), f(0))*b"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(eval(c.expression), c.result) << c.expression;
        EXPECT_EQ(row(c.result), NumpyResult(dir, arrays, c.python)) << c.expression;
    }
    // Powers: the platform's pow in extended precision may round one unit off float32's powf.
    ASSERT_EQ(eval("[1:2]^3"), "[ym:1]");
    const std::vector<float> powers = row("[ym:1]");
    const std::vector<float> expected = NumpyResult(dir, arrays, "np.power(b, f(3))");
    ASSERT_EQ(powers.size(), expected.size());
    for (size_t i = 0; i < powers.size(); ++i)
        EXPECT_NEAR(powers[i], expected[i], std::fabs(expected[i]) * 2.5e-7f) << i;
}

}  // namespace
