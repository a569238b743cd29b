#pragma once
// The element model of a mimic screen: the kinds of element, the channel binding they share, their
// display and operator fields, and the per-kind slot lists of the open screen.
//
// Slot lists never shrink: removing an element empties its slot and adding one takes the first empty
// slot, so the slot numbers stored as ids in a screen file stay stable.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

// Kind codes, held in an element's ElementKind byte.
enum class MimicKind : uint8_t {
    LabelA = 0,
    BevelA = 1,
    EditA = 20,
    RectangleA = 21,
    RectangleB = 22,
    RectangleC = 23,
    ShapeA = 24,
    ButtonA = 25,
    CheckBoxA = 26,
    RadioButtonA = 27,
    LabeledEditA = 28,
    LineA = 29,
    RMTraceShapeA = 50,
    FMTraceShapeA = 51,
    DCTraceShapeA = 52,
    CircleA = 53,
    LabelTraceIdA = 54,
    RMTraceA = 55,
    FMTraceA = 56,
    DCTraceA = 57,
    RMTraceShapeB = 60,
    FMTraceShapeB = 61,
    DCTraceShapeB = 62,
    CircleB = 63,
    LabelTraceIdB = 64,
    RMTraceB = 65,
    FMTraceB = 66,
    DCTraceB = 67,
};

// Kinds that react to the mouse and can become the selected element.
bool IsSelectableKind(uint8_t code);

// Positions, sizes and pen widths of elements, in pixels, lie within this far each way: every sum the screen
// makes of them (an element's far edge, a label placed beside it, a zone off a line's left end) stays a whole
// number. A screen file's value beyond it is read as the limit; the property rules refuse it.
inline constexpr int kMimicCoordinateLimit = 1000000;
// The widest border a shape is given (a line's width has the same bound).
inline constexpr int kMimicBorderWidthLimit = 255;
inline int MimicCoordinate(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kMimicCoordinateLimit, kMimicCoordinateLimit));
}

// Colours are 32-bit values in blue-green-red form (0xFF is red, 0xFF00 green, 0xFFFF yellow).
constexpr uint32_t kLightGrey = 0xE0E0E0;
constexpr uint32_t kYellow = 0xFFFF;
constexpr uint32_t kRed = 0xFF;
constexpr uint32_t kLime = 0xFF00;
constexpr uint32_t kBlack = 0;

// The fields that bind an element to one channel (also the screen-file keys).
struct TBoundValue {
    uint8_t ElementKind = 0;
    int16_t id = 0;            // slot in the kind's list
    int32_t Port = 0;          // connection number: the refresh finds the value by it (mimic/FrameValues.h)
    int16_t ConnectionNo = 0;  // 1-based index in Connections when bound or read; 0 = not configured
    int16_t Channel = 0;
    int32_t Pos = 0;
    uint8_t VarLen = 0;
    uint8_t Bit = 0;
    uint8_t chType = 0;
    float offset = 0;
    float factor = 0;
    uint8_t dec = 0;
};

// A further channel an element reads besides its bound value (a tracking shape's tail position, a trace-id
// label's named values): the connection number (by which the refresh finds it), its index and the channel,
// with the decimals it is read with.
struct TChannelRef {
    int32_t Port = 0;
    int16_t ConnectionNo = 0;
    int16_t Channel = 0;
    uint8_t dec = 0;
    std::string Name;  // caption of a trace-id label's named value
};

// One zone of a zone display: its stretch of the line, its four channels and what the refresh found.
struct TZone {
    float Width = 0, Left = 0;  // line positions
    std::string Name;
    std::array<TChannelRef, 4> Refs{};  // trace id, speed, then head/tail, strip length/LR or head/tail
    int32_t CurTraceId = 0;
    std::string CurCoilId;
    float CurSpeed = 0, CurHead = 0, CurTail = 0, CurLen = 0;
};

// A text a tracking element shows beside itself (the labels stacked above a shape, a circle's name, the
// lines of a trace-id label), in screen coordinates.
struct TOwnedLabel {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Text;
    uint32_t Color = 0;  // font colour, or the fill of a bar
    enum Looks : uint8_t { Plain, Bar, Panel, Centred };
    // A transparent text, a filled bar, a lowered panel with the text as caption, or a transparent text
    // centred in its width.
    uint8_t Look = Plain;
};

struct TFontSpec {
    std::string Name = "Courier New";
    int Size = 11;
    uint8_t Style = 0;  // MimicFontStyle bits
    uint32_t Color = kBlack;
};

// One element of the static, display and operator kinds. The fields a kind does not use keep their
// defaults; the widget that shows an element reads them (and the shown state below) when it paints.
struct TMimicElement {
    TBoundValue Bound;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Caption;  // 8-bit text as in the screen file
    TFontSpec Font;
    uint8_t Alignment = 2;     // 0 left, 1 right, 2 centre
    bool Transparent = false;  // caption label transparent
    uint8_t BevelShape = 0;    // 0 bsBox .. 6 bsSpacer
    uint8_t BevelStyle = 0;    // 0 lowered, 1 raised
    uint8_t ShapeType = 0;     // 0 stRectangle .. 5 stCircle
    int BorderWidth = 1;       // shape pen width; 0 = clear pen
    uint32_t BorderColor = kBlack;
    uint32_t Color = kLightGrey, WarningColor = kYellow, AlarmColor = kRed;
    uint32_t TrueColor = kLime, FalseColor = kLightGrey;
    std::array<float, 7> Values{};         // compare values of the string switch (RectangleC)
    std::array<std::string, 8> Strings{};  // texts of the string switch, or radio items source
    std::vector<std::string> Items;        // radio group items
    bool ReadOnly = false;                 // operator may not write through the element
    uint8_t LineStyle = 0;
    uint8_t LineWidth = 0;
    bool Pressed = false;
    bool SavedChecked = false;

