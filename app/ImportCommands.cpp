/*
 * Turns a menu choice into a finished import: choose files, read them and write a data file in the
 * background, then open the result. The import methods differ only in the TImportJob they fill,
 * and Run carries each job through the same checks, work and messages. The job's Read runs on the
 * worker, while AfterRead, Messages and every box belong to the GUI thread. Results that Run does
 * not know about, such as recipes and tanks, pass from one side to the other in a shared outcome
 * object.
 */
#include "app/ImportCommands.h"

#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include <filesystem>
#include <memory>

#include "app/ImportedDataFileOpening.h"
#include "app/LongTermWindow.h"
#include "app/WorkProgressDialog.h"
#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileWriter.h"
#include "datasources/FermentationImport.h"
#include "datasources/ImportDataFile.h"
#include "datasources/OutputFromInput.h"
#include "model/ClientSettings.h"
#include "model/DateTime.h"
#include "model/FieldCuts.h"
#include "model/FileDialogTexts.h"
#include "model/OneBoxText.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr int kImportCaptionKey = 0;  // Message 0 "System information"
constexpr int kCannotCreateOutputKey = 1;  // Message 1 "Cannot create file!"
constexpr int kOverwriteKey = 566;        // Label 566 "The file already exists, Do you want to overwrite it?"
constexpr int kOpenCsvKey = 427;          // Label 427 "Open Excel(csv) file"
constexpr int kMotherLiquorKey = 572;     // Label 572 "Fermentation mother liquor information"
constexpr int kMainTankKey = 573;         // Label 573 "Data of main fermentation tank"
constexpr int kLongTermKey = 529;         // Label 529 "Seconds merge of long-term data"
constexpr const char* kCsvEnding = "csv";
constexpr const char* kTextEnding = "txt";

// One CSV or text import of the File menu: its item, the title of its dialog and what it accepts.
struct TCsvImportItem {
    const char* Component;
    TCsvImportKind Kind;
    // Section and key together name one text that serves as menu caption, file dialog title and
    // progress title.
    LangSection TitleSection;
    int16_t TitleKey;
    const char* Ending;  // of the files it lists
    // True only for the text files; the other rows deliver a single file.
    bool Multiple;
};

// The order here is the order in the menu, as each item is inserted before the same action. Each
// kind appears once, which ImportCsv relies on to find its title.
constexpr TCsvImportItem kCsvImportItems[] = {
    {"OpenExcelcsvfile1", TCsvImportKind::Plain, LangSection::Label, kOpenCsvKey, kCsvEnding, false},
    {"OpenExcelcsvfileofexportedbyQOR1", TCsvImportKind::Exported, LangSection::Control, 11, kCsvEnding,
     false},
    {"Opencommaseparateddatafiles1", TCsvImportKind::TextFiles, LangSection::Help, 6, kTextEnding, true},
    {"OpenExcelcsvfilewithrealtime1", TCsvImportKind::Realtime, LangSection::Label, 437, kCsvEnding, false},
    {"OpenExcelrowcsv1", TCsvImportKind::RowWise, LangSection::Label, 741, kCsvEnding, false},
};

QString BoxText(LangSection section, int key) {
    return toQString(MessageBoxText(section, key), CurrentLang, UiCharset);
}

// Joins the raw texts first and converts them once. With the texts noted above this gives "Open
// Excel(csv) file - Data of main fermentation tank".
QString FermentationTitle(int key) {
    return toQString(LangText(LangSection::Label, kOpenCsvKey) + " - " + LangText(LangSection::Label, key),
                     CurrentLang, UiCharset);
}

// Takes the text of language 0, whatever CurrentLang is.
QString ImportMenuCaption(LangSection section, int key) {
    return toQString(LangText(0, section, key) + "...", 0);
}

// A failure to write shows up before the input is read: the folder must take a new file.
bool FolderTakesFiles(const std::string& fileName) {
    std::string folder = std::filesystem::path(fileName).parent_path().string();
    // A bare file name has an empty parent path, on which access() would fail; "." stands for the
    // current folder.
    if (folder.empty()) folder = ".";
    // This tests only the permission on the folder. A write can still fail later, for instance on
    // a full disk, so Run also checks the write result.
    return ::access(folder.c_str(), W_OK) == 0;
}

// Copies the settings and the time before the work starts, so that the worker reads this snapshot
// and not globals the GUI thread may change.
TImportSource SourceOf(std::vector<std::string> files) {
    TImportSource source;
    source.Files = std::move(files);
    source.Now = NowDateTime();
    source.CsvTimeBase = CsvTimeBase;
    source.FrameCounter = WriterFrameCount;
    return source;
}

}  // namespace

