#include "formula/FormulaEngine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "formula/FormulaLanguage.h"
#include "formula/FunctionSupport.h"
#include "model/ConversionError.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

// The sign of a signed number operand inside the engine's texts; the language itself has no such
// character, so a user expression cannot contain it.
constexpr char kNegativeSign = '~';
// A divisor of at most this magnitude skips the sample (or gives "0.0" between numbers).
constexpr float kSmallestDivisor = 1e-4f;
// The pending operation that takes the absolute value of its left array (no right operand).
constexpr char kAbsoluteOp = '|';

std::unordered_map<std::string, TFormulaFunction>& FunctionTable() {
    static std::unordered_map<std::string, TFormulaFunction> table;
    return table;
}

// One pass over n samples; A and B are either arrays or single values, an array taken by its absolute
// values when AbsA / AbsB is set. A sample that cannot be divided keeps the output's value when keep is set
// (an in-place result), else 0.
template <char Op, bool ArrayA, bool ArrayB, bool AbsA, bool AbsB>
inline __attribute__((always_inline)) void CombineSamples(const float* a, float av, const float* b, float bv,
                                                          float* out, size_t n, bool keep) {
    for (size_t i = 0; i < n; ++i) {
        const float x = ArrayA ? (AbsA ? std::fabs(a[i]) : a[i]) : av;
        const float y = ArrayB ? (AbsB ? std::fabs(b[i]) : b[i]) : bv;
        if constexpr (Op == '+') {
            out[i] = x + y;
        } else if constexpr (Op == '-') {
            out[i] = x - y;
        } else if constexpr (Op == '*') {
            out[i] = x * y;
        } else if constexpr (Op == '/') {
            const bool divisible = std::fabs(y) > kSmallestDivisor;
            const float skipped = keep ? out[i] : 0.0f;
            out[i] = divisible ? x / (divisible ? y : 1.0f) : skipped;
        } else {
            out[i] = static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
        }
    }
}

// Which operands are taken by their absolute values (an "abs" folded into the operation that reads it).
enum TAbsOperands : unsigned { kAbsNone = 0, kAbsLeft = 1, kAbsRight = 2 };

template <char Op, bool ArrayA, bool ArrayB>
inline __attribute__((always_inline)) void CombineWithAbs(const float* a, float av, const float* b, float bv,
                                                          float* out, size_t n, bool keep, unsigned abs) {
    switch (abs) {
        case kAbsNone:
            CombineSamples<Op, ArrayA, ArrayB, false, false>(a, av, b, bv, out, n, keep);
            break;
        case kAbsLeft:
            CombineSamples<Op, ArrayA, ArrayB, ArrayA, false>(a, av, b, bv, out, n, keep);
            break;
        case kAbsRight:
            CombineSamples<Op, ArrayA, ArrayB, false, ArrayB>(a, av, b, bv, out, n, keep);
            break;
        default:
            CombineSamples<Op, ArrayA, ArrayB, ArrayA, ArrayB>(a, av, b, bv, out, n, keep);
            break;
    }
}

template <char Op>
inline __attribute__((always_inline)) void CombineByShape(const float* a, float av, const float* b, float bv,
                                                          float* out, size_t n, bool keep, unsigned abs) {
    if (a != nullptr && b != nullptr)
        CombineWithAbs<Op, true, true>(a, av, b, bv, out, n, keep, abs);
    else if (a != nullptr)
        CombineWithAbs<Op, true, false>(a, av, b, bv, out, n, keep, abs);
    else
        CombineWithAbs<Op, false, true>(a, av, b, bv, out, n, keep, abs);
}

inline __attribute__((always_inline)) void CombineArraysInline(char op, const float* a, float av,
                                                               const float* b, float bv, float* out, size_t n,
                                                               bool keep, unsigned abs) {
    switch (op) {
        case kAbsoluteOp:
            for (size_t i = 0; i < n; ++i) out[i] = std::fabs(a[i]);
            break;
        case '+':
            CombineByShape<'+'>(a, av, b, bv, out, n, keep, abs);
            break;
        case '-':
            CombineByShape<'-'>(a, av, b, bv, out, n, keep, abs);
            break;
        case '*':
            CombineByShape<'*'>(a, av, b, bv, out, n, keep, abs);
            break;
        case '/':
            CombineByShape<'/'>(a, av, b, bv, out, n, keep, abs);
            break;
        default:
            CombineByShape<'^'>(a, av, b, bv, out, n, keep, abs);
            break;
    }
}

