#pragma once
// The mimic screen window: one operator screen of freely placed elements, refreshed from the live frame
// image while it shows. It is created once and kept; every showing starts the two readers again, and a
// close waits for both to end (a refused close is retried by a 100 ms timer).
#include <QDialog>
#include <QPixmap>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mimic/ElementMouse.h"
#include "mimic/HmiFrameImage.h"
#include "mimic/MimicElements.h"
#include "mimic/ScreenFileReader.h"
#include "mimic/ScreenFileWriter.h"
#include "mimic/editor/ScreenEditorHost.h"

class QMenu;
class QAction;
class QFrame;
class QTimer;

namespace qor {

class TElementControl;
class TMimicSurface;
class TFrmVarTree;
class TfrmProperty;
class TfrmHeghtWidth;
class TWindowEndpoint;
struct TWindowMessage;

// The window class under which the screen receives the server's data messages.
inline constexpr const char* kDigitalMetersWindowClass = "TDigitalMetersForm";

extern THmiSources HmiSources;

class TDigitalMetersForm : public QDialog, public TScreenEditorHost {
    Q_OBJECT
public:
    explicit TDigitalMetersForm(QWidget* parent = nullptr);
    ~TDigitalMetersForm() override;

    // Replaces the open screen by the file's (a missing file gives an empty screen); false, with a message,
    // when the file cannot be read or is no screen's text: the screen and its file name stay as they were.
    bool digitalMetersOpen(const std::string& path);
    // Reads every bound value from the frame image and repaints the controls whose look changed.
    void digitalMetersRefresh();
    void removeAllDigitalMeters();
    // Writes the screen to its file, asking for a name when ask is set or the file does not exist; false
    // when nothing was written (cancelled, or the file could not be written).
    bool digitalMetersSave(bool ask);
    // True while the screen holds edits that are in no file: every edit sets it, an open or a save clears it.
    bool modified() const { return modified_; }
    // Asked before every road that would drop the screen's unsaved edits (another screen opened, a new
    // screen, the window closed, the program ended): Save / Discard / Cancel, through the program's one
    // question road. True when the road may go on (nothing unsaved, saved, or discarded: the screen is then
    // its file's again); false when cancelled or the save failed. Nobody at the screen counts as Cancel.
    bool mayDropEdits();
    // The save dialog: the chosen path and the 1-based filter entry, or an empty path when cancelled.
    using SaveDialogFunction = std::function<std::pair<std::string, int>(const QString& title)>;
    void setSaveDialog(SaveDialogFunction dialog) { saveDialog_ = std::move(dialog); }
    // The screen's state the writer adds to the elements.
    TScreenWindowState windowState() const;
    void newConfig();
    void moveElements(int dx, int dy);
    void toggleMobileScreenRange();
    // Shows the variable tree docked on the right, or hides it keeping its width.
    void toggleSignalTree();
    // The client size dialog.
    void setHeightAndWidth();
    TFrmVarTree* varTree() const { return varTree_; }
    TfrmProperty* propertyEditor() const { return property_; }
    TfrmHeghtWidth* sizeDialog() const { return sizeDialog_; }
    // The widths of the two dock panels (0 while collapsed).
    int treePanelWidth() const { return treePanelWidth_; }
    int editorPanelWidth() const { return editorPanelWidth_; }

    // TScreenEditorHost
    TMimicScreenModel& editedModel() override { return model_; }
    TMimicSelection& editedSelection() override { return selection_; }
    QSize screenClientSize() const override { return size(); }
    void elementEdited(TMimicElement& element) override;
    void elementsChanged() override;
    void selectedElementChanged() override;
    void elementRemoving(TMimicElement& element) override;
    void showPropertyEditor() override;
    // Starts the readers that do not run (every activation).
    void startDigitalMetersThread();
    bool running() const { return readers_.running(); }
    bool closeRequested() { return readers_.closeRequested(); }

    TMimicScreenModel& model() { return model_; }
    TMimicSelection& selection() { return selection_; }
    const std::string& screenFileName() const { return screenFileName_; }
    const TScreenFileInfo& screenInfo() const { return info_; }
    TElementControl* controlOf(const TMimicElement* element) const;
    TMimicSurface* surface() const { return surface_; }
    QMenu* popupMenu() const { return popup_; }
    // Where the default screen is looked for at the first activation; set before the first showing.
    void setDefaultScreenCandidates(std::vector<std::string> candidates) {
        candidates_ = std::move(candidates);
    }
    int refreshCount() const { return refreshCount_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Esc ends the screen through the same handshake as the close box.
    void reject() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void activate();
    void buildMenu();
    void applyCaptions();
    void saveAs();
    // The file the screen is in, held as the screen being edited.
    void holdScreenFile(const std::string& path);
    void showBackground(const std::string& picture);
    void rebuildControls();
    void handleMessage(const TWindowMessage& message);
    void openWithDialog();
    void markEdited() { modified_ = true; }
    // Discarded edits: the screen goes back to its file (an empty screen when the file is none).
    void revertToFile();
    void queueRefresh();
    void createVarTree();
    void hideSignalTree();
    void closePropertyEditor();
    void layoutDocks();

    TMimicScreenModel model_;
    TMimicSelection selection_;
    TScreenFileInfo info_;
    std::map<const TMimicElement*, TElementControl*> controls_;
    THmiReaders readers_{HmiFrameImage, HmiSources};
    TWindowEndpoint* endpoint_ = nullptr;
    QTimer* closeTimer_ = nullptr;
    QMenu* popup_ = nullptr;
    QFrame* rangeRight_ = nullptr;
    QFrame* rangeBottom_ = nullptr;
    QAction* rangeAction_ = nullptr;
    TMimicSurface* surface_ = nullptr;
    TElementMouseHooks hooks_;
    TFrmVarTree* varTree_ = nullptr;
    TfrmProperty* property_ = nullptr;
    TfrmHeghtWidth* sizeDialog_ = nullptr;
    QWidget* treePanel_ = nullptr;    // the dock of the variable tree, at the right edge
    QWidget* splitter_ = nullptr;     // beside it; dragging it sizes the tree
    QWidget* editorPanel_ = nullptr;  // the dock of the property editor, left of the splitter
    int treePanelWidth_ = 0, splitterWidth_ = 0, editorPanelWidth_ = 0;
    QAction* treeAction_ = nullptr;
    std::vector<std::pair<QAction*, int>> captioned_;  // menu items and their text-table entries
    SaveDialogFunction saveDialog_;
    std::string screenFileName_;
    std::vector<std::string> candidates_;
    bool defaultScreenTried_ = false;
    bool closing_ = false;
    bool modified_ = false;
    std::atomic<bool> refreshQueued_{false};
    int refreshCount_ = 0;
};

}  // namespace qor
