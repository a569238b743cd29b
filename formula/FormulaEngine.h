#pragma once
// The whole-array interpreter of the formula language, shared by the evaluation over recorded data and
// the one over the live window. An expression is rewritten step by step until one operand remains: every
// innermost call or group is replaced by its result, then the "^", the "*" and "/" and finally the "+"
// and "-" operations of what is left, each replaced by the text of its result. An array result lives in a
// numbered intermediate row of the engine and is named "[ym:" k "]" in the text; a number result is
// written with nine decimals.
//
// Where the arrays of channel references come from is the caller's business (TSignalArrays): recorded
// curve buffers offline, the common window of the live buffers online. Arrays are combined sample by
// sample by index; a result has as many samples as the shortest array operand.
//
// Failures (an unknown function, an operation whose operands are of no known kind, a channel that is not
// loaded) end the evaluation with FormulaError; the drivers then write nothing. New intermediates start
// zero-filled, so a sample that a function leaves unwritten is 0, never a value of an earlier evaluation.
//
// One engine holds one set of intermediate rows. It is not thread-safe: each thread that evaluates uses
// its own engine, or one engine under one lock (see OfflineEvaluation.h).
#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class FormulaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TOperandKind : uint8_t { Signal, Intermediate, Number, Other };

// One operand after reduction, with its samples or value.
struct TOperand {
    TOperandKind Kind = TOperandKind::Other;
    std::string Text;
    const float* Data = nullptr;  // Signal and Intermediate
    size_t Length = 0;
    int32_t Row = 0;   // Intermediate: its number
    double Value = 0;  // Number (read in single precision)
    // Signal: samples before Data that may be read (a live window that starts inside its buffer), and
    // the time stamps of the samples (null where the source has none to offer).
    size_t Before = 0;
    const double* Times = nullptr;
    // Live: how far the samples may differ from those over a recording of the same samples. The first
    // LeadIn ones, because a function looked back before the window; the last Pending ones, because a
    // function looks ahead, so that they change as later samples come.
    size_t LeadIn = 0;
    size_t Pending = 0;
    bool isArray() const { return Kind == TOperandKind::Signal || Kind == TOperandKind::Intermediate; }
};

// The samples of one channel reference as an evaluation sees them.
struct TSignalWindow {
    const float* Data = nullptr;
    size_t Length = 0;
    size_t Before = 0;              // samples before Data that may be read
    const double* Times = nullptr;  // one time stamp per sample, or none
};

// The sample arrays of channel references.
class TSignalArrays {
public:
    virtual ~TSignalArrays() = default;
    // The samples of the channel reference ("[3:12]", "[3:ai12]"); false when the channel is not loaded.
    virtual bool signalSamples(std::string_view reference, const float*& data, size_t& length) = 0;
    // The same with what lies before the samples and their time stamps; by default nothing of either.
    virtual bool signalWindow(std::string_view reference, TSignalWindow& window) {
        return signalSamples(reference, window.Data, window.Length);
    }
};

class TLiveCarry;

// A reach that only the whole window serves (the spectrum functions, look-backs without a bound): such a
// logical is computed over the newest window every round, as over a recording of just that window.
inline constexpr size_t kWholeWindow = SIZE_MAX / 4;

// What an evaluation over the live window adds to one over recorded data: the logical's curve buffer, the
// time stamps of the window of the first source, which stand for those of an intermediate, and what carries
// the state of the functions with memory along the signal from one round to the next (LiveCarry.h). In a
// live evaluation a function skips every sample whose computation raises a floating-point error
// (FunctionSupport.h).
struct TLiveWindow {
    int32_t TargetBuffer = 0;
    const double* SourceTimes = nullptr;
    TLiveCarry* Carry = nullptr;  // null: every window starts anew, as a recording of it would
    bool FromStart = false;       // the window begins with the first sample of the sources' history
    size_t Advance = 0;           // the next round's window begins this many samples after this one's
};

class TFormulaEngine;

