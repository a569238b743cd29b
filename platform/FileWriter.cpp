#include "platform/FileWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace qor {

namespace {

constexpr size_t kWriterBufferBytes = 1 << 20;
constexpr int kTemporaryNameTries = 100;

std::atomic<THeldFilesLister> InstalledHeldFilesLister{nullptr};
std::atomic<TAppendFailureReporter> InstalledAppendReporter{nullptr};

std::mutex& heldFilesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<const void*, THeldFile>& windowHeldFiles() {
    static std::map<const void*, THeldFile> held;
    return held;
}

std::mutex& writeFaultMutex() {
    static std::mutex mutex;
    return mutex;
}
TWriteFault PendingWriteFault;
int WritesSinceFault = 0;
std::atomic<bool> WriteFaultPending{false};  // the writes of a running program take no lock for the tests' hook

// The injected fault of a step, taken when it fires (tests only; Done when none is pending). `shortWrite`
// tells whether a part of the piece is to reach the file before the failure.
int InjectedError(TWriteStep step, bool* shortWrite = nullptr, bool* killed = nullptr) {
    if (!WriteFaultPending.load(std::memory_order_acquire)) return 0;
    const std::lock_guard lock(writeFaultMutex());
    if (PendingWriteFault.Step != step) return 0;
    if (step == TWriteStep::Write && ++WritesSinceFault < PendingWriteFault.NthWrite) return 0;
    const int error = PendingWriteFault.Error;
    if (shortWrite != nullptr) *shortWrite = PendingWriteFault.ShortWrite;
    if (killed != nullptr) *killed = PendingWriteFault.Killed;
    if (PendingWriteFault.Lasting) return error;
    PendingWriteFault = {};
    WritesSinceFault = 0;
    WriteFaultPending = false;
    return error;
}

// The same file under two names: the same device and node, or (for a name not on the disk) the same path.
bool SameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    std::error_code error;
    const auto normal = [&error](const std::string& name) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error);
    };
    return normal(first) == normal(second);
}

// Append failures waiting to be told once their appender has let its locks go.
std::mutex& queuedAppendFailuresMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<TWriteOutcome>& queuedAppendFailures() {
    static std::vector<TWriteOutcome> failures;
    return failures;
}
void QueueAppendFailure(const TWriteOutcome& outcome) {
    const std::lock_guard lock(queuedAppendFailuresMutex());
    queuedAppendFailures().push_back(outcome);
}

// The file a write of `target` lands in: a symbolic link is followed (a link to a link as well), so that the
// linked file takes the bytes and the link stays a link. A link that names no file yet names the file the
// write makes. A chain that does not end (a loop) is left as given: the writer then refuses it.
std::filesystem::path LinkedTarget(const std::filesystem::path& target) {
    constexpr int kMostLinksFollowed = 40;  // the system's own bound for a path's links
    std::filesystem::path at = target;
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) return at;
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) return at;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return target;
}

// A temporary name beside the target that fits whatever the target's own length: a short hidden name of
// this process and a count, so that every name the system takes can be saved.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target, unsigned count) {
    return target.parent_path() / (".qor-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".part");
}

