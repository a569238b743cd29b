#pragma once
// The curve model: the one shared store of everything the curve panel shows. Up to 32 stacked areas with
// 116 curve slots each; a used slot points at a curve buffer (header record plus sample arrays); every area
// has one record of graph-mode flags and display options. The data loaders fill slots and buffers, the curve
// panel draws from them and keeps its display state in the same records, and analysis templates store the
// three record arrays byte for byte (model/CurveModelImage.h reads and writes those images).
//
// Addressing: areas 1..32, slots 1..116, buffer indexes 0..3713 (index 0 exists in every per-buffer array
// but is never given to a curve). The arrays below keep element 0 of areas and slots unused so that the
// numbers index them directly; the routines here refuse numbers outside these ranges instead of using them.
//
// No lock guards the store: the GUI thread and the online reader threads keep apart through the busy flags
// of datasources/CoordinationFlags.h (CurveLoadBusy, OnlineReadBusy, CurveDrawBusy).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ShortString.h"

namespace qor {

inline constexpr int kAreaCount = 32;           // areas 1..32
inline constexpr int kSlotsPerArea = 116;       // slots 1..116 of an area
inline constexpr int kCurveBufferCount = 3714;  // buffer indexes 0..3713
inline constexpr int kMaxCurveBufferIndex = kCurveBufferCount - 1;
inline constexpr int kZoomHistorySize = 20;      // zoom steps 1..20
inline constexpr int kMaxCurveTextLength = 48;   // characters of one text sample
inline constexpr int kLogicalSourceKind = 1000;  // SourceKind of a curve computed from a formula
inline constexpr double kNoDataMax = -3.4e38;    // DataMax of a buffer without numeric samples
inline constexpr double kNoDataMin = 3.4e38;     // DataMin of a buffer without numeric samples

// One curve slot: the signal a curve shows, the index of its buffer and the panel's per-curve state.
// Stored form: 714 bytes, little-endian; the offset of each member in it is given on the left. Members
// named Reserved<offset> are bytes this program does not interpret; they are carried unchanged.
struct TCurveSlot {
    TShortString<160> Name;                 //   0..160  signal name
    TShortString<63> Comment;               // 161..224  signal comment (the channel's "Adr/note")
    std::array<uint8_t, 18> Reserved225{};  // 225..242
    uint16_t GroupFlags = 0;  // 243..244  the channel's group flags ("GFlag"): bit k = group kind k
    std::array<uint8_t, 1> Reserved245{};  // 245
    TShortString<12> Unit;                 // 246..258  engineering unit
    int16_t ConnectionChannelCount = 0;  // 259..260  channel count of the connection when the curve was added
    int32_t ConnectionNumber = 0;        // 261..264  connection number; -1 for a logical (formula) signal
    uint8_t ValueKind = 0;               // 265       5 number, 7 text, 9 bit
    int16_t ChannelNumber = 0;  // 266..267  channel number; the logical signal number for a logical curve
    int16_t BufferIndex = 0;    // 268..269  the curve's buffer
    int16_t CurveNumber = 0;    // 270..271  Y-scale group 1..116 within the area; 0 for bit and text curves
    int16_t TextLength = 0;     // 272..273  the channel's "Len" (display width of a text curve)
    float Offset = 0;           // 274..277  the channel's "Offset"
    float Gain = 0;             // 278..281  the channel's "Gain"
    double SamplePeriodMs = 0;  // 282..289  sample period (the connection's, refreshed at every load)
    double StartOffsetMs =
        0;                 // 290..297  where the compressed readers put the first samples of an empty buffer
    int16_t TypeCode = 0;  // 298..299  type code of the signal's connection
    int16_t SlotAttribute = 0;    // 300..301  handed to the sample readers, which ignore it
    int16_t SourceKind = 0;       // 302..303  1000 = samples computed from a formula; 0 otherwise
    int32_t SlotExtraValue = 0;   // 304..307  handed to the sample readers, which ignore it
    int16_t ConnectionIndex = 0;  // 308..309  position of the connection in the table it was taken from
    std::array<uint8_t, 50> Reserved310{};  // 310..359
    // 360..475: statistics of the samples between the two cursors, written by the panel's cursor statistics.
    double StatMax = 0;                     // 360
    double StatMin = 0;                     // 368
    std::array<uint8_t, 8> Reserved376{};   // 376..383  one further 8-byte field
    double StatSum = 0;                     // 384
    double StatMean = 0;                    // 392
    double StatVariance = 0;                // 400
    double StatStdDev = 0;                  // 408
    double StatKurtosis = 0;                // 416
    double StatSkewness = 0;                // 424
    double StatQ1 = 0;                      // 432
    double StatMedian = 0;                  // 440
    double StatQ3 = 0;                      // 448
    int32_t StatCount = 0;                  // 456
    int32_t StatAboveHH = 0;                // 460
    int32_t StatHHtoHI = 0;                 // 464
    int32_t StatBelowLL = 0;                // 468
    int32_t StatLOtoLL = 0;                 // 472..475
    std::array<uint8_t, 45> Reserved476{};  // 476..520
    int32_t VerticalOffset = 0;  // 521..524  drag shift of the drawn curve, 1/10000 of the area height
    int32_t MouseSample = 0;     // 525..528  sample index under the mouse
    int32_t CursorSample1 = 0;   // 529..532  sample index at cursor x1
    int32_t CursorSample2 = 0;   // 533..536  sample index at cursor x2
    std::array<uint8_t, 49> Reserved537{};  // 537..585
    float LimitRangeMax = 0;                // 586..589  the channel's upper display limit ("Max")
    float LimitRangeMin = 0;                // 590..593  the channel's lower display limit ("Min")
    std::array<uint8_t, 22> Reserved594{};  // 594..615
    float TargetValue = 0;                  // 616..619  target value of the target view
    std::array<uint8_t, 2> Reserved620{};   // 620..621
    TShortString<3> AlarmText;              // 622..625  decimal text of the channel's "ALM" value
    float LimitLine1 = 0;                   // 626..629  HH alarm limit
    float LimitLine2 = 0;                   // 630..633  HI alarm limit
    float LimitLine3 = 0;                   // 634..637  LO alarm limit
    float LimitLine4 = 0;                   // 638..641  LL alarm limit
    std::array<uint8_t, 68> Reserved642{};  // 642..709
    uint8_t RescaleRequest = 0;  // 710       1 = take the display range from the samples at the next draw
    uint8_t Decimals = 0;        // 711       the channel's "Dec"
    int16_t FileRow = 0;         // 712..713  row of the signal's data file in OpenedDataFiles

