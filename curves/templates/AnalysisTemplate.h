#pragma once
// The bytes of an analysis template (".qor"): the whole arrangement of the curve panel without sample data.
// A template is the 20-character signature followed by the images of the curve slots, the area settings, a
// 234-byte block of view options, the areas' auto-scale switches and the curve-buffer headers. There is no
// count and no checksum: the file size alone tells which of three layouts a file has.
//
//   current           3,122,288 bytes  116 slots per area, 3714 buffer headers of 121 bytes
//   narrow headers    3,003,440 bytes  116 slots per area, 3714 buffer headers of  89 bytes (f32 ranges)
//   thirty-two slots    844,976 bytes   32 slots per area, 1026 buffer headers of  89 bytes
//
// Only the current layout is written. Reading is done in two steps so that a file is either taken whole or
// not at all: ParseAnalysisTemplate reads every field into a TAnalysisTemplate and refuses a file of any
// other size; ApplyAnalysisTemplate then puts it into the curve model and the view settings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

inline constexpr char kAnalysisFileSignature[] = "ovmkreoiu58y5ggbw8C!";
inline constexpr size_t kAnalysisSignatureBytes = 20;
inline constexpr size_t kTemplateOptionsBytes = 234;
inline constexpr size_t kNarrowBufferInfoBytes = 89;
inline constexpr size_t kOldSlotsPerArea = 32;
inline constexpr size_t kOldCurveBufferCount = 1026;

enum class TTemplateLayout : uint8_t { Current, NarrowHeaders, ThirtyTwoSlots };

// Where the blocks of one layout lie and how many records they hold.
struct TTemplateLayoutInfo {
    size_t FileBytes;
    size_t SlotsPerArea;
    size_t AreaSettingsAt;
    size_t OptionsAt;
    size_t RescaleAt;
    size_t HeadersAt;
    size_t HeaderCount;
    size_t HeaderBytes;
};
const TTemplateLayoutInfo& TemplateLayoutInfo(TTemplateLayout layout);
inline constexpr size_t kTemplateBytes = 3'122'288;
// The layout of a file of that size; none for any other size.
std::optional<TTemplateLayout> TemplateLayoutOfSize(size_t size);

// The view options block, in file order (zero and reserved fields are not kept).
struct TTemplateOptions {
    int16_t ColumnCount = 1;
    int32_t ColorScheme = 1;
    double TimeBase = 0;
    double OnlineTimeSpan = 0;
    float FftMaxComputingTime = 0;
    uint8_t ShowYCoordinate = 0;
    uint8_t ShowVariableName = 0;
    int32_t BarGraphOn = 0;
    int16_t BarGraphStyle = 1;
    float MoldWidthOffset = 0;
    float MoldMaxWidth = 0;
    int32_t SavedTreeVisible = 0;
    int32_t SavedGridVisible = 0;
    int32_t TemplateIs3D = 0;
    int32_t ScreenCentreTop = 0;
    int32_t ScreenCentreLeft = 0;
    int16_t View3DMode = 0;
    int32_t View3DRotX = 0;
    int32_t View3DRotY = 0;
    int32_t View3DRotZ = 0;
    int32_t View3DRotXYZ = 0;
    double View3DPanX = 0;
    double View3DPanY = 0;
    double View3DPanZ = 0;
    int32_t View3DAxisMode = 0;
    int32_t SelectedArea = 0;
    double View3DColorMax = 0;
    double View3DColorMin = 0;
    int32_t AreaCount = 0;
    uint8_t BitCurveHeight = 0;
    uint8_t BitCurveInterval = 0;

    bool operator==(const TTemplateOptions&) const = default;
};

// A template as read from a file, before it is applied.
struct TAnalysisTemplate {
    TTemplateLayout Layout = TTemplateLayout::Current;
    std::array<uint8_t, kAnalysisSignatureBytes> Signature{};
    // Areas 1..32, each with the layout's slots (116 or 32) in slot order: index (area-1) * slots + slot-1.
    std::vector<TCurveSlot> Slots;
    std::array<TAreaSettings, kAreaCount> Areas{};  // areas 1..32 at 0..31
    TTemplateOptions Options;
    std::array<uint8_t, kAreaCount> RescaleRequests{};
    std::vector<TCurveBufferInfo> BufferInfos;  // buffers 0 upwards (3714 or 1026), f32 fields widened
};

// The options of the current view; the template flag (1 from the 3D view) becomes TemplateIs3D.
TTemplateOptions CurrentTemplateOptions(uint8_t templateFlag);
// Puts the options into the view, as a template applied does.
void ApplyTemplateOptions(const TTemplateOptions& options);
void WriteTemplateOptions(const TTemplateOptions& options, std::span<uint8_t, kTemplateOptionsBytes> out);
TTemplateOptions ReadTemplateOptions(std::span<const uint8_t, kTemplateOptionsBytes> in);

// The 89-byte buffer header of the older layouts, its f32 values widened to f64; pen and brush are read
// as stored (the caller never uses them as drawing objects).
TCurveBufferInfo ReadNarrowBufferInfo(std::span<const uint8_t, kNarrowBufferInfoBytes> in);

// The current arrangement in the current layout, 3,122,288 bytes.
std::vector<uint8_t> AnalysisTemplateImage(uint8_t templateFlag);

// Reads every field of a template; none (with the reason) when the size is none of the three layouts.
std::optional<TAnalysisTemplate> ParseAnalysisTemplate(std::span<const uint8_t> bytes,
                                                       std::string* reason = nullptr);

// Puts a parsed template into the model:
//  - each area's first slots (32 or 116) are replaced, the others keep their content;
//  - duplicate buffer indexes are repaired (RepairDuplicateBufferIndexes) and the sample arrays lengthened;
//  - every slot whose ConnectionIndex names a connection takes that connection's sample period;
//  - the area settings, the options and the auto-scale switches replace the current ones; values outside
//    their ranges are brought into them (columns 1..4, colour scheme 1..4, bar style 1..5, area count
//    0..32, selected area 0..32, bit-curve sizes 6..50 and 3..30, a time base not below 0.1 ms);
//  - the template's buffer headers replace buffers 0 upwards; no buffer keeps a pen or brush value;
//  - the buffer of every used slot gets sample count 0 and a line width within 1..8.
void ApplyAnalysisTemplate(const TAnalysisTemplate& parsed);

// The smallest time base a template may set (ms per pixel).
inline constexpr double kMinTemplateTimeBase = 0.1;

}  // namespace qor
