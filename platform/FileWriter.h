#pragma once
// The one writer of every file the program writes. A file is written whole or not at all: the bytes go to a
// temporary file beside the target, every write, the last flush, the sync and the rename are checked, and the
// target takes the new bytes only when all of them succeeded; otherwise it keeps what it held, byte for byte,
// and no temporary file stays behind. A file the program holds open as an input (a shown data file, the
// template in use, a configuration or screen file being edited) is never written over. Files that grow by
// design (logs) take a checked append, and files shared with other programs a checked write in place: both
// tell the first failure of a file once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace qor {

// Where a write stopped; Done when the target holds the new bytes. Folder: the folder a file written in
// place was to be made in could not be made.
// NotAFile: the target is a pipe, a device or a socket, which no save replaces.
enum class TWriteStep : uint8_t { Done, HeldOpen, Create, Write, Flush, Sync, Rename, Folder, NotAFile };

// What an input the program holds open is to the user.
enum class THeldKind : uint8_t {
    DataFile,
    AnalysisTemplate,
    Configuration,
    LogicalSignals,
    ScreenFile,
    ReportTemplate,  // a report's template in the program folder: every report copies it
};

struct THeldFile {
    std::string FileName;
    THeldKind Kind = THeldKind::DataFile;
    // Who holds it: a write made for the holder itself (the save of the screen being edited, of the
    // template in use) may replace it. Null for the inputs that nothing writes.
    const void* Holder = nullptr;
};

struct TWriteOutcome {
    TWriteStep Step = TWriteStep::Done;
    int Error = 0;                           // the system's errno of the failed step
    THeldKind Held = THeldKind::DataFile;    // what the target is when Step is HeldOpen
    std::string FileName;                    // the target
    bool NewFile = false;                    // no file had the target's name when the write began
    // A copy over the target in place failed and its old bytes could not be put back either: they are in
    // this file (empty otherwise).
    std::string KeptCopy;
    bool ok() const { return Step == TWriteStep::Done; }
};

// The holder of the one file of a kind the program holds (the template in use, the configuration loaded):
// the save of that file names it as its writer.
const void* KindHolder(THeldKind kind);

// The files the program holds open, asked at each check (installed at start-up; none when left empty).
using THeldFilesLister = void (*)(std::vector<THeldFile>& held);
void SetHeldFilesLister(THeldFilesLister lister);
THeldFilesLister HeldFilesLister();

// A window that edits a file (a screen, a configuration) holds it by its own address while it has it open;
// an empty name lets it go. The lister's files and these are held alike.
void SetHeldFile(const void* holder, THeldKind kind, const std::string& fileName);

// True (with the kind) when the name is, or is another name of, a file the program holds open for another
// than `writer`. Save dialogs ask this before they ask whether to replace a file.
bool IsHeldOpen(const std::string& fileName, THeldKind* kind = nullptr, const void* writer = nullptr);

