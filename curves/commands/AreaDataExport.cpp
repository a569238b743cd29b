/*
 * Turns the shown curves into a CSV table or a data file in the import's layout. Both builders
 * list the curves with ShownAreaCurves, choose sample indexes with KeptAreaSamples and copy the
 * samples at those indexes out of the shared CurveValues and CurveStrings. An index is a position
 * in the curve's own buffer, so the curve data has to stay held from the listing to the last copy.
 * The CSV takes only curves of one sample period, while the data file takes them all and groups
 * them.
 */
#include "curves/commands/AreaDataExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "curves/statistics/Cursors.h"
#include "datasources/DataFileWriter.h"
#include "model/CurveDataHeld.h"

namespace qor {

namespace {

constexpr double kAreaMsPerDay = 86400000.0;
constexpr int32_t kAreaExportFirstNumber = 1000;
constexpr uint16_t kAreaSelfTimedKind = 0;  // a kind that records its own time stamps

std::string AreaPeriodText(double periodMs) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3fms", periodMs);
    return buffer;
}

// Every kind other than text and bit counts as a number. The answer also decides where samples are
// read: texts from CurveStrings, bits and numbers both from CurveValues.
TCsvValueKind AreaCsvKind(const TCurveSlot& slot) {
    if (slot.ValueKind == kSignalKindText) return TCsvValueKind::Text;
    if (slot.ValueKind == kSignalKindBit) return TCsvValueKind::Bit;
    return TCsvValueKind::Number;
}

// The sample period of area 1's first curve (the first shown curve when area 1 holds none).
double LeadingPeriod(const std::vector<TAreaCurve>& curves) {
    // The list is in area and slot order, so the first hit is the lowest used slot of area 1.
    for (const TAreaCurve& curve : curves)
        if (curve.Area == 1) return curve.slot().SamplePeriodMs;
    return curves.empty() ? 0 : curves.front().slot().SamplePeriodMs;
}

}  // namespace

// Callers index the sample arrays without a further check, so the count must not exceed what the
// array holds: a SampleCount of 1000 over 800 stored values gives 800. A slot without a buffer, or
// with an index beyond the arrays, gives 0.
size_t AreaCurveSampleCount(const TCurveSlot& slot) {
    const TCurveBufferInfo* info = CurveBufferOf(slot);
    // A negative count has to be caught before the cast to size_t below, which would turn it into
    // a huge number.
    if (info == nullptr || info->SampleCount <= 0) return 0;
    const size_t index = static_cast<size_t>(slot.BufferIndex);
    const size_t held = AreaCsvKind(slot) == TCsvValueKind::Text
                            ? (index < CurveStrings.size() ? CurveStrings[index].size() : 0)
                            : (index < CurveValues.size() ? CurveValues[index].size() : 0);
    return std::min(static_cast<size_t>(info->SampleCount), held);
}

std::vector<TAreaCurve> ShownAreaCurves() {
    // Every taking of the areas' samples (an export on its worker, a compare set) starts here: a read cycle may
    // append to the live curves meanwhile.
    ExpectCurveDataHeld("the areas' samples taken for a file or a compare set");
    std::vector<TAreaCurve> curves;
    // Areas and slots count from 1, and the clamp keeps the loop within CurveSlots whatever
    // AreaCount holds.
    const int areas = std::clamp(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area)
        for (int slot = 1; slot <= CountedSlots(area); ++slot)
            if (IsCurveSlotUsed(CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(slot)]) &&
                CurveBufferOf(CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(slot)]) != nullptr)
                curves.push_back({area, slot});
    return curves;
}

double AreaSampleTime(const TCurveSlot& slot, size_t j, bool realtimeData) {
    if (realtimeData) {
        const std::vector<double>& times = SlotTimeArray(slot);
        // NaN marks a sample without a stamp; a time window drops it in KeptAreaSamples.
        return j < times.size() ? times[j] : std::numeric_limits<double>::quiet_NaN();
    }
    const TCurveBufferInfo* info = CurveBufferOf(slot);
    const double start = info != nullptr ? info->StartTime : 0;
    // Times are in days, hence the division: sample 8640 at a 10 ms period lies 86400 ms, or 0.001
    // day, after the start. Each time is computed from the index, so rounding errors do not add up
    // along the curve.
    return start + static_cast<double>(j) * slot.SamplePeriodMs / kAreaMsPerDay;
}