    bool operator==(const TCurveSlot&) const = default;
};

// Graph-mode flags and display options of one area. Flags are bytes, 1 = on. Stored form: 695 bytes.
struct TAreaSettings {
    uint8_t TimeView = 0;          // 0    kept by the panel as the opposite of ReservedView; 1 after reset
    uint8_t ReservedView = 0;      // 1    never set
    uint8_t StandardTimeView = 0;  // 2    plain curves over time: set exactly when no other mode is
    uint8_t TimeAlign = 0;         // 3    "Time Align"
    uint8_t Acceleration = 0;      // 4    "Acceleration"
    uint8_t LengthAlign = 0;       // 5    "X-Y Align"
    uint8_t XYView = 0;            // 6    "X - Y": slot 1 is the X axis of the others
    uint8_t FftAmplitude = 0;      // 7
    uint8_t FftPhase = 0;          // 8
    uint8_t FftDb = 0;             // 9
    uint8_t SmoothingView = 0;     // 10   PT1
    uint8_t DerivationView = 0;    // 11   DT1
    uint8_t SmoothingDerivationView = 0;         // 12   PDT1
    uint8_t FftLowPass = 0;                      // 13
    uint8_t FftHighPass = 0;                     // 14
    uint8_t FftBandPass = 0;                     // 15
    uint8_t FftBandStop = 0;                     // 16
    std::array<uint8_t, 8> ReservedViewFlags{};  // 17..24  cleared on reset, counted as modes, never set
    uint8_t MapView = 0;                         // 25   colour map: 1 flatness, 2 crown
    uint8_t XYMapView = 0;                       // 26   X-Y colour map: 1 flatness X-Y, 2 crown X-Y
    uint8_t MultiPositionWidth = 0;              // 27   mould width adjustment
    uint8_t RescaleOnce = 0;     // 28   one-shot: take the ranges of all the area's curves anew
    int32_t AlignCondition = 0;  // 29..32  alignment operator: 1 ">", 2 "<", 3 "="
    // 33..36  first mode parameter: align level, FFT f1, PT1 T / DT1 TI, integral factor. Read and written
    // by what they hold in the area's mode through model/AreaModeParameters.h.
    float AlignLevel = 0;
    float ModeParam2 = 0;                   // 37..40  second: FFT f2, DT1/PDT1 derivative time TD (ms)
    float ModeParam3 = 0;                   // 41..44  third: PDT1 proportional gain KP
    double AreaViewBegin = 0;               // 45..52  the area's own view window of the last drawing
    double AreaViewEnd = 0;                 // 53..60
    double LastAlignBegin = 0;              // 61..68  window of the last time-stamped aligned drawing
    double LastAlignEnd = 0;                // 69..76
    std::array<uint8_t, 534> Reserved77{};  // 77..610
    uint8_t EnergyChart = 0;                // 611  "Energy chart"
    int16_t AreaHeight = 0;                 // 612..613  pixels
    uint8_t FixedHeight = 0;                // 614  the area keeps its height in the layout
    uint8_t SpectrumMode = 0;  // 615  0 plain FFT, 1 PSD, 2 mean fluctuation frequency, 3..6 fundamentals
    uint8_t AreaColumn = 0;    // 616  column 1..4 of the area; 0 = not placed
    uint8_t LimitLinesOn = 0;  // 617  limit lines of LimitValues shown
    uint8_t GridHidden = 0;    // 618
    uint8_t IntegralFirstCurve = 0;        // 619  "Integral the first curve"
    std::array<uint8_t, 1> Reserved620{};  // 620
    uint8_t CrownByPdi = 0;                // 621  crown map limits from the product data
    uint8_t FlatnessByPdi = 0;             // 622  flatness map limits from the product data
    float FlatnessMax = 0;                 // 623..626  I-units
    float FlatnessMin = 0;                 // 627..630
    int32_t FftPointsShown = 0;            // 631..634  spectral lines (N/2) of the last transform
    float CrownUpperLimit = 0;             // 635..638
    float CrownLowerLimit = 0;             // 639..642
    std::array<float, 4> LimitValues{};    // 643..658  HH, HI, LO, LL limit lines
    uint8_t LimitByPdi = 0;                // 659  limit lines from the product data
    uint8_t LimitByValue = 0;              // 660  limit lines by value (1) or percent of the target (0)
    uint8_t CrownLimitByValue = 0;         // 661  crown limits by value (1) or percent of the target (0)
    TShortString<32> AreaComment;          // 662..694