// A write of a file in pieces. Nothing reaches the target before commit().
class TFileWriter {
public:
    // `writer` is the holder the write is made for (see THeldFile), null for any other.
    explicit TFileWriter(std::string target, const void* writer = nullptr);
    ~TFileWriter();  // removes the temporary file unless it was committed
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Refuses a held-open target and creates the temporary file beside it.
    bool open();
    // Buffered; the first failure sticks and later writes do nothing.
    void write(const void* bytes, size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    uint64_t position() const { return position_; }
    bool failed() const { return !outcome_.ok(); }
    // Flushes, syncs and closes the temporary file and gives it the target's name; false when any step
    // failed (the target is then as it was).
    bool commit();
    const TWriteOutcome& outcome() const { return outcome_; }

private:
    bool fail(TWriteStep step, int error);
    bool writeOut(const char* bytes, size_t size, TWriteStep step);
    bool replaceInPlace(const std::string& newBytes);
    void keepOwnerAndMode(const struct stat& existing);

    const void* writer_ = nullptr;
    std::string written_;  // the target with its symbolic links followed
    std::string temporary_;
    int handle_ = -1;
    std::vector<char> buffer_;
    size_t buffered_ = 0;
    uint64_t position_ = 0;
    bool committed_ = false;
    // The target's bytes are replaced, not the file: it has other (hard) names, or the saver may not give a
    // new file its owner.
    bool inPlace_ = false;
    // No temporary file could be made beside the target: the new bytes are held here until the commit.
    bool inMemory_ = false;
    std::string heldBytes_;
    bool finished_ = false;  // commit() was called
    TWriteOutcome outcome_;
};

// The whole file in one call.
TWriteOutcome WriteWholeFile(const std::string& fileName, std::string_view bytes, const void* writer = nullptr);

// A file that grows by design: the bytes are appended to it (created when missing). Each append is checked;
// the first failure of a file is queued to be told once, later ones are dropped without a word until an
// append to that file succeeds again. False when the bytes did not all reach it. Nothing is told from inside
// the append: its callers append under their own locks (the log's, the alarm files'), and a telling that
// shows a box or waits for the window must never run under them.
bool AppendToFileChecked(const std::string& fileName, std::string_view bytes);
// Hands the queued append failures to the reporter (installed at start-up), each once. Called by the
// appenders after they let their locks go.
void TellQueuedAppendFailures();
using TAppendFailureReporter = void (*)(const TWriteOutcome& outcome);
void SetAppendFailureReporter(TAppendFailureReporter reporter);

// A file written in place while other programs read it (the online channel files, the monitor request and
// feed files, a data file being recorded): opened, written at a position and cut only through these, so that
// every failed write is seen. The first failure of a file is told once, as an append's is, until a write to
// it succeeds again.
enum class TInPlaceOpening : uint8_t {
    Anew,      // created, or emptied when it exists
    Kept,      // created when missing, else opened with its bytes
    Existing,  // only when it exists, with its bytes
    New,       // only when no file has the name
};
// The handle open for reading and writing, or -1 with the system's errno in `error` (the failure is told
// unless `how` is New, whose caller tries the next free name).
int OpenFileInPlace(const std::string& fileName, TInPlaceOpening how, int* error = nullptr);
// All `size` bytes at `offset`; false (told) when the file took fewer.
bool WriteFileAt(int handle, const std::string& fileName, const void* bytes, size_t size, uint64_t offset);
// The file cut (or grown with zeros) to `size` bytes; false (told) when the system refused.
bool CutFileAt(int handle, const std::string& fileName, uint64_t size);
// A failure seen by a writer of its own (the data-file recorder's stream): told as the others are.
void TellWriteFailure(const std::string& fileName, int error, TWriteStep step = TWriteStep::Write);
// The folder, one level, for files written in place (the recorder's folder of the day): true when it is there
// after the call; otherwise false with the system's errno in `error`. Its failure is told by the caller, with
// the file that was to be made in it.
bool MakeFolder(const std::string& folder, int* error = nullptr);

// While one lives on a thread, the failures that this thread's appends and in-place writes would tell are
// handed to it instead: its owner may tell the whole run in one message of its own (a command that writes a
// file and reports its outcome), so that one failure is not told once per file it touched. Those it does not
// claim are told as usual when it ends.
class TWriteFailuresTaken {
public:
    TWriteFailuresTaken();
    ~TWriteFailuresTaken();
    TWriteFailuresTaken(const TWriteFailuresTaken&) = delete;
    TWriteFailuresTaken& operator=(const TWriteFailuresTaken&) = delete;

    // The first failure of each file, in the order they happened; a file told before is taken again.
    const std::vector<TWriteOutcome>& failures() const { return failures_; }
    // The owner's message told them all.
    void claim() { claimed_ = true; }
    // The writers hand a failure over (`untold`: not told before since the file's last success).
    void take(const TWriteOutcome& failure, bool untold);

private:
    std::vector<TWriteOutcome> failures_;
    std::vector<bool> untold_;
    TWriteFailuresTaken* outer_ = nullptr;
    bool claimed_ = false;
};

// Tests: the next write of any writer fails at the given step (the Nth buffer written out for Write) with the
// given errno, once; Lasting: every such step of every writer fails from then on, as on a full disk. A
// ShortWrite Write fault lets the first half of the failing piece reach the file first. Step Done clears it.
// Killed is for a forked process only.
struct TWriteFault {
    TWriteStep Step = TWriteStep::Done;
    int NthWrite = 1;
    int Error = 5;  // EIO
    bool Lasting = false;
    bool ShortWrite = false;
    bool Killed = false;  // the process ends at the fault of a write at a position, as if killed there
};
void InjectWriteFault(const TWriteFault& fault);

}  // namespace qor