// The same operations of one sample at a time, compiled for the widest vectors the processor has: the
// chains are bound by their loads and stores, not by the arithmetic.
void CombineArraysSse(char op, const float* a, float av, const float* b, float bv, float* out, size_t n,
                      bool keep, unsigned abs) {
    CombineArraysInline(op, a, av, b, bv, out, n, keep, abs);
}
__attribute__((target("avx2"))) void CombineArraysAvx2(char op, const float* a, float av, const float* b,
                                                       float bv, float* out, size_t n, bool keep,
                                                       unsigned abs) {
    CombineArraysInline(op, a, av, b, bv, out, n, keep, abs);
}
__attribute__((target("avx512f"))) void CombineArraysAvx512(char op, const float* a, float av, const float* b,
                                                            float bv, float* out, size_t n, bool keep,
                                                            unsigned abs) {
    CombineArraysInline(op, a, av, b, bv, out, n, keep, abs);
}
void CombineArrays(char op, const float* a, float av, const float* b, float bv, float* out, size_t n,
                   bool keep, unsigned abs = kAbsNone) {
    static const auto pass = __builtin_cpu_supports("avx512f") ? CombineArraysAvx512
                             : __builtin_cpu_supports("avx2")  ? CombineArraysAvx2
                                                               : CombineArraysSse;
    pass(op, a, av, b, bv, out, n, keep, abs);
}

// Samples of one block: small enough that the operands of a chain stay in the first-level caches.
constexpr size_t kBlockSamples = 2048;
// Samples of a block of finishInto, whose rows live in a block's room: the rooms and the operands' blocks
// together stay in the first-level cache.
constexpr size_t kRoomSamples = 512;

std::string CombineNumbers(char op, double left, double right) {
    const auto x = static_cast<double>(static_cast<float>(left));
    const auto y = static_cast<double>(static_cast<float>(right));
    switch (op) {
        case '+':
            return FormulaNumberText(x + y);
        case '-':
            return FormulaNumberText(x - y);
        case '*':
            return FormulaNumberText(x * y);
        case '/':
            return std::fabs(y) <= kSmallestDivisor ? std::string("0.0") : FormulaNumberText(x / y);
        default:
            return FormulaNumberText(std::pow(x, y));
    }
}

// "a2v" has no computation over recorded data: an array argument gives an empty intermediate of its
// length, a number argument makes the call disappear.
std::string ArrayToValue(TFunctionCall& call) {
    const TOperand& arg = call.Args[0];
    if (!arg.isArray()) return {};
    return IntermediateText(call.Engine.newIntermediate(arg.Length));
}

bool RegisterBuiltIns() {
    RegisterFormulaFunction("a2v", ArrayToValue);
    RegisterFormulaFunctionLibrary();
    return true;
}

}  // namespace

std::string FormulaNumberText(double value) {
    if (!std::isfinite(value)) return "0.0";
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 9);
    if (error != std::errc()) return "0.0";
    std::string text(buffer, end);
    return value < 0 ? kNegativeSign + text : text;
}

std::string PlainFormulaText(std::string text) {
    std::replace(text.begin(), text.end(), kNegativeSign, '-');
    return text;
}

std::string IntermediateText(int32_t row) {
    return "[ym:" + std::to_string(row) + "]";
}

void RegisterFormulaFunction(std::string_view name, TFormulaFunction function) {
    FunctionTable()[LowerAscii(name)] = function;
}

TFormulaFunction FindFormulaFunction(std::string_view name) {
    static const bool builtIns = RegisterBuiltIns();
    (void)builtIns;
    const auto& table = FunctionTable();
    const auto found = table.find(std::string(name));
    return found == table.end() ? nullptr : found->second;
}

