// The one writer: a file is replaced whole or kept byte for byte, whatever step fails, and a file the program
// holds open is never written over; an append that fails is told once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "platform/FileWriter.h"

namespace qortest {
namespace {

using qor::TWriteStep;

// The names in the folder besides the target: a failed write leaves no temporary file.
std::vector<std::string> FolderNames(const ScratchDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(FileWriter, ReplacesTheTargetWholeAndKeepsItsPermissions) {
    ScratchDir folder;
    const std::string target = folder.file("old.txt");
    writeText(target, "old bytes");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // More than one buffer: the write goes out in pieces.
    const std::string bytes(3 * 1024 * 1024 + 17, 'x');
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, bytes);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(readText(target), bytes);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A new file and an empty text are written too.
    EXPECT_TRUE(qor::WriteWholeFile(folder.file("new.txt"), "").ok());
    EXPECT_TRUE(std::filesystem::exists(folder.file("new.txt")));
}

TEST(FileWriter, EveryFailingStepKeepsTheOldFileByteForByte) {
    struct TCase {
        qor::TWriteFault Fault;
        TWriteStep Told;
    };
    const TCase cases[] = {
        {{TWriteStep::Create, 1, EACCES}, TWriteStep::Create},
        {{TWriteStep::Write, 1, ENOSPC}, TWriteStep::Write},
        {{TWriteStep::Write, 3, ENOSPC}, TWriteStep::Write},  // the third of four buffers
        {{TWriteStep::Write, 4, ENOSPC}, TWriteStep::Flush},  // the last buffer is the flush
        {{TWriteStep::Flush, 1, EDQUOT}, TWriteStep::Flush},
        {{TWriteStep::Sync, 1, EIO}, TWriteStep::Sync},
        {{TWriteStep::Rename, 1, EROFS}, TWriteStep::Rename},
    };
    const std::string old("old\0bytes\r\n", 11);
    for (const TCase& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.Fault.Step) * 100 + test.Fault.NthWrite);
        ScratchDir folder;
        const std::string target = folder.file("kept.ini");
        writeText(target, old);
        qor::InjectWriteFault(test.Fault);
        const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, std::string(3 * 1024 * 1024 + 5, 'n'));
        EXPECT_EQ(outcome.Step, test.Told);
        EXPECT_EQ(outcome.Error, test.Fault.Error);
        EXPECT_EQ(outcome.FileName, target);
        EXPECT_EQ(readText(target), old);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"kept.ini"});
        // The fault fires once: the next write succeeds.
        EXPECT_TRUE(qor::WriteWholeFile(target, "new").ok());
        EXPECT_EQ(readText(target), "new");
    }
}

TEST(FileWriter, ASystemFailureIsToldWithItsErrno) {
    ScratchDir folder;
    // A folder that is missing, and a target that is a folder.
    qor::TWriteOutcome outcome = qor::WriteWholeFile(folder.file("missing/file.txt"), "x");
    EXPECT_EQ(outcome.Step, TWriteStep::Create);
    EXPECT_EQ(outcome.Error, ENOENT);
    std::filesystem::create_directory(folder.file("sub"));
    outcome = qor::WriteWholeFile(folder.file("sub"), "x");
    EXPECT_EQ(outcome.Step, TWriteStep::Rename);
    EXPECT_EQ(outcome.Error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("sub")));
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"sub"});
}

std::vector<qor::THeldFile> HeldInTest;
void ListHeldInTest(std::vector<qor::THeldFile>& held) {
    held = HeldInTest;
}

