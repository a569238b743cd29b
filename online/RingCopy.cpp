#include "online/RingCopy.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "datasources/CoordinationFlags.h"
#include "datasources/CurveDataHolds.h"
#include "datasources/FormulaHooks.h"
#include "datasources/OnlineState.h"
#include "model/ConditionLog.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "online/ClockSteps.h"
#include "online/NewerSamples.h"
#include "online/OnlineData.h"
#include "platform/ByteLayout.h"
#include "platform/SharedMemory.h"

namespace qor {

std::vector<TRamOnlineSignal> RamOnlineSignals;
int16_t RamOnlineSignalCount = 0;
int32_t LastRingIndex = 0;
int32_t LastRingFrame = -1;

namespace {

// The announced count (frames) that came with LastRingIndex.
int32_t lastRingFrames = -1;

constexpr const char* kRingCopyLogTag = "RamOnlineCopy";
constexpr auto kRound = std::chrono::milliseconds(50);
constexpr size_t kSignalStep = 100;
constexpr size_t kBlockHeadroom = 102400;
constexpr size_t kBlockGrowth = 204800;
constexpr int kRingLogicalRefList = 3;
constexpr size_t kTimeStampOffset = 6;
constexpr int32_t kCodeAnnouncement = 1;
constexpr int32_t kCodeChannel = 2;
constexpr int32_t kCodeCopyFault = 4;
constexpr int32_t kCodeOlderFrames = 6;
constexpr int32_t kCodeUnannouncedFrames = 7;
constexpr int32_t kCodeHeld = 8;
constexpr int32_t kCodeBlockWrittenOver = 9;
constexpr int32_t kCodeNotGoneBy = 10;
constexpr const char* kAnnouncementCondition = "announcement";
constexpr const char* kCopyFaultCondition = "copy fault";

// When the copy last looked at the announcements with monitoring on: a round that the drawing holds does not
// look, and a copy held for longer than its rings hold finds frames written over before it read them.
std::chrono::steady_clock::time_point lastLook{};
// When the copy last took frames (what the look that read the announcement taken knew): the server may have
// written the frames after them at any time since, however many looks found the same announcement.
std::chrono::steady_clock::time_point lastTaken{};
bool looked = false;
double heldLongerMs = 0;  // this round's HeldLongerThanTheRings
// A hold longer than the rings: counted for the rounds until a ring's time after the release, or until one of
// them said frames lost. The round it ended may find none lost (it read a ring through the view of a server that
// ended meanwhile), where a ring mapped anew shows the new run's frames written over before they were read.
double carriedHeldMs = 0;
std::chrono::steady_clock::time_point carriedUntil{};
// The last block taken is the whole ring: the rounds until the next announcement take the frames of the next
// lap that follow on from those handed out (ChooseNextLapFrames). Not after a switch-on before a block was
// taken (what the server wrote while monitoring was off is not the copy's to read).
bool nextLapFollows = false;

// The announcement standing when monitoring was last switched on (NoteAnnouncementAtSwitchOn), with the stamp
// bytes each mapped ring held at its last frame then, by connection number. Written by the switch, read by
// the copy's first look after it.
struct TSwitchOnAnnouncement {
    bool Noted = false;
    int32_t Index = 0;
    int32_t Frames = 0;
    std::vector<std::pair<int32_t, uint64_t>> Stamps;
    // What the server announced was known as of then (KnownAsOf): the copy's first look after the switch is
    // held from that moment on.
    std::chrono::steady_clock::time_point KnownAt{};
};
std::mutex switchOnMutex;
TSwitchOnAnnouncement switchOnAnnouncement;
// The stamps noted at the switch-on, for the round of the copy's first look after it that reads a block: the
// frames written after them were the copy's to read (empty in every other round).
std::vector<std::pair<int32_t, uint64_t>> switchOnStampsThisRound;
// The same stamps, from the copy's first look after the switch-on until the first round after it that reads a
// block (the first look passes over a block that stood announced): each the frame at the place before the first
// of a whole-ring block announced next.
std::vector<std::pair<int32_t, uint64_t>> stampsBeforeTheFirstBlock;

// The moment the watch first found the status map made anew while it still read the old one (PassedTimeNow): the
// old run had ended by then, and the rings read through its views hold nothing it wrote later. The epoch while
// the watch reads the map its name stands for. Set before the old map's announcement is published, cleared
// before the new one's, so a round that read the new run's announcement finds it cleared.
std::atomic<std::chrono::steady_clock::time_point> oldRunEndedBy{};

// The last look of the watch that found no status map made anew where its name stands (the one it reads, or
// none), and, once the watch follows a map made anew, that look's moment, until the copy's next round takes it:
// a server started anew made its status map after that look, and its new run wrote nothing before.
std::chrono::steady_clock::time_point notMadeAnewAt{};
std::atomic<std::chrono::steady_clock::time_point> newRunMadeAfter{};

// The announcements handed to the copy (ServerRingIndex, ServerRingInfo), counted: each look of the watch and
// each window message of the server publishes one, and the copy notes the count it read with the one a round
// went by. So the watch knows when the copy went by what it read from a status map it is about to leave.
std::atomic<uint64_t> announcementsPublished{0};
std::atomic<uint64_t> announcementsGoneBy{0};
// While a copy thread runs its rounds: nothing else goes by an announcement.
std::atomic<bool> copyThreadRuns{false};

// Hands an announcement to the copy, with the moment it was read from the status map; returns its count.
uint64_t PublishAnnouncement(int32_t index, uint32_t info, std::chrono::steady_clock::time_point readAt) {
    ServerRingIndex = index;
    ServerRingInfo = info;
    ServerRingReadAt = readAt;
    return announcementsPublished.fetch_add(1, std::memory_order_acq_rel) + 1;
}

// Whether a round of the copy ended that read the announcement counted `published` or a later one.
bool CopyWentBy(uint64_t published) {
    return announcementsGoneBy.load(std::memory_order_acquire) >= published;
}

// Notes, when a round ends, the count of the announcements it read: it went by them (took their block, found
// nothing new in them, or passed them over).
class TGoingBy {
public:
    void Read() { read_ = announcementsPublished.load(std::memory_order_acquire); }
    // The round was skipped: its announcement waits for the next one.
    void Skipped() { read_ = 0; }
    ~TGoingBy() {
        uint64_t before = announcementsGoneBy.load(std::memory_order_relaxed);
        while (before < read_ && !announcementsGoneBy.compare_exchange_weak(before, read_)) {
        }
    }

private:
    uint64_t read_ = 0;
};

TConditionLog& CopyLog() {
    static TConditionLog log(kRingCopyLogTag);
    return log;
}

// A ring's layout as the copy read it: its frame's bytes and its frames. Stamp bytes noted in one layout tell
// nothing of another: a server started anew over its kept ring with another layout (another period) writes its
// own run of stamps over the last run's, and one of them may be, bit for bit, a stamp an old frame had at that
// place (the two runs cross there).
struct TRingLayout {
    size_t FrameBytes = 0;
    size_t Frames = 0;
    bool operator==(const TRingLayout&) const = default;
};

// Per connection number: the time stamp of the newest frame handed out (none before the copy's first round
// that handed out frames of the ring). Used by the copy thread only.
struct TFrameTimes {
    int32_t ConnectionNumber = 0;
    double Newest = -std::numeric_limits<double>::infinity();
    // The place in the ring of that newest frame; -1 before any.
    int32_t NewestPlace = -1;
    // The bytes of the time stamp that the ring held at the copy's place (LastRingFrame) when it was read
    // there, and that place; -1 when not read at the place.
    int32_t PlaceFrame = -1;
    uint64_t StampAtPlace = 0;
    // The place at which StampAtPlace was read, whether or not its frame has data; -1 before any.
    int32_t ReadPlace = -1;
    // The stamps' bytes that the ring held at the places after the copy's place, as far as a block reaches,
    // read after the span (ReadThePlacesAfterTheSpan), the first of those places (-1 when not read), and the
    // ring's layout they were read in.
    int32_t AfterPlace = -1;
    std::vector<uint64_t> StampsAfterPlace;
    TRingLayout AfterLayout;
    // Whether the place moved on over frames of this ring while it could not be read, after frames were
    // handed out from it.
    bool MissedPlace = false;
    // What the round that last handed out frames of this ring knew (its lastTaken), and, in the round that
    // reads the ring again after it missed the copy's place, how long it was held since: 0 otherwise.
    std::chrono::steady_clock::time_point TakenAt{};
    double HeldMs = 0;
    // The stamp's bytes that the ring held at the last frame of the announcement the copy took last, and that
    // frame; -1 when not read (NoteAnnouncedStamps).
    int64_t AnnouncedFrame = -1;
    uint64_t StampAtAnnounced = 0;
    // The ring's frame bytes when that stamp was read (a server started anew over kept objects with another
    // layout puts other bytes at that place).
    int32_t AnnouncedFrameBytes = 0;
    // Of the frame handed out last from each place in the ring: its time stamp's bytes
    // (MarkFramesHandedOutBefore).
    std::vector<uint64_t> HandedStamps;
    // The places and stamp bytes of the next lap's frames handed out after a block that is the whole ring, in
    // its round (NoteHandedAhead) or in the rounds between its announcement and the next one
    // (ChooseNextLapFrames): the next block holds them, and they are not handed out again with it.
    std::vector<std::pair<size_t, uint64_t>> HandedAhead;
};
std::vector<TFrameTimes> frameTimes;

TFrameTimes& FrameTimesOf(int32_t connectionNumber) {
    for (TFrameTimes& times : frameTimes)
        if (times.ConnectionNumber == connectionNumber) return times;
    TFrameTimes& times = frameTimes.emplace_back();
    times.ConnectionNumber = connectionNumber;
    return times;
}

// Whether the copy handed out a frame of any ring since it started (its first round is behind it).
bool AnyFrameHandedOut() {
    return std::any_of(frameTimes.begin(), frameTimes.end(),
                       [](const TFrameTimes& times) { return std::isfinite(times.Newest); });
}

// The 8 bytes of the time stamp at `at` (in a ring's frame, or in a row of stamps), as the server wrote them.
uint64_t StampBytesAt(const uint8_t* at) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, at, 8);
    return bytes;
}

// The time stamp that a stamp's bytes make.
double StampOf(uint64_t bytes) {
    return std::bit_cast<double>(bytes);
}

// A time stamp that is not a number, infinite, not above 0 or before any plant's time marks a frame without
// data (the live time lines' rule, online/NewerSamples.h).
bool FrameHasData(double stamp) {
    return StampCarriesData(stamp);
}

// Whether a frame's stamp goes on from the one before it at the connection's period (half a period to spare
// either way for the rounding of the stamps).
bool FollowsAtThePeriod(double before, double stamp, double periodDays) {
    const double gap = stamp - before;
    return FrameHasData(stamp) && gap >= periodDays / 2 && gap <= 1.5 * periodDays;
}

// A connection's period; the configuration's base period where the connection names none.
double PeriodMsOf(const TConfiguration& configuration, const TConnection& connection) {
    return connection.PeriodMs > 0 ? connection.PeriodMs : configuration.BasePeriodMs;
}

// A condition of the server's stream (an announcement skipped, frames left out, a ring that lost bytes under
// the copy) that a round does not find: its episode is over once it was not found for a while, so that one
// that comes and goes from round to round (bytes written over the server's maps) is one line.
void streamConditionNotFound(const std::string& key) {
    constexpr auto kEpisodeQuiet = std::chrono::seconds(10);
    if (CopyLog().any()) CopyLog().settle(key, kEpisodeQuiet);
}

// The pairs (connection number, channel) listed in the current build, a bit per channel: the build asks
// for every shown slot whether its channel is listed, which a search of the list would answer in time
// growing with the square of the channels shown.
std::vector<std::pair<int32_t, std::vector<bool>>> listedChannels;

void ForgetListedChannels() {
    for (auto& [number, channels] : listedChannels) std::fill(channels.begin(), channels.end(), false);
}

// Marks the pair as listed; false when it was listed before.
bool MarkListed(int32_t number, int16_t channel) {
    auto entry = std::find_if(listedChannels.begin(), listedChannels.end(),
                              [&](const auto& listed) { return listed.first == number; });
    if (entry == listedChannels.end()) entry = listedChannels.insert(entry, {number, {}});
    std::vector<bool>& channels = entry->second;
    const auto bit = static_cast<size_t>(static_cast<uint16_t>(channel));
    if (channels.size() <= bit) channels.resize(bit + 1, false);
    if (channels[bit]) return false;
    channels[bit] = true;
    return true;
}

void AppendSignal(const TChannelRecord& record, int16_t index, int32_t number, int16_t channel) {
    if (!MarkListed(number, channel)) return;
    if (static_cast<size_t>(RamOnlineSignalCount) >= RamOnlineSignals.size())
        RamOnlineSignals.resize(RamOnlineSignals.size() + kSignalStep);
    RamOnlineSignals[RamOnlineSignalCount++] = {index, number, channel,
                                                ChannelValueKind(record.TypeCode, record.TypeDetail)};
}

void AddLogicalSources(const TConfiguration& configuration, const TCurveSlot& slot) {
    FormulaHooks& formula = FormulaHooksInUse();
    const std::string expression =
        formula.expandLogicalRefs(RemoveBlanksLower(BoundLogicalExpression(formula, slot)));
    for (const std::string& reference : formula.collectExprRefs(expression, kRingLogicalRefList)) {
        const int32_t number = GetRefConnectionNumber(reference);
        const int16_t index = FindConnectionIndex(configuration, number);
        const int32_t channel = GetRefChannelNumber(reference);
        const TChannelRecord* record = ConfiguredChannel(configuration, index, channel);
        if (record == nullptr) continue;
        AppendSignal(*record, index, number, static_cast<int16_t>(channel));
    }
}

void AddPlainSlot(const TConfiguration& configuration, const TCurveSlot& slot) {
    // The curve's connection by its number: the place it had when the curve was shown names another
    // connection once one was inserted or deleted before it.
    const int32_t index = FindConnectionIndex(configuration, slot.ConnectionNumber);
    const TChannelRecord* record = ConfiguredChannel(configuration, index, slot.ChannelNumber);
    if (record == nullptr) return;
    {
        const auto maps = LockConnectionMaps();
        if (RingViewFor(configuration, index).Data == nullptr) return;
    }
    AppendSignal(*record, static_cast<int16_t>(index), configuration.Connections[index].Number,
                 slot.ChannelNumber);
}

// Where one listed channel is read from and written to.
struct TPackPlan {
    const uint8_t* Ring = nullptr;
    size_t RingSlot = 0;  // its ring among the block's rings
    size_t FrameBytes = 0;
    size_t Position = 0;  // FramePosition of the value
    size_t Width = 0;     // bytes per value in the block
    uint8_t Kind = 0;
    uint8_t Mask = 0;  // the bit of a BIT channel
    size_t ItemOffset = 0;
};

// The plan of one channel; false when the channel cannot be read from its ring.
bool PlanSignal(const TConfiguration& configuration, const TRamOnlineSignal& signal, TPackPlan& plan) {
    const TChannelRecord* record = ConfiguredChannel(configuration, signal.ConnectionIndex, signal.Channel);
    if (record == nullptr) return false;
    const TConnection& connection = configuration.Connections[signal.ConnectionIndex];
    const TChannelRecord& channel = *record;
    const int32_t samplesPerMap = configuration.SamplesPerMap;
    const TRingView ring = RingViewFor(configuration, signal.ConnectionIndex);
    if (ring.Data == nullptr) return false;
    plan.Ring = ring.Data;
    plan.FrameBytes = connection.RingFrameBytes;
    plan.Position = static_cast<size_t>(std::max(channel.FramePosition, 0));
    plan.Kind = signal.Kind;
    plan.Width = signal.Kind == kValueKindText ? channel.Len : 4;
    plan.Mask = static_cast<uint8_t>(1u << (channel.BitNumber & 7));
    const size_t readBytes = signal.Kind == kValueKindBit ? 1 : plan.Width;
    // Everything taken from the configuration or the mapping is checked before a byte is read: the frames
    // must lie inside the view and the value inside its frame.
    // A condition that lasts is logged once, when it begins.
    const bool inside = plan.FrameBytes >= kFrameHeaderBytes && samplesPerMap > 0 &&
                        plan.FrameBytes * static_cast<size_t>(samplesPerMap) <= ring.Bytes &&
                        ValueInsideRingFrame(connection, channel, readBytes);
    if (!inside || CopyLog().any()) {
        const std::string id = FormatChannelId(signal.ConnectionNumber, signal.Channel);
        if (inside) {
            CopyLog().clear(id);
        } else {
            CopyLog().report(id, kCodeChannel,
                             "channel " + id + " does not lie inside its ring frame; left out");
        }
    }
    return inside;
}

