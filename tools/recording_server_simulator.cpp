// A stand-in for the recording server, for tests and for trying the client by hand. It writes Config.csv,
// System.ini, online.cfg, a demonstration mimic screen (Config.dmc) and a demonstration analysis template
// (Simulator.qor) for a configurable set of
// connections into a folder, creates the status map and
// one shared-memory ring per connection, fills the rings at the configured base period with known signals
// (tools/SimulatorSignals.h), serves the clients' monitor request files with monitor data files (the
// client's monitor-file road) and answers the client's commands: the UDP "end the current data file" and
// "close the server" datagrams, and close requests to its window "TQORServerForm".
//
//   recording_server_simulator --folder DIR [--connection NUMBER:CHANNELS:PERIOD_MS[:KIND]]...
//       [--shm-prefix PREFIX] [--udp-port PORT] [--seconds S] [--notify]
//       [--objects keep|recreate] [--truncate-after S] [--leave-objects]
//       [--clock-step AT:SECONDS]... [--bad-stamps AT:CONNECTION:RUN] [--outliers AT:CONNECTION:SECONDS:AHEAD]
//       [--block-frames N] [--random-bytes AT:CONNECTION:FRAMES] [--schedule-after FILE]
//       [--no-shared-memory] [--frame-by-frame LAG] [--record FILE]
//
// Defaults: one connection 1:8:1 (kind 21), UDP port 168 (without the right to bind it the simulator goes on
// without UDP and says so), running until closed. --notify also sends "Relvex_realtime_data_Message" to the
// client's window for every block. Sockets go to the runtime folder ($XDG_RUNTIME_DIR/qorclient); shared
// memory names get the prefix (or $QOR_SHM_PREFIX), so that test runs never meet.
//
// Its shared-memory objects are made as a server written apart from the client makes them: plain objects of
// mode 0600 without the client's lock. With --objects keep (the default) objects that a killed run left are
// used again and resized to this run's configuration, with their old frames; with --objects recreate their
// names are removed first and new objects made. --truncate-after S cuts every ring to half its frames after
// S seconds and from then on writes only the frames that are left (the announcements go on).
// --clock-step AT:SECONDS steps the server's clock by SECONDS (negative: back) at AT seconds of the run, at a
// block's first frame: every stamp from there on is that much later or earlier. --bad-stamps AT:CONNECTION:RUN
// damages the stamps of that connection's frames from the block at AT seconds on: its first frame +inf,
// the 11th NaN, the 21st -1, the 31st 120 s ahead, and from the next block on RUN frames 43 min ahead (its
// other connections and the values stay as they are). --outliers AT:CONNECTION:SECONDS:AHEAD stamps one
// frame in the middle of every block of that connection AHEAD seconds off (negative: behind) for SECONDS
// from AT on. Each is said on a line of its own. --block-frames N announces blocks of N frames (a divisor of
// the ring's frames; default 100, or 400 with packet connections), so that a server of a long period
// announces every period rather than every hundred. --random-bytes AT:CONNECTION:FRAMES writes random bytes
// over FRAMES whole frames (stamp and values) of that connection's ring from the block at AT seconds on, after
// the monitor files took them (a ring damaged under the client). --schedule-after FILE counts the AT seconds
// of these from the first block written after FILE appears (said as "schedule from frame N"), so that a
// client has begun to read before the schedule's first event. --no-shared-memory makes no status map and no
// rings: the frames go to the monitor data files only, as with a server on another machine whose folder is
// shared (the client then makes the objects itself and finds nothing in them). --frame-by-frame LAG writes
// every frame when its period comes, connection after connection, each connection LAG frames behind the one
// before (as a server's connection threads do), and announces a block once the last connection wrote it;
// without it a whole block of every connection is written at once. A stall of the whole run long enough to
// write over frames no reader could take is said ("stalled for MS ms before frame N"). --record FILE writes
// a record of every frame written (RecordFrame below) into FILE, so that a reader can check what it took
// against what was written. A normal end removes the objects' names, --leave-objects keeps them; a killed
// simulator leaves them.
#include <QCoreApplication>
#include <QFile>
#include <QUdpSocket>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/ConfigCsv.h"
#include "model/ConnectionImage.h"
#include "model/DateTime.h"
#include "model/ServerFileMaps.h"
#include "model/SystemIniWriter.h"
#include "model/Systems.h"
#include "online/CommandEndpoints.h"
#include "online/MonitorFeeder.h"
#include "online/OnlineCfg.h"
#include "online/ServerCommands.h"
#include "platform/ByteLayout.h"
#include "platform/SharedMemory.h"
#include "platform/WindowMessages.h"
#include "tools/SimulatorScreen.h"
#include "tools/SimulatorSignals.h"
#include "tools/SimulatorTemplate.h"
#include "tools/ToolArguments.h"