// What one import hands to Run. Read must be set and Inputs must not be empty, as Run uses the
// first input in a message; AfterRead and Messages may be left empty.
struct TImportCommands::TImportJob {
    std::string OutputName;
    std::vector<std::string> Inputs;  // the files read: the output never replaces one of them
    QString Title;
    bool AskBeforeReplacing = true;
    std::function<TImportRead(TWorkProgress&)> Read;     // on the worker thread
    std::function<void()> AfterRead;                     // on the GUI thread, once the input was read
    std::function<std::vector<std::string>()> Messages;  // boxes to show once the work is done
};

// The base class is initialised before the members, so it reads context.Window before the context
// is moved from.
TImportCommands::TImportCommands(TContext context) : QObject(context.Window), context_(std::move(context)) {
    ConfirmOverwrite = [this](const std::string& outputName) {
        TQuestion question;
        question.Caption = MessageBoxText(LangSection::Message, kImportCaptionKey);
        question.Text = ShownFileName(outputName) + "\n\n" + MessageBoxText(LangSection::Label, kOverwriteKey);
        question.Safe = TAnswer::No;  // the file stays
        return AskQuestion(reinterpret_cast<TOwnerWindow>(context_.Window), question) == TAnswer::Yes;
    };
    // The returned text is empty when the work ran through; Run shows anything else as a failure.
    RunInBackground = [this](const QString& title, TWorkProgress& progress,
                             const std::function<void()>& work) {
        return RunWithProgressDialog(context_.Window, title, progress, work);
    };
}

void TImportCommands::AddMenuItems(QMenu* file, QAction* before, QMenu* control) {
    auto item = [this](QMenu* menu, QAction* at, const char* name, const QString& caption,
                       const std::function<void()>& run) {
        // A caller without one of the menus passes null, and its items are skipped.
        if (menu == nullptr) return;
        auto* action = new QAction(caption, context_.Window);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
        // A null position makes Qt append the item, which is how the two fermentation items land
        // at the end of their menu.
        menu->insertAction(at, action);
    };
    for (const TCsvImportItem& import : kCsvImportItems) {
        item(file, before, import.Component, ImportMenuCaption(import.TitleSection, import.TitleKey),
             [this, import] {
                 const std::vector<std::string> files = ChooseFiles(
                     BoxText(import.TitleSection, import.TitleKey), import.Ending, import.Multiple);
                 if (!files.empty()) ImportCsv(import.Kind, files);
             });
    }
    item(file, before, "Secondsmergeoflongtermdata", ImportMenuCaption(LangSection::Label, kLongTermKey),
         [this] { SecondsmergeoflongtermdataClick(); });
    // The separator needs its own null check, as it does not go through the item helper.
    if (file != nullptr) file->insertSeparator(before);
    item(control, nullptr, "fermentationmotherliquorinformation1",
         ImportMenuCaption(LangSection::Label, kMotherLiquorKey), [this] {
             const std::vector<std::string> files =
                 ChooseFiles(FermentationTitle(kMotherLiquorKey), kCsvEnding, false);
             if (!files.empty()) ImportMotherLiquor(files.front());
         });
    item(control, nullptr, "Dataofmainfermentationtank1", ImportMenuCaption(LangSection::Label, kMainTankKey),
         [this] {
             const std::vector<std::string> files =
                 ChooseFiles(FermentationTitle(kMainTankKey), kCsvEnding, false);
             if (!files.empty()) ImportMainTank(files.front());
         });
}

