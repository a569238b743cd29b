#include "mimic/DigitalMetersForm.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "curves/PanelState.h"
#include "curves/SaveFileDialog.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/MessageBoxHook.h"
#include "mimic/ElementControl.h"
#include "mimic/ElementPainter.h"
#include "mimic/ElementRefresh.h"
#include "mimic/MimicCaption.h"
#include "mimic/MimicSurface.h"
#include "mimic/ScreenFileReader.h"
#include "mimic/ScreenLayout.h"
#include "mimic/editor/PropertyWindow.h"
#include "mimic/editor/ScreenSizeDialog.h"
#include "mimic/editor/VarTreeWindow.h"
#include "model/ClientSettings.h"
#include "model/ConfigurationSnapshot.h"
#include "model/FileDialogTexts.h"
#include "model/LanguageIni.h"
#include "model/ProgramFolders.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/SystemReason.h"
#include "platform/WindowMessages.h"

namespace qor {

THmiSources HmiSources;

namespace {

// A text of the Label section in the current language, for the texts this window adds to the table.
QString LabelText(int key) {
    return toQString(LangText(LangSection::Label, key), CurrentLang);
}

// The title of a screen read from or saved to the file.
QString ScreenFileTitle(const std::string& fileName) {
    return toQString(ScreenFileTitleText(fileName), CurrentLang);
}

// The menu items in their order (0 = a separator) with their text-table entries and English texts.
struct TMenuCaption {
    int Position;
    const char* English;
    const char* Appended;
};
constexpr TMenuCaption kMenuCaptions[] = {
    {864, "New config", ""},
    {177, "Open digital meters config", "..."},
    {178, "&Save digital meters config", ""},
    {179, "Digital meters config save as", "..."},
    {0, nullptr, nullptr},
    {180, "&Remove all digital meters", ""},
    {181, "S&how / hide signal tree", ""},
    {1331, "Set width and height of view", "..."},
    {1011, "Show / hide mobile screen range", ""},
    {0, nullptr, nullptr},
    {1, "Shift down 5mil", ""},
    {2, "Shift up 5mil", ""},
    {3, "Shift right 5mil", ""},
    {6, "Shift left 5mil", ""},
};

std::pair<std::string, int> AskScreenFileName(QWidget* parent, const QString& title) {
    TSaveFileDialog dialog(parent, title);
    dialog.setWriter(parent);
    // An existing file is asked about before the screen's keys are written into it (another screen's file
    // would otherwise be merged with this one unasked).
    const QStringList filters = {LabelText(948) + " (*.dmc)", LabelText(949) + " (*.dmw)"};
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const int filter = filters.indexOf(dialog.selectedNameFilter()) + 1;
    return {dialog.selectedFiles().front().toLocal8Bit().toStdString(), filter > 0 ? filter : 1};
}

// A command over every element edits the screen only when it holds one.
bool HoldsElements(const TMimicScreenModel& model) {
    for (const TElementSlots& list : model.Lists)
        for (const auto& element : list)
            if (element) return true;
    return false;
}

constexpr int kSplitterWidth = 3;
constexpr int kVarTreeDesignWidth = 250;

// The bar between the tree's dock and the rest: dragging it sizes the dock.
class TDockSplitter : public QFrame {
public:
    TDockSplitter(std::function<void(int globalX)> dragged, QWidget* parent)
        : QFrame(parent), dragged_(std::move(dragged)) {
        setObjectName("Splitter1");
        setCursor(Qt::SplitHCursor);
        setFrameShape(QFrame::VLine);
    }

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) dragged_(event->globalPosition().toPoint().x());
    }

private:
    std::function<void(int)> dragged_;
};

QWidget* DockPanel(const char* name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    panel->hide();
    return panel;
}

QFrame* RangeMark(QWidget* parent, const QRect& geometry) {
    auto* mark = new QFrame(parent);
    mark->setFrameShape(geometry.width() > geometry.height() ? QFrame::HLine : QFrame::VLine);
    mark->setFrameShadow(QFrame::Sunken);
    mark->setGeometry(geometry);
    mark->hide();
    return mark;
}

}  // namespace