// The step is applied to the raw index before the other tests: with step 10 only samples 0, 10, 20
// and so on are looked at, and a sample 15 inside the band is not found. The result is in rising
// order.
std::vector<size_t> KeptAreaSamples(const TCurveSlot& slot, const TAreaSampleFilter& filter) {
    std::vector<size_t> kept;
    const size_t count = AreaCurveSampleCount(slot);
    const std::vector<float>* reference = nullptr;
    size_t referenceCount = 0;
    // When a band is asked for but the reference curve is absent, a text curve or empty, nothing
    // is kept; the export does not fall back to ignoring the band.
    if (filter.ValueBand) {
        const TCurveSlot* first = CurveSlotAt(filter.ReferenceArea, 1);
        if (first == nullptr || !IsCurveSlotUsed(*first) || AreaCsvKind(*first) == TCsvValueKind::Text)
            return kept;
        referenceCount = AreaCurveSampleCount(*first);
        if (referenceCount > 0) reference = &CurveValues[static_cast<size_t>(first->BufferIndex)];
        if (reference == nullptr) return kept;
    }
    for (size_t j = 0; j < count; j += filter.step()) {
        if (reference != nullptr) {
            // Indexes beyond the reference curve have no value to compare: they are left out.
            if (j >= referenceCount) break;
            const double value = (*reference)[j];
            // Written as a negated test so that a NaN value is left out too. With limits 2 and 5,
            // the values 2 and 5 themselves are also out.
            if (!(filter.Lower < value && value < filter.Upper)) continue;
        }
        if (filter.TimeWindow) {
            const double time = AreaSampleTime(slot, j, filter.RealtimeData);
            // NaN needs its own test, as both comparisons are false for it. The loop goes on after
            // a time past the end, so it does not rely on the stamps being in order.
            if (std::isnan(time) || time < filter.Start || time > filter.End) continue;
        }
        kept.push_back(j);
    }
    return kept;
}

TChannelRecord AreaExportChannel(const TCurveSlot& slot) {
    TChannelRecord channel = NewImportChannel(slot.Name.str());
    channel.AdrNote = slot.Comment.str();
    channel.Unit = slot.Unit.str();
    // The clamp comes before the cast, as a length of -1 would otherwise become 65535.
    channel.Len = static_cast<uint16_t>(std::max<int16_t>(slot.TextLength, 0));
    // Samples are written as they are held, so offset and gain are neutral.
    channel.Offset = 0;
    channel.Gain = 1;
    channel.Dec = slot.Decimals;
    // A logical curve keeps the type NewImportChannel gave it, whatever its value kind, because
    // AppendAreaSamples writes its samples as numbers.
    if (slot.SourceKind == kLogicalSourceKind) return channel;
    if (slot.ValueKind == kSignalKindText) {
        channel.Type = "CHAR";
        channel.TypeCode = kSignalKindText;
        channel.IsString = 1;
    } else if (slot.ValueKind == kSignalKindBit) {
        channel.Type = "BIT";
        channel.TypeCode = kSignalKindBit;
        channel.IsBit = 1;
    }
    return channel;
}

// The indexes must come from KeptAreaSamples for the same slot, as they are used here without a
// range check. New samples go behind those the series already holds.
void AppendAreaSamples(const TCurveSlot& slot, const std::vector<size_t>& indexes, TImportSeries& series) {
    const size_t buffer = static_cast<size_t>(slot.BufferIndex);
    if (slot.SourceKind != kLogicalSourceKind && AreaCsvKind(slot) == TCsvValueKind::Text) {
        const size_t length = static_cast<size_t>(std::max<int16_t>(slot.TextLength, 0));
        const std::vector<std::string>& texts = CurveStrings[buffer];
        const size_t at = series.Records.size();
        // Each text takes exactly its declared length, and the blanks filled in here are the
        // padding: with length 4, "AB" becomes "AB" and two blanks, and "ABCDEF" is cut to "ABCD".
        // Record k then starts at k * length behind the old end.
        series.Records.resize(at + indexes.size() * length, ' ');
        for (size_t k = 0; k < indexes.size(); ++k) {
            const std::string& text = texts[indexes[k]];
            std::copy_n(text.begin(), std::min(length, text.size()),
                        series.Records.begin() + static_cast<std::ptrdiff_t>(at + k * length));
        }
        return;
    }
    const std::vector<float>& values = CurveValues[buffer];
    series.Values.reserve(series.Values.size() + indexes.size());
    for (size_t j : indexes) series.Values.push_back(values[j]);
}

