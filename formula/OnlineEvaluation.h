#pragma once
// The evaluation of logical signals while monitoring runs: the same rewriting and reduction as over recorded
// data (FormulaEngine.h), with its own engine and intermediates, over a different view of the channels: a
// channel reference is a window of its live curve buffer. Each round of a logical curve computes the samples
// that came since its last round, from the state that the functions with memory along the signal carried
// over (LiveCarry.h) and with the samples before them that the expression reaches back and ahead, and writes
// them into the curve's buffer with the time stamps of its source: a live logical over samples s1..sn equals
// the same logical over a recording of s1..sn. An expression that needs the whole history (a spectrum) is
// computed over its newest window of at most 3 s every round.
//
// A new live logical's history (its first rounds over the whole live window, which may hold a minute of
// 20 kHz samples) is computed in slices, oldest first, so that no read cycle holds the curve data for long:
// a round of a logical still filling its history computes at most a slice of new samples, and only while the
// live logicals of the read cycle have taken less than the cycle's time (the first slice of a cycle always
// runs, so that every history fills). The curve fills in over the next cycles; its functions' states carry
// across the slices as across rounds, so that it equals the recorded logical over the samples it holds.
//
// What differs from the evaluation over recorded data: "span" of a channel may read the buffer's samples
// before the window; a sample whose computation raises a floating-point error is skipped.
//
// Threads: the online read cycle calls these on its worker thread under the curve data lock; the engine
// has its own lock besides, and shares nothing with the evaluation over recorded data on the GUI thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The source channels of the logical signal being refreshed, in the order its expression names them;
// parallel arrays of Count entries.
struct TOnlineExpr {
    int32_t Count = 0;
    std::vector<int32_t> ConnNumbers;
    std::vector<int16_t> Channels;
    std::vector<int32_t> BufferRows;    // the curve buffer that holds the source's live samples
    std::vector<int32_t> StartOffsets;  // the first sample of the current window in that buffer
};

extern TOnlineExpr OnlineExpr;
// The common latest time stamp of the sources (days): the earliest of their newest time stamps.
extern double OnlineLatestTime;
// W: the samples of every window of the current evaluation.
extern int32_t OnlineWindowLength;

// The window of an expression that needs the whole history (a spectrum) never covers more than this.
inline constexpr double kOnlineWindowMaxMs = 3000.0;

// The entry of OnlineExpr for the channel, the first that matches; -1 when none does (a reference that
// is not a source stops the evaluation instead of reading another channel).
int32_t FindOnlineExprChannel(int32_t connectionNumber, int16_t channel);

// Fills OnlineExpr from the channel references of the expanded expression (the buffers that the read
// cycle appends them to) and OnlineLatestTime; a source without time stamps sets it to 0.
void FillOnlineExpr(const std::string& expression);

// One round of logical curve buffer targetBuffer over the sources of OnlineExpr: trims the buffer to
// windowLength samples when it holds more than 1.2 times that, fixes the window (W samples up to the
// sources' samples at OnlineLatestTime: the whole history in a curve's first round, else the new samples and
// the expression's reach before them; a history in slices), evaluates, and writes the new samples and those
// a look-ahead changed. True when it wrote; false when no sample came since the last round, or when the
// history waits for a later read cycle. A number result writes nothing; an expression that fails writes
// nothing and is logged once until RestartOnlineEvaluationLog.
bool EvaluateLogicalOnline(const std::string& expression, int32_t targetBuffer, int64_t windowLength,
                           double periodMs);

// A new switch-on: an expression that fails is logged again.
void RestartOnlineEvaluationLog();

// How a history is sliced: the new samples a round of a logical filling its history computes at most, and
// the time (ms) that the rounds of the live logicals of one read cycle take before no further slice runs.
struct TOnlineSlicing {
    size_t SliceSamples = 32768;
    double CycleBudgetMs = 30;
};
void SetOnlineSlicing(const TOnlineSlicing& slicing);  // tests and benchmarks
TOnlineSlicing OnlineSlicing();

// A read cycle begins: its live logicals take their time anew.
void BeginOnlineEvaluationCycle();

// The logical curve in the buffer has taken a slice of its history and not yet the rest.
bool OnlineHistoryFilling(int32_t targetBuffer);

// The steps on their own over the current OnlineExpr, StartOffsets and OnlineWindowLength (tests). Each
// returns the rewritten text, or the empty text when the step fails; they continue the current
// evaluation's intermediate numbering, which SetOnlineIntermediateCount(0) starts anew.
std::string EvaluateFunctionsOnline(const std::string& expression, int32_t targetBuffer, double periodMs);
std::string ReducePowerOnline(const std::string& text);
std::string ReduceMulDivOnline(const std::string& text);
std::string ReduceAddSubOnline(const std::string& text);

int32_t OnlineIntermediateCount();
void SetOnlineIntermediateCount(int32_t count);
// The samples in use of intermediate row k of the live evaluation (empty for an unknown row).
std::vector<float> OnlineIntermediate(int32_t row);

}  // namespace qor