// Frames are copied in chunks that stay in the processor's cache while every channel takes its values.
constexpr size_t kFramesPerChunk = 64;

// Copies the chunk's frames of one ring into a buffer of their own: one stream of sequential reads, after
// which every channel takes its values from the cache instead of striding through the ring. Nullptr when the
// ring's object shrank under the copy.
const uint8_t* StageChunk(const TPackPlan& plan, size_t firstFrame, size_t count, size_t ringFrames,
                          std::vector<uint8_t>& staging) {
    staging.resize(count * plan.FrameBytes);
    const size_t head = std::min(count, ringFrames - firstFrame);
    const bool copied = ReadMapped([&] {
        std::memcpy(staging.data(), plan.Ring + firstFrame * plan.FrameBytes, head * plan.FrameBytes);
        if (head < count)
            std::memcpy(staging.data() + head * plan.FrameBytes, plan.Ring, (count - head) * plan.FrameBytes);
    });
    return copied ? staging.data() : nullptr;
}

// Copies the values of the chunk's frames to the samples from firstSample on. The plan's fields are taken
// into locals first: the stores into the block could alias them, and would have them loaded for every value.
void CopyChunk(const TPackPlan& plan, const uint8_t* frames, uint8_t* values, size_t firstSample,
               size_t count) {
    const size_t frameBytes = plan.FrameBytes;
    const size_t width = plan.Width;
    const uint8_t mask = plan.Mask;
    const uint8_t* source = frames + plan.Position;
    uint8_t* target = values + firstSample * width;
    if (plan.Kind == kValueKindBit) {
        for (size_t i = 0; i < count; ++i, source += frameBytes, target += 4)
            putLE<float>(target, 0, (*source & mask) != 0 ? 1.0f : 0.0f);
    } else if (width == 4) {
        for (size_t i = 0; i < count; ++i, source += frameBytes, target += 4) std::memcpy(target, source, 4);
    } else {
        for (size_t i = 0; i < count; ++i, source += frameBytes, target += width)
            std::memcpy(target, source, width);
    }
}

// One ring of a block: the time stamps of its frames and the frames it hands out.
struct TBlockRing {
    const uint8_t* Ring = nullptr;
    int32_t ConnectionNumber = 0;
    std::vector<uint8_t> Stamps;  // the span's time stamps, 8 bytes each; then those of the frames handed out
    bool All = true;              // every frame of the span is handed out
    std::vector<uint32_t> Taken;  // else: the span positions of those that are
    size_t Count = 0;             // frames handed out
    double Newest = 0;            // the newest time stamp among them
    size_t LostBefore = 0;        // frames written over right before the first of them, in the block
    // The first of them is a run's the server started anew after the newest handed out (RunStartedAnewAt).
    bool StartedAnew = false;
    double PeriodDays = 0;        // the connection's period
    std::vector<bool> HandedBefore;  // per span position: handed out before (MarkFramesHandedOutBefore)
    // The entries of HandedAhead that the span holds still, by place and stamp bytes.
    std::vector<std::pair<size_t, uint64_t>> AheadHeld;
    // The stamp the ring held at the copy's place when the round before read it (the newest frame the
    // server had written then, whatever the time lines took of it); NaN when it was not read there.
    double ReadAtPlace = std::nan("");
    size_t FrameBytes = 0;
    // In a round between two announcements: whether the ring still holds, at the place of the newest frame
    // handed out of it, that frame (NewestFrameKept).
    bool NewestKept = false;
    // The stamp's bytes that the ring holds at the place before the announced block, read after the span, and
    // those the copy read there in the round before, when it read that place (NextLapPassedThePlaceBefore).
    std::optional<uint64_t> BeforeTheBlockNow;
    std::optional<uint64_t> BeforeTheBlockRead;
    // The first of the announced block's places at which the ring holds still the frame the copy read there
    // after the round before, counted from the block's first place; none where it read none of them there, or
    // holds none of them still (FindFirstPlaceKept).
    std::optional<size_t> FirstPlaceKept;
};

// Takes the time stamps of a staged chunk of a ring's frames.
void TakeStamps(TBlockRing& ring, const uint8_t* frames, size_t frameBytes, size_t firstSample,
                size_t count) {
    uint8_t* target = ring.Stamps.data() + firstSample * 8;
    for (size_t i = 0; i < count; ++i)
        std::memcpy(target + i * 8, frames + i * frameBytes + kTimeStampOffset, 8);
}

// Marks the span's frames that hold the time stamp of the frame handed out from their place in the ring
// before: frames handed out already, such as the older lap of a ring that a server started anew over and has
// not written over yet, which the span after its first announcement, or one round the whole ring, reads
// again. They are neither handed out again nor said to be left out. The frames of a block announced with its
// count are the ones the server wrote last, whatever their bytes: a server whose clock went back by exactly
// a ring's span writes the lap before again, and where the shown channels hold constant values (bits, set
// points) byte for byte; that block goes to the time lines, which tell the step. (The shown values are not
// compared: a channel added to the view would make the older lap look new.)
void MarkFramesHandedOutBefore(TBlockRing& ring, const TRingSpan& span, size_t ringFrames) {
    TFrameTimes& times = FrameTimesOf(ring.ConnectionNumber);
    if (times.HandedStamps.size() != ringFrames) times.HandedStamps.assign(ringFrames, 0);
    const size_t n = static_cast<size_t>(span.Count);
    ring.HandedBefore.assign(n, false);
    const size_t readAgain = span.BlockAnnounced ? n - static_cast<size_t>(span.BlockFrames) : n;
    for (size_t i = 0; i < readAgain; ++i) {
        const size_t place = (static_cast<size_t>(span.First) + i) % ringFrames;
        const uint64_t stamp = StampBytesAt(ring.Stamps.data() + i * 8);
        ring.HandedBefore[i] = stamp == times.HandedStamps[place] && FrameHasData(StampOf(stamp));
    }
    // Of the block's own frames, those handed out ahead of it as the next lap of the block before.
    ring.AheadHeld.clear();
    for (const auto& [place, stamp] : times.HandedAhead) {
        const size_t i = (place + ringFrames - static_cast<size_t>(span.First)) % ringFrames;
        if (i >= readAgain && i < n && std::memcmp(&stamp, ring.Stamps.data() + i * 8, 8) == 0) {
            ring.HandedBefore[i] = true;
            ring.AheadHeld.emplace_back(place, stamp);
        }
    }
    // In a span short of the whole ring, the frames that lead up to the announced block frame by frame at the
    // period were written since the copy's place, one after the other into the block: new, whatever stamp
    // they share with the frame handed out from their place a lap before (a clock set back by exactly the
    // ring's span writes those stamps again, each to the rounding of its last bits: some the same bytes, some
    // not, and the run leads up through both). A lap that a server started anew over leads up to nothing.
    if (readAgain == n || n >= ringFrames) return;
    for (size_t i = readAgain; i > 0; --i) {
        if (!FollowsAtThePeriod(getLE<double>(ring.Stamps.data(), (i - 1) * 8),
                                getLE<double>(ring.Stamps.data(), i * 8), ring.PeriodDays))
            break;
        ring.HandedBefore[i - 1] = false;
    }
}

// Keeps the stamps of the frames that ChooseFrames handed out, at their places in the ring (the stamps of
// those handed out are at the front of ring.Stamps then).
void NoteFramesHandedOut(const TBlockRing& ring, const TRingSpan& span, size_t ringFrames) {
    TFrameTimes& times = FrameTimesOf(ring.ConnectionNumber);
    if (times.HandedStamps.size() != ringFrames) times.HandedStamps.assign(ringFrames, 0);
    for (size_t k = 0; k < ring.Count; ++k) {
        const size_t position = ring.All ? k : ring.Taken[k];
        const size_t place = (static_cast<size_t>(span.First) + position) % ringFrames;
        times.HandedStamps[place] = StampBytesAt(ring.Stamps.data() + k * 8);
        if (FrameHasData(getLE<double>(ring.Stamps.data(), k * 8)))
            times.NewestPlace = static_cast<int32_t>(place);
    }
    if (ring.Count > 0) times.TakenAt = lastTaken;
    times.HeldMs = 0;
}

// How many frames in a row, off the run that leads up to the block, the run may pass over: outliers, which
// the time line judges and leaves out alone.
constexpr size_t kOutlierFramesPassed = 4;

// The first span position from which frames may be handed out: the announced block's first frame, or the
// first of the unbroken run of frames before it that leads up to it (each with data above `lower`, and older
// than the frame after it, by at most `reach`; a few frames that are not, with the run going on before them,
// are passed over as outliers). Nothing before the block when its first frame is not one to hand out.
size_t LeadingUpToTheBlock(const std::vector<uint8_t>& stamps, size_t n, size_t blockFrames, double lower,
                           double upper, double reach = HUGE_VAL) {
    size_t first = n - std::min(n, blockFrames);
    if (first == 0 || first == n) return first;
    double after = getLE<double>(stamps.data(), first * 8);
    if (!(after > lower && after <= upper)) return first;
    const auto leadsUp = [&](double stamp) {
        return stamp > lower && stamp < after && after - stamp <= reach;
    };
    while (first > 0) {
        size_t before = first;
        double stamp = after;
        for (size_t passed = 0; passed <= kOutlierFramesPassed && before > 0; ++passed) {
            stamp = getLE<double>(stamps.data(), --before * 8);
            if (leadsUp(stamp)) break;
        }
        if (!leadsUp(stamp)) break;
        after = stamp;
        first = before;
    }
    return first;
}

// One past the last span position of the run that follows on from the newest frame handed out (`held`):
// from the span's first frame on, each with data and newer than the frame before it by at most `reach`; a
// few frames that are not, with the run going on after them, are passed over as outliers. A longer stretch
// of frames that are not (a run of bad stamps) is passed over where the run goes on after it by the ring's
// order: a frame that lies as many periods after the run's last frame as places (the server wrote the
// stretch between the two, whatever its stamps say; the time line judges them). 0 when the span's first
// frames do not follow on.
size_t FollowingOnFromHeld(const std::vector<uint8_t>& stamps, size_t n, double held, double reach,
                           double periodDays) {
    const auto stampAt = [&](size_t i) { return getLE<double>(stamps.data(), i * 8); };
    size_t end = 0;
    double before = held;
    while (end < n) {
        size_t next = end;
        bool found = false;
        for (size_t passed = 0; passed <= kOutlierFramesPassed && next < n && !found; ++passed) {
            const double stamp = stampAt(next++);
            found = FrameHasData(stamp) && stamp > before && stamp - before <= reach;
            if (found) before = stamp;
        }
        // The run's last frame lies at end - 1: in the span, or, before any frame of it went on, the newest
        // handed out at the place before the span's first (the span starts right after it). A frame of the
        // stretch that lies a lap past its place on the run is of the server's next lap (a connection written
        // ahead of the others), written after the frames beyond it: no stretch of bad stamps, and the run ends
        // there.
        const auto atPlaces = [&](size_t at, double laps) {
            const double places = static_cast<double>(at + 1 - end);
            return FrameHasData(stampAt(at)) &&
                   std::fabs(stampAt(at) - before - places * periodDays - laps * (reach - periodDays / 2)) <=
                       periodDays / 2;
        };
        for (size_t at = end; !found && at < n && !atPlaces(at, 1); ++at) {
            found = at >= next && atPlaces(at, 0);
            if (found) {
                before = stampAt(at);
                next = at + 1;
            }
        }
        if (!found) break;
        end = next;
    }
    return end;
}

// Whether the run of frames the copy's first round offers looks like a server's: a single frame (a server's
// first), or frames rising by about the connection's period (each step within the ring's reach, the whole
// run no shorter than half a period a step). Bytes that are no frames (random, or of another layout) pass
// that by chance only beyond belief.
bool LooksLikeARun(const std::vector<double>& run, double periodDays, double reach) {
    if (run.empty()) return false;
    for (size_t k = 1; k < run.size(); ++k)
        if (!(run[k] > run[k - 1] && run[k] - run[k - 1] <= reach)) return false;
    return run.back() - run.front() >= static_cast<double>(run.size() - 1) * periodDays / 2;
}

double SpanStampAt(const TBlockRing& ring, size_t position) {
    return getLE<double>(ring.Stamps.data(), position * 8);
}

// Whether the server wrote the stamp of a span position: a ring's shared memory is zeroed when made, and a
// place the server has not written yet holds zero bytes.
bool StampWritten(const TBlockRing& ring, size_t position) {
    return StampBytesAt(ring.Stamps.data() + position * 8) != 0;
}

// Whether the span's frames from `from` to before `to` are bytes that are no frames: every stamp written, and
// no two of them in a row at the period (random bytes over a ring hold a plant's time now and then, never a
// run). Places never written, and frames of an earlier lap, are not.
bool BytesThatAreNoFrames(const TBlockRing& ring, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (!StampWritten(ring, i) ||
            (i > from && FollowsAtThePeriod(SpanStampAt(ring, i - 1), SpanStampAt(ring, i), ring.PeriodDays)))
            return false;
    return from < to;
}

// Whether the span's frames from `from` to before `to` are what the server wrote since the frame before them
// (`before`, its stamp: the frame at from - 1, or the newest handed out when `from` is the span's first): every
// stamp written, and none of them, nor the frame at `to`, a lap behind or ahead of its place on the run of the
// frame before it. A server started anew over its kept ring leaves frames of the earlier lap after those it
// wrote last and never announced; a connection written ahead of the others may have written its next lap over
// the span's first places; places never written hold zero bytes.
bool WrittenSince(const TBlockRing& ring, size_t from, size_t to, double before, size_t ringFrames) {
    const double lap = static_cast<double>(ringFrames) * ring.PeriodDays;
    for (size_t i = from; i <= to && i < ring.Stamps.size() / 8; ++i) {
        if (i < to && !StampWritten(ring, i)) return false;
        const double stamp = SpanStampAt(ring, i);
        if (FrameHasData(before) && FrameHasData(stamp) &&
            std::fabs(std::fabs(stamp - before - ring.PeriodDays) - lap) <= ring.PeriodDays / 2)
            return false;
        before = stamp;
    }
    return from < to;
}

// Whether the span's frame at `i` stands in a run at the period with a frame beside it (`before`, the stamp of
// the frame before the span's first): random bytes over a ring hold a plant's time now and then, never a run.
bool InARun(const TBlockRing& ring, size_t i, size_t n, double before) {
    const double stamp = SpanStampAt(ring, i);
    return FollowsAtThePeriod(i > 0 ? SpanStampAt(ring, i - 1) : before, stamp, ring.PeriodDays) ||
           (i + 1 < n && FollowsAtThePeriod(stamp, SpanStampAt(ring, i + 1), ring.PeriodDays));
}

// The announced block's newest frame: its last one, unless that one has no data.
double NewestOfTheBlock(const TBlockRing& ring, const TRingSpan& span) {
    const size_t n = static_cast<size_t>(span.Count);
    double upper = SpanStampAt(ring, n - 1);
    if (FrameHasData(upper)) return upper;
    upper = -std::numeric_limits<double>::infinity();
    for (size_t i = n - std::min(n, static_cast<size_t>(span.BlockFrames)); i < n; ++i)
        if (FrameHasData(SpanStampAt(ring, i))) upper = std::max(upper, SpanStampAt(ring, i));
    return upper;
}