ssize_t WriteAll(int handle, const char* bytes, size_t size, int& error) {
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(handle, bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            error = errno;
            break;
        }
        if (written == 0) {
            error = ENOSPC;
            break;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

// All `size` bytes at `offset`; the system's errno (0 when all were taken). An injected fault may let half of
// them reach the file first.
int WriteAllAt(int handle, const char* bytes, size_t size, uint64_t offset) {
    bool shortWrite = false;
    bool killed = false;
    const int injected = InjectedError(TWriteStep::Write, &shortWrite, &killed);
    if (injected != 0 && !shortWrite) return injected;
    const size_t wanted = injected != 0 ? size / 2 : size;
    size_t done = 0;
    while (done < wanted) {
        const ssize_t put = ::pwrite(handle, bytes + done, wanted - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return ENOSPC;
        done += static_cast<size_t>(put);
    }
    if (killed) ::_exit(137);  // as a process killed right there
    return injected;
}

// The whole file's bytes from its start; the system's errno, 0 when all were read.
int ReadAllOf(int handle, std::string& bytes) {
    bytes.clear();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::pread(handle, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

// The bytes written in place from the start, the rest cut off and all on the disk; the errno of the first
// step that failed, 0 when all succeeded.
int PutWholeInPlace(int handle, const std::string& bytes) {
    if (const int error = WriteAllAt(handle, bytes.data(), bytes.size(), 0)) return error;
    if (::ftruncate(handle, static_cast<off_t>(bytes.size())) != 0) return errno;
    return ::fsync(handle) != 0 ? errno : 0;
}

// A new file of the given bytes, synced; the errno of the step that failed (the file then removed).
int WriteNewFile(const std::string& fileName, const std::string& bytes) {
    const int handle = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0) return errno;
    int error = WriteAllAt(handle, bytes.data(), bytes.size(), 0);
    if (error == 0 && ::fsync(handle) != 0) error = errno;
    if (::close(handle) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) ::unlink(fileName.c_str());
    return error;
}

std::atomic<unsigned> TemporaryCount{0};

// The old bytes of a file being written over in place, kept beside it until the new ones are whole on the
// disk: its name says which file it keeps and which process wrote it, so that the next writer puts them back
// when that process was killed half-way.
constexpr std::string_view kJournalInfix = ".qor-";
constexpr std::string_view kJournalSuffix = ".journal";

std::filesystem::path JournalBeside(const std::filesystem::path& target, unsigned count) {
    return target.parent_path() /
           ("." + target.filename().string() + std::string(kJournalInfix) + std::to_string(::getpid()) + "-" +
            std::to_string(count) + std::string(kJournalSuffix));
}

// The file a journal keeps and the process that wrote it; false for any other name.
bool JournalOf(const std::string& name, std::string& target, unsigned long& pid) {
    if (name.size() <= 1 + kJournalInfix.size() + kJournalSuffix.size() || name.front() != '.' ||
        name.compare(name.size() - kJournalSuffix.size(), kJournalSuffix.size(), kJournalSuffix) != 0)
        return false;
    const std::string head = name.substr(0, name.size() - kJournalSuffix.size());
    const size_t infix = head.rfind(kJournalInfix);
    if (infix == std::string::npos || infix <= 1) return false;
    // The process and the count of its writes.
    const std::string digits = head.substr(infix + kJournalInfix.size());
    const size_t dash = digits.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 10 || dash + 1 == digits.size() ||
        digits.find_first_not_of("0123456789-") != std::string::npos ||
        digits.find('-', dash + 1) != std::string::npos)
        return false;
    pid = std::stoul(digits.substr(0, dash));
    target = head.substr(1, infix - 1);
    return pid != 0;
}

// A copy of the old bytes that stays when neither they nor the new ones could be put whole into the target,
// under a name the user is told that no later writer puts back: the journal renamed (no space needed), or,
// where the folder takes no new file, a new file in the temporary folder. Empty when none could be kept.
std::string KeepOldBytes(const std::filesystem::path& target, const std::string& journal,
                         const std::string& oldBytes, unsigned count) {
    const std::string kept =
        target.filename().string() + ".qor-kept-" + std::to_string(::getpid()) + "-" + std::to_string(count);
    if (!journal.empty()) {
        const std::string name = (target.parent_path() / kept).string();
        return ::rename(journal.c_str(), name.c_str()) == 0 ? name : journal;
    }
    std::error_code error;
    const std::string name = (std::filesystem::temp_directory_path(error) / kept).string();
    return !error && WriteNewFile(name, oldBytes) == 0 ? name : std::string();
}

// The old bytes of a killed process's journal put back over its target; the journal then removed. Kept when
// its target is gone or cannot be written: the old bytes are never thrown away.
void PutBackFromJournal(const std::filesystem::path& journal, const std::filesystem::path& target) {
    const int kept = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);  // removed after, so ours to write
    if (kept < 0) return;
    std::string oldBytes;
    const int readError = ReadAllOf(kept, oldBytes);
    ::close(kept);
    if (readError != 0) return;
    const int handle = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    if (handle < 0) return;
    const bool restored = PutWholeInPlace(handle, oldBytes) == 0;
    if (::close(handle) == 0 && restored) ::unlink(journal.c_str());
}

// The temporary files left in the folder by a save that was killed half-way: those of a process that no
// longer runs, untouched for a while (a save of another machine into a shared folder is never cut short).
// A killed in-place save's journal is not removed but put back over its file.
void RemoveStaleParts(const std::filesystem::path& folder) {
    constexpr auto kStaleAfter = std::chrono::minutes(10);
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::string journaled;
        unsigned long journalPid = 0;
        if (JournalOf(name, journaled, journalPid)) {
            if (journalPid != static_cast<unsigned long>(::getpid()) &&
                ::kill(static_cast<pid_t>(journalPid), 0) != 0 && errno == ESRCH)
                PutBackFromJournal(entries->path(), entries->path().parent_path() / journaled);
            continue;
        }
        unsigned long pid = 0;
        unsigned count = 0;
        int used = 0;
        if (std::sscanf(name.c_str(), ".qor-%lu-%u.part%n", &pid, &count, &used) != 2 ||
            static_cast<size_t>(used) != name.size() || pid == 0 || pid == static_cast<unsigned long>(::getpid()))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        const auto written = std::filesystem::last_write_time(entries->path(), ignored);
        if (!ignored && now - written > kStaleAfter && entries->is_regular_file(ignored))
            std::filesystem::remove(entries->path(), ignored);
    }
}

}  // namespace