int32_t TFormulaEngine::newIntermediate(size_t length, bool zeroFill) {
    const int32_t row = ++count_;
    const auto index = static_cast<size_t>(row);
    if (rows_.size() <= index) {
        rows_.resize(index + 10);
        lengths_.resize(index + 10, 0);
        leadIns_.resize(index + 10, 0);
        pendings_.resize(index + 10, 0);
    }
    leadIns_[index] = 0;
    pendings_[index] = 0;
    std::vector<float>& samples = rows_[index];
    if (samples.size() < length) samples.resize(length);
    // A reused row may hold the samples of an earlier evaluation: none of them may leak into this one.
    if (zeroFill) std::fill(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(length), 0.0f);
    lengths_[index] = length;
    return row;
}

void TFormulaEngine::setReach(int32_t row, size_t leadIn, size_t pending) {
    const auto index = static_cast<size_t>(row);
    leadIns_[index] = std::min(leadIn, kWholeWindow);
    pendings_[index] = std::min(pending, kWholeWindow);
    reach_ = std::max(reach_, std::min(leadIns_[index] + pendings_[index], kWholeWindow));
}

void TFormulaEngine::setRowLength(int32_t row, size_t length) {
    lengths_[static_cast<size_t>(row)] = std::min(length, rows_[static_cast<size_t>(row)].size());
}

void TFormulaEngine::moveRowInto(int32_t row, std::vector<float>& target) {
    finish();
    const auto index = static_cast<size_t>(row);
    rows_[index].resize(lengths_[index]);
    target.swap(rows_[index]);
    lengths_[index] = 0;
}

void FoldDataRange(const float* samples, size_t n, float& high, float& low) {
    // Four lanes at a time in two accumulators, each lane with the comparison of one sample at a time.
    using TLanes = float __attribute__((vector_size(16)));
    constexpr size_t kLanes = sizeof(TLanes) / sizeof(float);
    TLanes high0 = {high, high, high, high};
    TLanes high1 = high0;
    TLanes low0 = {low, low, low, low};
    TLanes low1 = low0;
    size_t i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        TLanes a;
        TLanes b;
        std::memcpy(&a, samples + i, sizeof a);
        std::memcpy(&b, samples + i + kLanes, sizeof b);
        high0 = a > high0 ? a : high0;
        low0 = a < low0 ? a : low0;
        high1 = b > high1 ? b : high1;
        low1 = b < low1 ? b : low1;
    }
    for (size_t k = 0; k < kLanes; ++k) {
        for (const float v : {high0[k], high1[k]}) high = v > high ? v : high;
        for (const float v : {low0[k], low1[k]}) low = v < low ? v : low;
    }
    for (; i < n; ++i) {
        high = samples[i] > high ? samples[i] : high;
        low = samples[i] < low ? samples[i] : low;
    }
}

size_t EstimatedEvaluationSteps(std::string_view expression, size_t samples) {
    size_t calls = 0;  // a "(" right after a name opens a call, any other a group
    for (size_t at = 1; at < expression.size(); ++at)
        if (expression[at] == '(' && std::isalnum(static_cast<unsigned char>(expression[at - 1])) != 0)
            ++calls;
    return calls + (samples + kBlockSamples - 1) / kBlockSamples;
}

void TFormulaEngine::stopWhenAsked() {
    if (stop_ == nullptr || !stop_()) return;
    pending_.clear();  // no operation is left to run later over arrays that may be gone by then
    throw FormulaError("stopped");
}

void TFormulaEngine::finish() {
    float high = 0;
    float low = 0;
    finishWithRange(0, high, low);
}