TCsvTable BuildAreaCsvTable(const TAreaSampleFilter& filter, double startTime, double endTime) {
    TCsvTable table;
    table.StartTime = startTime;
    table.EndTime = endTime;
    const std::vector<TAreaCurve> curves = ShownAreaCurves();
    const double period = LeadingPeriod(curves);
    // The given range replaces any time window in the caller's filter; its step and value band
    // still apply.
    TAreaSampleFilter window = filter;
    window.TimeWindow = true;
    window.Start = startTime;
    window.End = endTime;
    for (const TAreaCurve& curve : curves) {
        const TCurveSlot& slot = curve.slot();
        // A row has one time for all its columns, so curves with another period are left out. The
        // comparison is exact, without a tolerance.
        if (slot.SamplePeriodMs != period) continue;
        TCsvColumn column;
        column.Kind = AreaCsvKind(slot);
        column.Decimals = slot.Decimals;
        column.TrimTexts = !filter.RealtimeData;
        // The period in the header is the spacing of the kept rows: step 5 at 10 ms gives
        // "50.000ms".
        column.Header = {slot.Name.str(),
                         slot.Comment.str(),
                         slot.Unit.str(),
                         AreaPeriodText(filter.step() * slot.SamplePeriodMs),
                         column.Kind == TCsvValueKind::Text  ? "CHAR"
                         : column.Kind == TCsvValueKind::Bit ? "BIT"
                                                             : "REAL",
                         column.Kind == TCsvValueKind::Text  ? std::to_string(slot.TextLength)
                         : column.Kind == TCsvValueKind::Bit ? "1"
                                                             : "4",
                         ""};
        const std::vector<size_t> kept = KeptAreaSamples(slot, window);
        const size_t buffer = static_cast<size_t>(slot.BufferIndex);
        // Rows are matched by position among the kept samples, not by time.
        for (size_t w = 0; w < kept.size(); ++w) {
            if (column.Kind == TCsvValueKind::Text)
                column.Texts.push_back(CurveStrings[buffer][kept[w]]);
            else
                column.Values.push_back(CurveValues[buffer][kept[w]]);
            // If the first curve keeps 3 samples and the second 5, rows 0 to 2 take their times
            // from the first and rows 3 and 4 from the second.
            if (w >= table.RowTimes.size())
                table.RowTimes.push_back(AreaSampleTime(slot, kept[w], filter.RealtimeData));
        }
        table.Columns.push_back(std::move(column));
    }
    return table;
}

TImportData BuildAreaDataFile(const TAreaSampleFilter& filter, const TAreaDataFileOptions& options) {
    TImportData data;
    data.StartTime = options.StartTime;
    data.TimeBaseMs = filter.step() * options.TimeBaseMs;
    data.FrameCount = options.FrameCount;
    // One connection per sample period, and with time-stamped data per time array as well.
    struct TGroup {
        double PeriodMs;
        // Compared by address: two curves share a group only when they use the very same time
        // array, not merely equal stamps. Null for data with a fixed period.
        const std::vector<double>* Times;
    };
    std::vector<TGroup> groups;
    for (const TAreaCurve& curve : ShownAreaCurves()) {
        const TCurveSlot& slot = curve.slot();
        const std::vector<double>* times = filter.RealtimeData ? &SlotTimeArray(slot) : nullptr;
        size_t g = 0;
        // Ends at groups.size() when no group fits. Groups and data.Connections grow together, so
        // g serves as the index of both: periods 10, 20 and 10 give groups 0, 1 and 0, numbered
        // 1000 and 1001.
        while (g < groups.size() && !(groups[g].PeriodMs == slot.SamplePeriodMs && groups[g].Times == times))
            ++g;
        const std::vector<size_t> kept = KeptAreaSamples(slot, filter);
        if (g == groups.size()) {
            groups.push_back({slot.SamplePeriodMs, times});
            TImportConnection connection =
                NewImportConnectionWithSeries(kAreaExportFirstNumber + static_cast<int32_t>(g),
                                              filter.step() * slot.SamplePeriodMs, kAreaExportNote, 0);
            if (times != nullptr) {
                connection.Connection.Kind = kAreaSelfTimedKind;
                TImportTimeList list{connection.Connection.Number, {}};
                // Only the curve that opens the group supplies the times; later curves of the
                // group add samples but no stamps.
                for (size_t j : kept) list.Times.push_back(AreaSampleTime(slot, j, true));
                data.TimeLists.push_back(std::move(list));
            }
            data.Connections.push_back(std::move(connection));
        }
        // Taken only after the push above, which may move the connections in memory.
        TImportConnection& target = data.Connections[g];
        ++target.Connection.ChannelCount;
        // Channels and Series are each extended once per curve, so entry i of one belongs to entry
        // i of the other.
        target.Connection.Channels.push_back(AreaExportChannel(slot));
        TImportSeries series;
        // False exactly when AppendAreaSamples stores text records instead of numbers; the two
        // conditions must change together.
        series.HasRange = AreaCsvKind(slot) != TCsvValueKind::Text || slot.SourceKind == kLogicalSourceKind;
        AppendAreaSamples(slot, kept, series);
        target.Series.push_back(std::move(series));
    }
    return data;
}

}  // namespace qor