// What a function of the formula language is given: its arguments, reduced and resolved (empty second
// and third arguments of functions with more than one argument read as "0.0"), the engine for new
// intermediates, and the sample period in ms for functions that need time.
struct TFunctionCall {
    std::string_view Name;
    std::array<TOperand, 4> Args;
    int ArgCount = 0;
    TFormulaEngine& Engine;
    double PeriodMs = 0;
    const TLiveWindow* Live = nullptr;  // null over recorded data
    // Live: the largest LeadIn and Pending of the array arguments, and what the function adds to them (its
    // look-back and look-ahead in samples; kWholeWindow for one that needs the whole history).
    size_t LeadIn = 0;
    size_t Pending = 0;
    size_t AddedLeadIn = 0;
    size_t AddedPending = 0;
};
// Returns the text that replaces the call: an intermediate name, a number text (FormulaNumberText) or
// empty, in which case the call disappears from the expression.
using TFormulaFunction = std::string (*)(TFunctionCall& call);

// Number results as formula text: nine decimals, "." as separator; a negative value is written as one
// signed operand ("~" then the magnitude), so that a later operator cannot take its sign for an
// operation. "0.0" for a value that is not finite.
std::string FormulaNumberText(double value);
// A formula text with its signed operands written with "-" again (what callers outside the engine see).
std::string PlainFormulaText(std::string text);

class TFormulaEngine {
public:
    // Starts a new evaluation: intermediate numbers count from 1 again; rows stay allocated.
    void reset() {
        count_ = 0;
        pending_.clear();
        reach_ = 0;
    }
    // Runs the operations that are still pending (see below); evaluate() ends with it, and so must a
    // caller of the single steps before it reads a row.
    void finish();
    // The same, folding the largest and smallest sample of intermediate `row` into high and low while its
    // blocks are in the cache. False when the pending operations did not write the whole row (the caller
    // then takes the range in a pass of its own).
    bool finishWithRange(int32_t row, float& high, float& low);
    // Runs the pending operations and appends samples [from, to) of intermediate `row` to `out`, block by
    // block: the rows the pending operations create themselves (their first operation writes them from other
    // operands) live in a block's room only and are never written whole, and `row` goes straight to `out`.
    // The evaluation is spent afterwards: only what was appended is kept (the other rows it wrote are
    // emptied). Runs to its end, without the stop check, so that `out` is never left half appended. False,
    // with nothing run and nothing appended, when `row` holds fewer than `to` samples or an operand lies in
    // `out`'s memory (the caller then finishes and copies).
    bool finishInto(int32_t row, size_t from, size_t to, std::vector<float>& out);
    int32_t intermediateCount() const { return count_; }
    // A check the engine makes before each function and between blocks of the pending operations: when it
    // says stop, the evaluation ends with FormulaError and nothing is left pending. None by default.
    void setStopCheck(bool (*stop)()) { stop_ = stop; }

    // The whole expression: functions and groups, then the three operator levels. Returns the final text
    // (one operand when the expression is sound). Throws FormulaError. Without finishNow the last
    // operations stay pending for finishWithRange.
    std::string evaluate(const std::string& expression, TSignalArrays& signals, double periodMs,
                         bool finishNow = true, const TLiveWindow* live = nullptr);

    // The steps of evaluate, for the drivers and tests; each needs signals set by bind().
    void bind(TSignalArrays& signals, double periodMs, const TLiveWindow* live = nullptr) {
        signals_ = &signals;
        periodMs_ = periodMs;
        live_ = live;
    }
    std::string evaluateFunctions(std::string text);
    std::string reducePower(std::string text);
    std::string reduceMulDiv(std::string text);
    std::string reduceAddSub(std::string text);
    std::string reduceAll(std::string text) {
        return reduceAddSub(reduceMulDiv(reducePower(std::move(text))));
    }

    // Classifies an operand text and resolves its samples. Other for anything that is not a channel
    // reference, an intermediate of this evaluation or a number; throws FormulaError for a channel that is
    // not loaded.
    TOperand resolve(std::string_view text);

