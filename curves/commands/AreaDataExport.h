#pragma once
// What the area pop-up's "Export data" items write: the samples of the curves shown in all areas, as a CSV
// table (CsvExportTable.h) or as a data file of format 86 (the import's layout, ImportDataFile.h), for the
// cursor range, the whole loaded range, or the whole range where the selected area's first curve lies
// strictly inside a value band. Every ExportStep-th sample is kept.
//
// The tables are built from the curve model on the GUI thread, or on a worker while CurveLoadBusy keeps
// the loaders and the drawing away; nothing here changes the model.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/CsvExportTable.h"
#include "datasources/ImportDataFile.h"
#include "model/CurveModel.h"
#include "model/Systems.h"

namespace qor {

inline constexpr const char* kAreaExportNote = "Export data";

// A shown curve: area and slot.
struct TAreaCurve {
    int Area = 0;
    int Slot = 0;
    const TCurveSlot& slot() const {
        return CurveSlots[static_cast<size_t>(Area)][static_cast<size_t>(Slot)];
    }
};
// The used curves of the areas in use, in area order and slot order.
std::vector<TAreaCurve> ShownAreaCurves();

// The samples a curve holds: its SampleCount, limited to its sample array.
size_t AreaCurveSampleCount(const TCurveSlot& slot);

// The time of sample j of a curve: with time-stamped data its entry of the slot's time array (NaN beyond
// it), otherwise the buffer's start time plus j sample periods.
double AreaSampleTime(const TCurveSlot& slot, size_t j, bool realtimeData);

// Which samples an export keeps.
struct TAreaSampleFilter {
    uint16_t Step = 1;        // ExportStep; 0 is taken as 1
    bool TimeWindow = false;  // only samples whose time lies in [Start, End]
    double Start = 0;
    double End = 0;
    bool ValueBand = false;  // only indexes where the reference curve lies strictly between the limits
    double Lower = 0;
    double Upper = 0;
    int ReferenceArea = 0;  // the selected area: its first curve is the reference
    bool RealtimeData = false;
    uint16_t step() const { return Step == 0 ? 1 : Step; }
};
// The indexes of the curve's samples that the filter keeps.
std::vector<size_t> KeptAreaSamples(const TCurveSlot& slot, const TAreaSampleFilter& filter);

// The channel record a curve becomes in the exported data file (also the same-compare sets').
TChannelRecord AreaExportChannel(const TCurveSlot& slot);
// The kept samples of a curve as the data file holds them: singles, or Len bytes per text.
void AppendAreaSamples(const TCurveSlot& slot, const std::vector<size_t>& indexes, TImportSeries& series);

// The CSV of the curves whose period equals that of area 1's first curve; the first curve that fills a row
// gives its time.
TCsvTable BuildAreaCsvTable(const TAreaSampleFilter& filter, double startTime, double endTime);

struct TAreaDataFileOptions {
    double StartTime = 0;      // the header's start time
    double TimeBaseMs = 10.0;  // ExportTimeBase: the header's time base is Step x this
    uint32_t FrameCount = 0;   // WriterFrameCount
};
// The data file: one pseudo-connection ("Export data", type 25) per sample period, numbered from 1000 in
// order of first appearance. With time-stamped data each connection records its own times (kind 0) and
// carries the kept times of its first curve.
TImportData BuildAreaDataFile(const TAreaSampleFilter& filter, const TAreaDataFileOptions& options);

}  // namespace qor