namespace {

constexpr const char* kSimulatorUsage =
    "--folder DIR [--connection N:CHANNELS:PERIOD_MS[:KIND]]... [--shm-prefix P] [--udp-port PORT] "
    "[--seconds S] [--notify] [--objects keep|recreate] [--truncate-after S] [--leave-objects] "
    "[--clock-step AT:SECONDS]... [--bad-stamps AT:CONNECTION:RUN] [--outliers AT:CONNECTION:SECONDS:AHEAD] "
    "[--block-frames N] [--random-bytes AT:CONNECTION:FRAMES] [--schedule-after FILE] [--no-shared-memory] "
    "[--frame-by-frame LAG] [--record FILE] [--fall-behind AT:SECONDS]";

struct TConnectionSpec {
    int32_t Number = 1;
    int Channels = 8;
    double PeriodMs = 1.0;
    int Kind = 21;
};

// The clock steps and damaged stamps a run writes.
struct TStampPlan {
    struct TStep {
        double AtSeconds = 0;
        double BySeconds = 0;
    };
    std::vector<TStep> Steps;  // in the order given
    double BadAtSeconds = -1;  // none when negative
    int32_t BadConnection = 0;
    uint64_t BadRun = 0;
    double OutliersAtSeconds = -1;  // none when negative
    int32_t OutlierConnection = 0;
    double OutliersForSeconds = 0;
    double OutlierAheadSeconds = 0;
    double GarbageAtSeconds = -1;  // none when negative
    int32_t GarbageConnection = 0;
    uint64_t GarbageFrames = 0;
    double BehindAtSeconds = -1;  // the server falls behind from then on (none when negative)
    double BehindForSeconds = 0;
    uint64_t BlockFrames = 100;
    double FramePeriodMs = 1;
    std::string ScheduleAfter;  // the file whose appearance starts the schedule's clock; none when empty
    // While the run goes on:
    double ScheduleZeroMs = 0;  // the run's time the schedule's seconds count from; negative: not yet
    size_t StepsDone = 0;
    // The clock's shift from a frame on (days), in the order of the frames: a frame written after a step
    // (a connection that lags behind) keeps the shift of its own sequence.
    std::vector<std::pair<uint64_t, double>> Shifts;
    bool BadStarted = false;
    uint64_t BadFirst = 0;
    bool GarbageStarted = false;
    uint64_t GarbageFirst = 0;
    bool BehindSaid = false;

    // Whether the schedule's moment `atSeconds` has come by the block that begins at `blockMs` of the run.
    bool due(double atSeconds, double blockMs) const {
        return atSeconds >= 0 && ScheduleZeroMs >= 0 && atSeconds * 1000 + ScheduleZeroMs <= blockMs;
    }

    // How far the run has written by `elapsedMs`: while the server has fallen behind (a machine that gave it
    // no time), up to where it stopped; after that, what it owes comes at once, each frame with the stamp of
    // its own time.
    double writtenUpToMs(double elapsedMs, uint64_t sequence) {
        if (!due(BehindAtSeconds, elapsedMs)) return elapsedMs;
        const double fromMs = ScheduleZeroMs + BehindAtSeconds * 1000;
        if (elapsedMs >= fromMs + BehindForSeconds * 1000) return elapsedMs;
        if (!BehindSaid) {
            BehindSaid = true;
            std::printf("fell behind from frame %llu for %g s\n", static_cast<unsigned long long>(sequence),
                        BehindForSeconds);
            std::fflush(stdout);
        }
        return fromMs;
    }

    // Frame `sequence` of connection `number` is written over with random bytes.
    bool garbage(int32_t number, uint64_t sequence) const {
        return GarbageStarted && number == GarbageConnection && sequence >= GarbageFirst &&
               sequence < GarbageFirst + GarbageFrames;
    }

    double shiftAt(uint64_t sequence) const {
        double shift = 0;
        for (const auto& [from, days] : Shifts)
            if (from <= sequence) shift = days;
        return shift;
    }