    // Hands out the next intermediate row with `length` samples, all zero unless zeroFill is off (for
    // writers that set every sample). Returns its number.
    int32_t newIntermediate(size_t length, bool zeroFill = true);
    float* rowData(int32_t row) { return rows_[static_cast<size_t>(row)].data(); }
    size_t rowLength(int32_t row) const { return lengths_[static_cast<size_t>(row)]; }
    // Shortens the row's length in use (an in-place result over fewer samples).
    void setRowLength(int32_t row, size_t length);
    // Moves the row's samples (its length in use) into `target`, leaving the row with the target's old
    // storage for reuse; no copy.
    void moveRowInto(int32_t row, std::vector<float>& target);
    // Samples the rows hold allocated (for the memory figures of the benchmark).
    size_t samplesHeld() const;
    // Live: the largest LeadIn + Pending of any intermediate of this evaluation (saturated at kWholeWindow):
    // the samples a window must reach back before the newest ones so that every function sees what it would
    // see over a recording.
    size_t liveReach() const { return reach_; }

private:
    // An operation between arrays, run later: consecutive operations are run together block by block, so
    // that a chain such as a+b*2-c reads and writes each sample while it is still in the cache.
    struct TPendingOperation {
        char Op = '+';  // or the absolute value of Left
        const float* Left = nullptr;  // null: the value
        float LeftValue = 0;
        const float* Right = nullptr;
        float RightValue = 0;
        float* Out = nullptr;
        size_t Length = 0;
        bool Keep = false;
        // The intermediate rows behind Left, Right and Out (0: a channel's samples or a value).
        int32_t LeftRow = 0;
        int32_t RightRow = 0;
        int32_t OutRow = 0;
        // finishInto: Left (1) and / or Right (2) taken by their absolute values, an "abs" folded in.
        unsigned Abs = 0;
    };
    enum class TLevel { Power, MulDiv, AddSub };
    std::string reduce(std::string text, TLevel level);
    std::string combine(char op, const TOperand& left, const TOperand& right);
    // abs of an array as an operation of the pending chain.
    std::string absoluteLater(const TOperand& arg);
    std::string callFunction(const std::string& group);
    // finishInto: each "abs" whose row lives in a block room and is read by one operation alone is folded
    // into that operation, which reads the absolute values of the abs's operand; the abs itself is dropped.
    void foldAbsoluteValues(int32_t resultRow);
    void setReach(int32_t row, size_t leadIn, size_t pending);
    void stopWhenAsked();

    std::vector<TPendingOperation> pending_;
    // finishInto: the block room of each row (-1: the row's own memory), and the rooms.
    std::vector<int32_t> blockRoomOf_;
    std::vector<float> blockRooms_;
    std::vector<std::vector<float>> rows_{1};
    std::vector<size_t> lengths_{0};
    std::vector<size_t> leadIns_{0};
    std::vector<size_t> pendings_{0};
    size_t reach_ = 0;
    int32_t count_ = 0;
    TSignalArrays* signals_ = nullptr;
    double periodMs_ = 0;
    const TLiveWindow* live_ = nullptr;
    bool (*stop_)() = nullptr;
};

// One engine behind a lock, as the evaluations over recorded data and over the live window each keep
// theirs; the accessors below serve their tests and the step-by-step callers.
struct TGuardedEngine {
    std::mutex Lock;
    TFormulaEngine Engine;

    int32_t intermediateCount();
    // A count of 0 starts a new evaluation (intermediate numbers count from 1 again).
    void setIntermediateCount(int32_t count);
    // The samples in use of intermediate row k of the current evaluation; empty for an unknown row.
    std::vector<float> intermediate(int32_t row);

    // Runs one step of an evaluation (a callable on the engine) over the signals under the lock,
    // continuing the current intermediate numbering: its text with plain signs, or the empty text when
    // it fails.
    template <typename Step>
    std::string runStep(TSignalArrays& signals, double periodMs, const TLiveWindow* live, Step step) {
        std::lock_guard guard(Lock);
        Engine.bind(signals, periodMs, live);
        try {
            std::string text = step(Engine);
            Engine.finish();
            // A signed group stays one operand for the next step; PlainFormulaText shows it to a user.
            return text;
        } catch (const std::exception&) {
            return {};
        }
    }
};

// The functions of the formula language by name: one table, looked up once per call. A name of the
// vocabulary without an entry is an evaluation error. Entries are added at start-up, before evaluations
// run (the function library registers itself through this).
void RegisterFormulaFunction(std::string_view name, TFormulaFunction function);
TFormulaFunction FindFormulaFunction(std::string_view name);

// Folds the samples into the running maximum and minimum: a sample raises high when it is greater and
// lowers low when it is smaller (so a NaN changes neither).
void FoldDataRange(const float* samples, size_t n, float& high, float& low);

// The steps an evaluation of the expression over arrays of `samples` samples checks its stop at (one before
// each function, one per block of its last operations): the measure of its progress. An estimate: operations
// run before a function add their blocks to it.
size_t EstimatedEvaluationSteps(std::string_view expression, size_t samples);

// The intermediate text of row k, "[ym:k]".
std::string IntermediateText(int32_t row);

}  // namespace qor