// Hands out the span positions for which `take(position)` holds, asked once each in the order the server
// wrote them: from `nextLap` to the span's end, then the first `nextLap` positions (frames of the next lap
// that a server whose block is its whole ring wrote after the block, over its first places). Marks them all
// or lists them, counts them, keeps the newest stamp among them that is a time (a bad stamp of an announced
// frame is handed out for the time line to judge, never taken as the ring's newest), and puts their stamps at
// the front of ring.Stamps.
template <typename Take>
void HandOut(TBlockRing& ring, size_t n, Take take, size_t nextLap = 0) {
    ring.All = nextLap == 0;
    ring.Taken.clear();
    ring.Count = 0;
    ring.Newest = -HUGE_VAL;
    const auto noteNewest = [&](size_t i) {
        if (FrameHasData(SpanStampAt(ring, i))) ring.Newest = SpanStampAt(ring, i);
    };
    if (nextLap > 0) {
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (nextLap + k) % n;
            if (!take(i)) continue;
            ring.Taken.push_back(static_cast<uint32_t>(i));
            ++ring.Count;
            noteNewest(i);
        }
        static thread_local std::vector<uint8_t> stamps;
        stamps.assign(ring.Stamps.begin(), ring.Stamps.end());
        for (size_t k = 0; k < ring.Taken.size(); ++k)
            std::memcpy(ring.Stamps.data() + k * 8, stamps.data() + ring.Taken[k] * 8, 8);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (take(i)) {
            if (!ring.All) ring.Taken.push_back(static_cast<uint32_t>(i));
            ++ring.Count;
            noteNewest(i);
        } else if (ring.All) {
            ring.All = false;
            for (uint32_t before = 0; before < i; ++before) ring.Taken.push_back(before);
        }
    }
    if (!ring.All)
        for (size_t k = 0; k < ring.Taken.size(); ++k)
            std::memcpy(ring.Stamps.data() + k * 8, ring.Stamps.data() + ring.Taken[k] * 8, 8);
}

// Says (once per episode) that frames of the span before those handed out, which carry data and were not
// handed out before, were left out; or that the episode may end.
void SayUnannouncedLeftOut(int32_t connectionNumber, bool leftOut) {
    const std::string connection = std::to_string(connectionNumber);
    if (!leftOut) {
        streamConditionNotFound("unannounced " + connection);
        return;
    }
    CopyLog().report("unannounced " + connection, kCodeUnannouncedFrames,
                     "frames of connection " + connection +
                         " that do not lead up to the announced block were left out (frames the server "
                         "never announced, or bytes that are no frames)");
}

// Says the frames of a block that the server wrote over before they could be read (`lost`, of a block of
// `blockFrames`), once per episode; or that the episode may end.
void SayFramesWrittenOver(int32_t connectionNumber, size_t lost, size_t blockFrames) {
    const std::string connection = std::to_string(connectionNumber);
    const std::string writtenOverKey = "block written over " + connection;
    if (lost > std::max<size_t>(blockFrames / 3, 1)) {
        // More than a connection written a lap less a block ahead writes over in a period: the copy came
        // late (a machine too busy to run it). Each such loss is said with its count.
        WriteLogLine(true, kRingCopyLogTag, kCodeBlockWrittenOver,
                     "the copy came late: " + std::to_string(lost) + " frames of connection " + connection +
                         " were written over in the ring before they could be read; those are lost");
    } else if (lost > 0) {
        CopyLog().report(writtenOverKey, kCodeBlockWrittenOver,
                         "the server wrote over the first frames of the block it announced before they could "
                         "be read, on connection " +
                             connection +
                             " (written a lap less a block ahead of the last one, or its block the whole "
                             "ring): those are lost, " +
                             std::to_string(lost) + " this time");
    } else {
        streamConditionNotFound(writtenOverKey);
    }
}

// Of a span that is the announced block and the whole ring, how many frames at its start the server wrote
// after the block, on its next lap over the block's first places: each goes on from the one before at the
// period, the first from the block's last frame at the period or further within the slack. The ring keeps them
// for one lap only, and the next announcement of such a block comes when that lap is done, while the server
// writes over them again: they are handed out after the block, in the round that finds them (from the block's
// newest frame with data, across its last places that carry no time). Not so a run whose first frame goes on at
// the period from
// `readBefore` (the frame read before the block; NaN: none): that run is the block's own beginning, and the
// block's later frames went back by a lap (which makes its last frame lead up to its first). A step of the
// clock at the block's first frame moves the next lap with the block, so it is told by this alone, not by
// how far past the frame read before the next lap lies.
// The frame at the place before the block's first (`beforeTheBlock`; NaN: not known) tells the lap wherever the
// clock stepped at its first frame, back too (the lap's frames then lie behind the block's last, as the block's
// own first frames would before a step back inside it): the block's own frames go on from it a period for every
// place, so the frames at the span's start before the first that does, rising at the period among themselves,
// are the next lap's. Known in the first round after a switch-on that reads a block: the switch noted it as the
// last frame of the block that stood announced then; a whole-ring block read a lap later than the one after it
// goes on from it at no place.
size_t NextLapOverTheBlock(const TBlockRing& ring, size_t n, double readBefore, double beforeTheBlock) {
    const double start = SpanStampAt(ring, 0);
    if (FrameHasData(readBefore) && start > readBefore && start - readBefore <= 1.5 * ring.PeriodDays) return 0;
    // The block's newest frame with data: its last frames may carry stamps that are no time, and the next lap
    // goes on from it a period for every place after it.
    size_t newest = n - 1;
    while (newest > 0 && !FrameHasData(SpanStampAt(ring, newest))) --newest;
    double periods = static_cast<double>(n - newest);
    // The lap's first frame may lie further past the block's newest than the period, by as much as a time line
    // takes as a gap (the clock set forward as the lap began): the first block read after a switch-on has no
    // frames handed ahead to tell the lap by its bytes.
    double gap = kTimeLineSlackMs / kMsPerDay;
    size_t first = 0;
    for (double before = SpanStampAt(ring, newest);
         first < newest && FrameHasData(before) &&
         SpanStampAt(ring, first) > before + (periods - 1) * ring.PeriodDays &&
         SpanStampAt(ring, first) - before <= (periods + 0.5) * ring.PeriodDays + gap;
         periods = 1, gap = 0)
        before = SpanStampAt(ring, first++);
    if (first > 0 || !FrameHasData(beforeTheBlock)) return first;
    const auto ownFrameAt = [&](size_t place) {
        const double stamp = SpanStampAt(ring, place);
        return FrameHasData(stamp) &&
               std::fabs(stamp - beforeTheBlock - static_cast<double>(place + 1) * ring.PeriodDays) <=
                   ring.PeriodDays / 2;
    };
    if (ownFrameAt(0)) return 0;
    size_t lap = 1;
    while (lap < n && !ownFrameAt(lap) &&
           FollowsAtThePeriod(SpanStampAt(ring, lap - 1), SpanStampAt(ring, lap), ring.PeriodDays))
        ++lap;
    return lap < n && ownFrameAt(lap) && FrameHasData(SpanStampAt(ring, 0)) ? lap : 0;
}

// The stamp a connection's ring held at the last frame of the block that stood announced at the switch-on, in
// the first round after it that reads a block (NaN in every other round, or where it was no time).
double NotedAtTheSwitchOn(int32_t connectionNumber) {
    for (const auto& [number, bytes] : stampsBeforeTheFirstBlock)
        if (number == connectionNumber && FrameHasData(StampOf(bytes))) return StampOf(bytes);
    return std::nan("");
}

// Of a span that is the announced block and the whole ring, how many frames at its start the server wrote
// after the block, told by the ring's own bytes: the places whose next-lap frames the round before handed out
// after its block (HandedAhead) held this block's frames then; where they hold other frames now, the server
// wrote them again since, after the rest of this block (it writes its ring in the order of its places),
// whatever their stamps say of the clock (a step among them, or between them and the block) and whether they
// are a time at all (bytes that are no time written over them are the next lap's too). The frames after
// those that go on from them at the period were written on the same lap, over frames of this block that no
// round could read (a connection written ahead of the last one is on its next lap when the block is
// announced): `writtenOver` counts them. None when that run reaches the span's last frame: then no place of
// the span holds a frame of the block before it (a server started anew). A run that ends at the place before
// it leaves the block its last frame (a copy held for most of a lap): that frame goes out before the lap.
size_t NextLapWrittenAgain(const TBlockRing& ring, const TRingSpan& span, size_t n, size_t ringFrames,
                           size_t& writtenOver) {
    writtenOver = 0;
    const std::vector<std::pair<size_t, uint64_t>>& ahead = FrameTimesOf(ring.ConnectionNumber).HandedAhead;
    size_t over = 0;
    for (const auto& [place, stamp] : ahead) {
        const size_t i = (place + ringFrames - static_cast<size_t>(span.First)) % ringFrames;
        if (i != over || i >= n || !StampWritten(ring, i) || std::memcmp(&stamp, ring.Stamps.data() + i * 8, 8) == 0)
            break;
        ++over;
    }
    if (over == 0) return 0;
    const size_t handedAhead = over;
    while (over < n && FollowsAtThePeriod(SpanStampAt(ring, over - 1), SpanStampAt(ring, over), ring.PeriodDays))
        ++over;
    if (over >= n) return 0;
    if (handedAhead == ahead.size()) writtenOver = over - handedAhead;
    return over;
}

// Of the block's first `nextLap` places, which its next lap holds now, how many held frames of the block that
// no round handed out (ahead of it, HandedAhead): the server wrote over them before they could be read.
size_t UnreadUnderTheNextLap(const TBlockRing& ring, const TRingSpan& span, size_t nextLap, size_t ringFrames) {
    std::vector<bool> handed(ringFrames, false);
    for (const auto& [place, stamp] : FrameTimesOf(ring.ConnectionNumber).HandedAhead)
        if (place < ringFrames) handed[place] = true;
    size_t unread = 0;
    for (size_t i = 0; i < nextLap; ++i)
        if (!handed[(static_cast<size_t>(span.First) + i) % ringFrames]) ++unread;
    return unread;
}

// Keeps which of the next lap's frames were handed out after the block (HandedAhead), for the next round: those
// this round handed out, and those handed out before it (between the announcements) that the ring holds still,
// in the order of their places.
void NoteHandedAhead(const TBlockRing& ring, const TRingSpan& span, size_t nextLap, size_t ringFrames) {
    std::vector<std::pair<size_t, uint64_t>>& ahead = FrameTimesOf(ring.ConnectionNumber).HandedAhead;
    ahead.clear();
    if (nextLap == 0) return;
    const auto positionOf = [&](size_t place) {
        return (place + ringFrames - static_cast<size_t>(span.First)) % ringFrames;
    };
    for (const auto& held : ring.AheadHeld)
        if (positionOf(held.first) < nextLap) ahead.push_back(held);
    for (size_t k = 0; k < ring.Count; ++k) {
        if (ring.Taken[k] >= nextLap) continue;
        ahead.emplace_back((static_cast<size_t>(span.First) + ring.Taken[k]) % ringFrames,
                           StampBytesAt(ring.Stamps.data() + k * 8));
    }
    std::sort(ahead.begin(), ahead.end(),
              [&](const auto& a, const auto& b) { return positionOf(a.first) < positionOf(b.first); });
}

// The copy's first round (no frame of the ring handed out yet) starts from the announced block, which the
// server has just written: its newest frame and the run of rising frames before it that lead up to it within
// a ring's span, when that run looks like a server's (LooksLikeARun); a span that leaves no such run waits
// for the next announcement.
void ChooseFirstFrames(TBlockRing& ring, const TRingSpan& span, double reach, size_t ringFrames) {
    const size_t n = static_cast<size_t>(span.Count);
    const double upper = NewestOfTheBlock(ring, span);
    const size_t nextLap = static_cast<size_t>(span.BlockFrames) >= n && n == ringFrames
                               ? NextLapOverTheBlock(ring, n, std::nan(""), std::nan(""))
                               : 0;
    const double newest = nextLap > 0 ? SpanStampAt(ring, nextLap - 1) : upper;
    size_t first = 0;
    bool startsHere = false;
    const double lower = std::max(upper - reach, 0.0);
    if (FrameHasData(upper)) {
        first = LeadingUpToTheBlock(ring.Stamps, n, static_cast<size_t>(span.BlockFrames), lower, upper);
        static thread_local std::vector<double> run;
        run.clear();
        for (size_t i = first; i < n; ++i) {
            const double stamp = SpanStampAt(ring, i);
            if (stamp > lower && stamp <= upper && (run.empty() || stamp > run.back())) run.push_back(stamp);
        }
        startsHere = LooksLikeARun(run, ring.PeriodDays, reach);
    }
    bool leftOut = false;
    for (size_t i = 0; i < first; ++i) {
        const double stamp = SpanStampAt(ring, i);
        leftOut = leftOut || (!ring.HandedBefore[i] && stamp > 0 && stamp <= upper);
    }
    // The run's first frame is compared with the bounds themselves: measured as a distance from `lower`, the
    // block's newest frame, a whole span above it, rounds to either side of the span in the stamps' last bit.
    double running = -HUGE_VAL;
    HandOut(
        ring, n,
        [&](size_t i) {
            const double stamp = SpanStampAt(ring, i);
            const bool follows = running == -HUGE_VAL ? stamp > lower && stamp <= upper
                                                      : stamp > running && stamp - running <= reach;
            if (!startsHere || i < first || !(follows && stamp <= newest)) return false;
            running = stamp;
            return true;
        },
        nextLap);
    NoteHandedAhead(ring, span, nextLap, ringFrames);
    streamConditionNotFound("older " + std::to_string(ring.ConnectionNumber));
    SayUnannouncedLeftOut(ring.ConnectionNumber, leftOut);
}

// Reads the stamp's bytes that the ring holds at the place before the announced block, after the span (which the
// server wrote before them), and keeps those the copy read there in the round before, when it read that place.
void ReadThePlaceBeforeTheBlock(TBlockRing& ring, const TFrameTimes& times, const TRingSpan& span,
                                size_t ringFrames) {
    const size_t n = static_cast<size_t>(span.Count);
    const size_t blockStart = n - std::min(n, static_cast<size_t>(span.BlockFrames));
    const size_t place = (static_cast<size_t>(span.First) + blockStart + ringFrames - 1) % ringFrames;
    uint64_t now = 0;
    ring.BeforeTheBlockNow.reset();
    ring.BeforeTheBlockRead.reset();
    if (ReadMapped([&] { now = StampBytesAt(ring.Ring + place * ring.FrameBytes + kTimeStampOffset); }))
        ring.BeforeTheBlockNow = now;
    if (times.ReadPlace >= 0 && static_cast<size_t>(times.ReadPlace) == place)
        ring.BeforeTheBlockRead = times.StampAtPlace;
}

// Finds the first of the announced block's places at which the span holds the frame the copy read there after
// the round before (the places after its place then, ReadThePlacesAfterTheSpan), in the layout they were read in
// (TRingLayout): a new run's first block written over them in another layout keeps no frame from then.
void FindFirstPlaceKept(TBlockRing& ring, const TFrameTimes& times, const TRingSpan& span, size_t ringFrames) {
    const size_t n = static_cast<size_t>(span.Count);
    const size_t blockStart = n - std::min(n, static_cast<size_t>(span.BlockFrames));
    ring.FirstPlaceKept.reset();
    if (times.AfterPlace < 0 || times.AfterLayout != TRingLayout{ring.FrameBytes, ringFrames} ||
        static_cast<size_t>(times.AfterPlace) != (static_cast<size_t>(span.First) + blockStart) % ringFrames)
        return;
    for (size_t i = 0; i < std::min(n - blockStart, times.StampsAfterPlace.size()); ++i)
        if (StampBytesAt(ring.Stamps.data() + (blockStart + i) * 8) == times.StampsAfterPlace[i]) {
            ring.FirstPlaceKept = i;
            return;
        }
}

// Reads, after the span, the stamps' bytes that the ring holds at the places after the copy's place (`place`),
// as far as a block reaches: the next round tells by them how far the ring's next lap came over the block it
// takes (FindFirstPlaceKept). Kept only while the ring holds at the copy's place still the frame the span read
// there (its stamp's bytes `atPlace`): the server writes its places in order, so its next lap had not reached
// those after it when they were read.
void ReadThePlacesAfterTheSpan(const TBlockRing& ring, TFrameTimes& times, size_t place, uint64_t atPlace,
                               size_t count, size_t ringFrames) {
    times.AfterPlace = -1;
    times.StampsAfterPlace.resize(count);
    uint64_t now = 0;
    if (count == 0 || !ReadMapped([&] {
            for (size_t i = 0; i < count; ++i)
                times.StampsAfterPlace[i] = StampBytesAt(ring.Ring + (place + 1 + i) % ringFrames * ring.FrameBytes +
                                                         kTimeStampOffset);
            now = StampBytesAt(ring.Ring + place * ring.FrameBytes + kTimeStampOffset);
        }) || now != atPlace)
        return;
    times.AfterPlace = static_cast<int32_t>((place + 1) % ringFrames);
    times.AfterLayout = {ring.FrameBytes, ringFrames};
}