    // The stamp of frame `sequence` of connection `number`, frame 0 stamped startDays.
    double stampOf(int32_t number, double startDays, double periodMs, uint64_t sequence) const {
        const double good = qorsim::FrameTime(startDays, periodMs, sequence) + shiftAt(sequence);
        if (OutliersAtSeconds >= 0 && ScheduleZeroMs >= 0 && number == OutlierConnection &&
            sequence % BlockFrames == BlockFrames / 2) {
            const double atMs = static_cast<double>(sequence) * FramePeriodMs - ScheduleZeroMs;
            if (atMs >= OutliersAtSeconds * 1000 && atMs < (OutliersAtSeconds + OutliersForSeconds) * 1000)
                return good + OutlierAheadSeconds / 86400.0;
        }
        if (!BadStarted || number != BadConnection || sequence < BadFirst) return good;
        const uint64_t k = sequence - BadFirst;
        if (k == 0) return HUGE_VAL;
        if (k == 10) return std::nan("");
        if (k == 20) return -1.0;
        if (k == 30) return good + 120.0 / 86400.0;
        if (k >= 100 && k < 100 + BadRun) return good + 43.0 / 1440.0;
        return good;
    }
};

std::atomic<bool> stopRequested{false};

void OnSignal(int) {
    stopRequested = true;
}

bool ParseSpec(const std::string& text, TConnectionSpec& spec) {
    int number = 0, channels = 0, kind = 21;
    double period = 0;
    const int fields = std::sscanf(text.c_str(), "%d:%d:%lf:%d", &number, &channels, &period, &kind);
    if (fields < 3 || number < 0 || channels < 1 || channels > 30000 || period < 0.01) return false;
    spec = {number, channels, period, fields == 4 ? kind : 21};
    return true;
}

// AT:CONNECTION:COUNT, frames of a connection from AT seconds on.
bool ParseFramesOfConnection(const char* text, double& atSeconds, int32_t& connection, uint64_t& count) {
    unsigned long long frames = 0;
    if (std::sscanf(text, "%lf:%d:%llu", &atSeconds, &connection, &frames) != 3 || atSeconds < 0) return false;
    count = frames;
    return true;
}

bool IsEnabledSpecKind(int kind) {
    return kind >= 0 && static_cast<size_t>(kind) < qor::ConnectionTypeEnabled.size() &&
           qor::ConnectionTypeEnabled[static_cast<size_t>(kind)];
}

// Connections of an enabled kind all run at one base period, the shortest of theirs (within the bounds the
// configuration model keeps): the specs take it, so that Config.csv states the periods the rings are filled
// at and a configuration save by the client finds nothing to change.
void ShareBasePeriod(std::vector<TConnectionSpec>& specs) {
    double basePeriodMs = qor::MaxBasePeriodMs;
    for (const TConnectionSpec& spec : specs)
        if (IsEnabledSpecKind(spec.Kind)) basePeriodMs = std::min(basePeriodMs, spec.PeriodMs);
    basePeriodMs = std::clamp(basePeriodMs, qor::MinBasePeriodMs, qor::MaxBasePeriodMs);
    for (TConnectionSpec& spec : specs) {
        if (!IsEnabledSpecKind(spec.Kind) || spec.PeriodMs == basePeriodMs) continue;
        std::printf("connection %d runs at the base period %g ms (asked: %g ms)\n", spec.Number, basePeriodMs,
                    spec.PeriodMs);
        spec.PeriodMs = basePeriodMs;
    }
}

// The period the frames are written at: the base period, or, when no connection is of an enabled kind (the
// configuration then states a base period of a day), the shortest period of the connections, so that a
// simulator of such connections only still feeds its monitor data files.
double FramePeriodMs(const std::vector<TConnectionSpec>& specs) {
    double shortestMs = qor::MaxBasePeriodMs;
    for (const TConnectionSpec& spec : specs) {
        if (IsEnabledSpecKind(spec.Kind)) return qor::BasePeriodMs;
        shortestMs = std::min(shortestMs, spec.PeriodMs);
    }
    return std::clamp(shortestMs, qor::MinBasePeriodMs, qor::MaxBasePeriodMs);
}

std::string ConfigCsvText(const std::vector<TConnectionSpec>& specs) {
    std::string text;
    for (const TConnectionSpec& spec : specs) {
        qor::TConnection connection;
        connection.Number = spec.Number;
        connection.ChannelCount = static_cast<int16_t>(spec.Channels);
        connection.PeriodMs = spec.PeriodMs;
        connection.Kind = static_cast<uint16_t>(spec.Kind);
        connection.Note = "Simulated " + std::to_string(spec.Number);
        connection.ServerAddress = "127.0.0.1";
        text += "[" + qor::FormatConnectionLine(connection) + "]\r\n";
        text += "No,Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM\r\n";
        for (int k = 1; k <= spec.Channels; ++k) {
            text += "CH" + std::to_string(k) + "=,sim" + std::to_string(spec.Number) + "_" +
                    std::to_string(k) + ",DB1.DBD" + std::to_string(4 * k) + ",," +
                    (qorsim::IsBitChannel(k) ? "1" : "4") + ",0,1," + qorsim::ChannelType(k) + ",0\r\n";
        }
    }
    return text;
}

bool WriteFile(const std::string& name, const std::string& bytes) {
    QFile file(QString::fromStdString(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

std::string OnlineCfgBytes(const std::string& remainder) {
    std::string bytes(qor::kOnlineCfgBlocksOffset, '\0');
    auto* head = reinterpret_cast<uint8_t*>(bytes.data());
    qor::putLE<int16_t>(head, qor::kOnlineCfgCountOffset, static_cast<int16_t>(qor::ConnectionCount));
    qor::putLE<double>(head, qor::kOnlineCfgPeriodOffset, qor::BasePeriodMs);
    head[qor::kOnlineCfgFormatOffset] = qor::kChannelFormatWhole;
    for (int32_t i = 1; i <= qor::ConnectionCount; ++i) {
        const qor::TConnection& connection = qor::Connections[i];
        const std::vector<uint8_t> image = qor::ConnectionImage(connection);
        bytes.append(reinterpret_cast<const char*>(image.data()), image.size());
        for (int c = 1; c <= connection.ChannelCount; ++c) {
            const std::vector<uint8_t> channel = qor::ChannelImage(connection.Channels[c]);
            bytes.append(reinterpret_cast<const char*>(channel.data()), channel.size());
        }
    }
    return bytes + remainder;
}

// One shared-memory object of the server.
class TServerObject {
public:
    // Opens the object when a run before left it (resized to `bytes`), else makes it; with `recreate` an
    // object of that name is removed first. Null (reason in error) on failure.
    static std::unique_ptr<TServerObject> Make(const std::string& name, size_t bytes, bool recreate,
                                               std::string& error) {
        std::unique_ptr<TServerObject> object(new TServerObject);
        object->objectName_ = qor::SharedMemoryObjectName(name);
        if (recreate) shm_unlink(object->objectName_.c_str());
        object->fd_ = shm_open(object->objectName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        void* view = MAP_FAILED;
        if (object->fd_ >= 0 && ftruncate(object->fd_, static_cast<off_t>(bytes)) == 0)
            view = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, object->fd_, 0);
        if (view == MAP_FAILED) {
            error = object->objectName_ + ": " + std::strerror(errno);
            return nullptr;
        }
        object->data_ = static_cast<uint8_t*>(view);
        object->size_ = bytes;
        return object;
    }
    ~TServerObject() {
        if (data_ != nullptr) munmap(data_, size_);
        if (fd_ >= 0) close(fd_);
    }
    uint8_t* data() const { return data_; }
    // Cuts the object to `bytes` (nothing beyond may be written any more).
    bool truncate(size_t bytes) { return ftruncate(fd_, static_cast<off_t>(bytes)) == 0; }
    void removeName() const { shm_unlink(objectName_.c_str()); }

private:
    TServerObject() = default;
    std::string objectName_;
    int fd_ = -1;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Writes frame `sequence` of connection index i into its ring slot, when its ring still holds that slot,
// and hands it to the monitor feeder.
void WriteFrame(const std::vector<std::unique_ptr<TServerObject>>& rings, int32_t writableSlots, int32_t i,
                uint64_t sequence, const TStampPlan& plan, double startDays, double periodMs) {
    const auto slot = static_cast<int32_t>(sequence % static_cast<uint64_t>(qor::SamplesPerMap));
    if (slot >= writableSlots) return;
    const qor::TConnection& connection = qor::Connections[i];
    // Without shared memory the frame is built in a buffer of its own for the monitor files, and so is a frame
    // that random bytes write over: the monitor files take its true bytes, a reader of the ring never finds them
    // in its slot (a ring damaged under the client is damaged from the frame's writing on).
    const bool garbage = plan.garbage(connection.Number, sequence);
    thread_local std::vector<uint8_t> alone;
    if (!rings[i] || garbage) alone.resize(static_cast<size_t>(connection.RingFrameBytes));
    uint8_t* const inRing =
        rings[i] ? rings[i]->data() + static_cast<size_t>(slot) * connection.RingFrameBytes : alone.data();
    uint8_t* frame = garbage ? alone.data() : inRing;
    std::memset(frame, 0, connection.RingFrameBytes);
    qor::putLE<double>(frame, 6, plan.stampOf(connection.Number, startDays, periodMs, sequence));
    for (int c = 1; c <= connection.ChannelCount; ++c) {
        const qor::TChannelRecord& channel = connection.Channels[c];
        if (qorsim::IsBitChannel(c)) {
            if (qorsim::BitValue(c, sequence))
                frame[channel.FramePosition] |= static_cast<uint8_t>(1u << channel.BitNumber);
        } else {
            qor::putLE<float>(frame, static_cast<size_t>(channel.FramePosition),
                              qorsim::RealValue(c, sequence));
        }
    }
    qor::FeedMonitors(i, frame, connection.RingFrameBytes);
    if (garbage) {
        std::mt19937_64 random(sequence);
        for (int32_t b = 0; b < connection.RingFrameBytes; ++b) inRing[b] = static_cast<uint8_t>(random());
    }
}

// The schedule's events due at the block that begins with frame `sequence`, `blockMs` into the run.
void StartBlock(TStampPlan& plan, uint64_t sequence, double blockMs) {
    const auto frame = static_cast<unsigned long long>(sequence);
    if (plan.ScheduleZeroMs < 0 && std::filesystem::exists(plan.ScheduleAfter)) {
        plan.ScheduleZeroMs = blockMs;
        std::printf("schedule from frame %llu\n", frame);
    }
    while (plan.StepsDone < plan.Steps.size() && plan.due(plan.Steps[plan.StepsDone].AtSeconds, blockMs)) {
        const double by = plan.Steps[plan.StepsDone++].BySeconds;
        plan.Shifts.emplace_back(sequence, plan.shiftAt(sequence) + by / 86400.0);
        std::printf("clock stepped by %g s at frame %llu\n", by, frame);
    }
    if (!plan.BadStarted && plan.due(plan.BadAtSeconds, blockMs)) {
        plan.BadStarted = true;
        plan.BadFirst = sequence;
        std::printf("bad stamps of connection %d from frame %llu\n", plan.BadConnection, frame);
    }
    if (!plan.GarbageStarted && plan.due(plan.GarbageAtSeconds, blockMs)) {
        plan.GarbageStarted = true;
        plan.GarbageFirst = sequence;
        std::printf("random bytes over connection %d from frame %llu for %llu frames\n", plan.GarbageConnection,
                    frame, static_cast<unsigned long long>(plan.GarbageFrames));
    }
    std::fflush(stdout);
}

// One record of what was written: connection number (int32), frame sequence (uint64), the stamp handed to
// the monitor files (double) and whether it is the frame's true stamp, with bit 1 set when random bytes
// went over the frame in its ring (uint8), each little-endian, 21 bytes.
void RecordFrame(std::FILE* record, int32_t number, uint64_t sequence, const TStampPlan& plan,
                 double startDays, double periodMs) {
    uint8_t bytes[21];
    const double stamp = plan.stampOf(number, startDays, periodMs, sequence);
    const double good = qorsim::FrameTime(startDays, periodMs, sequence) + plan.shiftAt(sequence);
    qor::putLE<int32_t>(bytes, 0, number);
    qor::putLE<uint64_t>(bytes, 4, sequence);
    qor::putLE<double>(bytes, 12, stamp);
    bytes[20] = static_cast<uint8_t>((stamp == good ? 1 : 0) | (plan.garbage(number, sequence) ? 2 : 0));
    std::fwrite(bytes, 1, sizeof bytes, record);
}

void Publish(uint8_t* status, int32_t index, uint32_t frames) {
    std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(status + 4))
        .store(frames << 16, std::memory_order_release);
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(status)).store(index, std::memory_order_release);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::string folder;
    std::vector<TConnectionSpec> specs;
    int udpPort = qor::kServerCommandPort;
    double seconds = 0;
    double truncateAfter = 0;
    bool notify = false;
    bool recreate = false;
    bool leaveObjects = false;
    bool sharedMemory = true;
    int lagFrames = -1;  // frame by frame when not negative
    std::string recordName;
    TStampPlan plan;
    int blockFramesAsked = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--folder" && hasValue) {
            folder = argv[++i];
        } else if (option == "--connection" && hasValue) {
            TConnectionSpec spec;
            if (!ParseSpec(argv[++i], spec)) {
                std::fprintf(stderr, "bad connection %s (NUMBER:CHANNELS:PERIOD_MS[:KIND])\n", argv[i]);
                return 2;
            }
            specs.push_back(spec);
        } else if (option == "--shm-prefix" && hasValue) {
            qor::SetSharedMemoryPrefix(argv[++i]);
        } else if (option == "--udp-port" && hasValue) {
            udpPort = std::atoi(argv[++i]);
        } else if (option == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (option == "--notify") {
            notify = true;
        } else if (option == "--objects" && hasValue &&
                   (argv[i + 1] == std::string("keep") || argv[i + 1] == std::string("recreate"))) {
            recreate = argv[++i] == std::string("recreate");
        } else if (option == "--truncate-after" && hasValue) {
            truncateAfter = std::atof(argv[++i]);
        } else if (option == "--clock-step" && hasValue) {
            TStampPlan::TStep step;
            if (std::sscanf(argv[++i], "%lf:%lf", &step.AtSeconds, &step.BySeconds) != 2 || step.AtSeconds < 0) {
                std::fprintf(stderr, "bad clock step %s (AT:SECONDS)\n", argv[i]);
                return 2;
            }
            plan.Steps.push_back(step);
        } else if (option == "--bad-stamps" && hasValue) {
            if (!ParseFramesOfConnection(argv[++i], plan.BadAtSeconds, plan.BadConnection, plan.BadRun)) {
                std::fprintf(stderr, "bad stamps %s (AT:CONNECTION:RUN)\n", argv[i]);
                return 2;
            }
        } else if (option == "--outliers" && hasValue) {
            if (std::sscanf(argv[++i], "%lf:%d:%lf:%lf", &plan.OutliersAtSeconds, &plan.OutlierConnection,
                            &plan.OutliersForSeconds, &plan.OutlierAheadSeconds) != 4 ||
                plan.OutliersAtSeconds < 0) {
                std::fprintf(stderr, "bad outliers %s (AT:CONNECTION:SECONDS:AHEAD)\n", argv[i]);
                return 2;
            }
        } else if (option == "--random-bytes" && hasValue) {
            if (!ParseFramesOfConnection(argv[++i], plan.GarbageAtSeconds, plan.GarbageConnection,
                                         plan.GarbageFrames)) {
                std::fprintf(stderr, "bad random bytes %s (AT:CONNECTION:FRAMES)\n", argv[i]);
                return 2;
            }
        } else if (option == "--schedule-after" && hasValue) {
            plan.ScheduleAfter = argv[++i];
            plan.ScheduleZeroMs = -1;
        } else if (option == "--block-frames" && hasValue) {
            blockFramesAsked = std::atoi(argv[++i]);
            if (blockFramesAsked < 1) {
                std::fprintf(stderr, "bad block frames %s\n", argv[i]);
                return 2;
            }
        } else if (option == "--leave-objects") {
            leaveObjects = true;
        } else if (option == "--no-shared-memory") {
            sharedMemory = false;
        } else if (option == "--frame-by-frame" && hasValue) {
            lagFrames = std::atoi(argv[++i]);
            if (lagFrames < 0) {
                std::fprintf(stderr, "bad lag %s\n", argv[i]);
                return 2;
            }
        } else if (option == "--fall-behind" && hasValue) {
            if (std::sscanf(argv[++i], "%lf:%lf", &plan.BehindAtSeconds, &plan.BehindForSeconds) != 2 ||
                plan.BehindAtSeconds < 0 || plan.BehindForSeconds <= 0) {
                std::fprintf(stderr, "bad fall behind %s (AT:SECONDS)\n", argv[i]);
                return 2;
            }
        } else if (option == "--record" && hasValue) {
            recordName = argv[++i];
        } else if (qortool::IsHelpOption(option)) {
            qortool::PrintUsage(stdout, argv[0], kSimulatorUsage);
            return 0;
        } else {
            std::fprintf(stderr, "unknown option, or an option without its value: %s\n", option.c_str());
            qortool::PrintUsage(stderr, argv[0], kSimulatorUsage);
            return 2;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "--folder is required\n");
        qortool::PrintUsage(stderr, argv[0], kSimulatorUsage);
        return 2;
    }
    if (specs.empty()) specs.push_back({});
    ShareBasePeriod(specs);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    // The configuration files, read back through the client's own Config.csv reader.
    std::filesystem::create_directories(folder);
    const std::string configText = ConfigCsvText(specs);
    const std::string configFile = folder + "/Config.csv";
    if (!WriteFile(configFile, configText) || !qor::LoadConfigCsv(configFile)) {
        std::fprintf(stderr, "cannot write or read %s\n", configFile.c_str());
        return 1;
    }
    qor::ComputeBlockCount();
    if (!WriteFile(folder + "/System.ini", qor::BuildSystemIniText()) ||
        !WriteFile(folder + "/online.cfg", OnlineCfgBytes(configText)) ||
        !WriteFile(folder + "/Config.dmc", qorsim::DemonstrationScreenText(specs.front().Number)) ||
        !qorsim::WriteDemonstrationTemplate(folder + "/" + qorsim::kDemonstrationTemplateName)) {
        std::fprintf(stderr, "cannot write the configuration files into %s\n", folder.c_str());
        return 1;
    }

    qor::MonitorFeeder().SetServerFolder(folder + "/");

    std::string error;
    std::unique_ptr<TServerObject> status;
    if (sharedMemory) {
        status = TServerObject::Make(qor::kServerStatusMapName, qor::kServerStatusMapBytes, recreate, error);
        if (!status) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::vector<std::unique_ptr<TServerObject>> rings(qor::ConnectionCount + 1);
    for (int32_t i = 1; sharedMemory && i <= qor::ConnectionCount; ++i) {
        const size_t bytes = static_cast<size_t>(qor::Connections[i].RingFrameBytes) * qor::SamplesPerMap;
        rings[i] =
            TServerObject::Make(qor::ConnectionMapName(qor::Connections[i].Number), bytes, recreate, error);
        if (!rings[i]) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    qor::TWindowEndpoint window(qor::kServerWindowClass, nullptr, false);
    QUdpSocket udp;
    const bool udpOpen = udp.bind(QHostAddress::LocalHost, static_cast<quint16>(udpPort));
    if (!udpOpen)
        std::printf("no UDP commands: port %d cannot be bound (%s)\n", udpPort,
                    udp.errorString().toUtf8().constData());

    const int32_t blockFrames = blockFramesAsked > 0 && qor::SamplesPerMap % blockFramesAsked == 0
                                    ? blockFramesAsked
                                    : (qor::HighRatePacketMode ? 400 : 100);
    const double framePeriodMs = FramePeriodMs(specs);
    plan.BlockFrames = static_cast<uint64_t>(blockFrames);
    plan.FramePeriodMs = framePeriodMs;
    if (plan.OutliersAtSeconds >= 0)
        std::printf("outliers of connection %d from %g s for %g s, %g s off\n", plan.OutlierConnection,
                    plan.OutliersAtSeconds, plan.OutliersForSeconds, plan.OutlierAheadSeconds);
    const double startDays = qor::NowDateTime();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> record(
        recordName.empty() ? nullptr : std::fopen(recordName.c_str(), "wb"), std::fclose);
    if (!recordName.empty() && !record) {
        std::fprintf(stderr, "cannot write %s\n", recordName.c_str());
        return 1;
    }
    // Frame s is stamped frame 0's stamp plus s periods (tools/SimulatorSignals.h): with both printed whole,
    // a reader knows which frame every stamp it receives belongs to.
    std::printf(
        "ready: %d connections, a frame every %g ms, frame s at %.17g days + s x %.17g ms, %d frames per ring, "
        "block %d frames, window %s\n",
        qor::ConnectionCount, framePeriodMs, startDays, framePeriodMs, qor::SamplesPerMap, blockFrames,
        window.path().c_str());
    std::fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    // Frames written per connection index; connection 1 never lags, so a block's events (below) come before
    // any connection writes its first frame.
    std::vector<uint64_t> written(static_cast<size_t>(qor::ConnectionCount) + 1, 0);
    const auto blocks = static_cast<uint64_t>(blockFrames);
    // When frame s of connection index i is due: in bursts with its whole block, frame by frame at its own
    // period, each later connection `lagFrames` frames behind the one before.
    const auto dueMs = [&](int32_t i, uint64_t s) {
        if (lagFrames < 0) return static_cast<double>(s / blocks * blocks + blocks) * framePeriodMs;
        return static_cast<double>(s + 1 + static_cast<uint64_t>(lagFrames) * static_cast<uint64_t>(i - 1)) *
               framePeriodMs;
    };
    int32_t writableSlots = qor::SamplesPerMap;
    // The machine may stall the whole run (a paused virtual machine, a starved process): the frames due
    // meanwhile are written at once when it goes on. Once that is more than the ring holds beyond two blocks
    // (a block at least), it may write over frames that no reader could take, which no server paced by its
    // acquisition does: said, so that a reader checking what it took knows the truth was lost to the machine.
    const double stallSaidMs =
        std::max(static_cast<double>(qor::SamplesPerMap - 2 * blockFrames), static_cast<double>(blockFrames)) *
        framePeriodMs;
    double loopedMs = 0;
    while (!stopRequested) {
        const double elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (elapsedMs - loopedMs > stallSaidMs) {
            std::printf("stalled for %.0f ms before frame %llu\n", elapsedMs - loopedMs,
                        static_cast<unsigned long long>(written[1]));
            std::fflush(stdout);
        }
        loopedMs = elapsedMs;
        if (seconds > 0 && elapsedMs >= seconds * 1000) break;
        if (truncateAfter > 0 && elapsedMs >= truncateAfter * 1000 && writableSlots == qor::SamplesPerMap) {
            writableSlots = qor::SamplesPerMap / 2;
            for (int32_t i = 1; sharedMemory && i <= qor::ConnectionCount; ++i)
                rings[i]->truncate(static_cast<size_t>(qor::Connections[i].RingFrameBytes) * writableSlots);
            std::printf("rings truncated to %d frames\n", writableSlots);
            std::fflush(stdout);
        }
        // Every frame that is due, connection after connection; a block is announced once the last
        // connection wrote it.
        const double writingMs = plan.writtenUpToMs(elapsedMs, written[1]);
        for (int32_t i = 1; i <= qor::ConnectionCount; ++i) {
            uint64_t& sequence = written[static_cast<size_t>(i)];
            while (dueMs(i, sequence) <= writingMs) {
                if (i == 1 && sequence % blocks == 0)
                    StartBlock(plan, sequence, static_cast<double>(sequence) * framePeriodMs);
                // Recorded before it is written: a reader never takes a frame the record lacks, even from a
                // simulator killed at once.
                if (record) {
                    RecordFrame(record.get(), qor::Connections[i].Number, sequence, plan, startDays,
                                framePeriodMs);
                    std::fflush(record.get());
                }
                WriteFrame(rings, writableSlots, i, sequence, plan, startDays, framePeriodMs);
                ++sequence;
                if (i < qor::ConnectionCount || sequence % blocks != 0) continue;
                const auto first = static_cast<int32_t>((sequence - blocks) % static_cast<uint64_t>(qor::SamplesPerMap));
                if (status) Publish(status->data(), first, static_cast<uint32_t>(blockFrames));
                if (notify) {
                    qor::TWindowMessage message;
                    message.name = qor::kRealtimeDataMessage;
                    message.wParam = first;
                    message.lParam = static_cast<int64_t>(static_cast<uint32_t>(blockFrames) << 16);
                    for (const std::string& client : qor::FindWindows(qor::kMainWindowClass))
                        qor::SendWindowMessage(client, message, qor::TSendMode::Droppable);
                }
            }
        }
        while (udpOpen && udp.hasPendingDatagrams()) {
            std::vector<uint8_t> datagram(
                static_cast<size_t>(std::max<qint64>(udp.pendingDatagramSize(), 0)));
            udp.readDatagram(reinterpret_cast<char*>(datagram.data()), static_cast<qint64>(datagram.size()));
            if (!qor::IsServerCommand(datagram)) continue;
            if (datagram.size() == qor::kEndDataFileBytes) {
                std::printf("command: end the current data file\n");
                std::fflush(stdout);
            } else {
                std::printf("command: close the server\n");
                stopRequested = true;
            }
        }
        while (auto message = window.receive(0)) {
            if (message->kind == qor::TWindowMessage::Close ||
                (message->kind == qor::TWindowMessage::SysCommand &&
                 message->wParam == qor::kSysCommandClose)) {
                std::printf("command: window closed\n");
                stopRequested = true;
            }
        }
        udp.waitForReadyRead(1);
    }
    qor::MonitorFeeder().Stop();
    if (!leaveObjects && status) {
        status->removeName();
        for (int32_t i = 1; i <= qor::ConnectionCount; ++i) rings[i]->removeName();
    }
    std::printf("stopped after %llu frames\n", static_cast<unsigned long long>(written[1]));
    return 0;
}