    bool operator==(const TAreaSettings&) const = default;
};

// Header of one curve buffer. Stored form: 121 bytes.
struct TCurveBufferInfo {
    double StartTime = 0;                  //   0..7   date-time of sample 0; NullTime while unknown
    int32_t SampleCount = 0;               //   8..11
    double DisplayMax = 0;                 //  12..19  Y range the curve is drawn in
    double DisplayMin = 0;                 //  20..27
    double DataMax = 0;                    //  28..35  largest numeric sample loaded; kNoDataMax when none
    double DataMin = 0;                    //  36..43  smallest numeric sample loaded; kNoDataMin when none
    int32_t FirstDrawnIndex = 0;           // 44..47  sample index at the begin of the last drawing
    int32_t LastDrawnIndex = 0;            // 48..51  sample index at its end
    double DrawnMsPerPixel = 0;            //  52..59
    std::array<uint8_t, 4> Reserved60{};   // 60..63
    int32_t SpectrumLength = 0;            //  64..67  N of the last transform
    double SpectrumMax = 0;                //  68..75  display range of the transformed curve
    double SpectrumMin = 0;                //  76..83
    std::array<uint8_t, 16> Reserved84{};  // 84..99
    double SpectrumSpan = 0;               // 100..107  top frequency of the last transform, Hz
    int32_t Color = 0;                     // 108..111  0x00BBGGRR
    uint32_t Pen = 0;       // 112..115  drawing-object handle of the writing process; no meaning after a load
    uint32_t Brush = 0;     // 116..119  likewise
    uint8_t LineWidth = 0;  // 120       1..8