// Whether the ring's next lap came round to the place before the announced block since the copy took the frame
// there for the one before the block: the span's frame before the block (`inTheSpan`), or the one read at that
// place in the round before. The server writes its places in order: its next lap reaches the block's first
// places only after that one. Where either frame was not read, nothing tells (as if the lap had come round).
bool NextLapPassedThePlaceBefore(const TBlockRing& ring, size_t blockStart, bool inTheSpan) {
    const std::optional<uint64_t> taken =
        inTheSpan && blockStart > 0 ? StampBytesAt(ring.Stamps.data() + (blockStart - 1) * 8) : ring.BeforeTheBlockRead;
    return !taken || !ring.BeforeTheBlockNow || *taken != *ring.BeforeTheBlockNow;
}

// How many of the announced block's first frames the server wrote after the block, on its next lap over the
// block's places: a connection written a lap less a block ahead of the last one writes them one period after
// the block is announced, before any copy can read them. Told by the ring's order, whatever the stamps say
// of the clock or whether they are a time at all: where the copy read the block's places after the round
// before (a connection written ahead of the last one had written its block by then) and the ring holds one
// of them still (FirstPlaceKept), the next lap reached none from that one on, and came over those before it
// only where it passed the place before the block (`placeBeforePassed`): the server writes its places in
// order. Else told by the stamps: they do not go on from `before` (the frame before the block, its last
// frame handed out), and either the block's first frame after them goes on from `before` across exactly
// their places, or they go on from the block's last frame by the ring's lap less the block, at the period;
// a step of the clock inside the block, or among those frames, breaks neither: when the server's clock
// stepped, those frames stand on the new time line a lap early, and handed out before the block they looked
// like a run off its time line on that connection alone. The first of the two asks nothing of the frames it
// passes over, so it counts only where that lap came round to the place before the block: while the ring
// holds there still the frame `before` was read from, the first frames that do not go on from it are the
// block's own with damaged stamps (a run of bad stamps at the block's start), which go to the time line and
// are counted there. A copy that came late (a machine too busy to run it) finds more of them: told by the
// stamps, beyond a third of the block both must hold, the lap from the block's last frame and the block's
// first frame after them going on from `before` across their places.
size_t WrittenAfterTheBlock(const TBlockRing& ring, size_t blockStart, size_t n, double before,
                            bool placeBeforePassed, size_t ringFrames) {
    if (blockStart >= n) return 0;
    if (ring.FirstPlaceKept) return placeBeforePassed ? std::min(*ring.FirstPlaceKept, n - blockStart) : 0;
    const double period = ring.PeriodDays;
    const auto atPeriods = [&](double from, double to, double periods) {
        return FrameHasData(from) && FrameHasData(to) &&
               std::fabs(to - from - periods * period) <= period / 2;
    };
    if (!std::isfinite(before) || atPeriods(before, SpanStampAt(ring, blockStart), 1)) return 0;
    const size_t most = (n - blockStart) / 3;
    for (size_t over = 1; over <= most && blockStart + over < n && placeBeforePassed; ++over) {
        if (!FrameHasData(SpanStampAt(ring, blockStart + over - 1))) return 0;
        if (atPeriods(before, SpanStampAt(ring, blockStart + over), static_cast<double>(over + 1)))
            return over;
    }
    const double lapLessTheBlock = static_cast<double>(ringFrames - (n - blockStart) + 1);
    if (!atPeriods(SpanStampAt(ring, n - 1), SpanStampAt(ring, blockStart), lapLessTheBlock)) return 0;
    size_t over = 1;
    while (blockStart + over + 1 < n &&
           atPeriods(SpanStampAt(ring, blockStart + over - 1), SpanStampAt(ring, blockStart + over), 1))
        ++over;
    if (over <= most) return over;
    return atPeriods(before, SpanStampAt(ring, blockStart + over), static_cast<double>(over + 1)) ? over : 0;
}

// The position in the span of the place after the newest frame handed out of the ring; `none` before any.
size_t PositionAfterNewest(const TFrameTimes& times, const TRingSpan& span, size_t ringFrames, size_t none) {
    if (times.NewestPlace < 0) return none;
    return (static_cast<size_t>(times.NewestPlace) + 1 + ringFrames - static_cast<size_t>(span.First)) %
           ringFrames;
}

// The stamp of the newest frame that the copy read or was not to read, of a connection: after a switch-on, the
// one its ring held at the block announced then (none where that was no time, or not noted); else `held`.
std::optional<double> ReadableFrom(int32_t connectionNumber, double held) {
    if (switchOnStampsThisRound.empty()) return held;
    for (const auto& [number, bytes] : switchOnStampsThisRound)
        if (number == connectionNumber && FrameHasData(StampOf(bytes))) return StampOf(bytes);
    return std::nullopt;
}

// The frames a server wrote over while the copy was held, before the first frame handed out after the hold
// (at `firstPlace`, whatever its bytes), after the newest handed out before it (at `newestPlace`, -1 for none).
// The first frame with a stamp that is a time (at `place`) lies `periods` after that newest one. A server
// writes its places in order, so where one run wrote both, it lies that many places on, and the stamps count
// the frames between, whole laps with them, as far as the hold leaves room for (`heldFrames` written at most
// while held, the lap read now among them, and a lap not read yet when the hold began). A stamp that lies
// further on than the frames the server can have written since the newest handed out (`passedFrames`: those
// written while held, and those it may have written after that newest one before the hold began), or, at that
// place, further on than the hold leaves room for, measures nothing the server wrote (a clock set forward, an
// outlier, a run of bad stamps: 43 min ahead at 10 ms is a whole number of laps of 200 frames): the ring's
// places count alone, from the newest handed out to the first handed out, with the whole laps that bring the
// count nearest to what the hold leaves room for. Where the first with a time lies at another place and no
// further on than that, the server started anew meanwhile, from its ring's first place: the new run's frames
// before it were written over, and a whole lap more for each lap that both the stamps and the hold leave room
// for. The time between the two runs holds no frames.
size_t FramesWrittenOverWhileHeld(size_t periods, int32_t newestPlace, size_t place, size_t firstPlace,
                                  size_t ringFrames, size_t heldFrames, size_t passedFrames) {
    if (periods == 0) return 0;
    if (newestPlace < 0 || ringFrames == 0) return periods - 1;
    const size_t room = std::min(periods - 1, heldFrames > ringFrames ? heldFrames - ringFrames : 0);
    const auto newest = static_cast<size_t>(newestPlace);
    const bool atItsPlace = (newest + periods) % ringFrames == place;
    if (atItsPlace && periods - 1 <= heldFrames + ringFrames) {
        // Frames handed out ahead of the first with a time (bytes that are no time) are none of those lost.
        const size_t ahead = (place + ringFrames - firstPlace) % ringFrames;
        return periods - 1 > ahead ? periods - 1 - ahead : 0;
    }
    if (atItsPlace || periods - 1 > passedFrames) {
        // The hold's length is the only measure of the laps here: those that bring the count nearest to it.
        const size_t between = (firstPlace + 2 * ringFrames - newest - 1) % ringFrames;
        return between + (room > between ? (room - between + ringFrames / 2) / ringFrames : 0) * ringFrames;
    }
    return place + (room > place ? (room - place) / ringFrames : 0) * ringFrames;
}

// Whether the first frame handed out of a ring after the newest one handed out before (at `newestPlace`, its
// stamp `newest`) is the first of a run the server started anew meanwhile. A server writes its ring's places in
// order: the frames of one run that follow the newest handed out begin at the place after it, or, where the
// ring was written over before they were read, as many places on (whole laps aside) as the first one's stamp
// lies periods past the newest. A server started anew writes its ring from its first place again: a first
// frame handed out there (`place`, the first handed out whatever its bytes at `firstPlace`) that does neither
// is the new run's, whatever its stamp (one set back lies no period past the newest). Where the newest handed
// out lay at the ring's last place, the place tells nothing.
bool RunStartedAnewAt(int32_t newestPlace, double newest, size_t place, size_t firstPlace, double stamp,
                      double periodDays, size_t ringFrames) {
    if (newestPlace < 0 || ringFrames == 0 || place != 0 || firstPlace != 0 || !(periodDays > 0)) return false;
    const auto after = static_cast<size_t>(newestPlace) + 1;
    if (after % ringFrames == 0) return false;
    const double periods = std::round((stamp - newest) / periodDays);
    return !(periods >= 1 && periods < 1e15 &&
             (after - 1 + static_cast<size_t>(periods)) % ringFrames == 0);
}

// Once frames of the ring were handed out, the span holds what the server wrote since: the announced block
// and, when this copy missed announcements, the frames before it that lead up to it without a break (each
// with data and older than the frame after it). Every one of them with data is handed out in the ring's
// order, whatever its stamp: the channel's time line decides what follows on, for both roads alike
// (online/NewerSamples.h). A run of frames that follows on from those handed out and reaches up to that run
// without a gap (each frame within the ring's span of the one after it) is what the server wrote before a
// step of its clock in an earlier block of the span: handed out as well, so that the part before the step
// goes to the old time line. Frames before all that are left out and said once per episode: a server that
// was ended while it wrote leaves frames after its last announced block that it never announced, the newest
// of them possibly half written (its time stamp already there, values not yet), and a run that starts anew
// over the kept ring does not write up to them; others are of an earlier lap, or bytes written over it.
void ChooseNewFrames(TBlockRing& ring, const TRingSpan& span, size_t ringFrames, double reach) {
    const size_t n = static_cast<size_t>(span.Count);
    const std::vector<uint8_t>& stamps = ring.Stamps;
    const auto stampAt = [&](size_t i) { return SpanStampAt(ring, i); };
    const double held = FrameTimesOf(ring.ConnectionNumber).Newest;
    const size_t blockFrames = static_cast<size_t>(span.BlockFrames);
    size_t first =
        span.Count == span.BlockFrames ? 0 : LeadingUpToTheBlock(stamps, n, blockFrames, 0.0, HUGE_VAL);
    // The run that follows on from those handed out is handed out as well where what lies between it and the
    // run that leads up to the block was written since, in the ring's order: runs that a step of the clock, an
    // excursion's start or end, or bytes that are no frames part from each other, none of them a lap off the
    // frame before (in a span round the whole ring, only bytes that are no frames). Of those, the runs go to
    // the time lines and the bytes do not. Bytes over the block's first frame anchor no run that leads up to
    // it: the frames before them come this way.
    size_t followedOn = 0;
    bool writtenBetween = false;
    if (first > 0) {
        const size_t followingOn = FollowingOnFromHeld(stamps, n, held, reach, ring.PeriodDays);
        if (followingOn >= LeadingUpToTheBlock(stamps, n, blockFrames, 0.0, HUGE_VAL, reach))
            first = 0;
        else if (n < ringFrames ? WrittenSince(ring, followingOn, first,
                                               followingOn > 0 ? stampAt(followingOn - 1) : held, ringFrames)
                                : followingOn > 0 && BytesThatAreNoFrames(ring, followingOn, first)) {
            followedOn = followingOn;
            writtenBetween = true;
        }
    }
    const auto takenBetween = [&](size_t i) {
        return writtenBetween && i >= followedOn && i < first && InARun(ring, i, n, held);
    };
    // A span round the whole ring that ends with a frame with data: the next span starts after that frame,
    // with the frames at this span's start that the server wrote after it. Those follow on from the block's
    // last frame: a connection written ahead of the others lapped the copy's place (which made the span the
    // whole ring), or a server whose block is its whole ring writes the next lap's first frames while the
    // copy is on its way. Handed out now, they would reach the time line before the block. Where the block is
    // the whole span, the first of them does not go on from the frame the round before read at the copy's
    // place (the ring's own newest then: a clock step leaves the newest handed out behind), so that a step
    // back of one lap, which makes the block's own first frame follow on from its last, keeps the block whole.
    const bool nextSpanFollows =
        static_cast<size_t>(span.Count) == ringFrames && FrameHasData(stampAt(n - 1));
    // Where the block is the whole ring, the next span comes a lap later, when the server writes over those
    // frames again: they are handed out after the block now (NextLapOverTheBlock).
    size_t nextLap = 0;
    // Frames of a whole-ring block that its next lap wrote over before they were read.
    size_t lapOverTheBlock = 0;
    // Of the frames at the start of a span round the whole ring that the server wrote after the block (its
    // block shorter than the ring), those at places after the newest frame handed out went over frames that
    // no round read (the copy missed announcements for a lap less the block): lost, those before the block's
    // places too. Those before it went over frames handed out already (a connection written ahead of the
    // others that lapped the copy's place).
    size_t lapped = 0;
    // (A block that is the whole ring may end with frames whose stamps are no time: its next lap is looked for
    // all the same.)
    if (first == 0 && (nextSpanFollows || (blockFrames >= n && n == ringFrames))) {
        const double readBefore = FrameHasData(ring.ReadAtPlace) ? ring.ReadAtPlace : held;
        first = NextLapOverTheBlock(ring, n, blockFrames < n ? std::nan("") : readBefore,
                                    blockFrames < n ? std::nan("") : NotedAtTheSwitchOn(ring.ConnectionNumber));
        if (blockFrames >= n) {
            std::swap(first, nextLap);
            nextLap = std::max(nextLap, NextLapWrittenAgain(ring, span, n, ringFrames, lapOverTheBlock));
            lapOverTheBlock = std::max(lapOverTheBlock, UnreadUnderTheNextLap(ring, span, nextLap, ringFrames));
        }
        const size_t unread = PositionAfterNewest(FrameTimesOf(ring.ConnectionNumber), span, ringFrames, 0);
        lapped = first > unread ? first - unread : 0;
    }
    // The frames written after the block reach into the block's own places: the server began writing over
    // the block before the copy could read it (a connection written a lap less a block ahead of the last one,
    // or a block that is the whole ring).
    const size_t blockStart = n - std::min(n, blockFrames);
    size_t writtenAfter = 0;
    if (first <= blockStart && blockFrames < ringFrames) {
        const double before = blockStart > first ? stampAt(blockStart - 1) : held;
        writtenAfter = WrittenAfterTheBlock(ring, blockStart, n, before,
                                            NextLapPassedThePlaceBefore(ring, blockStart, blockStart > first),
                                            ringFrames);
    }
    const auto writtenAfterTheBlock = [&](size_t i) {
        return i >= blockStart && i < blockStart + writtenAfter;
    };
    ring.LostBefore = lapped + writtenAfter + lapOverTheBlock;
    // Frames before the run that carry no data (a ring made anew, not written that far yet) are not left out:
    // there is nothing in them. Nor are, where the next span follows, frames newer than the block's newest:
    // the server wrote them after it (a run that started anew announces its first frame while it writes on),
    // and the next span holds them. A frame of the announced block whose stamp the server wrote but is no
    // time is handed out all the same: a bad stamp of a frame the server wrote, which the channel's time line
    // leaves out, counts and says with its connection, as on the monitor data file. So is one of a block the
    // copy missed that lies alone among frames with data (its stamp alone damaged; a stretch of them is bytes
    // that are no frames).
    const double upper = NewestOfTheBlock(ring, span);
    bool leftOut = false;
    for (size_t i = followedOn; i < first; ++i)
        leftOut = leftOut || (FrameHasData(stampAt(i)) && !ring.HandedBefore[i] && !takenBetween(i) &&
                              !(nextSpanFollows && stampAt(i) > upper));
    bool firstHandedOut = true;
    const int32_t newestPlace = FrameTimesOf(ring.ConnectionNumber).NewestPlace;
    // A ring read again after it missed the copy's place (it could not be read while the copy read the others:
    // its layout no longer the configuration's until that is loaded anew) was held since the round that last
    // took its frames, as the copy is by a drawing.
    const double ringHeldMs = FrameTimesOf(ring.ConnectionNumber).HeldMs;
    const double heldMs = ringHeldMs > static_cast<double>(ringFrames) * ring.PeriodDays * kMsPerDay
                              ? std::max(heldLongerMs, ringHeldMs)
                              : heldLongerMs;
    // The ring's place of the first frame handed out, whatever its bytes: the count of frames written over
    // while the copy was held ends there.
    std::optional<size_t> firstPlace;
    // Whether this round said what the hold cost: the frames written over at the block's first places lie
    // among those, and are not said again.
    bool heldSaid = false;
    HandOut(ring, n, [&](size_t i) {
        if ((i >= followedOn && i < first && !takenBetween(i)) || writtenAfterTheBlock(i) || ring.HandedBefore[i])
            return false;
        const size_t placeOf = (static_cast<size_t>(span.First) + i) % ringFrames;
        if (!FrameHasData(stampAt(i))) {
            const bool taken =
                StampWritten(ring, i) && (i >= blockStart || (FrameHasData(i > 0 ? stampAt(i - 1) : held) &&
                                                              i + 1 < n && FrameHasData(stampAt(i + 1))));
            if (taken && !firstPlace) firstPlace = placeOf;
            return taken;
        }
        if (!firstPlace) firstPlace = placeOf;
        if (firstHandedOut)
            ring.StartedAnew = RunStartedAnewAt(newestPlace, held, placeOf, *firstPlace, stampAt(i), ring.PeriodDays,
                                                ringFrames);
        // The copy was held for longer than the ring holds, and the server wrote over frames that followed
        // the last one handed out before they were read. In the first look after a switch-on that came so late,
        // those that followed the frame noted at the switch-on: what came before it was written while
        // monitoring was off, which the cycle measures across by the time that passed.
        const std::optional<double> readFrom = ReadableFrom(ring.ConnectionNumber, held);
        if (firstHandedOut && heldMs > 0 && readFrom && stampAt(i) - *readFrom > 1.5 * ring.PeriodDays) {
            // Those frames are lost right before the first handed out: the cycle measures across them.
            // Each such loss is said with its count, as frames a copy that came late found written over.
            const auto periods = static_cast<size_t>(std::round((stampAt(i) - *readFrom) / ring.PeriodDays));
            const auto heldFrames = static_cast<size_t>(heldMs / (ring.PeriodDays * kMsPerDay));
            // The frames the server can have written since the newest handed out: those written while held,
            // and before the hold those of a connection written ahead of the last one beyond the block, and a
            // round or two the copy had not looked at yet.
            const auto passedFrames =
                heldFrames + ringFrames - std::min(ringFrames, blockFrames) +
                static_cast<size_t>(2 * std::chrono::duration<double, std::milli>(kRound).count() /
                                    (ring.PeriodDays * kMsPerDay));
            const size_t lost = switchOnStampsThisRound.empty()
                                    ? FramesWrittenOverWhileHeld(periods, newestPlace, placeOf, *firstPlace,
                                                                 ringFrames, heldFrames, passedFrames)
                                    : periods - 1;
            if (switchOnStampsThisRound.empty()) ring.LostBefore = std::max(ring.LostBefore, lost);
            if (lost > 0) {
                carriedHeldMs = 0;
                char text[240];
                std::snprintf(text, sizeof text,
                              "the copy was held for %.1f s, longer than the ring holds: %zu frames of connection "
                              "%d written meanwhile were written over before they were read; those are lost",
                              heldMs / 1000.0, lost, ring.ConnectionNumber);
                WriteLogLine(true, kRingCopyLogTag, kCodeHeld, text);
                heldSaid = true;
            }
        }
        firstHandedOut = false;
        return true;
    }, nextLap);
    if (!heldSaid) SayFramesWrittenOver(ring.ConnectionNumber, ring.LostBefore, blockFrames);
    NoteHandedAhead(ring, span, nextLap, ringFrames);
    streamConditionNotFound("older " + std::to_string(ring.ConnectionNumber));
    SayUnannouncedLeftOut(ring.ConnectionNumber, leftOut);
}