    // Tracking elements: where a shape stands now (the reader places it on its zone and the refresh moves
    // it; Left and Width keep what the screen file says), the line scale, the zone or device, the further
    // channels and what the refresh keeps between cycles. Zone displays hold their zones, and the tracking
    // elements the texts, bars and panels they show.
    int ShownLeft = 0, ShownWidth = 0;
    int WholeLeft = 0, WholeRight = 0;
    float WholeLeftPos = 0, WholeRightPos = 0, PixelsPerUnit = 0;
    std::string ZoneName, DeviceName;
    float ZoneLeftPos = 0, ZoneLen = 0, CenterPos = 0;
    TChannelRef TailPos, TraceId, Speed, LR, F7LR, FMExitSpeed, StripTailSpeed;
    std::array<TChannelRef, 8> Smallint{};
    std::vector<TZone> Zones;
    std::vector<TOwnedLabel> Labels;
    int32_t CurTraceId = 0;
    std::string CurCoilId;
    float CurSpeed = 0, CurHeadPos = 0, CurTailPos = 0, CurLen = 0, PrevLR = 0, PrevPresent = 0;
    bool Occupied = false;
    std::array<float, 8> PrevNamedValues{};
    std::array<std::string, 8> NamedTexts;  // the texts of the named values read last

    // Shown state, set by the refresh and by operator input.
    std::string ShownText;
    uint32_t ShownColor = kLightGrey;
    bool Checked = false;
    int ItemIndex = -1;  // -1 = none
    bool LineValue = false;
};

// The 29 lists of the open screen, in the order the screen file counts them.
constexpr int kMimicListCount = 29;
extern const std::array<const char*, kMimicListCount> kMimicListNames;
// Kind code of each list (TraceIdCoilId, which is no element kind, has 255).
extern const std::array<uint8_t, kMimicListCount> kMimicListCodes;
// Index in kMimicListNames of a kind code; -1 for an unknown code.
int MimicListIndexOfKind(uint8_t code);
int MimicListIndexOfName(const std::string& name);

using TElementSlots = std::vector<std::unique_ptr<TMimicElement>>;

// One group of the trace-id table: per entry the channel of its trace id and the two words of its coil id,
// and what the refresh read from them.
struct TTraceIdCoilId {
    std::vector<int32_t> TraceIdPort, TraceIdConnectionNo, TraceIdChannelRead, TraceIdChannel;
    std::vector<int32_t> CoilIdPort, CoilIdConnectionNo, CoilIdHighChannelRead, CoilIdHighChannel;
    std::vector<int32_t> CoilIdLowChannelRead, CoilIdLowChannel;
    std::vector<int32_t> TraceIdValue;
    std::vector<std::string> CoilIdText;
};

// The keys of one trace-id section as the file held them, so that a save writes the table back unchanged.
struct TStoredSection {
    std::vector<std::pair<std::string, std::string>> Keys;
};

// One strip on a line, as the line summaries find it.
struct TLineStrip {
    int32_t TraceNo = 0;
    std::string CoilText;
    float Speed = 0, Head = 0, Tail = 0, Length = 0;
    int16_t LastShape = -1, FirstShape = -1;
};

// The strips of the three lines and the two RM latches: shared by every line summary of the screen.
struct TTrackingTables {
    std::array<TLineStrip, 4> TrackingSlots{};
    std::array<TLineStrip, 2> FMTrackingSlots{}, DCTrackingSlots{};
    int16_t RMLatch1 = 0, RMLatch2 = 0;
};

struct TMimicScreenModel {
    std::array<TElementSlots, kMimicListCount> Lists;
    std::vector<TTraceIdCoilId> TraceIdCoilIdList;
    std::vector<TStoredSection> TraceIdSections;  // section n of the table as read, for the writer
    TTrackingTables Tracking;

    TElementSlots& list(MimicKind kind);
    const TElementSlots& list(MimicKind kind) const;
    // The element at (kind code, slot), or null when the slot is absent or empty.
    TMimicElement* find(uint8_t code, int slot);
    // Puts the element into the first empty slot (the list grows by one only when none is empty) and
    // sets its kind and id; returns the slot.
    int add(MimicKind kind, std::unique_ptr<TMimicElement> element);
    // Empties the slot; the list keeps its length.
    void remove(uint8_t code, int slot);
    // Empties every slot of every list; the lengths stay.
    void removeAll();
};

int FindFirstFreeSlot(const TElementSlots& slots);

// A new element of the kind with the defaults an element added in the editor starts with.
std::unique_ptr<TMimicElement> MakeDefaultElement(MimicKind kind);

// Selection state of the screen: the element pressed last (never reset).
struct TMimicSelection {
    uint8_t Kind = 0;
    int16_t Index = 0;
    int32_t DragAnchorX = 0, DragAnchorY = 0;
    int32_t DragCursorX = 0, DragCursorY = 0;  // the cursor on the screen where the drag last put the element
};

}  // namespace qor
