/*
 * Runs formula expressions over whole channel buffers and checks what arrives in the target
 * buffer. The fixture declares the channels, Load and LoadTexts register a channel and fill its
 * buffer, and EvaluateLogicalOffline then writes numbers to CurveValues or texts to CurveStrings,
 * with the sample count in CurveBufferInfos. The reducing steps can also be called singly; they
 * pass the expression on as text, in which [ym:N] stands for an intermediate array. Buffers and
 * sources are global, so the fixture clears them before and after a test.
 */
#include <thread>

#include "datasources/CurveLoading.h"
#include "formula/FormulaEngine.h"
#include "formula/LogicalsTestSupport.h"
#include "formula/OfflineEvaluation.h"
#include "model/CurveModel.h"

namespace qortest::formula {
namespace {

using qor::CurveStrings;
using qor::CurveValues;

// Channels of connection 1 loaded into buffers of their own, as the curve loader leaves its sources.
class OfflineEvaluation : public LogicalsFolderTest {
protected:
    // Channel numbers count from 1: 2 to 7 and 10 hold texts, while 1, 8 and 9 are numeric. The
    // base set-up comes first, and the tear-down undoes the steps in reverse.
    void SetUp() override {
        LogicalsFolderTest::SetUp();
        qor::ResetCurveModel();
        qor::LogicalVarSources.clear();
        qor::TConnection connection = qor::testing_tables::makeConnection(
            1, {"s", "t0", "t1", "t2", "t3", "t4", "t5", "x", "y", "short"});
        for (int k = 2; k <= 7; ++k) connection.Channels[static_cast<size_t>(k)].IsString = 1;
        connection.Channels[10].IsString = 1;
        qor::testing_tables::setConnections({connection});
    }
    void TearDown() override {
        qor::LogicalVarSources.clear();
        qor::ResetCurveModel();
        LogicalsFolderTest::TearDown();
    }
    // The order matters: the source is registered before its buffer is looked up, and the buffer
    // is made to exist before it is indexed.
    static int32_t Load(int16_t channel, std::vector<float> values) {
        qor::AddLogicalVarSource("[1:" + std::to_string(channel) + "]", 1, channel, 5, 0);
        const int32_t buffer = qor::FindChannelBufferIndex(1, channel, 0);
        qor::EnsureCurveBufferIndex(buffer);
        CurveValues[static_cast<size_t>(buffer)] = std::move(values);
        return buffer;
    }
    static int32_t LoadTexts(int16_t channel, std::vector<std::string> texts) {
        qor::AddLogicalVarSource("[1:" + std::to_string(channel) + "]", 1, channel, 7, 0);
        const int32_t buffer = qor::FindChannelBufferIndex(1, channel, 0);
        qor::EnsureCurveBufferIndex(buffer);
        CurveStrings[static_cast<size_t>(buffer)] = std::move(texts);
        return buffer;
    }
};

TEST_F(OfflineEvaluation, StringSwitchPicksATextChannelPerSample) {
    Load(1, {2, 0, 5, 7, 1.5f});
    for (int16_t k = 2; k <= 7; ++k) {
        std::vector<std::string> texts;
        for (int i = 0; i < 5; ++i) texts.push_back("t" + std::to_string(k - 2) + "." + std::to_string(i));
        LoadTexts(k, texts);
    }
    qor::EnsureCurveBufferIndex(100);
    const std::string all = "nsw6string([1:1],[1:2],[1:3],[1:4],[1:5],[1:6],[1:7])";
    qor::EvaluateLogicalOffline(all, 100, 0, 10);
    // The selector samples are 2, 0, 5, 7 and 1.5. Sample 0 takes text channel t2, giving "t2.0",
    // and sample 2 takes t5. There is no t7, and 1.5 is no whole number, so both give an empty
    // text that still counts as a sample.
    EXPECT_EQ(CurveStrings[100], (std::vector<std::string>{"t2.0", "t0.1", "t5.2", "", ""}));
    EXPECT_EQ(qor::CurveBufferInfos[100].SampleCount, 5);

    // A text channel of another length, or a numeric channel in a text place, writes nothing.
    LoadTexts(10, {"a"});
    Load(8, {1, 2, 3, 4, 5});
    for (const char* wrong : {"nsw6string([1:1],[1:2],[1:3],[1:4],[1:5],[1:6],[1:10])",
                              "nsw6string([1:1],[1:2],[1:3],[1:8],[1:5],[1:6],[1:7])",
                              "nsw6string([1:2],[1:2],[1:3],[1:4],[1:5],[1:6],[1:7])"}) {
        qor::EnsureCurveBufferIndex(101);
        // Cleared in each round, so texts left by an earlier expression can't be mistaken for a
        // result. The third expression has a text channel as its selector, which is refused as
        // well.
        CurveStrings[101].clear();
        qor::EvaluateLogicalOffline(wrong, 101, 0, 10);
        EXPECT_TRUE(CurveStrings[101].empty()) << wrong;
    }
}

TEST_F(OfflineEvaluation, TargetGetsCountAndRangeOrStaysAsItWas) {
    Load(8, {3, -1, 7});
    qor::EnsureCurveBufferIndex(50);
    qor::EvaluateLogicalOffline("[1:8]", 50, 0, 10);
    EXPECT_EQ(CurveValues[50], (std::vector<float>{3, -1, 7}));
    EXPECT_EQ(qor::CurveBufferInfos[50].SampleCount, 3);
    EXPECT_DOUBLE_EQ(qor::CurveBufferInfos[50].DataMax, 7);
    EXPECT_DOUBLE_EQ(qor::CurveBufferInfos[50].DataMin, -1);
    // A constant, a failure and a channel that is not loaded leave the target as it was.
    for (const char* unchanged : {"2*(3+4)", "[1:8]*-[1:8]", "[1:9]+[1:8]", "max(,2)"}) {
        // The target still holds the samples of the first evaluation, so a partial write or a
        // cleared buffer would show here.
        qor::EvaluateLogicalOffline(unchanged, 50, 0, 10);
        EXPECT_EQ(CurveValues[50], (std::vector<float>{3, -1, 7})) << unchanged;
    }
    // The power binds tighter than the sign, so this is -(2^2) and not (-2)^2.
    EXPECT_EQ(qor::ReducePowerOffline("-2^2", 0), "-4.000000000");
    // Division by zero gives the text "0.0" and no error.
    EXPECT_EQ(qor::ReduceMulDivOffline("6/0", 0), "0.0");
    EXPECT_EQ(qor::ReduceAddSubOffline("1+", 0), "") << "an operation of no known kind";
    // A group of constants is folded to a number with nine decimals, while the product with a
    // channel is left for the later steps.
    EXPECT_EQ(qor::EvaluateFunctionsOffline("(1+2)*[1:8]", 0, 10), "3.000000000*[1:8]");
}

// The single steps, run one after the other, agree with the whole evaluation on signed groups.
TEST_F(OfflineEvaluation, StepsKeepSignedGroups) {
    Load(8, {1, 2, 3});
    qor::EnsureCurveBufferIndex(51);
    for (const char* expression : {"(1-3)^2*[1:8]", "[1:8]*(0-1)", "(2-5)*(1-2)+[1:8]"}) {
        qor::SetOfflineIntermediateCount(0);
        // The steps must run in order of precedence, each on the text the one before returned. For
        // (1-3)^2*[1:8] the group gives -2, the power 4 and the product 4, 8, 12.
        std::string text = qor::EvaluateFunctionsOffline(expression, 0, 10);
        text = qor::ReducePowerOffline(text, 0);
        text = qor::ReduceMulDivOffline(text, 0);
        text = qor::ReduceAddSubOffline(text, 0);
        ASSERT_TRUE(text.rfind("[ym:", 0) == 0) << expression << " -> " << text;
        // Cuts the number out of the reference: four characters in front and the closing bracket
        // behind, so "[ym:3]" gives 3. The array is copied here because the count is reset before
        // the whole evaluation runs.
        const std::vector<float> stepped =
            qor::OfflineIntermediate(std::stoi(text.substr(4, text.size() - 5)));
        qor::SetOfflineIntermediateCount(0);
        qor::EvaluateLogicalOffline(expression, 51, 0, 10);
        EXPECT_EQ(stepped, CurveValues[51]) << expression;
    }
    qor::SetOfflineIntermediateCount(0);
    // The folded -2 has to stay a signed group on its way to the next step; as bare text, "-2^2"
    // would give -4, as in the test above.
    const std::string squared = qor::ReducePowerOffline(qor::EvaluateFunctionsOffline("(1-3)^2", 0, 10), 0);
    EXPECT_EQ(qor::PlainFormulaText(squared), "4.000000000");
    EXPECT_EQ(qor::PlainFormulaText(qor::ReduceAddSubOffline("1-3", 0)), "-2.000000000");
}

// Evaluations on two threads keep their intermediates apart.
TEST_F(OfflineEvaluation, TwoThreads) {
    std::vector<float> a(20000);
    std::vector<float> b(20000);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<float>(i);
        b[i] = static_cast<float>(i % 7);
    }
    Load(8, a);
    Load(9, b);
    // Both targets are made before the threads start, so the test itself does not grow the shared
    // buffer tables while an evaluation runs.
    qor::EnsureCurveBufferIndex(60);
    qor::EnsureCurveBufferIndex(61);
    // Repeating the evaluation makes it likely that the two threads overlap, each with its own
    // target.
    auto run = [](const char* expression, int32_t target) {
        for (int k = 0; k < 50; ++k) qor::EvaluateLogicalOffline(expression, target, 0, 10);
    };
    std::thread first(run, "[1:8]*2+[1:9]", 60);
    std::thread second(run, "([1:9]-[1:8])*3", 61);
    first.join();
    second.join();
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact comparison is fine, as these whole numbers are small enough for a float to hold
        // exactly. At i = 10, a is 10 and b is 3, giving 23 here and -21 in the other buffer.
        ASSERT_EQ(CurveValues[60][i], a[i] * 2 + b[i]) << i;
        ASSERT_EQ(CurveValues[61][i], (b[i] - a[i]) * 3) << i;
    }
}

}  // namespace
}  // namespace qortest::formula
