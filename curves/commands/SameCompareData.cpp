/*
 * Gathers samples of the shown curves into sets and hands them out as one import data file. AddSet
 * builds a connection whose channel records and sample series grow in step, and DataFile copies
 * the sets and adds the range flags. DataFile leaves the collection as it is, so emptying it takes
 * a separate clear. AddSet expects its caller to hold the curve data already.
 */
#include "curves/commands/SameCompareData.h"

#include <algorithm>

#include "curves/commands/AreaDataExport.h"
#include "model/CurveDataHeld.h"
#include "model/DateTime.h"

namespace qor {

TSameCompareData SameCompareCollection;

void TSameCompareData::AddSet(double t1, double t2, const std::string& note, bool realtimeData) {
    ExpectCurveDataHeld("the areas' samples taken for a compare set");
    if (t2 < t1) std::swap(t1, t2);
    const std::vector<TAreaCurve> curves = ShownAreaCurves();
    // The set takes the period of the first shown curve of area 1; it stays 0 when that area shows
    // none.
    double period = 0;
    for (const TAreaCurve& curve : curves) {
        if (curve.Area == 1) {
            period = curve.slot().SamplePeriodMs;
            break;
        }
    }
    TImportConnection set = NewImportConnectionWithSeries(static_cast<int32_t>(sets_.size()) + 1, period,
                                                          note + " " + FormatDateTimeMs(t1), 0);
    set.Connection.Kind = kSameCompareKind;
    TAreaSampleFilter filter;
    filter.TimeWindow = true;
    filter.Start = t1;
    filter.End = t2;
    filter.RealtimeData = realtimeData;
    for (const TAreaCurve& curve : curves) {
        const TCurveSlot& slot = curve.slot();
        TChannelRecord channel = AreaExportChannel(slot);
        TImportSeries series;
        AppendAreaSamples(slot, KeptAreaSamples(slot, filter), series);
        if (channel.IsString == 0) {
            // These start values are what the channel keeps when no sample falls inside the time
            // window.
            channel.LL = kImportNoMinimum;
            channel.HH = kImportNoMaximum;
            for (float value : series.Values) {
                channel.LL = std::min(channel.LL, value);
                channel.HH = std::max(channel.HH, value);
            }
        }
        ++set.Connection.ChannelCount;
        // Channel and series are pushed together for each curve, because DataFile pairs Series[k]
        // with Channels[k + 1].
        set.Connection.Channels.push_back(std::move(channel));
        set.Series.push_back(std::move(series));
    }
    sets_.push_back(std::move(set));
}

TImportData TSameCompareData::DataFile(double startTime, double timeBaseMs, uint32_t frameCount) const {
    TImportData data;
    data.StartTime = startTime;
    data.TimeBaseMs = timeBaseMs;
    data.FrameCount = frameCount;
    // A copy, so the flags set below do not reach the stored sets.
    data.Connections = sets_;
    // The index carries each channel's collected range, as its record does.
    for (TImportConnection& set : data.Connections)
        for (size_t k = 0; k < set.Series.size(); ++k)
            set.Series[k].HasRange = set.Connection.Channels[k + 1].IsString == 0;
    return data;
}

}  // namespace qor