bool TFormulaEngine::finishWithRange(int32_t row, float& high, float& low) {
    size_t longest = 0;
    for (const TPendingOperation& op : pending_) longest = std::max(longest, op.Length);
    const float* watched = row > 0 && row <= count_ ? rowData(row) : nullptr;
    const size_t watchedLength = watched != nullptr ? rowLength(row) : 0;
    for (size_t from = 0; from < longest; from += kBlockSamples) {
        stopWhenAsked();
        for (const TPendingOperation& op : pending_) {
            if (from >= op.Length) continue;
            const size_t n = std::min(kBlockSamples, op.Length - from);
            CombineArrays(op.Op, op.Left ? op.Left + from : nullptr, op.LeftValue,
                          op.Right ? op.Right + from : nullptr, op.RightValue, op.Out + from, n, op.Keep);
        }
        if (from < watchedLength)
            FoldDataRange(watched + from, std::min(kBlockSamples, watchedLength - from), high, low);
    }
    pending_.clear();
    return watched != nullptr && longest >= watchedLength;
}

bool TFormulaEngine::finishInto(int32_t row, size_t from, size_t to, std::vector<float>& out) {
    if (row < 1 || row > count_ || from > to || to > rowLength(row)) return false;
    // The memory `out` holds now: it writes there, or it moves to new memory and gives this back. Memory
    // beyond it belongs to others and may hold an operand.
    const auto inOut = [&](const float* samples, size_t n) {
        return samples != nullptr && samples < out.data() + out.capacity() && out.data() < samples + n;
    };
    for (const TPendingOperation& op : pending_)
        if (inOut(op.Left, op.Length) || inOut(op.Right, op.Length) || inOut(op.Out, op.Length)) return false;
    out.reserve(out.size() + (to - from));

    // A row is born in the chain when the first operation that names it writes it without reading it.
    blockRoomOf_.assign(static_cast<size_t>(count_) + 1, -1);
    std::vector<bool> named(static_cast<size_t>(count_) + 1, false);
    int32_t rooms = 0;
    for (const TPendingOperation& op : pending_) {
        named[static_cast<size_t>(op.LeftRow)] = true;
        named[static_cast<size_t>(op.RightRow)] = true;
        if (!named[static_cast<size_t>(op.OutRow)]) blockRoomOf_[static_cast<size_t>(op.OutRow)] = rooms++;
        named[static_cast<size_t>(op.OutRow)] = true;
    }
    foldAbsoluteValues(row);
    // The rooms lie a little more than a block apart: the same place in two rooms a whole number of pages
    // apart would make the processor take a store to one for a store to the other's loads.
    constexpr size_t kRoomStride = kRoomSamples + 24;
    blockRooms_.resize(static_cast<size_t>(rooms) * kRoomStride);
    // The block room of row k, or null for a row written in its own memory (or no row).
    const auto blockRoom = [&](int32_t k) -> float* {
        const int32_t index = blockRoomOf_[static_cast<size_t>(k)];
        return index < 0 ? nullptr : blockRooms_.data() + static_cast<size_t>(index) * kRoomStride;
    };
    const auto operand = [&](const float* own, int32_t k, size_t at) -> const float* {
        if (own == nullptr) return nullptr;
        const float* inRoom = blockRoom(k);
        return inRoom != nullptr ? inRoom : own + at;
    };
    // The next block of every operand read from memory is asked for while this one is computed: each
    // operation reads a short stretch of its own, too short for the processor's own prefetch to follow.
    const auto askForNext = [&](const float* own, int32_t k, size_t next, size_t length) {
        if (own == nullptr || blockRoom(k) != nullptr || next >= length) return;
        const size_t end = std::min(next + kRoomSamples, length);
        constexpr size_t kLineSamples = 64 / sizeof(float);
        for (size_t i = next; i < end; i += kLineSamples) __builtin_prefetch(own + i);
    };
    for (size_t at = from; at < to; at += kRoomSamples) {
        const size_t block = std::min(kRoomSamples, to - at);
        for (const TPendingOperation& op : pending_) {
            askForNext(op.Left, op.LeftRow, at + kRoomSamples, op.Length);
            askForNext(op.Right, op.RightRow, at + kRoomSamples, op.Length);
        }
        for (const TPendingOperation& op : pending_) {
            if (at >= op.Length) continue;
            float* outRoom = blockRoom(op.OutRow);
            CombineArrays(op.Op, operand(op.Left, op.LeftRow, at), op.LeftValue,
                          operand(op.Right, op.RightRow, at), op.RightValue,
                          outRoom != nullptr ? outRoom : op.Out + at, std::min(block, op.Length - at),
                          op.Keep, op.Abs);
        }
        const float* samples = operand(rowData(row), row, at);
        out.insert(out.end(), samples, samples + block);
    }
    for (size_t k = 1; k < blockRoomOf_.size(); ++k)
        if (blockRoomOf_[k] >= 0) lengths_[k] = 0;
    pending_.clear();
    return true;
}