TEST(FileWriter, AFileHeldOpenIsNotWrittenOverUnderAnyOfItsNames) {
    ScratchDir folder;
    const std::string shown = folder.file("中文 目录.dat");
    writeText(shown, "data");
    std::filesystem::create_symlink(shown, folder.file("link.dat"));
    HeldInTest = {{folder.file("other.qor"), qor::THeldKind::AnalysisTemplate}, {shown, qor::THeldKind::DataFile}};
    qor::SetHeldFilesLister(ListHeldInTest);
    for (const std::string& name :
         {shown, folder.file("link.dat"), (folder.path() / "." / "中文 目录.dat").string()}) {
        const qor::TWriteOutcome outcome = qor::WriteWholeFile(name, "over it");
        EXPECT_EQ(outcome.Step, TWriteStep::HeldOpen) << name;
        EXPECT_EQ(outcome.Held, qor::THeldKind::DataFile);
    }
    EXPECT_EQ(readText(shown), "data");
    // A held name not yet on the disk is known by its path.
    qor::THeldKind kind{};
    EXPECT_TRUE(qor::IsHeldOpen(folder.file("other.qor"), &kind));
    EXPECT_EQ(kind, qor::THeldKind::AnalysisTemplate);
    EXPECT_TRUE(qor::WriteWholeFile(folder.file("free.dat"), "x").ok());
    qor::SetHeldFilesLister(nullptr);
    EXPECT_TRUE(qor::WriteWholeFile(shown, "free now").ok());
}

std::vector<qor::TWriteOutcome> ToldAppends;
void RecordAppendFailure(const qor::TWriteOutcome& outcome) {
    ToldAppends.push_back(outcome);
}

TEST(FileWriter, AnAppendThatFailsIsToldOnceUntilOneSucceeds) {
    ScratchDir folder;
    const std::string log = folder.file("grows.log");
    qor::SetAppendFailureReporter(RecordAppendFailure);
    ToldAppends.clear();
    EXPECT_TRUE(qor::AppendToFileChecked(log, "one\n"));
    for (int n = 0; n < 3; ++n) {
        qor::InjectWriteFault({TWriteStep::Write, 1, ENOSPC});
        EXPECT_FALSE(qor::AppendToFileChecked(log, "lost\n"));
    }
    // Nothing is told from inside the append (its caller may hold a lock); the appender tells after.
    EXPECT_TRUE(ToldAppends.empty());
    qor::TellQueuedAppendFailures();
    ASSERT_EQ(ToldAppends.size(), 1u);
    EXPECT_EQ(ToldAppends[0].Error, ENOSPC);
    EXPECT_EQ(ToldAppends[0].FileName, log);
    EXPECT_TRUE(qor::AppendToFileChecked(log, "two\n"));
    qor::InjectWriteFault({TWriteStep::Create, 1, EACCES});
    EXPECT_FALSE(qor::AppendToFileChecked(log, "lost\n"));
    qor::TellQueuedAppendFailures();
    EXPECT_EQ(ToldAppends.size(), 2u);
    EXPECT_EQ(readText(log), "one\ntwo\n");
    qor::SetAppendFailureReporter(nullptr);
}

// An append that stops part-way (the disk filled while it wrote) leaves nothing of its record: the next
// append starts a line of its own instead of finishing the broken one.
TEST(FileWriter, AnAppendThatStopsPartWayLeavesNoHalfRecord) {
    ScratchDir folder;
    const std::string log = folder.file("grows.log");
    EXPECT_TRUE(qor::AppendToFileChecked(log, "[first]\nkey=1\n"));
    qor::InjectWriteFault({TWriteStep::Write, 1, ENOSPC, false, true});
    EXPECT_FALSE(qor::AppendToFileChecked(log, "[second]\nkey=2\n"));
    EXPECT_EQ(readText(log), "[first]\nkey=1\n");
    EXPECT_TRUE(qor::AppendToFileChecked(log, "[third]\nkey=3\n"));
    EXPECT_EQ(readText(log), "[first]\nkey=1\n[third]\nkey=3\n");
    qor::TellQueuedAppendFailures();
}

