#pragma once
// Curve loading: fills the curve buffers of the curve model from the opened data files. LoadAllCurveData
// reloads every curve of every area in use (after files were opened or an analysis template applied);
// AddCurveToArea puts one signal into a new curve slot and loads it. For each curve the signal's connection
// and channel are resolved in the connection table of its source, the sample reader of each opened file's
// format is called (SampleReader.h), logical curves are computed from their source channels by the formula
// engine (FormulaHooks.h), per-sample time stamps are read when the files carry a realtime clock, and the
// data and view window widen to the loaded data.
//
// Everything here is called on the GUI thread; LoadAllCurveData holds CurveLoadBusy while it runs. It reads
// the channel slots whose files the block or the compressed readers serve on a few worker threads, one file
// after another, and does everything else (time stamps, other formats, the data window, the damage log and
// the messages the reads leave) on the calling thread in slot order, so that the result is that of a load
// on one thread; a logical curve's sources are read so too, and its computation runs on a worker while the
// window answers. The buffers a load fills keep their memory from the load before. Every road here that
// reads samples or computes a logical curve is a load (progress, input gate, cancel): no other part of the
// program calls the sample readers or the offline evaluation.
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"
#include "datasources/SampleReader.h"
#include "model/CurveModel.h"

namespace qor {

// A source channel loaded for a logical curve, and the buffer that holds its samples.
struct TLogicalVar {
    std::string Reference;  // the channel reference as written in the formula, e.g. "[3:12]"
    int32_t ConnectionNumber = 0;
    int16_t ChannelNumber = 0;
    uint8_t ValueKind = 5;  // 5 number, 7 text, 9 bit
    int32_t BufferIndex = 0;
    int16_t FileRow = 0;
};

// The source channels of logical curves; emptied when the whole view is cleared.
extern std::vector<TLogicalVar> LogicalVarSources;
// By connection index: the time stamps of that connection were read from the data files by the last load.
extern std::vector<bool> TimeStampedConnections;

// The fields of a signal as AddCurveToArea takes them (callers take them from the channel record and its
// connection).
struct TNewCurve {
    std::string Name;     // at most 160 characters are kept
    std::string Comment;  // 63
    std::string Unit;     // 12
    int16_t ConnectionChannelCount = 0;
    int32_t ConnectionNumber = 0;
    uint8_t ValueKind = 5;
    int16_t ChannelNumber = 0;
    int16_t ConnectionIndex = 0;
    int16_t Len = 0;
    float Offset = 0;
    float Gain = 1;
    double PeriodMs = 0;
    double StartOffsetMs = 0;
    int16_t TypeCode = 0;
    int16_t SlotAttribute = 0;  // the value at slot offset 300
    int16_t CurveNumber = 0;
    int16_t SourceKind = 0;
    int32_t SlotExtraValue = 0;  // the value at slot offset 304
    float Max = 0;
    float Min = 0;
    uint16_t GFlag = 0;
    std::string AlarmText;  // 3
    float HH = 0;
    float HI = 0;
    float LO = 0;
    float LL = 0;
    int16_t FileRow = 0;
    uint8_t Dec = 0;
};

// Reloads all curves: empties every sample and time-stamp array, reads the time stamps (unless files are
// side by side), loads every used slot of areas 1..AreaCount and ends with the view over the whole data
// range. The owner window is handed to the readers for their messages.
void LoadAllCurveData(TOwnerWindow owner);

// Threads LoadAllCurveData reads with: 0 (the default) as many as the machine has, at most 8 (4 when a
// compressed file is read), and only the calling one for files of a few MB; 1 loads every slot in slot
// order on the calling thread. Values are limited to 0..kMaxCurveLoadThreads.
constexpr int kMaxCurveLoadThreads = 8;
void SetCurveLoadThreads(int threads);

// Appends a curve to area 1..32 and loads its samples (nothing is read while monitoring). False when the
// area number is outside 1..32, the area holds 116 curves already or no curve buffer is left: the refusal
// goes to the batch of curves in use, or the message "The max of area is 32 ! ..." (the curve-limit
// message) is shown at once (CurveRoom.h); a buffer index is used up either way. The panel selects the area.
// With pendingReads the samples are not read: the read is appended there for LoadAddedCurves.
bool AddCurveToArea(TOwnerWindow owner, const TNewCurve& curve, int32_t area,
                    std::vector<TSampleReadRequest>* pendingReads = nullptr);

// Reads the samples of curves added with a pending read as a load of the whole view reads its curves: on
// the load workers, with its progress (drawing the curves as they arrive) and its cancel. A curve is found
// by its buffer wherever it stands in its area now; the view window stays.
void LoadAddedCurves(TOwnerWindow owner, const std::vector<TSampleReadRequest>& pendingReads);

// Widens DataBeginTime/DataEndTime by one loaded curve (buffer of area/slot) and keeps the view window
// inside the data range; with widenView the view becomes the whole data range.
void UpdateDataTimeRange(int32_t connectionIndex, int32_t bufferIndex, int32_t area, int32_t slot,
                         bool widenView);

// Reads the time stamps of every time-stamped connection (kinds not marked in ConnectionTypeEnabled;
// entry 0 the common frame times) from the opened files into CommonTimeStamps. A file whose time stamps
// cannot be read gets RealtimeClock false.
void LoadDataFileTimeStamps();

// Computes a logical curve slot (SourceKind 1000, ChannelNumber the logical signal's number) as a load of
// its own: loads the source channels its expression names that are not loaded yet (on the load workers),
// then the formula engine fills the slot's buffer (on a worker while the load shows its progress, the
// window answering meanwhile). For a logical signal that was just put into an area. While monitoring, the
// curve is emptied and bound only: the online read cycle computes it from the live sources. False when
// the load was cancelled: the curve and the sources it read are left empty. Within a load of the caller
// (an outer TLoadStretch) it is a part of that load and a cancel of it.
bool LoadLogicalCurve(TOwnerWindow owner, TCurveSlot& slot);

// The buffers and logical sources in use at a moment: an addition that is taken back gives back those
// taken after it (buffer indexes are taken from the end of the list).
struct TCurveBufferMark {
    size_t ValueArrays = 0;
    size_t TextArrays = 0;
    size_t Sources = 0;
    std::vector<TCurveBufferInfo> LaterInfos;  // the headers of the buffer indexes not yet taken
};
TCurveBufferMark MarkCurveBuffers();
// Empties the buffers taken since the mark, gives their headers back what they held at the mark and drops
// them and the logical sources recorded since.
void ReleaseCurveBuffersSince(const TCurveBufferMark& mark);

// Records a source channel of a logical curve with a fresh buffer index unless it is recorded already.
void AddLogicalVarSource(const std::string& reference, int32_t connectionNumber, int16_t channel,
                         uint8_t kind, int16_t fileRow);

// The buffer that holds a channel: that of the first slot (used or not) or logical source with the same
// connection and channel number (and file row with files side by side), else a fresh one past every
// buffer index in use. 0 when no buffer index is left.
int32_t GetCurveBufferIndex(int32_t connectionNumber, int16_t channel, int16_t fileRow);

// The buffer of a loaded channel: the used slots of areas 1..AreaCount first, then the logical sources;
// the file row counts only with files side by side. 0 when it is not loaded.
int32_t FindChannelBufferIndex(int32_t number, int16_t channel, int16_t fileRow);

}  // namespace qor
