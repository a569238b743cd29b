/*
 * Computes formulas over the loaded curve buffers of one data-file row, with one engine shared by
 * the calls. RecordedSignals is the engine's way to the samples: it turns a channel reference into
 * a pointer into a curve buffer. EvaluateLogicalOffline stores a result in a target buffer
 * together with its range and sample count; the text switch is handled apart, without the engine.
 * The remaining functions run single evaluation steps that return text, or inspect and set the
 * engine's intermediate rows.
 */
#include "formula/OfflineEvaluation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "datasources/ChannelLookups.h"
#include "datasources/CurveLoading.h"
#include "datasources/LoadProgress.h"
#include "datasources/OpenedDataFiles.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaLanguage.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

constexpr int kSwitchFields = 7;  // selector and six text channels
constexpr int kSwitchChoices = 6;

// The loaded curve buffers of one data-file row.
class RecordedSignals : public TSignalArrays {
public:
    explicit RecordedSignals(int16_t fileRow) : fileRow_(fileRow) {}
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const int32_t channel = GetRefChannelNumber(reference);
        // The range is checked before the cast to int16_t below; otherwise channel 65537 would
        // wrap to 1 and find another channel's buffer.
        if (channel < 1 || channel > INT16_MAX) return false;
        const int32_t buffer = FindChannelBufferIndex(GetRefConnectionNumber(reference),
                                                      static_cast<int16_t>(channel), fileRow_);
        // Buffer 0 is "not loaded", never a source of samples.
        if (buffer < 1 || static_cast<size_t>(buffer) >= CurveValues.size()) return false;
        const std::vector<float>& samples = CurveValues[static_cast<size_t>(buffer)];
        // The engine gets a pointer into the curve buffer, not a copy, so the buffer must not be
        // resized while a computation uses it.
        data = samples.data();
        length = samples.size();
        return true;
    }

private:
    int16_t fileRow_;
};

// The engine is created on first use. Setting the stop check is part of a static's initialization,
// so it happens once, before the first caller gets the engine, even when several threads arrive
// together.
TGuardedEngine& State() {
    static TGuardedEngine state;
    // A computation for a load counts its steps for the progress, and stops between them once the load
    // was cancelled.
    static const bool stoppable = (state.Engine.setStopCheck(&LoadWorkStep), true);
    (void)stoppable;
    return state;
}

// Call it after the samples are in place: the sample count is taken from the buffer's present
// size.
void SetDataRange(int32_t buffer, float high, float low) {
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(buffer)];
    info.DataMax = high;
    info.DataMin = low;
    info.SampleCount = static_cast<int32_t>(CurveValues[static_cast<size_t>(buffer)].size());
}

// nsw6string(s, t0, .., t5): per sample, the text of channel t[s] (s = 0..5), else an empty text.
void RunStringSwitch(const std::string& expression, int32_t target, int16_t fileRow) {
    // All seven fields are checked before anything is written, so an early return leaves the
    // target's texts as they were. A text channel that the selector never picks must still be
    // loaded and valid.
    std::string fields = LowerAscii(expression);
    for (const std::string_view cut : {"nsw6string", "(", ")"}) {
        for (size_t at = fields.find(cut); at != std::string::npos; at = fields.find(cut))
            fields.erase(at, cut.size());
    }
    std::array<int32_t, kSwitchFields> buffers{};
    size_t length = 0;
    for (int i = 0; i < kSwitchFields; ++i) {
        std::string field = GetDelimitedField(fields, i + 1, ",");
        std::string bare;
        for (const char c : field)
            if (c != '[' && c != ']') bare += c;
        // With brackets and prefix gone, "[ai1:5]" is "1:5": connection number 1, channel 5.
        for (const std::string_view prefix : {"ai", "di"})
            for (size_t at = bare.find(prefix); at != std::string::npos; at = bare.find(prefix))
                bare.erase(at, 2);
        const int32_t number = SafeStrToInt(GetDelimitedField(bare, 1, ":"));
        const int32_t channel = SafeStrToInt(GetDelimitedField(bare, 2, ":"));
        if (channel < 1 || channel > INT16_MAX) return;
        // The channel record is looked up by the connection's index in this row, the buffer by the
        // connection number itself.
        const int16_t connectionIndex = GetConnectionByNumber(fileRow, number);
        TChannelRecord* record = nullptr;
        if (!GetChannelRecord(fileRow, connectionIndex, channel, &record)) return;
        const int32_t buffer = FindChannelBufferIndex(number, static_cast<int16_t>(channel), fileRow);
        if (buffer < 1 || !EnsureCurveBufferIndex(buffer)) return;
        const bool text = record->IsString != 0;
        if ((i == 0) == text) return;  // a numeric selector, then text channels
        const size_t size = text ? CurveStrings[static_cast<size_t>(buffer)].size()
                                 : CurveValues[static_cast<size_t>(buffer)].size();
        // The selector, field 0, sets the length, and each text channel must match it, since the
        // loop below reads them all at the same sample index.
        if (i > 0 && size != length) return;
        length = size;
        buffers[static_cast<size_t>(i)] = buffer;
    }
    if (length == 0) return;
    ExpectCurveDataHeld("a formula's text curve computed");
    std::vector<std::string>& out = CurveStrings[static_cast<size_t>(target)];
    out.assign(length, std::string());
    const std::vector<float>& selector = CurveValues[static_cast<size_t>(buffers[0])];
    for (size_t j = 0; j < length; ++j) {
        const float choice = selector[j];
        for (int k = 0; k < kSwitchChoices; ++k) {
            // The match is exact: 2 takes buffers[3], which is t2, because buffers[0] is the
            // selector. A selector of 2.5, -1 or NaN matches no choice and leaves the text empty.
            if (choice != static_cast<float>(k)) continue;
            const std::string& source =
                CurveStrings[static_cast<size_t>(buffers[static_cast<size_t>(k + 1)])][j];
            out[j] = source.substr(0, kMaxCurveTextLength);
        }
    }
    // Only the count is set here; a text curve has no smallest or largest value to record.
    CurveBufferInfos[static_cast<size_t>(target)].SampleCount = static_cast<int32_t>(length);
}