TDigitalMetersForm::TDigitalMetersForm(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitalMetersForm");
    // An operator screen of live values, none of the opened data files: it may stay open all day.
    setProperty(kFollowsShownDataProperty, true);
    setWindowTitle(MimicCaption(311, "Digital meters"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(1184, 667);
    QFont font("Arial");
    font.setPixelSize(13);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourFromBgr(kLightGrey));
    setPalette(palette);
    setAutoFillBackground(true);

    // Lowest of the children: the operator controls and the range marks stand on it.
    hooks_.showElementMenu = [this](TMimicElement&, const QPoint& at) {
        if (varTree_) varTree_->elementMenu()->popup(at);
    };
    hooks_.selectionChanged = [this] {
        if (property_) property_->refresh();
    };
    hooks_.elementMoved = [this] { markEdited(); };
    surface_ = new TMimicSurface(model_, selection_, hooks_, this);
    surface_->setGeometry(rect());

    // The outline of a 380 x 727 mobile screen at the top left; a guide only.
    rangeRight_ = RangeMark(this, QRect(380, 0, 2, 727));
    rangeBottom_ = RangeMark(this, QRect(0, 727, 380, 2));
    buildMenu();

    treePanel_ = DockPanel("Panel1", this);
    editorPanel_ = DockPanel("Panel2", this);
    splitter_ = new TDockSplitter(
        [this](int globalX) {
            const int right = treePanel_->geometry().right() + 1;
            treePanelWidth_ =
                std::clamp(right - mapFromGlobal(QPoint(globalX, 0)).x(), 20, std::max(20, width() - 20));
            layoutDocks();
        },
        this);
    splitter_->hide();

    endpoint_ = new TWindowEndpoint(kDigitalMetersWindowClass, this);
    connect(endpoint_, &TWindowEndpoint::messageReceived, this, &TDigitalMetersForm::handleMessage);

    closeTimer_ = new QTimer(this);
    closeTimer_->setInterval(100);
    connect(closeTimer_, &QTimer::timeout, this, [this] {
        if (readers_.closeRequested() && !readers_.running()) close();
    });
    closeTimer_->start();

    candidates_ = DefaultScreenCandidates(ExeDir, std::filesystem::current_path().string());
    saveDialog_ = [this](const QString& title) { return AskScreenFileName(this, title); };
    FinishConnectionEdit();
}

TDigitalMetersForm::~TDigitalMetersForm() {
    // The editor windows reach the elements through this window: they go while it is still whole.
    delete property_;
    delete varTree_;
    SetHeldFile(this, THeldKind::ScreenFile, {});
    readers_.requestStop();
    readers_.join();
}

void TDigitalMetersForm::buildMenu() {
    popup_ = new QMenu(this);
    const std::vector<std::function<void()>> commands = {
        [this] { newConfig(); },
        [this] { openWithDialog(); },
        [this] { digitalMetersSave(false); },
        [this] { saveAs(); },
        [this] { removeAllDigitalMeters(); },
        [this] { toggleSignalTree(); },
        [this] { setHeightAndWidth(); },
        [this] { toggleMobileScreenRange(); },
        [this] { moveElements(0, 5); },
        [this] { moveElements(0, -5); },
        [this] { moveElements(5, 0); },
        [this] { moveElements(-5, 0); },
    };
    size_t command = 0;
    for (const TMenuCaption& item : kMenuCaptions) {
        if (!item.English) {
            popup_->addSeparator();
            continue;
        }
        QAction* action = popup_->addAction(QString());
        const std::function<void()>& run = commands[command++];
        if (run)
            connect(action, &QAction::triggered, this, run);
        else
            action->setEnabled(false);
        if (item.Position == 1011) {
            rangeAction_ = action;
            action->setCheckable(true);
        }
        if (item.Position == 181) {
            treeAction_ = action;
            action->setCheckable(true);
        }
        captioned_.emplace_back(action, static_cast<int>(&item - kMenuCaptions));
    }
    applyCaptions();
}

void TDigitalMetersForm::applyCaptions() {
    if (screenFileName_.empty()) setWindowTitle(MimicCaption(311, "Digital meters"));
    for (const auto& [action, index] : captioned_) {
        const TMenuCaption& item = kMenuCaptions[index];
        action->setText(MimicCaption(item.Position, item.English, item.Appended));
    }
}

TElementControl* TDigitalMetersForm::controlOf(const TMimicElement* element) const {
    const auto found = controls_.find(element);
    return found == controls_.end() ? nullptr : found->second;
}

bool TDigitalMetersForm::digitalMetersOpen(const std::string& path) {
    // The refresh runs on this thread, so it never sees the lists half rebuilt.
    TScreenFileInfo read = ReadScreenFile(path, model_);
    if (read.Refused) {
        // The screen shown and its file stay as they were: the next save does not go to the refused file.
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0),
                       read.Refusal, TMessageIcon::Warning);
        return false;
    }
    for (auto& [element, control] : controls_) delete control;
    controls_.clear();
    info_ = std::move(read);
    showBackground(info_.BackgroundPicture);
    if (info_.HasPosition) {
        move(info_.Left, info_.Top);
        // A size of 0 or below cannot be a window's; the current one stays.
        resize(info_.Width > 0 ? info_.Width : width(), info_.Height > 0 ? info_.Height : height());
    }
    rebuildControls();
    if (property_) property_->refresh();  // the elements shown before are gone
    holdScreenFile(path);
    modified_ = false;
    setWindowTitle(toQString(info_.Title, CurrentLang));
    update();
    return true;
}