// A target whose name is near the system's limit (255 bytes; 85 Chinese characters) is saved: the temporary
// file's name must fit as well.
TEST(FileWriter, ATargetWithANameNearTheSystemsLimitIsSaved) {
    ScratchDir folder;
    const std::string target = folder.file(std::string(240, 'n') + ".csv");
    writeText(target, "old");
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, "new");
    EXPECT_TRUE(outcome.ok()) << "step " << static_cast<int>(outcome.Step) << " errno " << outcome.Error;
    EXPECT_EQ(readText(target), "new");
}

// A target that is a symbolic link (a QORServer.ini or Config.csv kept in a shared folder and linked into the
// program folder): the linked file, the one the server reads, takes the bytes and the link stays a link.
TEST(FileWriter, ASaveThroughASymbolicLinkWritesTheLinkedFile) {
    ScratchDir folder;
    const std::string shared = folder.file("shared.ini");
    writeText(shared, "old");
    const std::string link = folder.file("link.ini");
    std::filesystem::create_symlink(shared, link);
    EXPECT_TRUE(qor::WriteWholeFile(link, "new").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readText(shared), "new");
    // A relative link to that link: followed from the link's own folder, to the end of the chain.
    std::filesystem::create_directory(folder.file("sub"));
    const std::string relative = folder.file("sub/again.ini");
    std::filesystem::create_symlink("../link.ini", relative);
    EXPECT_TRUE(qor::WriteWholeFile(relative, "newer").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(relative) && std::filesystem::is_symlink(link));
    EXPECT_EQ(readText(shared), "newer");
}

// A file its owner made read-only (chmod a-w: a reference configuration, a released template) in a folder the
// user may write in is not replaced: a write in place would be refused with "permission denied", and the
// temporary file's rename must not step around that. Run as a user other than root (root writes any file).
TEST(FileWriter, AFileMadeReadOnlyIsNotReplaced) {
    if (::getuid() == 0) GTEST_SKIP() << "root may write any file";
    ScratchDir folder;
    const std::string target = folder.file("released.csv");
    writeText(target, "released");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, "over it");
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.Error, EACCES);
    EXPECT_EQ(readText(target), "released");
}

// A file with a second (hard) name keeps one content under both names after a save, and a copy over it that
// fails at any step puts the old bytes back under both: the file stays one file, nothing is left beside it.
TEST(FileWriter, ASaveReachesEveryHardLinkOfTheFile) {
    ScratchDir folder;
    const std::string target = folder.file("Config.csv");
    const std::string second = folder.file("second name.csv");
    writeText(target, "old bytes, longer than the new");
    std::filesystem::create_hard_link(target, second);
    const qor::TWriteFault faults[] = {
        {TWriteStep::Write, 2, ENOSPC},              // the old bytes' keeping copy
        {TWriteStep::Write, 3, ENOSPC, false, true},  // the copy over the target, stopped half-way
        {TWriteStep::Rename, 1, EIO},
    };
    for (const qor::TWriteFault& fault : faults) {
        qor::InjectWriteFault(fault);
        const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, "new");
        qor::InjectWriteFault({});
        EXPECT_FALSE(outcome.ok()) << fault.NthWrite;
        EXPECT_EQ(outcome.Error, fault.Error);
        EXPECT_EQ(readText(target), "old bytes, longer than the new") << fault.NthWrite;
        EXPECT_EQ(std::filesystem::hard_link_count(target), 2u);
        EXPECT_EQ(FolderNames(folder).size(), 2u);
    }
    ASSERT_TRUE(qor::WriteWholeFile(target, "new").ok());
    EXPECT_EQ(readText(second), "new");
    EXPECT_EQ(readText(target), "new");
    EXPECT_EQ(std::filesystem::hard_link_count(target), 2u);
    EXPECT_EQ(FolderNames(folder).size(), 2u);
}