// Runs one step with the engine bound to the row's buffers; the empty text when it fails.
template <typename Step>
std::string RunStep(int16_t fileRow, double periodMs, Step step) {
    RecordedSignals signals(fileRow);
    return State().runStep(signals, periodMs, nullptr, step);
}

}  // namespace

void EvaluateLogicalOffline(const std::string& expression, int32_t targetBuffer, int16_t fileRow,
                            double periodMs) {
    if (targetBuffer < 1 || !EnsureCurveBufferIndex(targetBuffer)) return;
    // rfind with position 0 tests the start of the text only, so " NSW6String(..." goes to the
    // switch, while the same word further inside a formula does not.
    if (LowerAscii(TrimText(expression)).rfind("nsw6string", 0) == 0) {
        RunStringSwitch(expression, targetBuffer, fileRow);
        return;
    }
    TGuardedEngine& state = State();
    // Held until the function returns: the result may still be a row of the shared engine, and
    // another computation must not change it before it is moved to the target.
    std::lock_guard guard(state.Lock);
    RecordedSignals signals(fileRow);
    TOperand result;
    auto high = static_cast<float>(kNoDataMax);
    auto low = static_cast<float>(kNoDataMin);
    bool ranged = false;
    // Finishing belongs inside the try as well, because operations put off by evaluate can still
    // throw there. The target's samples are written only after this block.
    try {
        result = state.Engine.resolve(state.Engine.evaluate(expression, signals, periodMs, false));
        // The last operations run now, taking the result's range while its samples are in the cache.
        ranged = state.Engine.finishWithRange(result.Kind == TOperandKind::Intermediate ? result.Row : 0,
                                              high, low);
    } catch (const std::exception&) {
        return;  // the target keeps what it held
    }
    ExpectCurveDataHeld("a formula's curve computed");
    std::vector<float>& target = CurveValues[static_cast<size_t>(targetBuffer)];
    // The formula came down to a bare channel reference. Its samples belong to another curve
    // buffer, so they are copied, and only if the reference's connection exists in this row.
    if (result.Kind == TOperandKind::Signal) {
        if (GetConnectionByNumber(fileRow, GetRefConnectionNumber(result.Text)) < 1) return;
        target.assign(result.Data, result.Data + result.Length);
    } else if (result.Kind == TOperandKind::Intermediate) {
        state.Engine.moveRowInto(result.Row, target);
    } else {
        // Returning here also skips SetDataRange, so the target's old samples keep their matching
        // range and count.
        return;  // a constant gives no curve
    }
    // The extra pass over the samples is made only when the engine reported no range while
    // finishing.
    if (!ranged) FoldDataRange(target.data(), target.size(), high, low);
    SetDataRange(targetBuffer, high, low);
}

int32_t OfflineIntermediateCount() {
    return State().intermediateCount();
}

void SetOfflineIntermediateCount(int32_t count) {
    State().setIntermediateCount(count);
}

std::vector<float> OfflineIntermediate(int32_t row) {
    return State().intermediate(row);
}

size_t OfflineIntermediateSamplesHeld() {
    TGuardedEngine& state = State();
    // This goes to the engine directly, so the lock has to be taken here.
    std::lock_guard guard(state.Lock);
    return state.Engine.samplesHeld();
}

std::string EvaluateFunctionsOffline(const std::string& expression, int16_t fileRow, double periodMs) {
    // The period matters in this step because functions may depend on time: "timer" adds it at
    // each sample inside its window.
    return RunStep(fileRow, periodMs,
                   [&](TFormulaEngine& engine) { return engine.evaluateFunctions(expression); });
}
// The three reductions work on operators alone and have no period to pass, so the engine is given
// 0.
std::string ReducePowerOffline(const std::string& text, int16_t fileRow) {
    return RunStep(fileRow, 0, [&](TFormulaEngine& engine) { return engine.reducePower(text); });
}
std::string ReduceMulDivOffline(const std::string& text, int16_t fileRow) {
    return RunStep(fileRow, 0, [&](TFormulaEngine& engine) { return engine.reduceMulDiv(text); });
}
std::string ReduceAddSubOffline(const std::string& text, int16_t fileRow) {
    return RunStep(fileRow, 0, [&](TFormulaEngine& engine) { return engine.reduceAddSub(text); });
}

}  // namespace qor