void TDigitalMetersForm::rebuildControls() {
    for (TElementSlots& list : model_.Lists)
        for (auto& element : list) {
            if (!element || !HasOwnControl(element->Bound.ElementKind) || controls_.count(element.get()))
                continue;
            auto* control = new TElementControl(*element, selection_, hooks_, this);
            control->show();
            controls_[element.get()] = control;
        }
    rangeRight_->raise();
    rangeBottom_->raise();
    for (QWidget* dock : {editorPanel_, splitter_, treePanel_}) dock->raise();
    surface_->rebuild();
}

void TDigitalMetersForm::showBackground(const std::string& picture) {
    QPixmap pixmap;
    if (!picture.empty() && std::filesystem::is_regular_file(picture))
        pixmap.load(QString::fromLocal8Bit(picture.c_str()));
    surface_->setBackground(pixmap);
}

TScreenWindowState TDigitalMetersForm::windowState() const {
    TScreenWindowState state;
    state.tgtIP = info_.tgtIP;
    state.tgtPort = info_.tgtPort;
    state.Top = y();
    state.Left = x();
    state.Height = height();
    state.Width = width();
    return state;
}

bool TDigitalMetersForm::digitalMetersSave(bool ask) {
    std::error_code error;
    std::string path = screenFileName_;
    if (ask || path.empty() || !std::filesystem::is_regular_file(path, error)) {
        const auto [chosen, filter] = saveDialog_(MimicCaption(179, "Digital meters config save as"));
        if (chosen.empty()) return false;
        path = ScreenSavePath(chosen, filter);
    }
    std::string failure;
    if (!WriteScreenFile(path, model_, windowState(), failure, this)) {
        ShowMessageBox(reinterpret_cast<TOwnerWindow>(this), MessageBoxText(LangSection::Message, 0), failure,
                       TMessageIcon::Error);
        return false;
    }
    // The title names the file only once the screen is in it.
    if (path != screenFileName_) setWindowTitle(ScreenFileTitle(path));
    holdScreenFile(path);
    modified_ = false;
    return true;
}

void TDigitalMetersForm::holdScreenFile(const std::string& path) {
    screenFileName_ = path;
    SetHeldFile(this, THeldKind::ScreenFile, path);
}

void TDigitalMetersForm::saveAs() {
    if (!digitalMetersSave(true)) return;
    showBackground(BackgroundPicturePath(screenFileName_));
}

void TDigitalMetersForm::digitalMetersRefresh() {
    ++refreshCount_;
    std::vector<TMimicElement*> changed;
    // The refresh finds its values by the table of its round, in the image laid out by that table.
    const TConfigurationRound configuration;
    HmiFrameImage.read(*configuration, [&](const uint8_t* bytes, size_t size) {
        changed = RefreshScreen(model_, bytes, size);
    });
    for (TMimicElement* element : changed)
        if (TElementControl* control = controlOf(element)) control->update();
    surface_->elementsChanged(changed);
}

void TDigitalMetersForm::removeAllDigitalMeters() {
    if (HoldsElements(model_)) markEdited();
    for (auto& [element, control] : controls_) delete control;
    controls_.clear();
    model_.removeAll();
    surface_->rebuild();
    if (property_) property_->refresh();
}

void TDigitalMetersForm::newConfig() {
    if (!mayDropEdits()) return;
    removeAllDigitalMeters();
    modified_ = false;
    holdScreenFile(UntitledScreenName(screenFileName_, ExeDir));
    setWindowTitle(ScreenFileTitle(screenFileName_));
}

