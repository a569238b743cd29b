/*
 * Converts the curve model's slots, area settings and buffer infos to fixed-layout byte images and
 * back. A visit function hands each member with its offset to a FieldWriter or FieldReader, which
 * picks the conversion from the member's type. The record functions check the span's size and run
 * that visit over one record. The image functions loop over the global arrays and give each record
 * function the part of the image that starts at its record. No lock is taken here, so the caller
 * must keep the arrays from changing during a call.
 */
#include "model/CurveModelImage.h"

#include <cstring>
#include <type_traits>

#include "platform/ByteLayout.h"

namespace qor {

namespace {

// Each record's layout is written once, as a visit of its members with their byte offsets; the same visit
// drives both the writer and the reader, so the two can never disagree about a position.

template <typename Slot, typename Visit>
void visitCurveSlot(Slot& s, Visit&& at) {
    // The offsets are fixed by the stored format and don't follow from the struct, so members may
    // be reordered in memory freely. A member's type does matter: it decides how many bytes are
    // moved, and a wider type would run into the next offset.
    at(0, s.Name);
    at(161, s.Comment);
    at(225, s.Reserved225);
    at(243, s.GroupFlags);
    at(245, s.Reserved245);
    at(246, s.Unit);
    at(259, s.ConnectionChannelCount);
    at(261, s.ConnectionNumber);
    at(265, s.ValueKind);
    at(266, s.ChannelNumber);
    at(268, s.BufferIndex);
    at(270, s.CurveNumber);
    at(272, s.TextLength);
    at(274, s.Offset);
    at(278, s.Gain);
    at(282, s.SamplePeriodMs);
    at(290, s.StartOffsetMs);
    at(298, s.TypeCode);
    at(300, s.SlotAttribute);
    at(302, s.SourceKind);
    at(304, s.SlotExtraValue);
    at(308, s.ConnectionIndex);
    at(310, s.Reserved310);
    at(360, s.StatMax);
    at(368, s.StatMin);
    at(376, s.Reserved376);
    at(384, s.StatSum);
    at(392, s.StatMean);
    at(400, s.StatVariance);
    at(408, s.StatStdDev);
    at(416, s.StatKurtosis);
    at(424, s.StatSkewness);
    at(432, s.StatQ1);
    at(440, s.StatMedian);
    at(448, s.StatQ3);
    at(456, s.StatCount);
    at(460, s.StatAboveHH);
    at(464, s.StatHHtoHI);
    at(468, s.StatBelowLL);
    at(472, s.StatLOtoLL);
    at(476, s.Reserved476);
    at(521, s.VerticalOffset);
    at(525, s.MouseSample);
    at(529, s.CursorSample1);
    at(533, s.CursorSample2);
    at(537, s.Reserved537);
    at(586, s.LimitRangeMax);
    at(590, s.LimitRangeMin);
    at(594, s.Reserved594);
    at(616, s.TargetValue);
    at(620, s.Reserved620);
    at(622, s.AlarmText);
    at(626, s.LimitLine1);
    at(630, s.LimitLine2);
    at(634, s.LimitLine3);
    at(638, s.LimitLine4);
    at(642, s.Reserved642);
    at(710, s.RescaleRequest);
    at(711, s.Decimals);
    // The last member starts at 712, which leaves it 2 bytes before the record ends at 714.
    // Nothing here checks that at compile time, so a new or widened member has to be measured
    // against kCurveSlotBytes by hand.
    at(712, s.FileRow);
}

// Settings is deduced as const when writing and as non-const when reading, which lets one list of
// offsets serve both directions.
template <typename Settings, typename Visit>
void visitAreaSettings(Settings& a, Visit&& at) {
    at(0, a.TimeView);
    at(1, a.ReservedView);
    at(2, a.StandardTimeView);
    at(3, a.TimeAlign);
    at(4, a.Acceleration);
    at(5, a.LengthAlign);
    at(6, a.XYView);
    at(7, a.FftAmplitude);
    at(8, a.FftPhase);
    at(9, a.FftDb);
    at(10, a.SmoothingView);
    at(11, a.DerivationView);
    at(12, a.SmoothingDerivationView);
    at(13, a.FftLowPass);
    at(14, a.FftHighPass);
    at(15, a.FftBandPass);
    at(16, a.FftBandStop);
    at(17, a.ReservedViewFlags);
    at(25, a.MapView);
    at(26, a.XYMapView);
    at(27, a.MultiPositionWidth);
    at(28, a.RescaleOnce);
    at(29, a.AlignCondition);
    at(33, a.AlignLevel);
    at(37, a.ModeParam2);
    at(41, a.ModeParam3);
    at(45, a.AreaViewBegin);
    at(53, a.AreaViewEnd);
    at(61, a.LastAlignBegin);
    at(69, a.LastAlignEnd);
    // Runs up to the next member at 611, so it has 534 bytes to carry. Leaving such a stretch out
    // of the visit would drop its bytes when a read record is written again.
    at(77, a.Reserved77);
    at(611, a.EnergyChart);
    at(612, a.AreaHeight);
    at(614, a.FixedHeight);
    at(615, a.SpectrumMode);
    at(616, a.AreaColumn);
    at(617, a.LimitLinesOn);
    at(618, a.GridHidden);
    at(619, a.IntegralFirstCurve);
    at(620, a.Reserved620);
    at(621, a.CrownByPdi);
    at(622, a.FlatnessByPdi);
    at(623, a.FlatnessMax);
    at(627, a.FlatnessMin);
    at(631, a.FftPointsShown);
    at(635, a.CrownUpperLimit);
    at(639, a.CrownLowerLimit);
    // The next member starts at 659, so 16 bytes belong to this one, room for four 4-byte values
    // at 643, 647, 651 and 655.
    at(643, a.LimitValues);
    at(659, a.LimitByPdi);
    at(660, a.LimitByValue);
    at(661, a.CrownLimitByValue);
    at(662, a.AreaComment);
}

template <typename Info, typename Visit>
void visitCurveBufferInfo(Info& b, Visit&& at) {
    at(0, b.StartTime);
    at(8, b.SampleCount);
    at(12, b.DisplayMax);
    at(20, b.DisplayMin);
    at(28, b.DataMax);
    at(36, b.DataMin);
    at(44, b.FirstDrawnIndex);
    at(48, b.LastDrawnIndex);
    at(52, b.DrawnMsPerPixel);
    at(60, b.Reserved60);
    at(64, b.SpectrumLength);
    at(68, b.SpectrumMax);
    at(76, b.SpectrumMin);
    at(84, b.Reserved84);
    at(100, b.SpectrumSpan);
    at(108, b.Color);
    at(112, b.Pen);
    at(116, b.Brush);
    at(120, b.LineWidth);
}

// Stores one member at base + offset. It has no bounds check of its own and relies on the caller
// having compared the span with the full record size.
struct FieldWriter {
    uint8_t* base;
    template <typename T>
    void operator()(size_t offset, const T& value) const {
        // The order of the tests matters: numbers have no value_type, so they must be taken out
        // before the branch that names it. A member type that is neither a number nor has Bytes or
        // value_type, such as an enum, doesn't compile.
        if constexpr (std::is_arithmetic_v<T>) {
            putLE<T>(base, offset, value);
        } else if constexpr (requires { value.Bytes; }) {
            std::memcpy(base + offset, value.Bytes.data(), value.Bytes.size());
        } else if constexpr (std::is_same_v<typename T::value_type, float>) {
            // Floats are converted one by one to keep their stored byte order independent of the
            // machine; element i lies 4 * i bytes after the member's offset.
            for (size_t i = 0; i < value.size(); ++i) putLE<float>(base, offset + 4 * i, value[i]);
        } else {
            // size() counts elements but is used as a byte count, so this branch fits only
            // containers with one-byte elements.
            std::memcpy(base + offset, value.data(), value.size());
        }
    }
};

// Mirror of FieldWriter. Its branches must stay in step with the writer's, since the shared visit
// guarantees equal offsets but not equal conversions.
struct FieldReader {
    const uint8_t* base;
    template <typename T>
    void operator()(size_t offset, T& value) const {
        if constexpr (std::is_arithmetic_v<T>) {
            value = getLE<T>(base, offset);
        } else if constexpr (requires { value.Bytes; }) {
            std::memcpy(value.Bytes.data(), base + offset, value.Bytes.size());
        } else if constexpr (std::is_same_v<typename T::value_type, float>) {
            for (size_t i = 0; i < value.size(); ++i) value[i] = getLE<float>(base, offset + 4 * i);
        } else {
            std::memcpy(value.data(), base + offset, value.size());
        }
    }
};

}  // namespace

bool WriteCurveSlot(const TCurveSlot& slot, std::span<uint8_t> out) {
    // A longer span is accepted because the image functions pass everything from the record's
    // start to the image's end; bytes past the record stay untouched.
    if (out.size() < kCurveSlotBytes) return false;
    visitCurveSlot(slot, FieldWriter{out.data()});
    return true;
}

bool ReadCurveSlot(std::span<const uint8_t> in, TCurveSlot& slot) {
    if (in.size() < kCurveSlotBytes) return false;
    visitCurveSlot(slot, FieldReader{in.data()});
    return true;
}

bool WriteAreaSettings(const TAreaSettings& settings, std::span<uint8_t> out) {
    if (out.size() < kAreaSettingsBytes) return false;
    visitAreaSettings(settings, FieldWriter{out.data()});
    return true;
}

bool ReadAreaSettings(std::span<const uint8_t> in, TAreaSettings& settings) {
    if (in.size() < kAreaSettingsBytes) return false;
    visitAreaSettings(settings, FieldReader{in.data()});
    return true;
}

bool WriteCurveBufferInfo(const TCurveBufferInfo& info, std::span<uint8_t> out) {
    if (out.size() < kCurveBufferInfoBytes) return false;
    visitCurveBufferInfo(info, FieldWriter{out.data()});
    return true;
}

bool ReadCurveBufferInfo(std::span<const uint8_t> in, TCurveBufferInfo& info) {
    if (in.size() < kCurveBufferInfoBytes) return false;
    visitCurveBufferInfo(info, FieldReader{in.data()});
    return true;
}

std::vector<uint8_t> CurveSlotsImage() {
    // The vector starts zero-filled, so a byte that no member covers is stored as 0.
    std::vector<uint8_t> image(kCurveSlotsImageBytes);
    std::span<uint8_t> out(image);
    // Areas and slots count from 1 in the array but from 0 in the image, hence the two
    // subtractions. Area 2, slot 3 starts at 82,824 + 2 * 714 = 84,252. The last record starts at
    // 2,649,654 and ends exactly at the image's end, so the ignored result can't be false.
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot)
            WriteCurveSlot(CurveSlots[area][slot],
                           out.subspan((area - 1) * kAreaSlotBlockBytes + (slot - 1) * kCurveSlotBytes));
    return image;
}