const void* KindHolder(THeldKind kind) {
    static const char holders[6] = {};
    return &holders[static_cast<size_t>(kind) % sizeof holders];
}

void SetHeldFilesLister(THeldFilesLister lister) {
    InstalledHeldFilesLister = lister;
}

THeldFilesLister HeldFilesLister() {
    return InstalledHeldFilesLister;
}

void SetHeldFile(const void* holder, THeldKind kind, const std::string& fileName) {
    const std::lock_guard lock(heldFilesMutex());
    if (fileName.empty())
        windowHeldFiles().erase(holder);
    else
        windowHeldFiles()[holder] = {fileName, kind, holder};
}

bool IsHeldOpen(const std::string& fileName, THeldKind* kind, const void* writer) {
    if (fileName.empty()) return false;
    std::vector<THeldFile> held;
    if (const THeldFilesLister lister = InstalledHeldFilesLister) lister(held);
    {
        const std::lock_guard lock(heldFilesMutex());
        for (const auto& [holder, file] : windowHeldFiles()) held.push_back(file);
    }
    for (const THeldFile& file : held) {
        if (file.FileName.empty() || (writer != nullptr && file.Holder == writer) ||
            !SameFile(file.FileName, fileName))
            continue;
        if (kind != nullptr) *kind = file.Kind;
        return true;
    }
    return false;
}

TFileWriter::TFileWriter(std::string target, const void* writer) : writer_(writer) {
    outcome_.FileName = std::move(target);
}