void TFormulaEngine::foldAbsoluteValues(int32_t resultRow) {
    const auto reads = [](const TPendingOperation& op, int32_t k) {
        return static_cast<int>(op.LeftRow == k) + static_cast<int>(op.RightRow == k);
    };
    for (size_t i = 0; i < pending_.size(); ++i) {
        const TPendingOperation& abs = pending_[i];
        const int32_t k = abs.OutRow;
        if (abs.Op != kAbsoluteOp || k < 1 || blockRoomOf_[static_cast<size_t>(k)] < 0) continue;
        // Its reader, and nothing between that changes the abs's operand.
        size_t j = i + 1;
        bool operandChanged = false;
        for (; j < pending_.size() && reads(pending_[j], k) == 0; ++j)
            operandChanged = operandChanged || (abs.LeftRow > 0 && pending_[j].OutRow == abs.LeftRow);
        if (j == pending_.size() || operandChanged || reads(pending_[j], k) != 1) continue;
        TPendingOperation& reader = pending_[j];
        // A division in place keeps the abs's value where it cannot divide; the row is read later unless the
        // reader writes it anew.
        if (reader.OutRow == k && reader.Op == '/') continue;
        bool readLater = reader.OutRow != k && resultRow == k;
        for (size_t later = j + 1; later < pending_.size() && reader.OutRow != k && !readLater; ++later)
            readLater = reads(pending_[later], k) > 0;
        if (readLater) continue;
        if (reader.LeftRow == k) {
            reader.Left = abs.Left;
            reader.LeftRow = abs.LeftRow;
            reader.Abs |= kAbsLeft;
        } else {
            reader.Right = abs.Left;
            reader.RightRow = abs.LeftRow;
            reader.Abs |= kAbsRight;
        }
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        --i;
    }
}

int32_t TGuardedEngine::intermediateCount() {
    std::lock_guard guard(Lock);
    return Engine.intermediateCount();
}

void TGuardedEngine::setIntermediateCount(int32_t count) {
    std::lock_guard guard(Lock);
    if (count == 0) Engine.reset();
}

std::vector<float> TGuardedEngine::intermediate(int32_t row) {
    std::lock_guard guard(Lock);
    if (row < 1 || row > Engine.intermediateCount()) return {};
    Engine.finish();
    const float* data = Engine.rowData(row);
    return std::vector<float>(data, data + Engine.rowLength(row));
}

size_t TFormulaEngine::samplesHeld() const {
    size_t held = 0;
    for (const std::vector<float>& row : rows_) held += row.capacity();
    return held;
}

TOperand TFormulaEngine::resolve(std::string_view text) {
    TOperand operand;
    operand.Text = std::string(text);
    if (IsSignalRef(text)) {
        operand.Kind = TOperandKind::Signal;
        TSignalWindow window;
        if (signals_ == nullptr || !signals_->signalWindow(text, window))
            throw FormulaError("channel " + std::string(text) + " is not loaded");
        operand.Data = window.Data;
        operand.Length = window.Length;
        operand.Before = window.Before;
        operand.Times = window.Times;
        return operand;
    }
    if (IsIntermediateRef(text)) {
        int32_t row = 0;
        try {
            row = GetYmRefNumber(text);
        } catch (const ConversionError&) {
            return operand;
        }
        if (row < 1 || row > count_) throw FormulaError("intermediate " + std::string(text) + " is unknown");
        operand.Kind = TOperandKind::Intermediate;
        operand.Row = row;
        operand.Data = rowData(row);
        operand.Length = rowLength(row);
        operand.LeadIn = leadIns_[static_cast<size_t>(row)];
        operand.Pending = pendings_[static_cast<size_t>(row)];
        return operand;
    }
    const bool negative = !text.empty() && text.front() == kNegativeSign;
    const std::string_view magnitude = negative ? text.substr(1) : text;
    if (IsNumberOperand(magnitude)) {
        operand.Kind = TOperandKind::Number;
        const double value = SafeStrToFloat(magnitude);
        operand.Value = negative ? -value : value;
    }
    return operand;
}

