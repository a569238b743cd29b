#pragma once
// The demonstration analysis template the simulator writes beside its configuration ("Simulator.qor"):
// the known signals of its first connection (tools/SimulatorSignals.h: channel 1 counter, 2 sawtooth,
// 3 sine, 4 bit), each in an area of its own that scales itself to the live data, ten milliseconds to the
// pixel. Choosing the simulator's folder as the server folder lists it in the client's Analysis menu.
#include <algorithm>
#include <string>

#include "curves/PanelState.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/TemplateViewSettings.h"
#include "datasources/CurveLoading.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/Systems.h"

namespace qorsim {

inline constexpr const char* kDemonstrationTemplateName = "Simulator.qor";
inline constexpr int16_t kTemplateChannels = 4;
inline constexpr double kTemplateTimeBaseMs = 10.0;
inline constexpr int32_t kTemplateColorScheme = 2;  // the client's colours at its start

// Writes the template from the loaded configuration; false when there is no connection or the file
// cannot be written.
inline bool WriteDemonstrationTemplate(const std::string& file) {
    if (qor::ConnectionCount < 1) return false;
    const qor::TConnection& connection = qor::Connections[1];
    qor::ResetCurveModel();
    const int16_t channels = std::min(kTemplateChannels, connection.ChannelCount);
    for (int16_t number = 1; number <= channels; ++number) {
        const qor::TChannelRecord& channel = connection.Channels[number];
        qor::TNewCurve curve;
        curve.Name = channel.Name;
        curve.Comment = channel.AdrNote;
        curve.Unit = channel.Unit;
        curve.ConnectionChannelCount = connection.ChannelCount;
        curve.ConnectionNumber = connection.Number;
        curve.ConnectionIndex = 1;
        curve.ChannelNumber = number;
        curve.ValueKind = static_cast<uint8_t>(channel.IsBit ? qor::kValueKindBit : qor::kValueKindNumber);
        curve.Len = static_cast<int16_t>(channel.Len);
        curve.Offset = channel.Offset;
        curve.Gain = channel.Gain;
        curve.PeriodMs = connection.PeriodMs;
        curve.TypeCode = channel.TypeCode;
        curve.CurveNumber = 1;
        const int area = number;
        if (!qor::AddCurveToArea(0, curve, area)) return false;
        qor::AreaRescaleRequests[area] = 1;
    }
    qor::ColorScheme = kTemplateColorScheme;
    qor::ColumnCount = 1;
    qor::SelectedArea = 1;
    qor::SavedTreeVisible = 1;
    qor::SavedGridVisible = 1;
    qor::TimeBase = kTemplateTimeBaseMs;
    // The mold width view draws only with a max width above twice the offset: the client's own values.
    qor::MoldWidthOffset = qor::kDefaultMoldWidthOffset;
    qor::MoldMaxWidth = qor::kDefaultMoldMaxWidth;
    return qor::WriteAnalysisFile(file, 0);
}

}  // namespace qorsim
