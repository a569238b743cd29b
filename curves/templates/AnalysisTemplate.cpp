/*
 * Turns the curve model into the byte image of a template and back. Saving collects slots, area
 * settings, options, rescale requests and buffer headers into one image of the current layout.
 * Loading picks one of three layouts by the file size, parses into a separate TAnalysisTemplate
 * and applies that to the global model in a second step, so parsing alone changes nothing.
 * Applying depends on its order: slots first, then the repair and binding of their indexes, then
 * settings and headers, and last the buffers that used slots point to.
 */
#include "curves/templates/AnalysisTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "curves/PanelState.h"
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/templates/BufferIndexRepair.h"
#include "curves/templates/TemplateViewSettings.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/LogicalCurveBinding.h"
#include "model/CurveModelImage.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

constexpr size_t kSignatureAt = 0;
constexpr size_t kSlotsAt = kAnalysisSignatureBytes;
constexpr int kTemplateMinLineWidth = 1;
constexpr int kTemplateMaxLineWidth = 8;
constexpr int kMaxBarGraphStyle = 5;
constexpr int kMaxColorScheme = 4;

// Sections follow one another without gaps: signature, slots, area settings, options, one rescale
// byte per area, headers. Each offset is the end of the section before it, and the end of the last
// header is the file size.
constexpr TTemplateLayoutInfo layoutOf(size_t slotsPerArea, size_t headerCount, size_t headerBytes) {
    const size_t areasAt = kSlotsAt + kAreaCount * slotsPerArea * kCurveSlotBytes;
    const size_t optionsAt = areasAt + kAreaSettingsImageBytes;
    const size_t rescaleAt = optionsAt + kTemplateOptionsBytes;
    const size_t headersAt = rescaleAt + kAreaCount;
    return {headersAt + headerCount * headerBytes,
            slotsPerArea,
            areasAt,
            optionsAt,
            rescaleAt,
            headersAt,
            headerCount,
            headerBytes};
}

// The current and the narrow layout differ only in the header size, so their sections start at the
// same offsets, the headers at 2672894. A narrow file of 3003440 bytes thus holds 330546 bytes of
// headers.
constexpr TTemplateLayoutInfo kCurrentLayout =
    layoutOf(kSlotsPerArea, kCurveBufferCount, kCurveBufferInfoBytes);
constexpr TTemplateLayoutInfo kNarrowLayout =
    layoutOf(kSlotsPerArea, kCurveBufferCount, kNarrowBufferInfoBytes);
constexpr TTemplateLayoutInfo kOldLayout =
    layoutOf(kOldSlotsPerArea, kOldCurveBufferCount, kNarrowBufferInfoBytes);
// These numbers pin the disk format: a changed slot, area or header size that moves them stops the
// build here instead of making existing files unreadable.
static_assert(kCurrentLayout.FileBytes == kTemplateBytes);
static_assert(kCurrentLayout.OptionsAt == 2'672'628 && kCurrentLayout.HeadersAt == 2'672'894);
static_assert(kNarrowLayout.FileBytes == 3'003'440);
static_assert(kOldLayout.FileBytes == 844'976 && kOldLayout.OptionsAt == 753'396 &&
              kOldLayout.HeadersAt == 753'662);

// The options block's fields at their offsets within the block; one visit serves the reader and the writer.
template <typename Options, typename Visit>
void visitOptions(Options& o, Visit&& at) {
    // The width on disk follows the field's type, so changing a type changes the format. A field
    // added here must also be copied in CurrentTemplateOptions and ApplyTemplateOptions, or its
    // value is not carried between the model and the file.
    at(0, o.ColumnCount);
    at(4, o.ColorScheme);
    at(8, o.TimeBase);
    at(24, o.OnlineTimeSpan);
    at(32, o.FftMaxComputingTime);
    at(36, o.ShowYCoordinate);
    at(40, o.ShowVariableName);
    at(44, o.BarGraphOn);
    at(48, o.BarGraphStyle);
    at(56, o.MoldWidthOffset);
    at(60, o.MoldMaxWidth);
    at(64, o.SavedTreeVisible);
    at(68, o.SavedGridVisible);
    at(72, o.TemplateIs3D);
    at(76, o.ScreenCentreTop);
    at(80, o.ScreenCentreLeft);
    at(84, o.View3DMode);
    at(86, o.View3DRotX);
    at(90, o.View3DRotY);
    at(94, o.View3DRotZ);
    at(98, o.View3DRotXYZ);
    at(102, o.View3DPanX);
    at(110, o.View3DPanY);
    at(118, o.View3DPanZ);
    at(126, o.View3DAxisMode);
    at(130, o.SelectedArea);
    at(134, o.View3DColorMax);
    at(142, o.View3DColorMin);
    at(150, o.AreaCount);
    at(154, o.BitCurveHeight);
    at(155, o.BitCurveInterval);
}

double widened(const uint8_t* base, size_t offset) {
    return static_cast<double>(getLE<float>(base, offset));
}

template <typename T>
T clampedTo(T value, int low, int high) {
    // The comparison is made in int, and the result fits T as long as both limits do. With limits
    // 1 and 8, a value of 0 becomes 1 and 20 becomes 8.
    return static_cast<T>(std::clamp<int>(value, low, high));
}

}  // namespace