std::string TFormulaEngine::combine(char op, const TOperand& left, const TOperand& right) {
    if (left.Kind == TOperandKind::Other || right.Kind == TOperandKind::Other)
        throw FormulaError("the operation " + left.Text + op + right.Text +
                           " has an operand of no known kind");
    if (!left.isArray() && !right.isArray()) return CombineNumbers(op, left.Value, right.Value);

    size_t n = left.isArray() ? left.Length : right.Length;
    if (left.isArray() && right.isArray()) n = std::min(left.Length, right.Length);
    // An intermediate operand takes the result in place (the left one first); otherwise a new row.
    int32_t row = 0;
    bool inPlace = true;
    if (left.Kind == TOperandKind::Intermediate)
        row = left.Row;
    else if (right.Kind == TOperandKind::Intermediate)
        row = right.Row;
    else
        inPlace = false;
    if (inPlace)
        setRowLength(row, n);  // the result covers only the samples that every operand has
    else
        row = newIntermediate(n, false);
    TPendingOperation pending;
    pending.Op = op;
    pending.Left = left.isArray() ? left.Data : nullptr;
    pending.LeftValue = static_cast<float>(left.Value);
    pending.Right = right.isArray() ? right.Data : nullptr;
    pending.RightValue = static_cast<float>(right.Value);
    pending.Out = rowData(row);
    pending.Length = n;
    pending.Keep = inPlace;
    pending.LeftRow = left.Kind == TOperandKind::Intermediate ? left.Row : 0;
    pending.RightRow = right.Kind == TOperandKind::Intermediate ? right.Row : 0;
    pending.OutRow = row;
    pending_.push_back(pending);
    setReach(row, std::max(left.LeadIn, right.LeadIn), std::max(left.Pending, right.Pending));
    return IntermediateText(row);
}

std::string TFormulaEngine::absoluteLater(const TOperand& arg) {
    // The same values as the function "abs", computed with the pending chain's blocks instead of a pass of
    // its own: abs is the commonest function inside an arithmetic chain.
    const int32_t row = newIntermediate(arg.Length, false);
    TPendingOperation pending;
    pending.Op = kAbsoluteOp;
    pending.Left = arg.Data;
    pending.Out = rowData(row);
    pending.Length = arg.Length;
    pending.LeftRow = arg.Kind == TOperandKind::Intermediate ? arg.Row : 0;
    pending.OutRow = row;
    pending_.push_back(pending);
    setReach(row, arg.LeadIn, arg.Pending);
    return IntermediateText(row);
}

std::string TFormulaEngine::reduce(std::string text, TLevel level) {
    for (;;) {
        if (level == TLevel::AddSub) {
            for (size_t at = text.find("+-"); at != std::string::npos; at = text.find("+-", at))
                text.erase(at, 1);
        }
        char op = ' ';
        int left = 1;
        int right = 1;
        const int p = level == TLevel::Power    ? FindPowerOperator(text, op, left, right)
                      : level == TLevel::MulDiv ? FindMulDivOperator(text, op, left, right)
                                                : FindAddSubOperator(text, op, left, right);
        if (p == 0) return text;
        const auto l = static_cast<size_t>(left - 1);
        const auto at = static_cast<size_t>(p - 1);
        const auto r = static_cast<size_t>(std::max(right, p));  // one past the right operand
        std::string leftText = text.substr(l, at - l);
        const std::string rightText = text.substr(at + 1, r - at - 1);
        if (level == TLevel::AddSub && op == '-' && leftText.empty()) leftText = "0.0";  // a leading minus
        const std::string written = combine(op, resolve(leftText), resolve(rightText));
        text = text.substr(0, l) + written + text.substr(r);
    }
}