// Chooses the frames of a ring to hand out, by the span's time stamps (docs/online-cycle.md, "The ring
// copy's choice of frames"). The stamps of the frames handed out end up at the front of ring.Stamps.
void ChooseFrames(TBlockRing& ring, const TRingSpan& span, size_t ringFrames) {
    ring.LostBefore = 0;
    ring.StartedAnew = false;
    // The ring's span, with half a period to spare for the rounding of the stamps.
    const double reach = (static_cast<double>(ringFrames) + 0.5) * ring.PeriodDays;
    if (std::isfinite(FrameTimesOf(ring.ConnectionNumber).Newest))
        ChooseNewFrames(ring, span, ringFrames, reach);
    else
        ChooseFirstFrames(ring, span, reach, ringFrames);
}

// Whether a ring holds at the place of the newest frame handed out of it (`bytes`, its stamp's bytes there)
// that frame still: the server's next lap has not come round to it. A ring written over there holds no next
// lap after it: a server started anew over its kept ring wrote its first frames from the ring's first place
// on, before and after that place (its first block, announced later, holds them all and decides), or the
// server lapped the copy.
bool NewestFrameKept(const TFrameTimes& times, uint64_t bytes) {
    return times.NewestPlace >= 0 && static_cast<size_t>(times.NewestPlace) < times.HandedStamps.size() &&
           bytes != 0 && bytes == times.HandedStamps[static_cast<size_t>(times.NewestPlace)];
}

// What a ring holds at a place after the newest frame handed out of it, between two announcements of a
// block that is its whole ring, told by the ring's own bytes: a frame of the next lap (its stamp written, and
// other than that of the frame handed out from the place a lap before), one handed out ahead in this lap
// already (a frame without data, which never becomes the place the next lap follows on from), or neither (a
// place the next lap has not reached: the frame handed out from there a lap before, or nothing written).
// Where no frame was handed out from the place (the frames of the block before its first run, which a first
// round left out), the bytes cannot tell: a frame there is the next lap's only where it follows on at the
// period from the frame before it (`before`, the newest stamp with data of the walk).
enum class TNextLapPlace { Written, HandedAhead, NotYet };
TNextLapPlace NextLapPlace(const TFrameTimes& times, size_t place, uint64_t bytes, double before,
                           double periodDays) {
    if (bytes == 0) return TNextLapPlace::NotYet;
    const uint64_t handed = place < times.HandedStamps.size() ? times.HandedStamps[place] : 0;
    if (handed == 0)
        return FollowsAtThePeriod(before, StampOf(bytes), periodDays) ? TNextLapPlace::Written : TNextLapPlace::NotYet;
    if (bytes != handed) return TNextLapPlace::Written;
    const auto ahead = std::find(times.HandedAhead.begin(), times.HandedAhead.end(), std::pair(place, bytes));
    return ahead != times.HandedAhead.end() ? TNextLapPlace::HandedAhead : TNextLapPlace::NotYet;
}

// How many places after the newest frame handed out of a ring are still those of its block, a block that is
// the whole ring (it ends at the ring's last place, and its next lap begins at the first): none once that
// frame is of the next lap (handed out ahead).
size_t BlockPlacesAfterTheNewest(const TFrameTimes& times, size_t ringFrames) {
    const auto place = static_cast<size_t>(times.NewestPlace);
    const bool ofTheNextLap = std::any_of(times.HandedAhead.begin(), times.HandedAhead.end(),
                                          [&](const auto& ahead) { return ahead.first == place; });
    return ofTheNextLap || place >= ringFrames ? 0 : ringFrames - 1 - place;
}

// Walks the places after the newest frame handed out of a ring, in the ring's order, `most` at most, while
// they hold frames of the next lap (NextLapPlace; `bytesAt(k, bytes)` reads the stamp's bytes of the k-th,
// false where it cannot). Returns how many places reach up to the last frame written, and marks in `written`
// which of them hold one. Places that hold bytes that are no time, which the bytes cannot tell (those handed
// out from there, or never handed out), are of the next lap as well where a place after them is: the server
// writes its places in order. Those handed out from there already (a block's round hands out the next lap's
// bytes written over its first places as its own, for nothing tells them from damaged stamps of its own) are
// marked in `passed`, the others in `written`; such bytes among the block's own last places (before the next
// lap's first place, `blockPlaces` of them) are the block's own damaged stamps, passed over and marked in
// neither. A frame with data that is not the next lap's, or a place not written, ends the walk.
template <typename BytesAt>
size_t WalkTheNextLap(const TFrameTimes& times, size_t firstPlace, size_t ringFrames, size_t most,
                      double periodDays, BytesAt bytesAt, std::vector<bool>& written, std::vector<bool>& passed) {
    size_t reach = 0;
    double before = times.Newest;
    const size_t blockPlaces = BlockPlacesAfterTheNewest(times, ringFrames);
    // The places of bytes that are no time since the last place of the next lap, and whether each holds what
    // was handed out from there.
    static thread_local std::vector<std::pair<size_t, bool>> untold;
    untold.clear();
    for (size_t k = 0; k < most; ++k) {
        uint64_t bytes = 0;
        if (!bytesAt(k, bytes)) break;
        const size_t place = (firstPlace + k) % ringFrames;
        const TNextLapPlace at = NextLapPlace(times, place, bytes, before, periodDays);
        if (at == TNextLapPlace::NotYet) {
            if (bytes == 0 || FrameHasData(StampOf(bytes))) break;
            untold.emplace_back(k, place < times.HandedStamps.size() && times.HandedStamps[place] == bytes);
            continue;
        }
        if (at == TNextLapPlace::HandedAhead) continue;
        written.resize(k + 1, false);
        passed.resize(k + 1, false);
        for (const auto& [j, handed] : untold)
            if (j >= blockPlaces) (handed ? passed : written)[j] = true;
        untold.clear();
        written[k] = true;
        reach = k + 1;
        if (FrameHasData(StampOf(bytes))) before = StampOf(bytes);
    }
    return reach;
}

// Between two announcements of a server whose block is its whole ring, the frames that the server wrote after
// the newest one handed out of the ring: place after place from the one after it, each written since the
// frame handed out from there a lap before (the server's next lap, which it writes over the block it
// announced and which the ring keeps for one lap only), whatever its stamp: the time line judges a step of
// the clock or a bad stamp among them as in a block. They are handed out in the order written and kept as
// handed ahead, so that the block that holds them passes over them (MarkFramesHandedOutBefore). The first
// place the next lap has not reached ends them, and none are taken from a ring that no longer holds the newest
// frame handed out at its place (NewestFrameKept). (Before, the first frame that did not follow on at the period
// ended them, a step of the clock or a stamp that is no time: the frames after it were left to the next
// block, and where its round came a period or more after the announcement, the lap after had written over
// them.) The last frame written is left to the next round: the server may be writing its values still (it
// writes a frame's stamp first), and is done with it once it wrote the frame after it.
void ChooseNextLapFrames(TBlockRing& ring, const TRingSpan& span, size_t ringFrames) {
    ring.LostBefore = 0;
    ring.StartedAnew = false;
    TFrameTimes& times = FrameTimesOf(ring.ConnectionNumber);
    const size_t n = static_cast<size_t>(span.Count);
    const size_t start = PositionAfterNewest(times, span, ringFrames, n);
    // The next lap's places, in the ring's order from `start` (past the span's end only where the span is the
    // whole ring, and never round to the newest frame's own place).
    std::vector<bool> written;
    std::vector<bool> passed;
    size_t reach = 0;
    const auto positionOf = [&](size_t k) { return (start + k) % n; };
    if (start < n && std::isfinite(times.Newest) && ring.NewestKept) {
        const size_t most = std::min(n == ringFrames ? n - 1 : n - start, ringFrames - 1);
        reach = WalkTheNextLap(
            times, (static_cast<size_t>(span.First) + start) % ringFrames, ringFrames, most, ring.PeriodDays,
            [&](size_t k, uint64_t& bytes) {
                bytes = StampBytesAt(ring.Stamps.data() + positionOf(k) * 8);
                return true;
            },
            written, passed);
    }
    // The last frame written is left to the next round. What is handed out now, and the next lap's bytes that
    // were handed out with the block, are kept as handed ahead, in the order of their places; the block's frames
    // under those bytes were written over before its round read them.
    const size_t done = reach > 0 ? reach - 1 : 0;
    size_t writtenOver = 0;
    for (size_t k = 0; k < done; ++k) {
        if (!written[k] && !passed[k]) continue;
        times.HandedAhead.emplace_back((static_cast<size_t>(span.First) + positionOf(k)) % ringFrames,
                                       StampBytesAt(ring.Stamps.data() + positionOf(k) * 8));
        writtenOver += passed[k] ? 1 : 0;
    }
    if (writtenOver > 0) SayFramesWrittenOver(ring.ConnectionNumber, writtenOver, ringFrames);
    HandOut(
        ring, n,
        [&](size_t i) {
            const size_t k = (i + n - start) % n;
            return k < done && written[k];
        },
        start < n ? start : 0);
}

// The time stamp's bytes that connection index c's ring holds at frame `frame`; false when the ring is not
// mapped for that connection or cannot be read there. Under the maps' lock.
bool RingStampAt(const TConfiguration& configuration, int32_t c, int64_t frame, uint64_t& bytes) {
    const TConnection* connection = ConfiguredConnection(configuration, c);
    if (connection == nullptr) return false;
    const TRingView ring = RingViewFor(configuration, c);
    if (ring.Data == nullptr) return false;
    const size_t at = static_cast<size_t>(frame) * connection->RingFrameBytes + kTimeStampOffset;
    if (connection->RingFrameBytes < kFrameHeaderBytes || at + 8 > ring.Bytes) return false;
    return ReadMapped([&] { bytes = StampBytesAt(ring.Data + at); });
}

// Keeps, for every mapped ring, the stamp it holds at the last frame of the announcement this round takes.
void NoteAnnouncedStamps(const TConfiguration& configuration, int32_t last) {
    const auto maps = LockConnectionMaps();
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        uint64_t bytes = 0;
        if (!RingStampAt(configuration, c, last, bytes)) continue;
        const TConnection& connection = *ConfiguredConnection(configuration, c);
        TFrameTimes& times = FrameTimesOf(connection.Number);
        times.AnnouncedFrame = last;
        times.StampAtAnnounced = bytes;
        times.AnnouncedFrameBytes = connection.RingFrameBytes;
    }
}

// Whether the announced frame was written again since the copy took the announcement: a server that
// announced exactly one ring's worth of frames while the copy was held, or whose block is its whole ring,
// announces the same index again, and then every frame of the ring is new, whatever its clock did meanwhile.
// A server announces a block once its last connection wrote it, so the frame counts as written again only
// when every ring that holds a frame there holds another one than when the announcement was taken (or, for a
// ring not read then, another than the copy read at its place, or one a lap, the ring's span less half a
// period, after the newest frame handed out), and no ring that held one then holds none now (its place
// cleared for the frame the server is writing there). A connection written ahead of the others writes its next lap
// over the announced frame while the last one is still on the block after it: that is no new announcement,
// and read as one, it handed the leading connection's frames out a block before they were announced. An
// announcement without a count (the empty status map of a server that started anew) names no block that a
// lap could have finished: only frames a lap past the newest handed out are new there (a run started anew
// over a kept ring), not a frame a connection wrote again before the first block was announced.
bool AnnouncedFrameWrittenAgain(const TConfiguration& configuration, int32_t index, int32_t count,
                                bool counted) {
    const int32_t ringFrames = configuration.SamplesPerMap;
    const int64_t last = static_cast<int64_t>(index) + count - 1;
    if (ringFrames <= 0 || index < 0 || last >= ringFrames) return false;
    const auto maps = LockConnectionMaps();
    bool writtenAgain = false;
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        uint64_t bytes = 0;
        if (!RingStampAt(configuration, c, last, bytes)) continue;
        const double stamp = StampOf(bytes);
        const TConnection& connection = *ConfiguredConnection(configuration, c);
        const TFrameTimes& times = FrameTimesOf(connection.Number);
        const double held = times.Newest;
        const double periodDays = PeriodMsOf(configuration, connection) / kMsPerDay;
        // Bytes the copy noted tell only in the layout they were read in: a server started anew over kept
        // objects with another layout leaves its last run's frames in the ring, which the new layout reads as
        // other bytes (parts of values, or another frame's stamp) until the new run writes its frames. Read
        // in another layout, the frame is new only by its stamp, a lap past the newest handed out.
        const bool sameLayout = times.AnnouncedFrameBytes == connection.RingFrameBytes;
        const bool noted = counted && times.AnnouncedFrame == last && sameLayout;
        // A ring whose bytes there are zero holds no frame there: the server clears a frame's bytes before it
        // writes its stamp. Where the ring held a frame there when the copy took the announcement (or the copy
        // read one there at its place), the server is about to write that place again and has not: the frame is
        // not written again on every ring. (Read as a ring that holds no frame, a look that fell between the
        // leading connection's write of a whole-ring block's last frame and the last connection's took the block
        // before the last connection finished it, and noted that ring's zero bytes: a lap later the leading
        // connection's write of that place alone made the announcement new, and the last connection's frames of
        // the lap before at the places it had not reached yet went out again, behind its newest.)
        if (bytes == 0) {
            if (noted ? times.StampAtAnnounced != 0 : times.PlaceFrame == last) return false;
            continue;
        }
        // A stamp that is no time was written all the same: the bytes the copy noted there tell.
        if (!FrameHasData(stamp) && !noted) continue;
        if (!noted && !std::isfinite(held)) continue;
        const bool lapPast = stamp - held >= (static_cast<double>(ringFrames) - 0.5) * periodDays;
        const bool placeWrittenAgain = counted && (sameLayout || times.AnnouncedFrameBytes == 0) &&
                                       times.PlaceFrame == last && bytes != times.StampAtPlace;
        const bool again = noted ? bytes != times.StampAtAnnounced : placeWrittenAgain || lapPast;
        if (!again) return false;
        writtenAgain = true;
    }
    return writtenAgain;
}

