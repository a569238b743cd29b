// Every command of the menus, the tool bar and the pop-ups that opens, imports or converts a file is found
// by what it does: it asks for an existing file through a file dialog. Each is fed a corpus of damaged and
// odd files made here, in Chinese. Whatever it makes of them, it changes no file of the corpus, writes no
// data file of no sample, names the file and its true reason when it cannot read it, and every message it
// shows decodes in the language shown. A command added later is walked without being named.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "app/MainCommandMenus.h"
#include "app/widget/KeptFiles.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachWalk.h"
#include "datasources/CompressedIndex.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/DataFileOpen.h"
#include "main/WaitFor.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

// The bytes of a literal that holds NULs, without its closing one.
template <size_t Size>
std::string CorpusBytes(const char (&literal)[Size]) {
    return std::string(literal, Size - 1);
}

// Commands that end the program or act beyond it.
const std::set<std::string> kFileCommandsNotWalked = {"Exit1", "Monitoringonoff1", "ToolButton40",
                                                      "Createconlinedata1"};

constexpr int kChinese = 1;

// One file of the corpus and whether a command that cannot read it must say so.
struct TCorpusFile {
    std::string Name;
    bool MustBeTold = false;  // it holds nothing any reader takes: the command refuses it with a message
};

class FileCommandsWalk : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        data_ = writeSimulation(qor::NowDateTime() - 0.01, 400);
        ASSERT_FALSE(data_.empty());
        startMainWindow();
        makeCorpus();
        qor::CurrentLang = kChinese;
    }
    void TearDown() override {
        qor::CurrentLang = 0;
        ShownMainWindowTest::TearDown();
    }

    std::string corpusFile(const std::string& name) const { return (corpus_ / name).string(); }

    void makeCorpus() {
        corpus_ = scratch_.path() / "corpus";
        std::filesystem::create_directories(corpus_ / "folder.csv");
        // Random bytes with separators among them: noise that still looks like fields to a reader.
        std::mt19937 random(70);
        std::string noise(1000, '\0');
        for (char& c : noise) c = static_cast<char>(random() & 0xFF);
        for (size_t i = 0; i < noise.size(); i += 7) noise[i] = i % 2 == 0 ? ';' : ',';
        const std::string csv = "a,b\n1,2\n3,4\n";
        const std::string data = readText(data_);
        const std::map<std::string, std::string> files = {
            {"empty.csv", ""},
            {"one.csv", "1"},
            {"noise.csv", noise},
            {"data.dat", data},
            {"cut.dat", data.substr(0, data.size() / 2)},
            // Line ends: LF alone (utf8mark.csv, gbk.csv), CR alone, and CR LF, CR and LF in one file.
            {"cr.csv", "a,b\r1,2\r3,4\r"},
            {"mixed.csv", "a,b\r\n1,2\r3,4\n"},
            {"utf8mark.csv", "\xEF\xBB\xBF" + csv},
            {"utf16le.csv", CorpusBytes("\xFF\xFE"
                                        "a\0,\0b\0\n\0"
                                        "1\0,\0"
                                        "2\0\n\0")},
            {"utf16be.csv", CorpusBytes("\xFE\xFF"
                                        "\0a\0,\0b\0\n"
                                        "\0"
                                        "1\0,\0"
                                        "2\0\n")},
            {"gbk.csv", "\xCB\xD9\xB6\xC8,b\n1,2\n"},
            {"quote.csv", "a,b\n\"1,2\n3,4\n"},
            {"x.dat", csv},  // a CSV named as its import's output would be
        };
        for (const auto& [name, bytes] : files) writeText(corpusFile(name), bytes);
        // A file the system lets open but not read, also for root.
        std::filesystem::create_symlink("/proc/self/mem", corpus_ / "unreadable.csv");
        for (const auto& entry : files) corpusNames_.push_back({entry.first, entry.first == "empty.csv"});
        // A folder: the file dialog itself would open it rather than take it, so nothing need be told.
        corpusNames_.push_back({"folder.csv", false});
        corpusNames_.push_back({"unreadable.csv", true});
    }

    // Opens the road's window, a dialog asking for an existing file. It gets `chosen` (or is cancelled when
    // empty); a question meanwhile is answered No, as closing it does. True when it asked for a file.
    bool run(TReachWalk& reach, const TReachRoad& road, const std::string& chosen,
             std::vector<std::string>& questions) {
        bool askedForFile = false;
        const size_t askedBefore = reach.Questions.Asked.size();
        const TOpening opening = reach.Open(road, [&](QWidget& window, TOpening&) {
            auto* files = qobject_cast<QFileDialog*>(&window);
            if (files == nullptr) return;
            const bool opening = files->acceptMode() == QFileDialog::AcceptOpen &&
                                 (files->fileMode() == QFileDialog::ExistingFile ||
                                  files->fileMode() == QFileDialog::ExistingFiles);
            askedForFile = opening;
            if (!opening || chosen.empty()) return;
            // As a user who types the name: what the dialog held selected from an earlier showing, or named
            // in advance, is let go.
            for (auto* view : files->findChildren<QAbstractItemView*>()) view->clearSelection();
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (name != nullptr)
                name->setText(QString::fromStdString(chosen));
            else
                files->selectFile(QString::fromStdString(chosen));
            // Past the dialog's own checks, so that a folder or a file it would not list is taken too.
            static_cast<QDialog*>(files)->done(QDialog::Accepted);
        });
        questions.insert(questions.end(), opening.Boxes.begin(), opening.Boxes.end());
        // What the file starts (a load, questions after it) runs to its end; a question is answered No.
        WaitFor([&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* question = qobject_cast<QMessageBox*>(modal)) {
                questions.push_back(question->text().toStdString());
                QAbstractButton* no = question->button(QMessageBox::No);
                if (no != nullptr)
                    no->click();
                else
                    question->reject();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else if (modal != nullptr) {
                modal->close();
            }
            return QApplication::activeModalWidget() == nullptr && !qor::CurveLoadBusy;
        });
        questions.insert(questions.end(), reach.Questions.Asked.begin() + static_cast<std::ptrdiff_t>(askedBefore),
                         reach.Questions.Asked.end());
        return askedForFile;
    }

    // The files in the corpus and in the folder that holds it, where an import of the corpus folder's files
    // writes its output.
    std::set<std::string> writtenBeside() const {
        std::set<std::string> files;
        for (const std::filesystem::path& folder : {corpus_, corpus_.parent_path()})
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files.insert(entry.path().string());
        return files;
    }

    std::filesystem::path corpus_;
    std::vector<TCorpusFile> corpusNames_;
    std::string data_;
};

