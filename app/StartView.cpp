/*
 * Turns channels of the first opened data file into curves. ShowFirstSignals walks the channel
 * numbers and passes each named one to AddFirstFileChannel, which looks the record up again,
 * copies it into a TNewCurve and hands that to AddCurveToArea. Both work on the program's shared
 * area state and refresh the curve counts and AreaCount after adding, so that later code sees the
 * new areas.
 */
#include "app/StartView.h"

#include <string>

#include "datasources/CurveLoading.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr int16_t kFirstFileRow = 0;
// Connections are counted from 1 within a file, while file rows start at 0.
constexpr int16_t kFirstConnectionIndex = 1;

TNewCurve CurveOfChannel(const TConnection& connection, const TChannelRecord& channel, int16_t number,
                         int area) {
    TNewCurve curve;
    curve.Name = channel.Name;
    curve.Comment = channel.AdrNote;
    curve.Unit = channel.Unit;
    curve.ConnectionChannelCount = connection.ChannelCount;
    curve.ConnectionNumber = connection.Number;
    // The text flag is tested first, so a record with both flags set becomes a text curve.
    curve.ValueKind = channel.IsString ? kValueKindText : channel.IsBit ? kValueKindBit : kValueKindNumber;
    curve.ChannelNumber = number;
    curve.ConnectionIndex = kFirstConnectionIndex;
    curve.Len = static_cast<int16_t>(channel.Len);
    curve.Offset = channel.Offset;
    curve.Gain = channel.Gain;
    curve.PeriodMs = connection.PeriodMs;
    curve.TypeCode = channel.TypeCode;
    curve.CurveNumber = FirstFreeCurveNumber(area);
    curve.Max = channel.Max;
    curve.Min = channel.Min;
    curve.GFlag = channel.GFlag;
    curve.AlarmText = std::to_string(channel.ALM);
    curve.HH = channel.HH;
    curve.HI = channel.HI;
    curve.LO = channel.LO;
    curve.LL = channel.LL;
    curve.FileRow = kFirstFileRow;
    curve.Dec = channel.Dec;
    return curve;
}

}  // namespace

bool AddFirstFileChannel(TOwnerWindow owner, int16_t channelNumber, int area, int16_t curveNumber) {
    if (OpenedDataFileCount <= 0 || !IsValidArea(area)) return false;
    TConnection* connection = nullptr;
    TChannelRecord* channel = nullptr;
    // The first call asks for channel 1 only to reach the connection, hence the null channel
    // output.
    if (!GetChannelRecord(kFirstFileRow, kFirstConnectionIndex, 1, nullptr, &connection) ||
        connection == nullptr ||
        !GetChannelRecord(kFirstFileRow, kFirstConnectionIndex, channelNumber, &channel) ||
        channel == nullptr || channel->Name.empty())
        return false;
    // Only an area without curves gets time view 1; one that already shows curves keeps its
    // setting.
    if (AreaCurveCounts[area] == 0) {
        AreaSettings[area].TimeView = 1;
        AreaSettings[area].StandardTimeView = 1;
    }
    CountAreaCurves();
    TNewCurve curve = CurveOfChannel(*connection, *channel, channelNumber, area);
    // With 0 the number chosen by CurveOfChannel stays. Bit and text curves ignore the request.
    if (curveNumber > 0 && curve.ValueKind == kValueKindNumber) curve.CurveNumber = curveNumber;
    const bool added = AddCurveToArea(owner, curve, area);
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    return added;
}

int ShowFirstSignals(TOwnerWindow owner, int count) {
    if (OpenedDataFileCount <= 0 || CountUsedAreas() != 0) return 0;
    TConnection* connection = nullptr;
    if (!GetChannelRecord(kFirstFileRow, kFirstConnectionIndex, 1, nullptr, &connection) ||
        connection == nullptr)
        return 0;
    int added = 0;
    // Unnamed channels do not use up the count: with count 4 and channel 2 unnamed, channels 1, 3,
    // 4 and 5 are tried.
    for (int16_t number = 1; number <= connection->ChannelCount && added < count; ++number) {
        TChannelRecord* channel = nullptr;
        if (!GetChannelRecord(kFirstFileRow, kFirstConnectionIndex, number, &channel) || channel == nullptr ||
            channel->Name.empty())
            continue;
        // The used areas are counted anew for each channel, so each goes behind the one just
        // added. A refusal ends the loop instead of trying the next channel.
        if (!AddFirstFileChannel(owner, number, CountUsedAreas() + 1)) break;
        ++added;
    }
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    return added;
}

}  // namespace qor
