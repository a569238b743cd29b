// The configuration commands of the signal tree window's pop-up menus: they open the connection, channel,
// grid and System.ini editors, change the configuration in memory and, when asked to, save it.
#include <QFileDialog>
#include <QGuiApplication>

#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "curves/panel/PanelDrop.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/SignalGroupHooks.h"
#include "model/ClientSettings.h"
#include "model/DateTime.h"
#include "model/FileDialogTexts.h"
#include "model/ProgramFolders.h"
#include "model/SystemIniWriter.h"
#include "platform/CodePage.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ChannelEditor.h"
#include "signals/config/ChannelGridEditor.h"
#include "signals/config/ConfigCommands.h"
#include "signals/config/ConfigCsvFile.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigSaveSequence.h"
#include "signals/config/ConfigTextKeys.h"
#include "signals/config/ConnectionEditor.h"
#include "signals/config/SystemConfigDialog.h"

namespace qor {

namespace {

constexpr int kAddConnectionKey = 43;     // Popu 43 "Add Connection"
constexpr int kEditConnectionKey = 55;    // Popu 55 "Edit Connection"
constexpr int kExportConnectionKey = 58;  // Popu 58 "Export this Connection"
constexpr int kSaveConfigTitleKey = 14;   // File 14 "Save config as"

// The result becomes the caption argument of the connection editor. The text is looked up on each
// call, so it follows a change of CurrentLang.
QString popuHint(int key) {
    return toQString(ConfigDialogText(LangSection::Popu, key), CurrentLang, UiCharset);
}

// Passes a node through only when it sits at level 1, where the connections are, and gives null
// otherwise. It does not climb: with a channel at level 2 selected, the caller gets null and its
// command ends without effect.
TTreeNode* connectionNodeOf(TTreeNode* node) {
    return node != nullptr && node->Level() == 1 ? node : nullptr;
}

}  // namespace

// An owner_ of 0 means that none was set, and this window then stands in for it. The static_cast
// to QWidget comes first because the handle must hold the QWidget address, which can differ from
// the address of the TForm5 object.
TOwnerWindow TForm5::owner() const {
    return owner_ != 0 ? owner_ : reinterpret_cast<TOwnerWindow>(static_cast<const QWidget*>(this));
}

// The channel commands know two trees: page 0 gives the main tree, and any other page number,
// negative ones included, gives the search tree.
TSignalTree& TForm5::channelCommandTree() {
    return *trees_[ActivePage() == 0 ? 0 : kSearchPage];
}

// Packs the questions and messages that a save may need into callbacks, so that the save sequence
// itself needs no window. The lambdas capture this, so the returned object must not be used after
// the window is gone.
TConfigSaveCalls TForm5::ConfigSaveCalls() {
    TConfigSaveCalls calls;
    // Replacing a file the configuration did not come from is asked with No as the default; ending the
    // server with Yes. Unattended, each keeps: the file, the server recording.
    calls.AskReplace = [this](const std::string& question) { return askYesNo(question, TAnswer::No); };
    calls.AskEndServer = [this](const std::string& question) { return askYesNo(question, TAnswer::Yes); };
    // A three-way question on the ordinary Yes/No/Cancel answers: Yes is relabelled as reading the
    // file again, No as overwriting it. Cancel is the default, and an answer other than Yes or No
    // is also taken as Cancel, so neither version is discarded without a clear choice.
    calls.AskChangedOnDisk = [this](const std::string& text) {
        TQuestion question = treeQuestion(text);
        question.YesText = MessageBoxText(LangSection::Label, kTextReadAgain);
        question.NoText = MessageBoxText(LangSection::Label, kTextOverwrite);
        question.CancelText = LangText(LangSection::Cancel);
        question.Default = TAnswer::Cancel;
        question.Warns = true;
        switch (AskQuestion(reinterpret_cast<TOwnerWindow>(static_cast<QWidget*>(this)), question)) {
            case TAnswer::Yes:
                return TChangedFileChoice::ReadAgain;
            case TAnswer::No:
                return TChangedFileChoice::Overwrite;
            default:
                return TChangedFileChoice::Cancel;
        }
    };
    // An unset ReadConfigFile hook counts as a failed read.
    calls.ReadAgain = [this](const std::string& fileName) {
        return ReadConfigFile && ReadConfigFile(fileName);
    };
    calls.Report = [this](const std::string& text, TMessageIcon icon) {
        ShowMessageBox(owner(), MessageBoxText(LangSection::Message, 0), text, icon);
    };
    return calls;
}

// Reports false for a failed write, a cancelled save and a choice to read the file again; the
// remaining outcomes count as success. A new outcome added to the enumeration would therefore be a
// success unless it is listed here.
bool TForm5::SaveAllToConfig() {
    const TConfigSaveOutcome outcome =
        SaveConfigurationSequence(ConfigCsvSaveTarget(), NowDateTime(), ConfigSaveCalls());
    return outcome != TConfigSaveOutcome::WriteFailed && outcome != TConfigSaveOutcome::Cancelled &&
           outcome != TConfigSaveOutcome::ReadAgain;
}

// Last step of the connection and variable commands, run once the change is in memory. saveAll
// chooses between writing the configuration and only refreshing the trees; the result of the save
// is not handed back.
void TForm5::finishConfigChange(bool saveAll) {
    if (saveAll)
        SaveAllToConfig();
    else
        RefreshSignalTrees();
}

void TForm5::SaveAlltoConfig1Click() {
    SaveAllToConfig();
}

void TForm5::EditConnection1Click() {
    // A negative page number is raised to 0 here, so without an active page the main tree's
    // selection is used.
    TTreeNode* node = connectionNodeOf(TreeOfPage(std::max(ActivePage(), 0)).Selected());
    if (node == nullptr) return;
    const TConnectionEditResult result =
        EditConnection(this, popuHint(kEditConnectionKey), node, TConnectionEditPurpose::Edit);
    // Leaving here on an unconfirmed dialog skips both the change in memory and the save.
    if (!result.Confirmed) return;
    // The line goes to the connection named in the result, not to the node that was selected when
    // the dialog opened.
    ApplyConnectionLine(result.Edited, result.Line);
    finishConfigChange(result.SaveAll);
}

// There is no existing connection to start from, so the editor gets a null node and the purpose
// Add.
void TForm5::AddConnection1Click() {
    const TConnectionEditResult result =
        EditConnection(this, popuHint(kAddConnectionKey), nullptr, TConnectionEditPurpose::Add);
    if (!result.Confirmed) return;
    if (AppendConnectionFromText(trees_[0]->Selected(), result.Line, owner())) FinishConnectionEdit();
    finishConfigChange(result.SaveAll);
}

// Shares its caption with Add Connection, key 43. What sets it apart is the purpose Insert and the
// need for a selected connection, without which nothing opens.
void TForm5::InsertConnection1Click() {
    TTreeNode* node = connectionNodeOf(TreeOfPage(std::max(ActivePage(), 0)).Selected());
    if (node == nullptr) return;
    const TConnectionEditResult result =
        EditConnection(this, popuHint(kAddConnectionKey), node, TConnectionEditPurpose::Insert);
    if (!result.Confirmed) return;
    if (InsertConnectionFromText(trees_[0]->Selected(), result.Line, owner())) FinishConnectionEdit();
    finishConfigChange(result.SaveAll);
}

// Fills only caption and text. Button texts, default answer and warning flag are left to the
// caller.
TQuestion TForm5::treeQuestion(const std::string& text) {
    TQuestion question;
    question.Caption = MessageBoxText(LangSection::Message, 0);
    question.Text = text;
    return question;
}

// Default and Safe are separate settings: the question about ending the server passes Yes as the
// default, yet Safe stays No. Only an answer of Yes gives true.
bool TForm5::askYesNo(const std::string& text, TAnswer defaultAnswer) {
    TQuestion question = treeQuestion(text);
    question.Default = defaultAnswer;
    question.Safe = TAnswer::No;
    return AskQuestion(reinterpret_cast<TOwnerWindow>(static_cast<QWidget*>(this)), question) == TAnswer::Yes;
}

bool TForm5::askToDelete(const std::string& question) {
    return askYesNo(question, TAnswer::No);
}

// True means that a connection was selected and the user agreed to the deletion. The caller that
// saves afterwards relies on this: after a No, or without a selected connection, the configuration
// file is not touched.
bool TForm5::deleteSelectedConnection() {
    TTreeNode* node = connectionNodeOf(trees_[0]->Selected());
    if (node == nullptr) return false;
    if (!askToDelete(
            FillTextArgs(MessageBoxText(LangSection::Label, kTextDeleteConnectionQuestion), {node->Text})))
        return false;
    if (DeleteConnectionOfNode(node)) FinishConnectionEdit();
    // Refreshes the main tree only, the one the selection was taken from.
    RefreshConfigTree(trees_[0].get());
    return true;
}

void TForm5::DeleteConnection2Click() {
    deleteSelectedConnection();
}

void TForm5::DeletethisconnectionandsavealltoConfigcsv1Click() {
    if (deleteSelectedConnection()) SaveAllToConfig();
}

void TForm5::DeleteAllConnection1Click() {
    // The configuration's unsaved edits and the list of opened data files go with it.
    if (!askToDelete(MessageBoxText(LangSection::Label, kTextDeleteAllConnectionsQuestion))) return;
    DeleteAllConnections();
    RefreshSignalTrees();
}

void TForm5::EditVariable1Click() {
    TTreeNode* node = connectionNodeOf(TreeOfPage(std::max(ActivePage(), 0)).Selected());
    if (node == nullptr) return;
    // Starts as false because the editor reports the wish to save through this pointer, apart from
    // its return value, which tells whether there is a change to finish.
    bool saveAll = false;
    if (EditVariablesByTable(this, node, &saveAll)) finishConfigChange(saveAll);
}

void TForm5::Edit1Click() {
    // The press that picked the channel may have left a drag pending on the panel, so it is ended
    // before the dialog opens. panel_ is null until SetPanel has been called.
    if (panel_ != nullptr) CancelSignalDrag(*panel_);
    TSignalTree& tree = channelCommandTree();
    TTreeNode* node = tree.Selected();
    ExpandChannelNode(&tree, node, tree.GroupFlag, tree.GroupKind);
    if (node == nullptr || node->Level() != 2) return;
    bool saveAll = false;
    // Saves only if the edit was accepted and saving was asked for. Unlike the connection
    // commands, an accepted edit without saving causes no tree refresh from here.
    if (EditChannel(this, &tree, node, &saveAll) && saveAll) SaveAllToConfig();
}

void TForm5::Copy1Click() {
    // Stores the record's contents rather than its pointer, so the node may vanish before the
    // paste. A selection without a channel record leaves the earlier copy in place.
    if (const TChannelRecord* record = ChannelRecordOfNode(channelCommandTree().Selected()))
        CopiedChannel = *record;
}

void TForm5::Paste1Click() {
    TSignalTree& tree = channelCommandTree();
    PasteChannelRecord(tree, tree.Selected(), CopiedChannel);
}

void TForm5::ExportConnection1Click() {
    TTreeNode* node = connectionNodeOf(trees_[0]->Selected());
    if (CurveLoadBusy || node == nullptr) return;
    // Blocks a second start while the dialog is open, since exec() runs its own event loop and
    // further commands can arrive. From here on, each way out must reset the flag, so do not add
    // an early return below.
    CurveLoadBusy = true;
    TSaveFileDialog dialog(this);
    if (!ClientSettings.LastConfigFolder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(ClientSettings.LastConfigFolder)));
    dialog.setWindowTitle(
        toQString(MessageBoxText(LangSection::Popu, kExportConnectionKey), CurrentLang, UiCharset));
    dialog.setNameFilter(FileKindFilter({"csv"}));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const QString file = dialog.selectedFiles().front();
        // Kept as encoded file name bytes, matching the decodeName call above. The folder is
        // remembered before the export runs, so it stays even if the export fails.
        ClientSettings.LastConfigFolder = QFile::encodeName(QFileInfo(file).absolutePath()).toStdString();
        const int row = node->Parent != nullptr ? node->Parent->ImageIndex : 0;
        const TConfigSaveCalls calls = ConfigSaveCalls();
        QGuiApplication::restoreOverrideCursor();
        // By the node's place: an older file may give two connections one number.
        ExportConfigCsvConnection(QFile::encodeName(file).toStdString(), row, ConnectionIndexOfNode(node),
                                  NowDateTime(), calls);
    }
    CurveLoadBusy = false;
}