// The last frame of an announcement (`frames` 0: announced without a count, one frame), -1 when it lies
// outside the ring.
int64_t AnnouncedLastFrame(int32_t index, int32_t frames, int32_t ringFrames) {
    const int64_t last = static_cast<int64_t>(index) + std::max<int32_t>(frames, 1) - 1;
    return index >= 0 && last < ringFrames ? last : -1;
}

// What the announcement the copy's first look after a switch-on finds is, against the one that stood at the
// switch: that one (the same index and count, and no ring that held a frame at its last frame then holds
// another one now; a server whose block is its whole ring announces the same index and count every lap), one
// announced since (every such ring holds another frame there), or one the server is still writing (some of
// them hold another frame there, others the one noted, or none: the place cleared for the frame the server
// writes there next). A block that stood is passed over (invariant 7 of docs/online-cycle.md); one announced
// since was written while monitoring was on, and is read; one still being written is neither yet, and the next
// look decides. With nothing noted (no switch seen) every first look passes over what it finds.
enum class TAtTheSwitchOn { Stood, AnnouncedSince, BeingWritten };
TAtTheSwitchOn AnnouncementAtTheSwitchOn(const TConfiguration& configuration, int32_t index, int32_t frames) {
    TSwitchOnAnnouncement noted;
    {
        const std::lock_guard lock(switchOnMutex);
        noted = switchOnAnnouncement;
    }
    if (!noted.Noted) return TAtTheSwitchOn::Stood;
    if (noted.Index != index || noted.Frames != frames) return TAtTheSwitchOn::AnnouncedSince;
    const int64_t last = AnnouncedLastFrame(index, frames, configuration.SamplesPerMap);
    if (last < 0) return TAtTheSwitchOn::Stood;
    const auto maps = LockConnectionMaps();
    bool kept = false;          // a ring holds there the frame it held then
    bool cleared = false;       // a ring that held a frame there then holds none now
    bool writtenAgain = false;  // a ring holds another frame there than then
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        uint64_t bytes = 0;
        if (!RingStampAt(configuration, c, last, bytes)) continue;
        const int32_t number = ConfiguredConnection(configuration, c)->Number;
        for (const auto& [notedNumber, stamp] : noted.Stamps) {
            if (notedNumber != number) continue;
            kept = kept || (bytes == stamp && bytes != 0);
            cleared = cleared || (bytes == 0 && stamp != 0);
            writtenAgain = writtenAgain || (bytes != stamp && bytes != 0);
        }
    }
    if (!writtenAgain && !cleared) return TAtTheSwitchOn::Stood;
    return kept || cleared ? TAtTheSwitchOn::BeingWritten : TAtTheSwitchOn::AnnouncedSince;
}

// The status map of a server that just started (or one this client made itself) names frame 0 without a
// count: no block yet, whether or not frames of an earlier run were handed out. The copy waits for a block
// announced with its count (invariant 5 of docs/online-cycle.md): the rings hold frames that no announcement
// named, and a connection written ahead of the others may have lapped the ring's first places already, so
// that frame 0's place holds a frame of its next lap. True for such a map, which is seen all the same: the
// new run's first block is a new announcement even where the last run's last one had its index and count (the
// rings, read through the views of the objects that run left, would still hold its frame).
bool EmptyStatusMapSeen(int32_t index, int32_t announcedFrames) {
    if (index != 0 || announcedFrames != 0) return false;
    nextLapFollows = false;
    if (AnyFrameHandedOut()) {
        LastRingIndex = 0;
        lastRingFrames = 0;
    }
    return true;
}

bool ConnectionListed(int32_t connectionNumber) {
    for (int i = 0; i < RamOnlineSignalCount; ++i)
        if (RamOnlineSignals[i].ConnectionNumber == connectionNumber) return true;
    return false;
}

// The places after the copy's place from which the listed rings hold frames of the next lap after the newest
// frame handed out of each (ChooseNextLapFrames), as offsets from the place after the copy's: the first and
// one past the last; equal when none does. Read stamp by stamp, before the round takes the curve data.
std::pair<size_t, size_t> NextLapFramesWritten(const TConfiguration& configuration) {
    const auto ringFrames = static_cast<size_t>(configuration.SamplesPerMap);
    size_t from = ringFrames;
    size_t to = 0;
    if (ringFrames == 0 || LastRingFrame < 0) return {0, 0};
    const auto maps = LockConnectionMaps();
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        const TConnection* connection = ConfiguredConnection(configuration, c);
        if (connection == nullptr || !ConnectionListed(connection->Number)) continue;
        const TFrameTimes& times = FrameTimesOf(connection->Number);
        if (times.NewestPlace < 0 || static_cast<size_t>(times.NewestPlace) >= ringFrames ||
            !std::isfinite(times.Newest))
            continue;
        const size_t offset = (static_cast<size_t>(times.NewestPlace) + ringFrames -
                               static_cast<size_t>(LastRingFrame)) % ringFrames;
        const size_t firstPlace = (static_cast<size_t>(times.NewestPlace) + 1) % ringFrames;
        uint64_t newest = 0;
        if (!RingStampAt(configuration, c, times.NewestPlace, newest) || !NewestFrameKept(times, newest))
            continue;
        // Of which the last frame written is read but left to the next round (ChooseNextLapFrames).
        std::vector<bool> written;
        std::vector<bool> passed;
        const size_t count = WalkTheNextLap(
            times, firstPlace, ringFrames, ringFrames - 1, PeriodMsOf(configuration, *connection) / kMsPerDay,
            [&](size_t k, uint64_t& bytes) {
                return RingStampAt(configuration, c, static_cast<int64_t>((firstPlace + k) % ringFrames), bytes);
            },
            written, passed);
        if (std::count(written.begin(), written.end(), true) < 2) continue;
        from = std::min(from, offset);
        to = std::max(to, offset + count);
    }
    return from < to ? std::pair(from, std::min(to, from + ringFrames)) : std::pair<size_t, size_t>(0, 0);
}

// Whether a ring no longer holds at the copy's place the frame that the copy read there: a server that
// started anew writes its ring from its first frame again (with its objects made anew or resized, often while
// the copy could not read them), and a lap written past the copy writes over it. The frames from the place on
// are then not those that follow what was copied, and the new frames may lie before the place.
// A listed ring that missed the rounds that moved the place on over the other rings' frames (it could not be
// read meanwhile) has its frames since then before the place as well. That is answered once, so a ring that
// stays unreadable costs no round a whole ring.
// Where the place is the last frame of the announcement the copy took last, it counts as written over only
// when every ring that held a frame there holds another one now (NoteAnnouncedStamps kept each ring's, listed
// or not): a server announces a block once its last connection wrote it, and a connection written a lap less
// a block ahead of the last one writes the place over on its next lap before the next block is announced.
// That is no new run and no frame missed.
bool PlaceWrittenOver(const TConfiguration& configuration) {
    if (LastRingFrame < 0 || LastRingFrame >= configuration.SamplesPerMap) return false;
    const auto maps = LockConnectionMaps();
    bool placeKept = false;
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections) && !placeKept;
         ++c) {
        const TConnection* connection = ConfiguredConnection(configuration, c);
        if (connection == nullptr) continue;
        const TFrameTimes& times = FrameTimesOf(connection->Number);
        uint64_t bytes = 0;
        if (times.AnnouncedFrame != LastRingFrame || !RingStampAt(configuration, c, LastRingFrame, bytes))
            continue;
        placeKept = bytes == times.StampAtAnnounced && FrameHasData(StampOf(bytes));
    }
    bool writtenOver = false;
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        const TConnection* connection = ConfiguredConnection(configuration, c);
        if (connection == nullptr) continue;
        const TRingView ring = RingViewFor(configuration, c);
        if (ring.Data == nullptr) continue;
        TFrameTimes& times = FrameTimesOf(connection->Number);
        if (times.MissedPlace && ConnectionListed(connection->Number)) {
            times.MissedPlace = false;
            times.HeldMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - times.TakenAt)
                               .count();
            writtenOver = true;
            continue;
        }
        if (placeKept || times.PlaceFrame != LastRingFrame) continue;
        const size_t at = static_cast<size_t>(LastRingFrame) * connection->RingFrameBytes + kTimeStampOffset;
        uint64_t stamp = 0;
        if (connection->RingFrameBytes < kFrameHeaderBytes || at + 8 > ring.Bytes ||
            (ReadMapped([&] { stamp = StampBytesAt(ring.Data + at); }) && stamp != times.StampAtPlace))
            writtenOver = true;
    }
    return writtenOver;
}

// The moment up to which a look knows what the server announced: when the status map was read for the
// announcement it found (`readAt`; the ring watch reads it once a round, the server's window message tells
// it), or the look itself where nothing told it. A look on a reading older than the server's newest block does not know
// that block: the hold that follows is measured from the reading, or the frames of that block that the server
// wrote over while the copy was held would count as written after the look, and go unsaid.
std::chrono::steady_clock::time_point KnownAsOf(std::chrono::steady_clock::time_point lookedAt,
                                               std::chrono::steady_clock::time_point readAt) {
    return readAt == std::chrono::steady_clock::time_point{} ? lookedAt : std::min(lookedAt, readAt);
}

// The time the shortest listed ring holds; infinite when none is listed.
double ShortestListedRingMs(const TConfiguration& configuration) {
    double ringMs = HUGE_VAL;
    for (int32_t c = 1; c <= configuration.ConnectionCount; ++c) {
        const TConnection* connection = ConfiguredConnection(configuration, c);
        if (connection == nullptr || !ConnectionListed(connection->Number)) continue;
        ringMs = std::min(ringMs, PeriodMsOf(configuration, *connection) * configuration.SamplesPerMap);
    }
    return ringMs;
}

// How long the copy was held before this round (by the drawing, or a machine too busy to run it), when that
// is longer than a listed ring holds and the frame at its place was written over; 0 otherwise. (Were the
// rounds run meanwhile, a server that was away and started anew lost nothing of the copy's.) The hold counts
// for a ring's time after the release (carriedHeldMs), until a round says the frames it lost: the round it
// ended may find nothing lost (nothing written over, or an old ring that its run ended a lap past the copy's
// place, read through the old view), and the first round that reads the new run's ring, mapped anew, finds them.
double HeldLongerThanTheRings(const TConfiguration& configuration, bool writtenOver, double heldMs,
                              std::chrono::steady_clock::time_point released) {
    const double ringMs = ShortestListedRingMs(configuration);
    if (heldMs > ringMs) {
        carriedHeldMs = heldMs;
        carriedUntil = released + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double, std::milli>(ringMs));
    } else if (released > carriedUntil) {
        carriedHeldMs = 0;
    }
    if (!writtenOver || carriedHeldMs == 0) return 0.0;
    return carriedHeldMs;
}

// Whether a listed channel belongs to a connection whose frames do not travel through a ring.
bool ListsAConnectionWithoutRing(const TConfiguration& configuration) {
    for (int i = 0; i < RamOnlineSignalCount; ++i) {
        const TConnection* connection =
            ConfiguredConnection(configuration, RamOnlineSignals[i].ConnectionIndex);
        if (connection != nullptr &&
            !(connection->Kind < kConnectionKindTableSize && ConnectionTypeEnabled[connection->Kind]))
            return true;
    }
    return false;
}

// Opens the rings that have no view laid out as the round's configuration lays them out, before a look reads
// them: a configuration loaded anew names another layout, and a view made for the one before is not read in
// it (the same object resized by a server started anew over its kept objects is mapped again for it; the ring
// of a server started anew over new objects, once its status map is followed).
void MapRingsForTheLook(const TConfiguration& configuration) {
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        bool mapped = false;
        {
            const auto maps = LockConnectionMaps();
            mapped = RingViewFor(configuration, c).Data != nullptr;
        }
        if (!mapped) OpenConnectionFileMap(c);
    }
}

// Opens (or checks) every connection's ring; true when one that had no view before has one now.
bool MapConnectionRings(const TConfiguration& configuration) {
    bool mappedNow = false;
    for (int32_t c = 1; c <= std::min(configuration.ConnectionCount, kMaxMappedConnections); ++c) {
        bool mappedBefore = false;
        {
            const auto maps = LockConnectionMaps();
            mappedBefore = RingViewFor(configuration, c).Data != nullptr;
        }
        OpenConnectionFileMap(c);
        if (!mappedBefore) {
            const auto maps = LockConnectionMaps();
            mappedNow = mappedNow || RingViewFor(configuration, c).Data != nullptr;
        }
    }
    return mappedNow;
}

// A block packed with every frame of the span, made into one of the frames handed out: item by item, in
// place (nothing moves up), each with as many samples as its ring hands out, and none when that is none.
// Returns the block's new length.
size_t KeepChosenFrames(uint8_t* block, const std::vector<TPackPlan>& plans,
                        const std::vector<TBlockRing>& rings, size_t n) {
    size_t out = 0;
    for (const TPackPlan& plan : plans) {
        const TBlockRing& ring = rings[plan.RingSlot];
        if (ring.Count == 0) continue;
        const size_t width = plan.Width;
        std::memmove(block + out, block + plan.ItemOffset, kOnlineItemHeadBytes);
        putLE<int32_t>(block, out + 9, static_cast<int32_t>(ring.Count));
        uint8_t* values = block + out + kOnlineItemHeadBytes;
        const uint8_t* packed = block + plan.ItemOffset + kOnlineItemHeadBytes;
        if (ring.All) {
            std::memmove(values, packed, width * n);
        } else if (std::is_sorted(ring.Taken.begin(), ring.Taken.end())) {
            for (size_t k = 0; k < ring.Taken.size(); ++k)
                std::memmove(values + k * width, packed + ring.Taken[k] * width, width);
        } else {
            // The next lap's frames after the block: taken from a copy of the packed values.
            static thread_local std::vector<uint8_t> copied;
            copied.assign(packed, packed + width * n);
            for (size_t k = 0; k < ring.Taken.size(); ++k)
                std::memcpy(values + k * width, copied.data() + ring.Taken[k] * width, width);
        }
        std::memcpy(values + width * ring.Count, ring.Stamps.data(), ring.Count * 8);
        out += kOnlineItemHeadBytes + (width + 8) * ring.Count;
    }
    return out;
}

}  // namespace