const TTemplateLayoutInfo& TemplateLayoutInfo(TTemplateLayout layout) {
    switch (layout) {
        case TTemplateLayout::NarrowHeaders:
            return kNarrowLayout;
        case TTemplateLayout::ThirtyTwoSlots:
            return kOldLayout;
        case TTemplateLayout::Current:
            break;
    }
    return kCurrentLayout;
}

std::optional<TTemplateLayout> TemplateLayoutOfSize(size_t size) {
    // The first match is taken, so layouts can be told apart only while their sizes differ.
    for (TTemplateLayout layout :
         {TTemplateLayout::Current, TTemplateLayout::NarrowHeaders, TTemplateLayout::ThirtyTwoSlots})
        if (TemplateLayoutInfo(layout).FileBytes == size) return layout;
    return std::nullopt;
}

TTemplateOptions CurrentTemplateOptions(uint8_t templateFlag) {
    TTemplateOptions o;
    o.ColumnCount = ColumnCount;
    o.ColorScheme = ColorScheme;
    o.TimeBase = TimeBase;
    o.OnlineTimeSpan = OnlineTimeSpan;
    o.FftMaxComputingTime = FftMaxComputingTime;
    o.ShowYCoordinate = ShowYCoordinate;
    o.ShowVariableName = ShowVariableName;
    o.BarGraphOn = BarGraphOn;
    o.BarGraphStyle = BarGraphStyle;
    o.MoldWidthOffset = MoldWidthOffset;
    o.MoldMaxWidth = MoldMaxWidth;
    o.SavedTreeVisible = SavedTreeVisible;
    o.SavedGridVisible = SavedGridVisible;
    // The flag comes from the caller, not from the global TemplateIs3D; any nonzero value is
    // stored as 1.
    o.TemplateIs3D = templateFlag != 0 ? 1 : 0;
    o.ScreenCentreTop = ScreenCentreTop;
    o.ScreenCentreLeft = ScreenCentreLeft;
    o.View3DMode = View3DMode;
    o.View3DRotX = View3DRotX;
    o.View3DRotY = View3DRotY;
    o.View3DRotZ = View3DRotZ;
    o.View3DRotXYZ = View3DRotXYZ;
    o.View3DPanX = View3DPanX;
    o.View3DPanY = View3DPanY;
    o.View3DPanZ = View3DPanZ;
    o.View3DAxisMode = View3DAxisMode;
    o.SelectedArea = SelectedArea;
    o.View3DColorMax = View3DColorMax;
    o.View3DColorMin = View3DColorMin;
    o.AreaCount = AreaCount;
    o.BitCurveHeight = BitCurveHeight;
    o.BitCurveInterval = BitCurveInterval;
    return o;
}

void WriteTemplateOptions(const TTemplateOptions& options, std::span<uint8_t, kTemplateOptionsBytes> out) {
    // The fields do not cover the whole block; zeroing it first gives the bytes between and after
    // them a fixed value.
    std::fill(out.begin(), out.end(), uint8_t{0});
    visitOptions(options, [&](size_t offset, const auto& field) { putLE(out.data(), offset, field); });
}