void TDigitalMetersForm::moveElements(int dx, int dy) {
    MoveElements(model_, dx, dy);
    if (HoldsElements(model_)) markEdited();
    for (auto& [element, control] : controls_) control->syncGeometry();
    surface_->rebuild();
    selectedElementChanged();  // the selected element moved with the others
}

void TDigitalMetersForm::toggleMobileScreenRange() {
    const bool show = !rangeRight_->isVisibleTo(this);
    rangeRight_->setVisible(show);
    rangeBottom_->setVisible(show);
    rangeAction_->setChecked(show);
}

void TDigitalMetersForm::createVarTree() {
    if (varTree_) return;
    varTree_ = new TFrmVarTree(*this, treePanel_);
    varTree_->SavedTreeWidth = kVarTreeDesignWidth;
    treePanel_->layout()->addWidget(varTree_);
}

void TDigitalMetersForm::toggleSignalTree() {
    createVarTree();
    if (treePanel_->isVisible()) {
        hideSignalTree();
    } else {
        treePanelWidth_ = varTree_->SavedTreeWidth;
        splitterWidth_ = kSplitterWidth;
        treePanel_->show();
        splitter_->show();
        layoutDocks();
    }
    treeAction_->setChecked(treePanel_->isVisible());
}

void TDigitalMetersForm::hideSignalTree() {
    if (!varTree_) return;
    if (treePanel_->isVisible()) varTree_->SavedTreeWidth = treePanelWidth_;
    treePanelWidth_ = splitterWidth_ = 0;
    treePanel_->hide();
    splitter_->hide();
    treeAction_->setChecked(false);
    layoutDocks();
}

void TDigitalMetersForm::showPropertyEditor() {
    if (!property_) {
        property_ = new TfrmProperty(*this, editorPanel_);
        editorPanel_->layout()->addWidget(property_);
        property_->closeRequested = [this] { closePropertyEditor(); };
    } else if (editorPanel_->isVisible()) {
        return;
    }
    if (!IsSelectableKind(selection_.Kind)) return;
    editorPanelWidth_ = property_->SavedEditorWidth;
    property_->refresh();
    editorPanel_->show();
    layoutDocks();
}

void TDigitalMetersForm::closePropertyEditor() {
    property_->SavedEditorWidth = editorPanelWidth_;
    editorPanelWidth_ = 0;
    editorPanel_->hide();
    layoutDocks();
    update();
}

void TDigitalMetersForm::layoutDocks() {
    const int right = width();
    treePanel_->setGeometry(right - treePanelWidth_, 0, treePanelWidth_, height());
    splitter_->setGeometry(right - treePanelWidth_ - splitterWidth_, 0, splitterWidth_, height());
    editorPanel_->setGeometry(right - treePanelWidth_ - splitterWidth_ - editorPanelWidth_, 0,
                              editorPanelWidth_, height());
}

void TDigitalMetersForm::setHeightAndWidth() {
    if (!sizeDialog_) sizeDialog_ = new TfrmHeghtWidth(this);
    const QSize before = size();
    // The next save writes the screen's size: a new one is an edit.
    if (sizeDialog_->showFor(before) == QDialog::Accepted && size() != before) markEdited();
}

void TDigitalMetersForm::elementEdited(TMimicElement& element) {
    markEdited();
    if (TElementControl* control = controlOf(&element)) {
        control->syncGeometry();
        control->update();
    }
    surface_->rebuild();  // fonts and sizes may have changed: the surface takes every element again
}

void TDigitalMetersForm::elementsChanged() {
    markEdited();
    rebuildControls();
    if (property_) property_->refresh();  // the selected element may be the one removed
}

void TDigitalMetersForm::selectedElementChanged() {
    if (property_) property_->refresh();
}

void TDigitalMetersForm::elementRemoving(TMimicElement& element) {
    markEdited();
    const auto found = controls_.find(&element);
    if (found == controls_.end()) return;
    delete found->second;
    controls_.erase(found);
}