void TForm5::Exportconfigas1Click() {
    SaveConfigAs(toQString(MessageBoxText(LangSection::File, kSaveConfigTitleKey), CurrentLang, UiCharset),
                 0);
}

void TForm5::ImportSignalfromExcelcsv1Click() {
    // Does nothing as long as no handler has been set.
    if (OpenConfigFile) OpenConfigFile();
}

void TForm5::AddConnectionfromLogicalini1Click() {
    // Zero means that no connection was appended, so the tree is left as it stands.
    if (AppendLogicalsConnection() == 0) return;
    TSignalTree& tree = *trees_[0];
    // The connection nodes are destroyed and built anew, so node pointers taken before this point
    // must not be used afterwards.
    tree.DeleteChildren(tree.Root());
    FillConnectionNodes(&tree, false, 0);
}

void TForm5::Configsystem1Click() {
    bool saveAll = false;
    // The file is written only if the dialog was accepted and saving was asked for.
    if (!EditSystemConfig(this, &saveAll) || !saveAll) return;
    std::string errorText;
    // On failure errorText carries the reason, which is placed into the warning text.
    if (!SaveSystemIni(ExeDir, errorText))
        ShowMessageBox(owner(), MessageBoxText(LangSection::Message, 0),
                       FillTextArgs(MessageBoxText(LangSection::Label, kTextSystemIniNotSaved), {errorText}),
                       TMessageIcon::Warning);
}

}  // namespace qor