TRingSpan ComputeRingSpan(int32_t lastRingFrame, int32_t announcedIndex, int32_t frameCount,
                          int32_t samplesPerMap) {
    TRingSpan span;
    if (samplesPerMap <= 0 || announcedIndex < 0 || announcedIndex >= samplesPerMap || frameCount < 1 ||
        frameCount > samplesPerMap)
        return span;
    // A last copied frame outside the ring (a smaller ring since the last copy) starts over at frame 0.
    if (lastRingFrame < 0 || lastRingFrame >= samplesPerMap) lastRingFrame = samplesPerMap - 1;
    int64_t first = static_cast<int64_t>(lastRingFrame) + 1;
    if (first > samplesPerMap - 1) first -= samplesPerMap;
    const int64_t last = static_cast<int64_t>(announcedIndex) + frameCount - 1;
    if (last > samplesPerMap - 1) return span;  // the block would reach past the ring's end
    span.First = static_cast<int32_t>(first);
    span.Last = static_cast<int32_t>(last);
    span.Count = static_cast<int32_t>(last >= first ? last - first + 1 : samplesPerMap - first + last + 1);
    span.BlockFrames = std::min(frameCount, span.Count);
    span.Valid = true;
    return span;
}

uint8_t ChannelValueKind(uint8_t typeCode, uint8_t typeDetail) {
    if (typeCode == 7 || typeDetail == 7 || typeDetail == 8 || typeDetail == 12) return kValueKindText;
    if (typeCode == 9) return kValueKindBit;
    return kValueKindNumber;
}

bool RamOnlineListContains(int32_t connectionNumber, int16_t channel) {
    for (int i = 0; i < RamOnlineSignalCount; ++i)
        if (RamOnlineSignals[i].ConnectionNumber == connectionNumber &&
            RamOnlineSignals[i].Channel == channel)
            return true;
    return false;
}

void BuildRamOnlineSignalList() {
    const TConfigurationRound configuration;
    RamOnlineSignalCount = 0;
    ForgetListedChannels();
    // Which rings are mapped is asked while the mimic readers may map them: the table stays as it is
    // meanwhile.
    const auto maps = LockConnectionMaps();
    const int32_t areas = std::clamp(AreaCount, 0, kAreaCount);
    for (int32_t a = 1; a <= areas; ++a) {
        const int32_t slots = std::clamp(AreaCurveCounts[a], 0, kSlotsPerArea);
        for (int32_t s = 1; s <= slots; ++s) {
            const TCurveSlot& slot = CurveSlots[a][s];
            if (slot.ConnectionNumber < -1 || slot.ChannelNumber <= 0) continue;
            try {
                if (slot.SourceKind == kLogicalSourceKind)
                    AddLogicalSources(*configuration, slot);
                else
                    AddPlainSlot(*configuration, slot);
            } catch (const std::exception& error) {
                WriteLogLine(true, kRingCopyLogTag, 3, std::string("slot left out: ") + error.what());
            }
        }
    }
}

namespace {

// Packs the span's frames of the listed channels that the copy hands out: those chosen for an announced block
// (ChooseFrames), or, between announcements of a whole-ring block (`nextLap`), those that follow on from the
// newest handed out (ChooseNextLapFrames), which leave the copy's place where it is.
int PackRingFrames(const TRingSpan& span, int32_t& lastFrameRead, bool nextLap) {
    if (OnlineDataBuffer.empty()) OnlineDataBuffer.resize(1);
    std::vector<uint8_t>& buffer = OnlineDataBuffer[0];
    OnlineDataLength = 0;
    if (!span.Valid || span.Count <= 0) return 0;
    const TConfigurationRound configuration;
    auto lock = LockConnectionMaps();

    // The layout first: which channels can be read, from which ring, and where their items go when every
    // frame of the span is handed out (as it is but after a server's restart).
    static thread_local std::vector<TPackPlan> plans;
    static thread_local std::vector<int> planned;
    static thread_local std::vector<TBlockRing> rings;
    plans.clear();
    planned.clear();
    size_t ringCount = 0;
    const size_t n = static_cast<size_t>(span.Count);
    size_t length = 0;
    size_t largestItem = 0;
    for (int i = 0; i < RamOnlineSignalCount; ++i) {
        TPackPlan plan;
        if (!PlanSignal(*configuration, RamOnlineSignals[i], plan)) continue;
        plan.RingSlot = ringCount;
        for (size_t r = 0; r < ringCount; ++r)
            if (rings[r].Ring == plan.Ring) plan.RingSlot = r;
        if (plan.RingSlot == ringCount) {
            if (rings.size() <= ringCount) rings.resize(ringCount + 1);
            TBlockRing& ring = rings[ringCount++];
            ring.Ring = plan.Ring;
            ring.FrameBytes = plan.FrameBytes;
            ring.ConnectionNumber = RamOnlineSignals[i].ConnectionNumber;
            ring.PeriodDays =
                PeriodMsOf(*configuration, configuration->Connections[RamOnlineSignals[i].ConnectionIndex]) /
                kMsPerDay;
            ring.Stamps.resize(n * 8);
        }
        plan.ItemOffset = length;
        length += kOnlineItemHeadBytes + (plan.Width + 8) * n;
        largestItem = std::max(largestItem, plan.Width);
        plans.push_back(plan);
        planned.push_back(i);
    }
    // The buffer keeps headroom for the whole block and grows in large steps; it never shrinks.
    const size_t estimate =
        static_cast<size_t>(RamOnlineSignalCount) * ((largestItem + 8) * n + kOnlineItemHeadBytes);
    if (buffer.size() <= std::max(length, estimate + kBlockHeadroom))
        buffer.resize(std::max(length, estimate) + kBlockGrowth);

    const size_t ringFrames = static_cast<size_t>(configuration->SamplesPerMap);
    for (size_t p = 0; p < plans.size(); ++p) {
        const TRamOnlineSignal& signal = RamOnlineSignals[planned[p]];
        uint8_t* item = buffer.data() + plans[p].ItemOffset;
        putLE<int32_t>(item, 0, signal.ConnectionNumber);
        putLE<int16_t>(item, 4, signal.ConnectionIndex);
        item[6] = signal.Kind;
        putLE<int16_t>(item, 7, signal.Channel);
        putLE<int32_t>(item, 9, static_cast<int32_t>(n));
    }
    static thread_local std::vector<uint8_t> staging;
    for (size_t done = 0; done < n; done += kFramesPerChunk) {
        const size_t count = std::min(kFramesPerChunk, n - done);
        const size_t firstFrame = (static_cast<size_t>(span.First) + done) % ringFrames;
        const uint8_t* stagedRing = nullptr;
        const uint8_t* frames = nullptr;
        for (const TPackPlan& plan : plans) {
            if (plan.Ring != stagedRing) {
                frames = StageChunk(plan, firstFrame, count, ringFrames, staging);
                if (frames == nullptr) return kPackFaulted;
                stagedRing = plan.Ring;
                // The stamps are taken while the frames are at hand.
                TakeStamps(rings[plan.RingSlot], frames, plan.FrameBytes, done, count);
            }
            uint8_t* values = buffer.data() + plan.ItemOffset + kOnlineItemHeadBytes;
            CopyChunk(plan, frames, values, done, count);
        }
    }
    for (size_t r = 0; r < ringCount && nextLap; ++r) {
        const TFrameTimes& times = FrameTimesOf(rings[r].ConnectionNumber);
        uint64_t bytes = 0;
        rings[r].NewestKept =
            times.NewestPlace >= 0 && static_cast<size_t>(times.NewestPlace) < ringFrames &&
            ReadMapped([&] {
                bytes = StampBytesAt(rings[r].Ring + static_cast<size_t>(times.NewestPlace) * rings[r].FrameBytes +
                                     kTimeStampOffset);
            }) &&
            NewestFrameKept(times, bytes);
    }
    // The copy's place in the ring moves only over frames it read: a round in which no ring could be read
    // (its object made anew, the configuration not loaded again yet) or whose last frames carry no data yet
    // (a server that started anew has not written them, or announces nothing in a status map it just made)
    // leaves them to the next span.
    size_t writtenUpTo = 0;  // one past the span position of the last frame with data
    for (size_t r = 0; r < ringCount && !nextLap; ++r)
        for (size_t i = n; i > writtenUpTo; --i)
            if (FrameHasData(getLE<double>(rings[r].Stamps.data(), (i - 1) * 8))) {
                writtenUpTo = i;
                break;
            }
    for (size_t r = 0; r < ringCount; ++r) {
        const TFrameTimes& times = FrameTimesOf(rings[r].ConnectionNumber);
        double stamp = std::nan("");
        if (times.PlaceFrame >= 0 && times.PlaceFrame == lastFrameRead) stamp = StampOf(times.StampAtPlace);
        rings[r].ReadAtPlace = stamp;
        if (nextLap) continue;
        ReadThePlaceBeforeTheBlock(rings[r], times, span, ringFrames);
        FindFirstPlaceKept(rings[r], times, span, ringFrames);
    }
    // A ring that frames were handed out from and that cannot be read now misses the announcement this round
    // takes, whether or not another ring moves the copy's place: the stamps the round notes at the announced
    // frame (NoteAnnouncedStamps) tell nothing of what that ring holds at the copy's place.
    for (int32_t c = 1; c <= std::min(configuration->ConnectionCount, kMaxMappedConnections); ++c) {
        const TConnection* connection = ConfiguredConnection(*configuration, c);
        if (connection == nullptr) continue;
        TFrameTimes& times = FrameTimesOf(connection->Number);
        if (RingViewFor(*configuration, c).Data == nullptr && std::isfinite(times.Newest))
            times.MissedPlace = true;
    }
    if (writtenUpTo > 0) {
        lastFrameRead =
            static_cast<int32_t>((static_cast<size_t>(span.First) + writtenUpTo - 1) % ringFrames);
        // Each ring whose frame there has data keeps its stamp's bytes, to tell later whether it was written
        // over (PlaceWrittenOver).
        for (size_t r = 0; r < ringCount; ++r) {
            TFrameTimes& times = FrameTimesOf(rings[r].ConnectionNumber);
            const uint8_t* stamp = rings[r].Stamps.data() + (writtenUpTo - 1) * 8;
            times.PlaceFrame = FrameHasData(getLE<double>(stamp, 0)) ? lastFrameRead : -1;
            times.ReadPlace = lastFrameRead;
            times.StampAtPlace = StampBytesAt(stamp);
            const size_t blockFrames = static_cast<size_t>(std::max(span.BlockFrames, 0));
            ReadThePlacesAfterTheSpan(rings[r], times, static_cast<size_t>(lastFrameRead), times.StampAtPlace,
                                      std::min(blockFrames, ringFrames - writtenUpTo), ringFrames);
        }
    }
    bool all = true;
    for (size_t r = 0; r < ringCount; ++r) {
        if (nextLap) {
            ChooseNextLapFrames(rings[r], span, ringFrames);
        } else {
            MarkFramesHandedOutBefore(rings[r], span, ringFrames);
            ChooseFrames(rings[r], span, ringFrames);
        }
        NoteFramesHandedOut(rings[r], span, ringFrames);
        all = all && rings[r].All;
    }
    if (all) {
        // The time stamps of a ring's frames are the same for each of its channels: copied as a whole into
        // every item.
        for (const TPackPlan& plan : plans)
            std::memcpy(buffer.data() + plan.ItemOffset + kOnlineItemHeadBytes + plan.Width * n,
                        rings[plan.RingSlot].Stamps.data(), n * 8);
    } else {
        length = KeepChosenFrames(buffer.data(), plans, rings, n);
    }
    // The block is whole: from now on only frames newer than these are handed out.
    int items = 0;
    for (const TPackPlan& plan : plans) items += rings[plan.RingSlot].Count > 0 ? 1 : 0;
    OnlineFramesLostBeforeBlock.clear();
    OnlineRunsStartedAnew.clear();
    for (size_t r = 0; r < ringCount; ++r) {
        if (rings[r].Count > 0 && rings[r].StartedAnew) OnlineRunsStartedAnew.push_back(rings[r].ConnectionNumber);
        if (rings[r].Count > 0 && FrameHasData(rings[r].Newest))
            FrameTimesOf(rings[r].ConnectionNumber).Newest = rings[r].Newest;
        if (rings[r].Count > 0 && rings[r].LostBefore > 0)
            OnlineFramesLostBeforeBlock.emplace_back(rings[r].ConnectionNumber,
                                                     static_cast<uint32_t>(rings[r].LostBefore));
    }
    OnlineDataLength = static_cast<uint32_t>(length);
    return items;
}

// Hands the packed block to the read cycle (while the view follows the plant), and lets the curve data go
// before the view is refreshed.
void HandToTheReadCycle(TCurveDataLock& lock, std::optional<TCurveDataHold>& hold) {
    ++RamOnlineBlockCounter;
    if (MonitoringOn && (!ViewPaused || OnlineRefreshPausing)) CallReadOnlineData();
    OnlineFramesLostBeforeBlock.clear();
    OnlineRunsStartedAnew.clear();
    OnlineBlockAnnouncedAt.reset();
    OnlineReadBusy = false;
    hold.reset();
    lock.unlock();
    CallRefreshOnlineView();
}

// A round between two announcements of a whole-ring block: when a listed ring holds frames that follow on from
// the newest handed out (NextLapFramesWritten), packs just those places and hands them out
// (ChooseNextLapFrames). True when a block was packed.
bool TakeTheNextLap(const TConfiguration& configuration) {
    const auto [from, to] = NextLapFramesWritten(configuration);
    if (from == to) return false;
    TCurveDataLock lock = LockCurveData();
    std::optional<TCurveDataHold> hold(std::in_place, "the ring copy's round (lists, packs, the read cycle)");
    const auto released = std::chrono::steady_clock::now();
    OnlineReadBusy = true;
    BuildRamOnlineSignalList();
    const auto ringFrames = static_cast<size_t>(configuration.SamplesPerMap);
    TRingSpan span;
    span.First = static_cast<int32_t>((static_cast<size_t>(LastRingFrame) + 1 + from) % ringFrames);
    span.Count = static_cast<int32_t>(to - from);
    span.Last = static_cast<int32_t>((static_cast<size_t>(span.First) + to - from - 1) % ringFrames);
    span.Valid = !ListsAConnectionWithoutRing(configuration);
    int32_t place = LastRingFrame;
    const int items = [&] {
        const TCurveDataHold packing("the ring copy's packing");
        return PackRingFrames(span, place, true);
    }();
    if (items <= 0) {
        // Nothing followed on once the frames were read (or a ring shrank under the copy): the block is left
        // to the next announcement.
        OnlineDataLength = 0;
        OnlineReadBusy = false;
        return false;
    }
    // The copy looked at the rings when it had the curve data: a hold before that is measured by the next
    // block only where nothing followed on.
    lastLook = released;
    lastTaken = released;
    HandToTheReadCycle(lock, hold);
    return true;
}

}  // namespace

int PackRamOnlineBlock(const TRingSpan& span, int32_t& lastFrameRead) {
    return PackRingFrames(span, lastFrameRead, false);
}

void NoteAnnouncementAtSwitchOn() {
    const TConfigurationRound configuration;
    TSwitchOnAnnouncement noted;
    noted.Noted = true;
    const auto readAt = ServerRingReadAt.load();
    noted.KnownAt = KnownAsOf(std::chrono::steady_clock::now(), readAt);
    noted.Index = ServerRingIndex.load();
    noted.Frames = static_cast<int32_t>(ServerRingInfo.load() >> 16);
    const int64_t last = AnnouncedLastFrame(noted.Index, noted.Frames, configuration->SamplesPerMap);
    if (last >= 0) {
        const auto maps = LockConnectionMaps();
        for (int32_t c = 1; c <= std::min(configuration->ConnectionCount, kMaxMappedConnections); ++c) {
            uint64_t bytes = 0;
            if (RingStampAt(*configuration, c, last, bytes))
                noted.Stamps.emplace_back(ConfiguredConnection(*configuration, c)->Number, bytes);
        }
    }
    const std::lock_guard lock(switchOnMutex);
    switchOnAnnouncement = std::move(noted);
}

void ResetRingCopyState() {
    {
        const std::lock_guard lock(switchOnMutex);
        switchOnAnnouncement = {};
    }
    frameTimes.clear();
    stampsBeforeTheFirstBlock.clear();
    ServerRingReadAt = std::chrono::steady_clock::time_point{};
    oldRunEndedBy = std::chrono::steady_clock::time_point{};
    newRunMadeAfter = std::chrono::steady_clock::time_point{};
    looked = false;
    nextLapFollows = false;
    heldLongerMs = 0;
    carriedHeldMs = 0;
    lastTaken = {};
    CopyLog().clearAll();
}

namespace {
std::atomic<bool> ringFramesLeftBehind{false};
}  // namespace