    bool operator==(const TCurveBufferInfo&) const = default;
};

// One entry of the zoom history (memory only).
struct TZoomStep {
    double ViewBegin = 0;  // date-times
    double ViewEnd = 0;
    double XRangeLow = 0;  // X range of spectrum views, Hz
    double XRangeHigh = 0;
};

// The common Y range of all curves of one curve number in an area.
struct TCurveScaleRange {
    float Max = 0;
    float Min = 0;
};

// ---- The store ----
extern std::array<std::array<TCurveSlot, kSlotsPerArea + 1>, kAreaCount + 1> CurveSlots;  // [area][slot]
extern std::array<TAreaSettings, kAreaCount + 1> AreaSettings;                            // [area]
extern std::array<TCurveBufferInfo, kCurveBufferCount> CurveBufferInfos;                  // [buffer]

// Sample arrays, memory only. CurveValues and CurveStrings grow by buffer index on demand (see
// AllocateCurveBuffer and EnsureCurveBufferIndex); the others have an entry per buffer index from the start.
extern std::vector<std::vector<float>> CurveValues;         // number and bit samples (bits are 0 or 1)
extern std::vector<std::vector<std::string>> CurveStrings;  // text samples, up to 48 characters each
extern std::array<std::vector<double>, kCurveBufferCount> CurveTimes;  // own time stamp of each sample
// Indexed by connection index: entry 0 the common frame times, entry c the sample times of a connection
// that records its own time stamps.
extern std::array<std::vector<double>, kCurveBufferCount> CommonTimeStamps;
extern std::array<std::vector<float>, kCurveBufferCount> DerivedCurveValues;  // series of the graph modes

// Per-area and global values.
extern int32_t AreaCount;                                    // areas in use (callers store CountUsedAreas)
extern std::array<int32_t, kAreaCount + 1> AreaCurveCounts;  // used slots per area (CountAreaCurves)
extern std::array<uint8_t, kAreaCount + 1> AreaDirty;        // 1 = the area must be redrawn
extern std::array<std::array<TCurveScaleRange, kSlotsPerArea + 1>, kAreaCount + 1> CurveScaleRanges;
extern std::array<int32_t, kSlotsPerArea + 1> CurveColors;  // colour of the n-th curve of an area, 1-based

extern double DataBeginTime;  // range of the loaded data (date-times)
extern double DataEndTime;
extern double ViewBeginTime;  // the shown window, inside the data range after a load; written only by
                              // SetViewRange (datasources/ViewRange.h), with the curve data held
extern double ViewEndTime;
extern double TimeBase;  // ms per pixel of the panel; 20.0 at start

extern std::array<TZoomStep, kZoomHistorySize + 1> ZoomHistory;  // entries 1..20
extern int32_t ZoomHistoryCount;                                 // entry of the current view; 1 at start

// State of a signal dragged from a signal tree towards the panel.
extern int32_t
    SelectedSignalKind;  // 1 number, 2 bit, 3 text from a tree; 11, 21, 31 a curve of the panel; 0 none
extern std::string DraggedSignalLabel;  // up to 250 characters: name, comment and unit in square brackets
extern int32_t SignalDragActive;        // the drag button is down for a drag in progress
extern int32_t DropConnectionNumber;    // pending multi-area drop: the signal's connection number
extern int32_t DropFileRow;             //   its data-file row
extern int16_t DropChannelNumber;       //   its channel number
extern uint8_t DropValueKind;           //   its value kind

// ---- Addressing ----
inline bool IsValidArea(int area) {
    return area >= 1 && area <= kAreaCount;
}
inline bool IsValidSlot(int slot) {
    return slot >= 1 && slot <= kSlotsPerArea;
}
inline bool IsValidBufferIndex(int index) {
    return index >= 0 && index <= kMaxCurveBufferIndex;
}

// The slot, or null for an area or slot number outside 1..32 / 1..116.
TCurveSlot* CurveSlotAt(int area, int slot);
// The buffer header, or null for an index outside 0..3713.
TCurveBufferInfo* CurveBufferAt(int index);
// The slot's buffer header, or null when the slot's BufferIndex is outside 0..3713.
TCurveBufferInfo* CurveBufferOf(const TCurveSlot& slot);
// The area's AreaCurveCounts entry limited to 0..116: the slots that area walks visit.
int CountedSlots(int area);

// A slot is used when its ConnectionNumber is -1 or more and its ChannelNumber above 0.
inline bool IsCurveSlotUsed(const TCurveSlot& slot) {
    return slot.ConnectionNumber >= -1 && slot.ChannelNumber > 0;
}

// ---- Store routines ----
int32_t CountUsedAreas();  // areas holding at least one used slot; writes nothing
void CountAreaCurves();    // AreaCurveCounts[a] := used slots among the 116 of area a (when it differs)
void CountAreaCurves(int area);  // the same for one area
int16_t FirstFreeCurveNumber(
    int area);                       // smallest curve number 1..116 no slot carries; 0 when none / bad area
void ClearAreaTransforms(int area);  // sample counts back to the array lengths, mode flags cleared
int32_t TimeToSampleIndex(int area, int slot, double t);
double InterpolateByIndex(double pos, int32_t i0, int32_t i1, double y0, double y1);
bool IsNumericCurveSlot(int area, int slot);  // ValueKind 5
void ResetAreaCurveRanges(int area);          // one Y range per curve number
void ResetZoomHistory();
void ClearSignalDragState();

// ---- Curve buffers ----
// Takes a fresh buffer index for a new curve: 1 when CurveValues is empty, else its length; grows
// CurveValues to hold it, and CurveStrings too for a text curve (value kind 7). Returns 0 without taking an
// index when the fresh index would lie beyond 3713; the caller then refuses the curve with
// CurveLimitMessage().
int32_t AllocateCurveBuffer(int valueKind);
// Grows CurveValues and CurveStrings so that the index is valid in both. False (nothing grown) for an index
// outside 0..3713.
bool EnsureCurveBufferIndex(int32_t index);
// Empties every sample and time-stamp array and resets every buffer header for a reload: StartTime :=
// NullTime, SampleCount := 0, DataMax := kNoDataMax, DataMin := kNoDataMin. Slots, area settings and the
// other header fields stay.
void EmptyCurveBuffers();
// Gives up the memory of every buffer's samples and time stamps and the lists of sample arrays themselves
// (the view emptied for a new analysis or a template): SampleCount := 0; the other header fields stay.
void ReleaseCurveSampleArrays();
// The text shown when no further area, curve or curve buffer can be taken, in the given language of the
// text table (the message box shows the current language only where the system language asks for it).
std::string CurveLimitMessage(int language = 0);

// Returns the whole store to its start state: all slots empty, all records zero, no samples, TimeBase 20,
// ZoomHistoryCount 1. The sentinel times of the data range are set by the program's start-up.
void ResetCurveModel();

}  // namespace qor