// A pipe under the name is another program's: refused before anything is written, and left a pipe.
TEST(FileWriter, APipeUnderTheNameIsRefusedAndLeftAsItIs) {
    ScratchDir folder;
    const std::string pipe = folder.file("reader.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(pipe, "new");
    EXPECT_EQ(outcome.Step, TWriteStep::NotAFile);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(FolderNames(folder).size(), 1u);
}

// The temporary file of a save that was killed half-way is removed by the next save into its folder once its
// process is gone; those of a living process, and one written moments ago (a save of another machine into a
// shared folder), are left alone.
TEST(FileWriter, TheNextSaveRemovesThePartsOfKilledSaves) {
    ScratchDir folder;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    const std::vector<std::string> parts = {".qor-" + dead + "-7.part", ".qor-" + dead + "-8.part",
                                            ".qor-" + alive + "-9.part", ".qor-" + dead + "-7.parts"};
    for (const std::string& part : parts) writeText(folder.file(part), "half a save");
    for (const size_t n : {0u, 2u, 3u}) std::filesystem::last_write_time(folder.file(parts[n]), old);
    ASSERT_TRUE(qor::WriteWholeFile(folder.file("saved.csv"), "new").ok());
    EXPECT_FALSE(std::filesystem::exists(folder.file(parts[0])));
    for (const size_t n : {1u, 2u, 3u}) EXPECT_TRUE(std::filesystem::exists(folder.file(parts[n]))) << parts[n];
}

// A save keeps who owns the file: a configuration of the plant's user, saved by the program run as another
// user (an administrator, a service), stays that user's and group's, so that user can still save it.
TEST(FileWriter, ASaveKeepsTheFilesOwnerAndGroup) {
    if (::getuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    // Root gives the new file to the old owner; another user, who may not, writes the file in place.
    for (const uid_t saver : {0u, 65533u}) {
        ScratchDir folder;
        const std::string target = folder.file("Config.csv");
        writeText(target, "the plant user's");
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (saver != 0 && (::setgid(saver) != 0 || ::setuid(saver) != 0)) ::_exit(2);
            ::_exit(qor::WriteWholeFile(target, "saved").ok() ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saver " << saver;
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, 65534u) << "saver " << saver;
        EXPECT_EQ(after.st_gid, 65534u) << "saver " << saver;
        EXPECT_EQ(after.st_mode & 07777, 0666u) << "saver " << saver;
        EXPECT_EQ(readText(target), "saved") << "saver " << saver;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "saver " << saver;
    }
}

// A link that never ends in a file (a loop) is not a name to put a file under: the save is refused with the
// system's reason and the link stays a link.
TEST(FileWriter, ALinkThatLoopsIsRefusedAndStaysALink) {
    ScratchDir folder;
    const std::string first = folder.file("first.ini");
    const std::string second = folder.file("second.ini");
    std::filesystem::create_symlink("second.ini", first);
    std::filesystem::create_symlink("first.ini", second);
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(first, "new");
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.Error, ELOOP);
    EXPECT_TRUE(std::filesystem::is_symlink(first));
}

// A save of a hard-linked file killed while the new bytes go over the target in place: the next writer into
// that folder, or of that file, finds the killed save's journal and puts the old bytes back first.
TEST(FileWriter, AKilledSaveOfAHardLinkedFileLeavesItWhole) {
    const std::string old(4096, 'o');
    struct TNextWrite {
        const char* name;  // the file the next save writes
        const char* bytes;
    };
    for (const TNextWrite next : {TNextWrite{"other.csv", "x"}, TNextWrite{"Config.csv", "newer"}}) {
        ScratchDir folder;
        const std::string target = folder.file("Config.csv");
        writeText(target, old);
        std::filesystem::create_hard_link(target, folder.file("second.csv"));
        const pid_t child = ::fork();
        if (child == 0) {
            // Killed half-way through the copy over the target (third write: temporary file, journal, copy).
            qor::TWriteFault killed{TWriteStep::Write, 3, EIO, false, true};
            killed.Killed = true;
            qor::InjectWriteFault(killed);
            qor::WriteWholeFile(target, std::string(4096, 'n'));
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 137);
        const std::string mixed = readText(target);
        ASSERT_TRUE(mixed.front() == 'n' && mixed.back() == 'o') << "the kill landed inside the copy";
        // Later: the killed save's temporary file is old by then, and swept too.
        const auto later = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            std::filesystem::last_write_time(entry.path(), later);
        ASSERT_TRUE(qor::WriteWholeFile(folder.file(next.name), next.bytes).ok());
        const std::string expected = next.name == std::string("Config.csv") ? next.bytes : old;
        EXPECT_EQ(readText(target), expected) << next.name;
        EXPECT_EQ(readText(folder.file("second.csv")), expected) << next.name;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
                << entry.path().filename() << " left after " << next.name;
    }
}

// A copy over a hard-linked file that fails, and whose putting back fails too: the failure names the copy of
// the old bytes, which no later save puts back over the file.
TEST(FileWriter, AFailedPuttingBackNamesTheCopyOfTheOldBytes) {
    ScratchDir folder;
    const std::string target = folder.file("Config.csv");
    writeText(target, "the old bytes");
    std::filesystem::create_hard_link(target, folder.file("second.csv"));
    qor::InjectWriteFault({TWriteStep::Write, 3, ENOSPC, true, true});
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, "the new bytes, longer");
    qor::InjectWriteFault({});
    EXPECT_FALSE(outcome.ok());
    ASSERT_FALSE(outcome.KeptCopy.empty());
    EXPECT_EQ(std::filesystem::path(outcome.KeptCopy).parent_path(), folder.path());
    EXPECT_EQ(readText(outcome.KeptCopy), "the old bytes");
    ASSERT_TRUE(qor::WriteWholeFile(target, "saved later").ok());
    EXPECT_EQ(readText(target), "saved later");
    EXPECT_EQ(readText(outcome.KeptCopy), "the old bytes");
}