// Returns the chosen names in the file system's encoding, or an empty list when the dialog is
// cancelled. Callers take an empty list as nothing to do.
std::vector<std::string> TImportCommands::ChooseFiles(const QString& title, const char* ending,
                                                      bool multiple) {
    QFileDialog dialog(context_.Window);
    // The folder is stored as encoded bytes, so it is decoded here and encoded again below when it
    // is saved.
    if (!ClientSettings.DataDialogFolder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(ClientSettings.DataDialogFolder)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(FileKindFilter({ending}));
    dialog.setWindowTitle(title);
    std::vector<std::string> files;
    if (dialog.exec() != QDialog::Accepted) return files;
    for (const QString& chosen : dialog.selectedFiles()) {
        // One missing file drops the whole selection, and the remembered folder stays as it was.
        if (!QFileInfo::exists(chosen)) return {};
        files.push_back(QFile::encodeName(chosen).toStdString());
    }
    if (!files.empty())
        ClientSettings.DataDialogFolder =
            QFile::encodeName(QFileInfo(dialog.selectedFiles().front()).absolutePath()).toStdString();
    return files;
}

void TImportCommands::ShowBox(const std::string& text) const {
    ShowMessageBox(context_.Owner, MessageBoxText(LangSection::Message, kImportCaptionKey), text);
}

// Runs a job from checks to opened file and returns true only when a file was opened. The cheap
// refusals come first, so nothing is read when the output name is empty, would replace an input or
// lies in a folder that takes no files. After the work the outcomes are tested in a fixed order:
// failure, cancel, refused input, nothing to write, failed write. Each later test relies on the
// earlier ones having passed.
bool TImportCommands::Run(const TImportJob& job) {
    const std::string& output = job.OutputName;
    if (output.empty()) return false;
    if (const std::string refusal = OutputReplacesInput(output, job.Inputs); !refusal.empty()) {
        ShowBox(refusal);
        return false;
    }
    // Answering No is not a cancel: the kept file is opened, and the result is that of the
    // opening.
    if (job.AskBeforeReplacing && std::filesystem::exists(output) && !ConfirmOverwrite(output))
        return OpenOutput(output);
    if (!FolderTakesFiles(output)) {
        ShowBox(output + "\r\r" + MessageBoxText(LangSection::Message, kCannotCreateOutputKey));
        return false;
    }
    // Tested here before the start and again in the worker, because a load may begin while the
    // input is being read.
    if (CurveLoadBusy) return false;

    // The work reaches these locals by reference, so RunInBackground must not return before the
    // work has ended. A replacement for it has to keep that rule.
    TWorkProgress progress;
    TImportRead read;
    TImportWriteResult written;
    std::string fieldChanges;  // the texts cut to their fields' widths, told with the data
    const std::string failure = RunInBackground(job.Title, progress, [&] {
        // Lives inside the work function so that it spans the read, and its message is taken
        // before the writing starts.
        TFieldChangeLog changes;
        read = job.Read(progress);
        fieldChanges = changes.Message();
        // Curves being loaded meanwhile: the import ends without writing.
        if (!read.Ok || progress.cancelled() || CurveLoadBusy) return;
        // With no samples nothing is written, and written keeps its initial state. OutputOfNothing
        // supplies the message for this case further down.
        if (!HoldsSamples(read.Data)) return;
        written = WriteImportDataFile(output, read.Data, &progress);
    });
    // What the read has to say about its lines comes in one box, before the outcome; a refused input
    // gives its refusal alone (the lines are in the log).
    if (job.Messages && (read.Ok || read.Error.empty()))
        if (const std::vector<std::string> messages = job.Messages(); !messages.empty())
            ShowBox(OneBoxText(messages));
    if (!failure.empty()) {
        ShowBox(output + "\r\r" + failure);
        return false;
    }
    // A cancel ends the import without an outcome box.
    if (read.Cancelled || progress.cancelled()) return false;
    if (!read.Ok) {
        if (!read.Error.empty()) ShowBox(read.Error);
        return false;
    }
    // Runs only after a read that was neither refused nor cancelled, so a bad input leaves the
    // earlier tables in place. It comes before the write result is looked at, so the tables are
    // kept even when no file could be written.
    if (job.AfterRead) job.AfterRead();
    // Must precede the test of written.Ok, since an input without samples never reached the writer
    // and would otherwise be taken for a failed write.
    if (const std::string nothing = OutputOfNothing(read.Data, job.Inputs.front()); !nothing.empty()) {
        ShowBox(nothing);
        return false;
    }
    if (!written.Ok) {
        // Without an error text the import ends quietly.
        if (!written.Error.empty())
            ShowBox(output + "\r\r" + MessageBoxText(LangSection::Message, kCannotCreateOutputKey) + " " +
                    written.Error);
        return false;
    }
    // Settings found in the input take effect only once the file is written, and before it is
    // opened.
    ApplyImportSettingChanges(read.Settings);
    read.Data = TImportData{};  // the samples are on disk now; the opening reads them again
    const bool opened = OpenOutput(output);
    // What the input held that was not read as it stands is told over the data it concerns.
    const std::string notice = read.Notice.empty() || fieldChanges.empty()
                                   ? read.Notice + fieldChanges
                                   : read.Notice + "\r\r" + fieldChanges;
    // When just one of the two texts is present it stands alone; the blank line between them is
    // added only when both are.
    if (!notice.empty()) ShowBox(notice);
    return opened;
}

// Opened is called even when the opening failed, so the caption and the menu checks are brought up
// to date either way.
bool TImportCommands::OpenOutput(const std::string& output) {
    const bool opened = OpenImportedDataFile(context_.Owner, output);
    if (context_.Opened) context_.Opened();
    return opened;
}

bool TImportCommands::ImportCsv(TCsvImportKind kind, const std::vector<std::string>& files) {
    if (files.empty()) return false;
    TImportJob job;
    job.OutputName = CsvImportOutputName(kind, files);
    job.Inputs = files;
    for (const TCsvImportItem& item : kCsvImportItems)
        if (item.Kind == kind) job.Title = BoxText(item.TitleSection, item.TitleKey);
    const TImportSource source = SourceOf(files);
    // Kind and source are captured by value, since the worker must not depend on the caller's
    // variables.
    job.Read = [kind, source](TWorkProgress& progress) { return ReadCsvImport(kind, source, &progress); };
    return Run(job);
}

// The shared outcome is filled by Read on the worker and used by AfterRead on the GUI thread. Both
// lambdas hold it, so it lives as long as the job.
bool TImportCommands::ImportMotherLiquor(const std::string& file) {
    auto outcome = std::make_shared<TFermentationRead>();
    TImportJob job;
    job.OutputName = CsvImportOutputName(TCsvImportKind::Plain, {file});
    job.Inputs = {file};
    job.Title = FermentationTitle(kMotherLiquorKey);
    // An output that already exists is written over without a question.
    job.AskBeforeReplacing = false;
    const TImportSource source = SourceOf({file});
    job.Read = [outcome, source](TWorkProgress& progress) {
        *outcome = ReadMotherLiquorImport(source, &progress);
        // Only the import part is moved out; the recipes stay behind for AfterRead.
        return std::move(outcome->Import);
    };
    job.AfterRead = [outcome] { FermentationTable = outcome->Recipes; };
    return Run(job);
}

// Does the refusal and overwrite checks itself, ahead of Run, so that answering No opens the
// existing file even when no recipes are loaded. The recipes are needed only for a new import.
bool TImportCommands::ImportMainTank(const std::string& file) {
    const std::string output = CsvImportOutputName(TCsvImportKind::Plain, {file});
    if (const std::string refusal = OutputReplacesInput(output, {file}); !refusal.empty()) {
        ShowBox(refusal);
        return false;
    }
    if (std::filesystem::exists(output) && !ConfirmOverwrite(output)) return OpenOutput(output);
    // A table with one entry counts as empty: sizes 0 and 1 are refused, 2 is accepted.
    if (FermentationTable.size() <= 1) {
        ShowBox(MessageBoxText(LangSection::Label, kMotherLiquorKey) + " does not exist!");
        return false;
    }
    auto outcome = std::make_shared<TFermentationRead>();
    TImportJob job;
    job.OutputName = output;
    job.Inputs = {file};
    job.Title = FermentationTitle(kMainTankKey);
    job.AskBeforeReplacing = false;  // asked above, before the recipes were looked for
    const TImportSource source = SourceOf({file});
    // The recipes are copied into the lambda, so the worker reads its own table while the global
    // one stays with the GUI thread.
    job.Read = [outcome, source, recipes = FermentationTable](TWorkProgress& progress) {
        *outcome = ReadMainTankImport(source, recipes, &progress);
        return std::move(outcome->Import);
    };
    job.AfterRead = [outcome] { TankTable = outcome->Tanks; };
    // Called by Run after the work, so the messages are complete by then.
    job.Messages = [outcome] { return outcome->Messages; };
    return Run(job);
}

// Null until the item is first used, and again if the window has been deleted.
TfrmLongTerm* TImportCommands::LongTermWindow() const {
    return longTerm_;
}

void TImportCommands::SecondsmergeoflongtermdataClick() {
    if (longTerm_ == nullptr) longTerm_ = new TfrmLongTerm(context_.Window);
    // Follows the style of the stored folder: "C:\Work" has only backslashes and gives
    // "C:\Work\BigData\", while "/home/work" gives "/home/work/BigData/". A folder with both kinds
    // gets a slash.
    const std::string& folder = ClientSettings.LastConfigFolder;
    const char separator =
        folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
    longTerm_->SetFolder(folder + separator + "BigData" + separator);
    longTerm_->exec();
}

}  // namespace qor