// A message shown in Chinese holds GBK bytes only, and no UTF-8 text pasted in as it stands.
bool DecodesInChinese(const std::string& text) {
    if (!qor::isValidGbk(text)) return false;
    return qor::isAscii(text) || QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                     .contains(QChar::ReplacementCharacter);
}

// Whether a file written by the command is a data file of no sample: a compressed file whose index holds
// no channel's series, or another format whose header counts no frame.
bool IsDataFileOfNoSample(const std::string& fileName) {
    const int32_t handle = qor::OpenDataFileForReading(fileName);
    if (!qor::IsOpenDataFileHandle(handle)) return false;
    const qor::TDataFileFormat format = qor::IdentifyDataFileFormat(handle);
    bool empty = false;
    if (format == qor::kFormatCompressed70 || format == qor::kFormatCompressed86 ||
        format == qor::kFormatCompressed88) {
        const qor::TCompressedFileIndex index = qor::ReadCompressedFileIndex(handle, format);
        empty = index.Keys.empty();
    } else if (format != qor::kFormatNone && !qor::IsTextHeaderFormat(format)) {
        empty = qor::ReadHeaderFrameCount(handle) <= 0;
    }
    qor::CloseDataFileHandle(handle);
    return empty;
}

TEST_F(FileCommandsWalk, EveryFileCommandTakesDamagedAndOddFilesSafely) {
    // The roads that end in a dialog asking for an existing file, found by the reach walk.
    TReachWalk reach(*window_, {});
    reach.DriveFileDialogs = true;
    std::vector<TReachRoad> fileCommands;
    // An open dialog proposes no file that is not there ("Untitled" in its name field, the Open button
    // greyed): its name field is empty or names a file of its folder (the one the window holds).
    size_t openDialogs = 0;
    std::string proposing;
    reach.Walk(kReachDepth, kFileCommandsNotWalked, [&](QWidget& window, const TReachRoad& road, TOpening&) {
        auto* files = qobject_cast<QFileDialog*>(&window);
        if (files == nullptr || files->acceptMode() != QFileDialog::AcceptOpen) return;
        ++openDialogs;
        if (const auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name != nullptr && !name->text().isEmpty() && !files->directory().exists(name->text()))
            proposing += RoadName(road) + ": \"" + name->text().toStdString() + "\"\n";
        if (files->fileMode() == QFileDialog::ExistingFile || files->fileMode() == QFileDialog::ExistingFiles)
            fileCommands.push_back(road);
    });
    std::cerr << "open dialogs met: " << openDialogs << "\n";
    EXPECT_TRUE(proposing.empty()) << "open dialogs proposing a file that is not there:\n" << proposing;
    std::string found;
    for (const TReachRoad& road : fileCommands) found += RoadName(road) + "\n";
    // The walk found the opening, the imports and the converters the faults were seen with.
    for (const char* expected : {"OpenExcelcsvfile1", "OpenExcelrowcsv1", "Opencommaseparateddatafiles1"})
        EXPECT_NE(found.find(expected), std::string::npos) << found;

    std::string faults;
    // No file of the corpus changes: each file's bytes (a folder and the unreadable file by their names).
    KeptFiles corpus(corpus_, false);
    corpus.Look();
    for (const TReachRoad& road : fileCommands) {
        const std::string name = RoadName(road);
        for (const TCorpusFile& file : corpusNames_) {
            const std::string path = corpusFile(file.Name);
            const std::set<std::string> filesBefore = writtenBeside();
            boxes_.boxes.clear();
            std::vector<std::string> questions;
            run(reach, road, path, questions);
            const std::string where = name + " with " + file.Name + ": ";
            // No file of the corpus changes.
            const KeptFiles::TChanges changes = corpus.Look();
            for (const std::vector<std::string>* changed : {&changes.Changed, &changes.Gone})
                for (const std::string& kept : *changed)
                    faults += where + std::filesystem::path(kept).filename().string() + " was changed\n";
            // No data file of no sample is written.
            for (const std::string& written : writtenBeside())
                if (filesBefore.count(written) == 0 && std::filesystem::is_regular_file(written) &&
                    IsDataFileOfNoSample(written))
                    faults += where + written + " holds no sample\n";
            // Every message decodes in the language shown; a file nothing reads is told by name.
            bool named = false;
            for (const RecordedBox& box : boxes_.boxes) {
                if (!DecodesInChinese(box.Text))
                    faults += where + "a message does not decode: " + box.Text + "\n";
                named = named || box.Text.find(file.Name) != std::string::npos;
            }
            for (const std::string& question : questions)
                named = named || question.find(file.Name) != std::string::npos;
            if (file.MustBeTold && !named) {
                faults += where + "no message names the file";
                for (const RecordedBox& box : boxes_.boxes) faults += " [" + box.Text + "]";
                faults += "\n";
            }
            // What was written beside the corpus goes before the next case.
            for (const std::string& written : writtenBeside())
                if (filesBefore.count(written) == 0) std::filesystem::remove_all(written);
            ResetApplicationState();
            corpus.Look();  // the next case starts from the corpus as it is now
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
}  // namespace qortest::app