// A file the user may write in a folder the user may not (the program's folder of an installation, a shared
// configuration folder: the file made writable for every operator, the folder not) is saved: the user may
// write that file, and the settings at exit must not be lost for want of a temporary file beside it. Run as a
// user other than root (root makes a file in any folder).
TEST(FileWriter, AWritableFileInAFolderThatTakesNoNewFileIsSaved) {
    if (::getuid() == 0) GTEST_SKIP() << "root makes a file in any folder";
    ScratchDir folder;
    const std::string target = folder.file("QORClient.ini");
    writeText(target, "[System]\r\nCurrentlang=1\r\n");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const qor::TWriteOutcome outcome = qor::WriteWholeFile(target, "[System]\r\nCurrentlang=2\r\n");
    // A copy over it that stops half-way is put back from the old bytes held in memory.
    qor::InjectWriteFault({TWriteStep::Write, 2, EIO, false, true});
    const qor::TWriteOutcome broken = qor::WriteWholeFile(target, "[System]\r\nCurrentlang=3 and more\r\n");
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_TRUE(outcome.ok()) << "step " << static_cast<int>(outcome.Step) << ", errno " << outcome.Error;
    EXPECT_FALSE(broken.ok());
    EXPECT_EQ(readText(target), "[System]\r\nCurrentlang=2\r\n");
}

// A file made writable for everyone (the settings or a configuration that every operator saves) stays so after
// a save, whatever the saver's umask: its mode carries over like any other.
TEST(FileWriter, AFileWritableForEveryoneStaysSoAfterASave) {
    ScratchDir folder;
    const std::string target = folder.file("QORClient.ini");
    writeText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const mode_t umask = ::umask(022);
    const bool saved = qor::WriteWholeFile(target, "new").ok();
    ::umask(umask);
    ASSERT_TRUE(saved);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
}

}  // namespace
}  // namespace qortest