bool TDigitalMetersForm::mayDropEdits() {
    if (property_) property_->takeTypedValue();  // a value typed and not entered is an edit to ask about
    if (!modified_) return true;
    const auto label = [](int key) { return LangText(LangSection::Label, key); };
    const TQuestion question{fromQString(windowTitle(), CurrentLang, UiCharset), label(1255), label(1256),
                             label(1257), label(1258)};
    switch (AskQuestion(reinterpret_cast<TOwnerWindow>(this), question)) {
        case TAnswer::Yes:
            return digitalMetersSave(false);
        case TAnswer::No:  // discarded: the screen is its file's again
            revertToFile();
            return true;
        default:
            return false;
    }
}

void TDigitalMetersForm::revertToFile() {
    std::error_code error;
    if (!screenFileName_.empty() && std::filesystem::is_regular_file(screenFileName_, error) &&
        digitalMetersOpen(screenFileName_))
        return;
    removeAllDigitalMeters();
    modified_ = false;
}

void TDigitalMetersForm::openWithDialog() {
    if (!mayDropEdits()) return;  // asked before the file dialog
    QFileDialog dialog(this, MimicCaption(177, "Open digital meters config"));
    const std::string& lastFolder = ClientSettings.MimicDialogFolder;
    if (!lastFolder.empty()) dialog.setDirectory(QString::fromLocal8Bit(lastFolder.c_str()));
    // The screen's own file where it has one; an untitled screen proposes no name of an open dialog.
    std::error_code missing;
    if (std::filesystem::is_regular_file(screenFileName_, missing))
        dialog.selectFile(QString::fromLocal8Bit(screenFileName_.c_str()));
    dialog.setNameFilters({FileKindFilter({"dmc", "dmw"}), LabelText(948) + " (*.dmc)", LabelText(949) + " (*.dmw)"});
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = dialog.selectedFiles().front().toLocal8Bit().toStdString();
    ClientSettings.MimicDialogFolder = std::filesystem::path(path).parent_path().string();
    digitalMetersOpen(path);
}

void TDigitalMetersForm::startDigitalMetersThread() {
    readers_.start([this] { queueRefresh(); });
}

void TDigitalMetersForm::queueRefresh() {
    // One refresh waits in the queue at most; a slow GUI skips cycles instead of piling them up.
    if (refreshQueued_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            digitalMetersRefresh();
        },
        Qt::QueuedConnection);
}

void TDigitalMetersForm::activate() {
    if (!defaultScreenTried_) {
        defaultScreenTried_ = true;
        const std::string found = FindDefaultScreen(candidates_);
        if (!found.empty()) digitalMetersOpen(found);
    }
    startDigitalMetersThread();
}

void TDigitalMetersForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont shown = font();
    shown.setPointSize(ClientSettings.UiCharset == 1 ? 9 : 10);
    setFont(shown);
    // The language may have changed since the last showing, and the acquisition configuration with it.
    applyCaptions();
    FinishConnectionEdit();
    // The editor's tree is made at the first showing and hidden at every showing.
    createVarTree();
    hideSignalTree();
    activate();
}

void TDigitalMetersForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // An activation that arrives while the window closes (it is hidden by then) must not start the readers
    // again: they would run on behind a closed screen.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible() && !closing_) activate();
}

void TDigitalMetersForm::closeEvent(QCloseEvent* event) {
    if (!mayDropEdits()) {
        event->ignore();
        return;
    }
    readers_.requestStop();
    if (readers_.running()) {
        event->ignore();  // the timer closes the window once both readers have ended
        return;
    }
    readers_.join();
    readers_.closeRequested() = false;
    closing_ = true;  // the dialog's own close ends in reject(), which must hide now
    QDialog::closeEvent(event);
    closing_ = false;
}

void TDigitalMetersForm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) popup_->popup(event->globalPosition().toPoint());
}

void TDigitalMetersForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    surface_->setGeometry(rect());
    layoutDocks();
}

void TDigitalMetersForm::reject() {
    if (closing_)
        QDialog::reject();
    else
        close();
}

void TDigitalMetersForm::handleMessage(const TWindowMessage& message) {
    if (message.kind != TWindowMessage::Registered) return;
    if (message.name == kHmiDataMessage)
        HandleHmiDataMessage(HmiFrameImage, HmiSources, message.lParam & 0xFFFF);
    else if (message.name == kRealtimeDataMessageName) {
        HmiSources.NewestRingIndex = static_cast<int32_t>(message.wParam);
        HandleRealtimeDataMessage(HmiFrameImage, HmiSources, message.wParam);
    }
}

}  // namespace qor