TTemplateOptions ReadTemplateOptions(std::span<const uint8_t, kTemplateOptionsBytes> in) {
    TTemplateOptions options;
    visitOptions(options, [&](size_t offset, auto& field) {
        // The field's type here is a reference; getLE needs the plain type, which decides how many
        // bytes are taken.
        field = getLE<std::remove_reference_t<decltype(field)>>(in.data(), offset);
    });
    return options;
}

// Lifts a header of the two older layouts into the present structure. Eight 4-byte floats become
// doubles, the two reserved ones included; the other values are taken over unwidened. The offsets
// are those of the narrow record.
TCurveBufferInfo ReadNarrowBufferInfo(std::span<const uint8_t, kNarrowBufferInfoBytes> in) {
    const uint8_t* b = in.data();
    TCurveBufferInfo info;
    info.StartTime = getLE<double>(b, 0);
    info.SampleCount = getLE<int32_t>(b, 8);
    info.DisplayMax = widened(b, 12);
    info.DisplayMin = widened(b, 16);
    info.DataMax = widened(b, 20);
    info.DataMin = widened(b, 24);
    info.FirstDrawnIndex = getLE<int32_t>(b, 28);
    info.LastDrawnIndex = getLE<int32_t>(b, 32);
    info.DrawnMsPerPixel = getLE<double>(b, 36);
    std::memcpy(info.Reserved60.data(), b + 44, info.Reserved60.size());
    info.SpectrumLength = getLE<int32_t>(b, 48);
    info.SpectrumMax = widened(b, 52);
    info.SpectrumMin = widened(b, 56);
    // The two reserved values widen like the others and keep their place in the wide header.
    putLE(info.Reserved84.data(), 0, widened(b, 60));
    putLE(info.Reserved84.data(), 8, widened(b, 64));
    info.SpectrumSpan = getLE<double>(b, 68);
    info.Color = getLE<int32_t>(b, 76);
    info.Pen = getLE<uint32_t>(b, 80);
    info.Brush = getLE<uint32_t>(b, 84);
    info.LineWidth = b[88];
    return info;
}

std::vector<uint8_t> AnalysisTemplateImage(uint8_t templateFlag) {
    const TTemplateLayoutInfo& layout = kCurrentLayout;
    // Zero-filled at its full size first. The copies below go to fixed offsets without a length
    // check, so each part must be no longer than its section or it would run into the next one.
    std::vector<uint8_t> image(layout.FileBytes, 0);
    std::memcpy(image.data() + kSignatureAt, kAnalysisFileSignature, kAnalysisSignatureBytes);
    const std::vector<uint8_t> slotImage = CurveSlotsImage();
    std::copy(slotImage.begin(), slotImage.end(), image.begin() + static_cast<std::ptrdiff_t>(kSlotsAt));
    const std::vector<uint8_t> areas = AreaSettingsImage();
    std::copy(areas.begin(), areas.end(), image.begin() + static_cast<std::ptrdiff_t>(layout.AreaSettingsAt));
    WriteTemplateOptions(
        CurrentTemplateOptions(templateFlag),
        std::span<uint8_t, kTemplateOptionsBytes>(image.data() + layout.OptionsAt, kTemplateOptionsBytes));
    // Areas count from 1 in the model and from 0 in the file: area 1 goes to the first byte of the
    // section.
    for (int area = 1; area <= kAreaCount; ++area)
        image[layout.RescaleAt + static_cast<size_t>(area - 1)] = AreaRescaleRequests[area];
    const std::vector<uint8_t> headers = CurveBufferInfosImage();
    std::copy(headers.begin(), headers.end(), image.begin() + static_cast<std::ptrdiff_t>(layout.HeadersAt));
    return image;
}