bool ReadCurveSlotsImage(std::span<const uint8_t> image) {
    // The whole size is checked before the first record is read, so a refused image can't leave
    // the array half replaced.
    if (image.size() != kCurveSlotsImageBytes) return false;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot)
            ReadCurveSlot(image.subspan((area - 1) * kAreaSlotBlockBytes + (slot - 1) * kCurveSlotBytes),
                          CurveSlots[area][slot]);
    return true;
}

std::vector<uint8_t> AreaSettingsImage() {
    std::vector<uint8_t> image(kAreaSettingsImageBytes);
    std::span<uint8_t> out(image);
    // Area 1 is stored at 0 and area 32 at 31 * 695 = 21,545, ending at 22,240.
    for (int area = 1; area <= kAreaCount; ++area)
        WriteAreaSettings(AreaSettings[area], out.subspan((area - 1) * kAreaSettingsBytes));
    return image;
}

bool ReadAreaSettingsImage(std::span<const uint8_t> image) {
    if (image.size() != kAreaSettingsImageBytes) return false;
    for (int area = 1; area <= kAreaCount; ++area)
        ReadAreaSettings(image.subspan((area - 1) * kAreaSettingsBytes), AreaSettings[area]);
    return true;
}

std::vector<uint8_t> CurveBufferInfosImage() {
    std::vector<uint8_t> image(kCurveBufferInfosImageBytes);
    std::span<uint8_t> out(image);
    // Buffers count from 0 in both the array and the image, so the index needs no shift: buffer
    // 3713 starts at 449,273.
    for (int index = 0; index < kCurveBufferCount; ++index)
        WriteCurveBufferInfo(CurveBufferInfos[index], out.subspan(index * kCurveBufferInfoBytes));
    return image;
}

bool ReadCurveBufferInfosImage(std::span<const uint8_t> image) {
    // Exact equality also guarantees that every subspan below starts inside the image and holds a
    // full record.
    if (image.size() != kCurveBufferInfosImageBytes) return false;
    for (int index = 0; index < kCurveBufferCount; ++index)
        ReadCurveBufferInfo(image.subspan(index * kCurveBufferInfoBytes), CurveBufferInfos[index]);
    return true;
}

}  // namespace qor