std::string TFormulaEngine::reducePower(std::string text) {
    return reduce(std::move(text), TLevel::Power);
}
std::string TFormulaEngine::reduceMulDiv(std::string text) {
    return reduce(std::move(text), TLevel::MulDiv);
}
std::string TFormulaEngine::reduceAddSub(std::string text) {
    return reduce(std::move(text), TLevel::AddSub);
}

std::string TFormulaEngine::callFunction(const std::string& group) {
    const size_t open = group.find('(');
    const size_t close = group.size() - 1;  // the group ends with its ")"
    const std::string name = group.substr(0, open);
    const int arity = FunctionArity(name);
    const TFormulaFunction function = FindFormulaFunction(name);
    if (arity == 0 || function == nullptr) throw FormulaError("unknown function " + name);
    stopWhenAsked();

    // At most four arguments; further commas stay inside the fourth.
    std::array<std::string, 4> args;
    size_t from = open + 1;
    for (size_t i = 0; i < args.size(); ++i) {
        const size_t comma = i + 1 < args.size() ? group.find(',', from) : std::string::npos;
        const size_t to = comma == std::string::npos || comma > close ? close : comma;
        if (from <= to) args[i] = group.substr(from, to - from);
        from = to == close ? close : to + 1;
    }
    TFunctionCall call{name, {}, arity, *this, periodMs_, live_};
    for (int i = 0; i < arity; ++i) {
        std::string reduced =
            args[static_cast<size_t>(i)].empty() ? std::string() : reduceAll(args[static_cast<size_t>(i)]);
        if (reduced.empty() && (i == 1 || i == 2) && arity > i) reduced = "0.0";
        call.Args[static_cast<size_t>(i)] = resolve(reduced);
    }
    if (arity == 1 && name == "abs" && call.Args[0].isArray()) return absoluteLater(call.Args[0]);
    finish();  // the function reads its arguments' samples
    for (int i = 0; i < arity; ++i) {
        call.LeadIn = std::max(call.LeadIn, call.Args[static_cast<size_t>(i)].LeadIn);
        call.Pending = std::max(call.Pending, call.Args[static_cast<size_t>(i)].Pending);
    }
    const int32_t before = count_;
    std::string written = function(call);
    // The reach of the result: the arguments' and the function's own.
    if (IsIntermediateRef(written)) {
        int32_t row = 0;
        try {
            row = GetYmRefNumber(written);
        } catch (const ConversionError&) {
            row = 0;
        }
        if (row > before && row <= count_)
            setReach(row, std::min(call.LeadIn, kWholeWindow) + std::min(call.AddedLeadIn, kWholeWindow),
                     std::min(call.Pending, kWholeWindow) + std::min(call.AddedPending, kWholeWindow));
    }
    return written;
}

std::string TFormulaEngine::evaluateFunctions(std::string text) {
    for (;;) {
        if (text.empty()) return text;
        std::string group;
        int start = 0;
        int finish = 0;
        bool isCall = false;
        FindInnermostGroup(text, group, start, finish, isCall);
        if (finish == 0) {
            if (text.find_first_of("()") != std::string::npos) throw FormulaError("unbalanced parentheses");
            return text;
        }
        const auto after = static_cast<size_t>(finish);
        if (isCall) {
            const std::string written = callFunction(group);
            text = text.substr(0, static_cast<size_t>(start + 1)) + written + text.substr(after);
        } else {
            // A group's result is one operand; a negative number keeps its sign with it.
            const std::string written = reduceAll(group);
            text = text.substr(0, static_cast<size_t>(start - 1)) + written + text.substr(after);
        }
    }
}

std::string TFormulaEngine::evaluate(const std::string& expression, TSignalArrays& signals, double periodMs,
                                     bool finishNow, const TLiveWindow* live) {
    bind(signals, periodMs, live);
    reset();
    std::string result = reduceAll(evaluateFunctions(expression));
    if (finishNow) finish();
    return result;
}

}  // namespace qor