std::optional<TAnalysisTemplate> ParseAnalysisTemplate(std::span<const uint8_t> bytes, std::string* reason) {
    // This one size test keeps every subspan below in range, since the last header ends exactly at
    // FileBytes.
    const std::optional<TTemplateLayout> layoutKind = TemplateLayoutOfSize(bytes.size());
    if (!layoutKind) {
        if (reason != nullptr)
            *reason = "the file has " + std::to_string(bytes.size()) + " bytes, which is no template layout";
        return std::nullopt;
    }
    const TTemplateLayoutInfo& layout = TemplateLayoutInfo(*layoutKind);
    const uint8_t* data = bytes.data();
    TAnalysisTemplate parsed;
    parsed.Layout = *layoutKind;
    // Kept in the result, but not compared here.
    std::memcpy(parsed.Signature.data(), data + kSignatureAt, kAnalysisSignatureBytes);

    // Slots lie area by area: with 32 slots per area, slot 1 of area 2 is at index 32.
    const size_t slotCount = kAreaCount * layout.SlotsPerArea;
    parsed.Slots.resize(slotCount);
    for (size_t i = 0; i < slotCount; ++i)
        ReadCurveSlot(bytes.subspan(kSlotsAt + i * kCurveSlotBytes, kCurveSlotBytes), parsed.Slots[i]);
    for (size_t area = 0; area < kAreaCount; ++area)
        ReadAreaSettings(bytes.subspan(layout.AreaSettingsAt + area * kAreaSettingsBytes, kAreaSettingsBytes),
                         parsed.Areas[area]);
    parsed.Options = ReadTemplateOptions(bytes.subspan(layout.OptionsAt).first<kTemplateOptionsBytes>());
    std::memcpy(parsed.RescaleRequests.data(), data + layout.RescaleAt, kAreaCount);

    parsed.BufferInfos.resize(layout.HeaderCount);
    for (size_t b = 0; b < layout.HeaderCount; ++b) {
        const std::span<const uint8_t> record =
            bytes.subspan(layout.HeadersAt + b * layout.HeaderBytes, layout.HeaderBytes);
        // The header size tells the two record forms apart; both older layouts use the narrow one.
        if (layout.HeaderBytes == kCurveBufferInfoBytes)
            ReadCurveBufferInfo(record, parsed.BufferInfos[b]);
        else
            parsed.BufferInfos[b] = ReadNarrowBufferInfo(record.first<kNarrowBufferInfoBytes>());
    }
    return parsed;
}

void ApplyTemplateOptions(const TTemplateOptions& o) {
    // Counts and choices are forced into their ranges whatever the file holds: 0 columns becomes
    // 1, color scheme 9 becomes 4.
    ColumnCount = clampedTo(o.ColumnCount, 1, kMaxColumns);
    ColorScheme = clampedTo(o.ColorScheme, 1, kMaxColorScheme);
    // The finite test is needed beside the maximum, because std::max with a NaN as its first
    // argument returns the NaN.
    TimeBase = std::isfinite(o.TimeBase) ? std::max(o.TimeBase, kMinTemplateTimeBase) : kMinTemplateTimeBase;
    // A zero, negative or non-finite span is skipped and the one in use stays; the computing time
    // below is treated the same way.
    if (std::isfinite(o.OnlineTimeSpan) && o.OnlineTimeSpan > 0) OnlineTimeSpan = o.OnlineTimeSpan;
    if (std::isfinite(o.FftMaxComputingTime) && o.FftMaxComputingTime > 0)
        FftMaxComputingTime = o.FftMaxComputingTime;
    ShowYCoordinate = o.ShowYCoordinate;
    ShowVariableName = o.ShowVariableName;
    BarGraphOn = o.BarGraphOn;
    BarGraphStyle = clampedTo(o.BarGraphStyle, 1, kMaxBarGraphStyle);
    MoldWidthOffset = o.MoldWidthOffset;
    MoldMaxWidth = o.MoldMaxWidth;
    SavedTreeVisible = o.SavedTreeVisible;
    SavedGridVisible = o.SavedGridVisible;
    TemplateIs3D = o.TemplateIs3D;
    ScreenCentreTop = o.ScreenCentreTop;
    ScreenCentreLeft = o.ScreenCentreLeft;
    View3DMode = o.View3DMode;
    View3DRotX = o.View3DRotX;
    View3DRotY = o.View3DRotY;
    View3DRotZ = o.View3DRotZ;
    View3DRotXYZ = o.View3DRotXYZ;
    View3DPanX = o.View3DPanX;
    View3DPanY = o.View3DPanY;
    View3DPanZ = o.View3DPanZ;
    View3DAxisMode = o.View3DAxisMode;
    // 0 stays allowed here; a negative number becomes 0 and one above kAreaCount becomes
    // kAreaCount.
    SelectedArea = std::clamp(o.SelectedArea, 0, kAreaCount);
    View3DColorMax = o.View3DColorMax;
    View3DColorMin = o.View3DColorMin;
    AreaCount = std::clamp(o.AreaCount, 0, kAreaCount);
    BitCurveHeight = ClampedBitCurveHeight(o.BitCurveHeight);
    BitCurveInterval = ClampedBitCurveInterval(o.BitCurveInterval);
}