TFileWriter::~TFileWriter() {
    if (handle_ >= 0) ::close(handle_);
    if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

bool TFileWriter::fail(TWriteStep step, int error) {
    if (outcome_.ok()) {
        outcome_.Step = step;
        outcome_.Error = error;
    }
    return false;
}

bool TFileWriter::open() {
    if (!outcome_.ok()) return false;
    if (IsHeldOpen(outcome_.FileName, &outcome_.Held, writer_)) return fail(TWriteStep::HeldOpen, 0);
    written_ = LinkedTarget(outcome_.FileName).string();
    // The target's own permissions carry over to the new file (a file kept private stays private). A name
    // the system says no file has makes a new file: a failure then leaves no file, not an old one.
    struct stat existing {};
    const bool found = ::stat(written_.c_str(), &existing) == 0;
    const int statError = found ? 0 : errno;
    outcome_.NewFile = !found && (statError == ENOENT || statError == ENOTDIR);
    // A chain of links that never ends in a file is no name to put a file under: the rename would replace
    // the link.
    if (statError == ELOOP) return fail(TWriteStep::Create, ELOOP);
    // A pipe, a device or a socket under the name is another program's, not a file to replace.
    if (found && (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode) ||
                  S_ISSOCK(existing.st_mode)))
        return fail(TWriteStep::NotAFile, 0);
    // A file with other (hard) names takes the new bytes in place, so that every name reaches them.
    inPlace_ = found && S_ISREG(existing.st_mode) && existing.st_nlink > 1;
    const mode_t mode = found ? (existing.st_mode & 07777) : 0666;
    // A file its owner made read-only stays as it is: writing it in place would be refused, and the rename of
    // the temporary file beside it must not step around that (it needs only the folder's permission).
    if (found && ::faccessat(AT_FDCWD, written_.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(TWriteStep::Create, errno);
    if (const int injected = InjectedError(TWriteStep::Create)) return fail(TWriteStep::Create, injected);
    RemoveStaleParts(std::filesystem::path(written_).parent_path());
    int error = 0;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        const std::string name = TemporaryNameBeside(written_, TemporaryCount++).string();
        // Read back as well when the bytes are to be copied over the target in place.
        const int handle = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (handle >= 0) {
            temporary_ = name;
            handle_ = handle;
            if (found) keepOwnerAndMode(existing);
            return true;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    // A file the user may write in a folder that takes no new file (a program folder of an installation, the
    // file made writable for the operators): no temporary file, no kept copy beside it. The new bytes are
    // held in memory and copied over the target in place, the old ones kept in memory to be put back.
    if (found && S_ISREG(existing.st_mode) && (error == EACCES || error == EPERM || error == EROFS)) {
        inPlace_ = true;
        inMemory_ = true;
        return true;
    }
    return fail(TWriteStep::Create, error);
}

// The new file takes the old one's owner, group and mode. Where the saver may not give it to the old owner
// (an ordinary user over another's file), the bytes are copied over the target in place instead, so that the
// file stays whose it was.
void TFileWriter::keepOwnerAndMode(const struct stat& existing) {
    struct stat made {};
    const bool sameOwner =
        ::fstat(handle_, &made) == 0 && made.st_uid == existing.st_uid && made.st_gid == existing.st_gid;
    if (!sameOwner && ::fchown(handle_, existing.st_uid, existing.st_gid) != 0) inPlace_ = true;
    // After the owner: a change of owner clears the set-id bits. The umask must not narrow the old mode
    // either (a file shared with every operator stays so).
    ::fchmod(handle_, existing.st_mode & 07777);
}

bool TFileWriter::writeOut(const char* bytes, size_t size, TWriteStep step) {
    // Every buffer written out counts as a write; the last one is the flush as well.
    if (const int injected = InjectedError(TWriteStep::Write)) return fail(step, injected);
    if (step == TWriteStep::Flush)
        if (const int injected = InjectedError(TWriteStep::Flush)) return fail(step, injected);
    if (inMemory_) {
        heldBytes_.append(bytes, size);
        return true;
    }
    int error = 0;
    if (WriteAll(handle_, bytes, size, error) != static_cast<ssize_t>(size)) return fail(step, error);
    return true;
}

void TFileWriter::write(const void* bytes, size_t size) {
    if (!outcome_.ok() || size == 0 || (handle_ < 0 && !inMemory_)) return;
    position_ += size;
    if (buffer_.empty()) buffer_.resize(kWriterBufferBytes);
    const char* from = static_cast<const char*>(bytes);
    while (size > 0) {
        const size_t taken = std::min(size, buffer_.size() - buffered_);
        std::copy(from, from + taken, buffer_.data() + buffered_);
        buffered_ += taken;
        from += taken;
        size -= taken;
        if (buffered_ == buffer_.size()) {
            if (!writeOut(buffer_.data(), buffered_, TWriteStep::Write)) return;
            buffered_ = 0;
        }
    }
}

bool TFileWriter::commit() {
    if (finished_ || (handle_ < 0 && !inMemory_)) return fail(TWriteStep::Create, EBADF);
    finished_ = true;
    if (outcome_.ok() && writeOut(buffer_.data(), buffered_, TWriteStep::Flush)) {
        buffered_ = 0;
        if (const int injected = InjectedError(TWriteStep::Sync)) {
            fail(TWriteStep::Sync, injected);
        } else if (!inMemory_ && ::fsync(handle_) != 0) {
            fail(TWriteStep::Sync, errno);
        }
    }
    std::string newBytes;
    if (inMemory_) {
        newBytes.swap(heldBytes_);
    } else {
        if (inPlace_ && outcome_.ok())
            if (const int error = ReadAllOf(handle_, newBytes)) fail(TWriteStep::Rename, error);
        // A file system may tell a lost write only when the file is closed.
        const int closed = ::close(handle_);
        handle_ = -1;
        if (closed != 0 && errno != EINTR) fail(TWriteStep::Sync, errno);
    }
    if (!outcome_.ok()) return false;
    if (const int injected = InjectedError(TWriteStep::Rename)) return fail(TWriteStep::Rename, injected);
    if (inPlace_) return replaceInPlace(newBytes);
    if (::rename(temporary_.c_str(), written_.c_str()) != 0) return fail(TWriteStep::Rename, errno);
    committed_ = true;
    return true;
}

// The new bytes, whole and synced in the temporary file (read back from it) or held in memory, copied over
// the target's own bytes. The old bytes are kept in a journal beside it until the copy is on the disk (only
// in memory where the folder takes no new file); a copy that fails puts them back, and so does the next
// writer into that folder when this process is killed meanwhile.
bool TFileWriter::replaceInPlace(const std::string& newBytes) {
    std::string oldBytes;
    const int target = ::open(written_.c_str(), O_RDWR | O_CLOEXEC);
    if (target < 0) return fail(TWriteStep::Rename, errno);
    int error = ReadAllOf(target, oldBytes);
    // Written whole under a temporary name first: a journal under its own name is always complete.
    std::string journal;
    if (error == 0 && !inMemory_) {
        const std::string part = TemporaryNameBeside(written_, TemporaryCount++).string();
        error = WriteNewFile(part, oldBytes);
        journal = JournalBeside(written_, TemporaryCount++).string();
        if (error == 0 && ::rename(part.c_str(), journal.c_str()) != 0) {
            error = errno;
            ::unlink(part.c_str());
        }
    }
    if (error != 0) {
        ::close(target);
        return fail(TWriteStep::Rename, error);
    }
    error = PutWholeInPlace(target, newBytes);
    const bool restored = error == 0 || PutWholeInPlace(target, oldBytes) == 0;
    if (::close(target) != 0 && error == 0 && errno != EINTR) error = errno;
    if (restored) {
        if (!journal.empty()) ::unlink(journal.c_str());
    } else {
        // Neither content is whole in the target: the old bytes stay in a copy the user is told, which no
        // later writer puts back over a save made after it.
        outcome_.KeptCopy = KeepOldBytes(written_, journal, oldBytes, TemporaryCount++);
    }
    if (error != 0) return fail(TWriteStep::Rename, error);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    committed_ = true;
    return true;
}

TWriteOutcome WriteWholeFile(const std::string& fileName, std::string_view bytes, const void* holder) {
    TFileWriter writer(fileName, holder);
    if (writer.open()) {
        writer.write(bytes);
        writer.commit();
    }
    return writer.outcome();
}

void SetAppendFailureReporter(TAppendFailureReporter reporter) {
    InstalledAppendReporter = reporter;
}

namespace {

std::mutex toldMutex;
// The failures this thread's writes would tell, taken by a caller that tells them itself (TWriteFailuresTaken).
thread_local TWriteFailuresTaken* TakenWriteFailures = nullptr;
std::set<std::string> toldFiles;  // the files whose failure was told and not yet followed by a success
std::atomic<size_t> toldCount{0};

// The outcome of one write to a file that grows or is written in place: a failure is queued to be told when
// it is the file's first since its last success.
void NoteOutcome(const TWriteOutcome& outcome) {
    if (outcome.ok() && toldCount.load(std::memory_order_relaxed) == 0) return;
    bool tell = false;
    {
        const std::lock_guard lock(toldMutex);
        if (outcome.ok())
            toldFiles.erase(outcome.FileName);
        else
            tell = toldFiles.insert(outcome.FileName).second;
        toldCount = toldFiles.size();
    }
    // A caller that tells the run itself is handed each file's failure of the run, told before or not.
    if (TakenWriteFailures != nullptr && !outcome.ok())
        TakenWriteFailures->take(outcome, tell);
    else if (tell)
        QueueAppendFailure(outcome);
}

// A write to a file written in place: its writers hold no lock of the log's or the alarm files', so a
// failure is told at once.
bool NoteStep(const std::string& fileName, TWriteStep failed, int error) {
    // The common case, a write that succeeded while no failure is being told, costs nothing more.
    if (error == 0 && toldCount.load(std::memory_order_relaxed) == 0) return true;
    TWriteOutcome outcome;
    outcome.FileName = fileName;
    if (error != 0) {
        outcome.Step = failed;
        outcome.Error = error;
    }
    NoteOutcome(outcome);
    TellQueuedAppendFailures();
    return error == 0;
}

}  // namespace

int OpenFileInPlace(const std::string& fileName, TInPlaceOpening how, int* error) {
    static constexpr int kFlags[] = {O_CREAT | O_TRUNC, O_CREAT, 0, O_CREAT | O_EXCL};
    int failure = InjectedError(TWriteStep::Create);
    int handle = -1;
    if (failure == 0) {
        handle = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC | kFlags[static_cast<size_t>(how)], 0644);
        if (handle < 0) failure = errno;
    }
    if (error != nullptr) *error = failure;
    // A taken name of a new file is the caller's to step past; the limit of open files is its to raise.
    if (handle < 0 && how != TInPlaceOpening::New && failure != EMFILE && failure != ENFILE)
        NoteStep(fileName, TWriteStep::Create, failure);
    return handle;
}

bool WriteFileAt(int handle, const std::string& fileName, const void* bytes, size_t size, uint64_t offset) {
    return NoteStep(fileName, TWriteStep::Write, WriteAllAt(handle, static_cast<const char*>(bytes), size, offset));
}

bool CutFileAt(int handle, const std::string& fileName, uint64_t size) {
    int error = InjectedError(TWriteStep::Write);
    if (error == 0 && ::ftruncate(handle, static_cast<off_t>(size)) != 0) error = errno;
    return NoteStep(fileName, TWriteStep::Write, error);
}

void TellWriteFailure(const std::string& fileName, int error, TWriteStep step) {
    NoteStep(fileName, step, error != 0 ? error : EIO);
}

bool MakeFolder(const std::string& folder, int* error) {
    struct stat existing {};
    int failure = 0;
    if (::stat(folder.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode)) {
        failure = InjectedError(TWriteStep::Folder);
        if (failure == 0 && ::mkdir(folder.c_str(), 0777) != 0) {
            failure = errno;
            // Made meanwhile by another writer; a file under the name is no folder.
            if (failure == EEXIST)
                failure = ::stat(folder.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode) ? 0 : ENOTDIR;
        }
    }
    if (error != nullptr) *error = failure;
    return failure == 0;
}

TWriteFailuresTaken::TWriteFailuresTaken() : outer_(TakenWriteFailures) {
    TakenWriteFailures = this;
}

TWriteFailuresTaken::~TWriteFailuresTaken() {
    TakenWriteFailures = outer_;
    if (claimed_) return;
    for (size_t i = 0; i < failures_.size(); ++i) {
        if (outer_ != nullptr)
            outer_->take(failures_[i], untold_[i]);
        else if (untold_[i])
            QueueAppendFailure(failures_[i]);
    }
    if (outer_ == nullptr) TellQueuedAppendFailures();
}

void TWriteFailuresTaken::take(const TWriteOutcome& failure, bool untold) {
    for (size_t i = 0; i < failures_.size(); ++i)
        if (failures_[i].FileName == failure.FileName) {
            untold_[i] = untold_[i] || untold;
            return;
        }
    failures_.push_back(failure);
    untold_.push_back(untold);
}

bool AppendToFileChecked(const std::string& fileName, std::string_view bytes) {
    TWriteOutcome outcome;
    outcome.FileName = fileName;
    int error = InjectedError(TWriteStep::Create);
    int handle = -1;
    if (error == 0) {
        handle = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (handle < 0) error = errno;
    }
    if (handle < 0) {
        outcome.Step = TWriteStep::Create;
    } else {
        // A record reaches the file whole or not at all: a write that stopped part-way (a disk that filled
        // meanwhile) is cut off again, so that the next append does not continue a broken line. Only when
        // nobody else appended meanwhile: another program's record is never cut.
        struct stat before {};
        const bool sized = ::fstat(handle, &before) == 0;
        bool shortWrite = false;
        error = InjectedError(TWriteStep::Write, &shortWrite);
        int ignored = 0;
        const ssize_t written = error == 0   ? WriteAll(handle, bytes.data(), bytes.size(), error)
                                : shortWrite ? WriteAll(handle, bytes.data(), bytes.size() / 2, ignored)
                                             : 0;
        if (error != 0 || written != static_cast<ssize_t>(bytes.size())) {
            outcome.Step = TWriteStep::Write;
            struct stat after {};
            if (sized && written > 0 && ::fstat(handle, &after) == 0 && after.st_size == before.st_size + written)
                (void)::ftruncate(handle, before.st_size);
        }
        if (::close(handle) != 0 && outcome.ok() && errno != EINTR) {
            error = errno;
            outcome.Step = TWriteStep::Write;
        }
    }
    outcome.Error = error;
    NoteOutcome(outcome);
    return outcome.ok();
}

void TellQueuedAppendFailures() {
    std::vector<TWriteOutcome> failures;
    {
        const std::lock_guard lock(queuedAppendFailuresMutex());
        failures.swap(queuedAppendFailures());
    }
    const TAppendFailureReporter reporter = InstalledAppendReporter;
    if (reporter == nullptr) return;
    for (const TWriteOutcome& failure : failures) reporter(failure);
}

void InjectWriteFault(const TWriteFault& fault) {
    const std::lock_guard lock(writeFaultMutex());
    PendingWriteFault = fault;
    WritesSinceFault = 0;
    WriteFaultPending = fault.Step != TWriteStep::Done;
}

}  // namespace qor