void LeaveRingFramesBehind() {
    ringFramesLeftBehind = true;
}

void StartRingCopyAfresh() {
    ResetRingCopyState();
    ringFramesLeftBehind = false;
    LastRingIndex = 0;
    LastRingFrame = -1;
    lastRingFrames = -1;
}

bool RamOnlineCopyRound(const std::atomic<bool>& closing) {
    TGoingBy goingBy;
    if (closing || !RealtimeDataMode || !MonitoringOn) {
        // What the server writes while monitoring is off is not the copy's to read.
        goingBy.Read();
        looked = false;
        nextLapFollows = false;
        carriedHeldMs = 0;
        stampsBeforeTheFirstBlock.clear();
        return false;
    }
    if (!RamOnlineActive && ringFramesLeftBehind.exchange(false)) {
        frameTimes.clear();
        stampsBeforeTheFirstBlock.clear();
    }
    // One configuration for the whole round: the span, the list, the packing and the read cycle.
    const TConfigurationRound configuration;
    const int32_t samplesPerMap = configuration->SamplesPerMap;
    if (RealtimeDrawBusy || CurveDrawBusy || TransformBusy) {
        CallRefreshOnlineView();
        return false;
    }
    const auto readAt = ServerRingReadAt.load();
    const auto lookedBefore = lastLook;
    const bool lookedAtAll = looked;
    RamOnlineLookedAt = std::chrono::steady_clock::now();
    lastLook = KnownAsOf(RamOnlineLookedAt.load(), readAt);
    if (!lookedAtAll) lastTaken = lastLook;
    // While the monitor data file feeds the cycle, the rings hold nothing the copy has to read: they announced
    // nothing for twice their span (or a listed connection has no ring), and what they hand out when they take
    // the cycle back was written since. Each look then stands for a round that took frames: a hold when the
    // rings are taken back runs from the look before it, never from the last frames the rings fed (before, the
    // whole time a server without shared memory ran counted as a hold, and a new run's first frames as lost).
    if (!RamOnlineActive && lookedAtAll) {
        lastTaken = lookedBefore;
        for (TFrameTimes& times : frameTimes) times.TakenAt = lookedBefore;
    }
    auto takenBefore = lastTaken;
    looked = true;
    auto announcementReadAt = PassedTimeNow();
    goingBy.Read();
    int32_t index = ServerRingIndex.load();
    auto announcedFrames = static_cast<int32_t>(ServerRingInfo.load() >> 16);
    // A server started anew over a status map made anew wrote nothing of its new run before the watch's last
    // look that did not find that map: the time it was away is no hold, of the copy or of any ring. A hold runs
    // from that look at the earliest (taken once the announcement is read: the watch notes it before it
    // publishes the new map's first announcement).
    const auto newRunAfter = newRunMadeAfter.exchange({});
    if (newRunAfter != std::chrono::steady_clock::time_point{}) {
        lastTaken = std::max(lastTaken, newRunAfter);
        takenBefore = lastTaken;
        for (TFrameTimes& times : frameTimes) times.TakenAt = std::max(times.TakenAt, newRunAfter);
    }
    int32_t count = std::max<int32_t>(announcedFrames, 1);
    if (EmptyStatusMapSeen(index, announcedFrames)) return false;
    MapRingsForTheLook(*configuration);
    // The same announcement again is nothing new, unless its frame was written again meanwhile (the ring
    // went round once, whatever the server's clock did): its span then reaches from the frame after the last
    // one copied all the way round, the whole ring. An announcement is
    // its index and its count: the empty status map of a server that just started reads as frame 0 announced
    // without a count, and a server whose block is its whole ring (a period of 20 ms or more fills a ring of
    // 100 frames) announces frame 0 every time, so its first block after that map is a new announcement.
    if (index == LastRingIndex && announcedFrames == lastRingFrames &&
        !AnnouncedFrameWrittenAgain(*configuration, index, count, announcedFrames > 0))
        return nextLapFollows && TakeTheNextLap(*configuration);
    nextLapFollows = false;
    const int32_t previousIndex = LastRingIndex;
    const int32_t previousFrames = lastRingFrames;
    LastRingIndex = index;
    lastRingFrames = announcedFrames;
    const auto announcementSkipped = [&] {
        if (ComputeRingSpan(LastRingFrame, index, count, samplesPerMap).Valid) return false;
        CopyLog().report(kAnnouncementCondition, kCodeAnnouncement,
                         "announcement skipped: index " + std::to_string(index) + ", " +
                             std::to_string(count) + " frames, ring of " + std::to_string(samplesPerMap) +
                             " (further ones are skipped without a line)");
        return true;
    };
    if (announcementSkipped()) return false;
    streamConditionNotFound(kAnnouncementCondition);

    // The slots, the block and the curve buffers are shared with the GUI thread and the poll thread: the
    // packing and the read cycle hold the curve data lock, and OnlineReadBusy is set only inside it.
    TCurveDataLock lock = LockCurveData();
    std::optional<TCurveDataHold> hold(std::in_place, "the ring copy's round (lists, packs, the read cycle)");
    // The hold is measured once the curve data is the copy's: a drawing that held it held this round too.
    const auto released = std::chrono::steady_clock::now();
    // A copy that missed looks (held by the drawing, or by a machine too busy to run it) had not read the
    // frames after those it took last, which the server may have written at any time since: frame by frame as
    // it went, or all at once after it fell behind. Its hold runs from there. Looks that ran meanwhile and
    // found the same announcement (a server away, ended, or started anew) are no hold.
    const double sinceTheLookMs =
        lookedAtAll ? std::chrono::duration<double, std::milli>(released - lookedBefore).count() : 0.0;
    const double heldMs =
        sinceTheLookMs > 2 * std::chrono::duration<double, std::milli>(kRound).count()
            ? std::chrono::duration<double, std::milli>(released - takenBefore).count()
            : sinceTheLookMs;
    // The first look after a switch-on is held from the switch-on: the server's frames after the block noted
    // then are the copy's to read (once it read any: before that, its first frames are a block's). Only where
    // that look finds the copy's place written over: nothing of it is carried to the rounds after it.
    TSwitchOnAnnouncement switchedOn;
    if (!lookedAtAll && AnyFrameHandedOut()) {
        const std::lock_guard noted(switchOnMutex);
        switchedOn = switchOnAnnouncement;
        stampsBeforeTheFirstBlock = switchedOn.Stamps;
    }
    const double heldSinceTheSwitchMs =
        switchedOn.Noted ? std::chrono::duration<double, std::milli>(released - switchedOn.KnownAt).count() : 0.0;
    const auto readAtNow = ServerRingReadAt.load();
    lastLook = KnownAsOf(released, readAtNow);
    lastTaken = lastLook;
    // The round packs the announcement standing once it has the curve data: the rings hold what the server
    // wrote up to then, and the one read before a wait (a drawing held the curve data) may name a block the
    // server has since written past by more than the block after it, or one of a run that ended. A server
    // that started anew meanwhile stands with the empty status map of its new run: the round ends there (read
    // through the rings made anew, the old block's span handed the new run's first frames out before their
    // block was announced, which then handed them out again after frames of the next lap); the hold counts
    // for the rounds after it.
    goingBy.Read();
    const int32_t indexNow = ServerRingIndex.load();
    const auto framesNow = static_cast<int32_t>(ServerRingInfo.load() >> 16);
    // Read after the announcement: one of the new run's comes with it cleared.
    const auto oldRunEnded = oldRunEndedBy.load();
    if (EmptyStatusMapSeen(indexNow, framesNow)) {
        HeldLongerThanTheRings(*configuration, false, heldMs, released);
        return false;
    }
    if (indexNow != index || framesNow != announcedFrames) {
        announcementReadAt = PassedTimeNow();
        index = indexNow;
        announcedFrames = framesNow;
        count = std::max<int32_t>(announcedFrames, 1);
        LastRingIndex = index;
        lastRingFrames = announcedFrames;
        if (announcementSkipped()) return false;
    }
    OnlineReadBusy = true;
    BuildRamOnlineSignalList();
    bool handBack = ListsAConnectionWithoutRing(*configuration);
    if (!handBack && MapConnectionRings(*configuration)) {
        // A ring mapped only now (the first round after a switch-on or a configuration loaded again, a ring
        // made anew) is listed in this round already, which reads its frames of this announcement.
        BuildRamOnlineSignalList();
        handBack = ListsAConnectionWithoutRing(*configuration);
    }
    if (handBack) {
        // A connection whose frames do not travel through a ring: the monitor data file feeds the cycle.
        RamOnlineActive = false;
        OnlineReadBusy = false;
        return false;
    }
    // The block that stands announced when monitoring is switched on again was announced while the copy did
    // not look, at a moment it cannot know: its newest frame may be as old as a block is long. The copy reads
    // each block within a round of its announcement from then on, and this one with the next span as far as
    // the ring still holds it (invariant 7 of docs/online-cycle.md). A block announced after the switch (the
    // copy's first look came late) holds frames written while monitoring was on: it is read now, before the
    // server writes over them.
    const TAtTheSwitchOn atTheSwitchOn = !lookedAtAll && AnyFrameHandedOut()
                                             ? AnnouncementAtTheSwitchOn(*configuration, index, announcedFrames)
                                             : TAtTheSwitchOn::AnnouncedSince;
    if (atTheSwitchOn == TAtTheSwitchOn::Stood) {
        NoteAnnouncedStamps(*configuration, index + count - 1);
        OnlineReadBusy = false;
        return false;
    }
    // The server is writing the block's last frame, connection after connection: taken now, the block would lack
    // the last connection's frame there (a lap old where it has not written it yet). The next look is the first
    // one still.
    if (atTheSwitchOn == TAtTheSwitchOn::BeingWritten) {
        LastRingIndex = previousIndex;
        lastRingFrames = previousFrames;
        looked = false;
        OnlineReadBusy = false;
        return false;
    }
    // Where a ring was written over at the copy's place, the span is the whole ring up to the announced
    // block: the frames that lead up to the block are found in it by their stamps (ChooseFrames). Asked of
    // the rings as this round maps and lists them.
    const bool writtenOver = PlaceWrittenOver(*configuration);
    NoteAnnouncedStamps(*configuration, index + count - 1);
    heldLongerMs = HeldLongerThanTheRings(*configuration, writtenOver,
                                          lookedAtAll || !writtenOver ? heldMs : heldSinceTheSwitchMs, released);
    const int32_t place = writtenOver ? index + count - 1 : LastRingFrame;
    TRingSpan span = ComputeRingSpan(place, index, count, samplesPerMap);
    span.BlockAnnounced = announcedFrames > 0;
    const int32_t placeBefore = LastRingFrame;
    switchOnStampsThisRound = switchedOn.Stamps;
    const int items = [&] {
        const TCurveDataHold packing("the ring copy's packing");
        return PackRamOnlineBlock(span, LastRingFrame);
    }();
    switchOnStampsThisRound.clear();
    stampsBeforeTheFirstBlock.clear();
    if (items == kPackFaulted) {
        // A ring shrank between its check and the copy: this round is skipped, and the next one, which
        // leaves that ring out, takes its frames from the other rings.
        OnlineDataLength = 0;
        LastRingIndex = previousIndex;
        lastRingFrames = previousFrames;
        CopyLog().report(kCopyFaultCondition, kCodeCopyFault,
                         "a ring lost bytes while its frames were copied; the round is skipped");
        goingBy.Skipped();
        OnlineReadBusy = false;
        hold.reset();
        lock.unlock();
        CallRefreshOnlineView();
        return false;
    }
    streamConditionNotFound(kCopyFaultCondition);
    // The rings feed the cycle only once a server wrote frames into them. Objects that this client made
    // itself (the server runs on another machine and shares only its folder) stay empty, and the monitor
    // data file, which the poll thread reads while the rings do not feed the cycle, is the only road.
    if (!RamOnlineActive && items == 0 && LastRingFrame == placeBefore) {
        OnlineDataLength = 0;
        OnlineReadBusy = false;
        return false;
    }
    RamOnlineActive = true;
    nextLapFollows = span.BlockAnnounced && count == samplesPerMap;
    // The block's frames were written when its announcement was read: a round that waited for the curve data
    // (a drawing held it) or for a core since then does not make them younger. Unless the server wrote over
    // the copy's place meanwhile: then the span holds what the ring holds now.
    if (!writtenOver) OnlineBlockAnnouncedAt = announcementReadAt;
    // A round that reads the rings of a run that ended, through their old views (a new run made its status map
    // meanwhile), reads nothing that run wrote after the watch found that map: its block dates from then at the
    // latest, written over or not. (A round held across the restart reads the old run's last lap only at the
    // release; dated then, its time line would stand seconds short of where the new run's stamps go on.)
    if (oldRunEnded != std::chrono::steady_clock::time_point{})
        OnlineBlockAnnouncedAt = std::min(OnlineBlockAnnouncedAt.value_or(oldRunEnded), oldRunEnded);
    HandToTheReadCycle(lock, hold);
    return true;
}

TRamOnlineCopy::~TRamOnlineCopy() {
    Stop();
}

void TRamOnlineCopy::Start() {
    if (watchThread_.joinable()) return;
    StartRingCopyAfresh();
    closing_ = false;
    watchThread_ = std::thread([this] {
        uint64_t oldMapsLast = 0;
        while (!closing_) {
            if (WatchTheStatusMap(oldMapsLast, copyStarted_)) StartCopyThread();
            std::this_thread::sleep_for(kRound);
        }
    });
}

bool WatchTheStatusMap(uint64_t& oldMapsLast, bool copyRuns) {
    // A status map made anew is followed once the copy went by an announcement read from the old one after
    // that: the old run's last, taken from the rings it names, whose views stay until then (invariant 7 of
    // docs/online-cycle.md).
    const auto lookedAt = std::chrono::steady_clock::now();
    const bool madeAnew = ServerFileMapMadeAnew();
    if (!madeAnew) notMadeAnewAt = lookedAt;
    bool leaving = copyRuns && madeAnew;
    if (leaving && oldMapsLast != 0 && CopyWentBy(oldMapsLast)) leaving = false;
    if (!leaving) {
        oldRunEndedBy = std::chrono::steady_clock::time_point{};
        if (FollowServerFileMap() && notMadeAnewAt != std::chrono::steady_clock::time_point{})
            newRunMadeAfter = notMadeAnewAt;
        oldMapsLast = 0;
    } else if (oldRunEndedBy.load() == std::chrono::steady_clock::time_point{}) {
        oldRunEndedBy = PassedTimeNow();
    }
    TServerRingStatus status;
    const auto readAt = std::chrono::steady_clock::now();
    if (!ReadServerRingStatus(status)) return false;
    const uint64_t published = PublishAnnouncement(status.Index, status.Info, readAt);
    if (leaving && oldMapsLast == 0) oldMapsLast = published;
    return true;
}

bool AwaitTheCopyGoingBy(std::chrono::milliseconds limit, const std::string& after) {
    const uint64_t standing = announcementsPublished.load(std::memory_order_acquire);
    const auto until = std::chrono::steady_clock::now() + limit;
    while (standing != 0 && copyThreadRuns && MonitoringOn && !CopyWentBy(standing)) {
        if (std::chrono::steady_clock::now() >= until) {
            WriteLogLine(true, kRingCopyLogTag, kCodeNotGoneBy,
                         "the copy did not read the block announced last within " + std::to_string(limit.count()) +
                             " ms; " + after);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TRamOnlineCopy::NoteRealtimeMessage(int64_t wParam, int64_t lParam) {
    PublishAnnouncement(static_cast<int32_t>(wParam), static_cast<uint32_t>(lParam),
                        std::chrono::steady_clock::now());
    StartCopyThread();
}

void TRamOnlineCopy::StartCopyThread() {
    bool expected = false;
    if (closing_ || !copyStarted_.compare_exchange_strong(expected, true)) return;
    copyThreadRuns = true;
    copyThread_ = std::thread([this] {
        while (!closing_) {
            RamOnlineCopyRound(closing_);
            std::this_thread::sleep_for(kRound);
        }
        copyThreadRuns = false;
    });
}

void TRamOnlineCopy::Stop() {
    closing_ = true;
    if (watchThread_.joinable()) watchThread_.join();
    if (copyThread_.joinable()) copyThread_.join();
}

}  // namespace qor