namespace {

// Replaces saved sample periods by those of the present connections, so that a period changed
// since the save takes effect.
void takeConnectionPeriods() {
    // Index 0 never counts as a connection. With 4 entries the indexes 1 to 3 match, and a slot
    // with 0 or 4 keeps its saved period; an empty list gives -1 and matches nothing.
    const int highest = static_cast<int>(Connections.size()) - 1;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int s = 1; s <= kSlotsPerArea; ++s) {
            TCurveSlot& slot = CurveSlots[area][s];
            if (slot.ConnectionIndex >= 1 && slot.ConnectionIndex <= highest)
                slot.SamplePeriodMs = Connections[static_cast<size_t>(slot.ConnectionIndex)].PeriodMs;
        }
}

}  // namespace

void ApplyAnalysisTemplate(const TAnalysisTemplate& parsed) {
    // The stride is the file's slot count, not kSlotsPerArea: the oldest layout packs fewer slots
    // per area, and a wrong stride would hand slots of one area to another.
    const size_t slotsPerArea = TemplateLayoutInfo(parsed.Layout).SlotsPerArea;
    for (int area = 1; area <= kAreaCount; ++area)
        for (size_t s = 1; s <= slotsPerArea; ++s)
            CurveSlots[area][s] = parsed.Slots[static_cast<size_t>(area - 1) * slotsPerArea + s - 1];
    // Works on the slots just copied, and has to come before CurveBufferOf below looks up their
    // buffers.
    RepairDuplicateBufferIndexes();
    // A template keeps a logical curve's position in the list as it was then; the name it keeps says
    // which logical that was.
    BindLogicalCurves(TLogicalPositions::FromTemplate);
    // Has to follow the copy of the slots, which would otherwise bring the saved periods back.
    takeConnectionPeriods();
    for (int area = 1; area <= kAreaCount; ++area)
        AreaSettings[area] = parsed.Areas[static_cast<size_t>(area - 1)];
    ApplyTemplateOptions(parsed.Options);
    for (int area = 1; area <= kAreaCount; ++area)
        AreaRescaleRequests[area] = parsed.RescaleRequests[static_cast<size_t>(area - 1)];

    for (size_t b = 0; b < parsed.BufferInfos.size() && b < CurveBufferInfos.size(); ++b)
        CurveBufferInfos[b] = parsed.BufferInfos[b];
    // Pen and brush values come from the process that wrote the file: they never name anything here.
    for (TCurveBufferInfo& info : CurveBufferInfos) info.Pen = info.Brush = 0;
    // Runs after the headers are copied, because that copy would overwrite both values set here.
    // Unused slots and slots without a buffer are passed over.
    for (int area = 1; area <= kAreaCount; ++area)
        for (int s = 1; s <= kSlotsPerArea; ++s) {
            const TCurveSlot& slot = CurveSlots[area][s];
            if (!IsCurveSlotUsed(slot)) continue;
            if (TCurveBufferInfo* info = CurveBufferOf(slot)) {
                info->LineWidth = clampedTo(info->LineWidth, kTemplateMinLineWidth, kTemplateMaxLineWidth);
                // The file holds headers but no samples, so a saved count would describe data that
                // did not come with it.
                info->SampleCount = 0;
            }
        }
}

}  // namespace qor
