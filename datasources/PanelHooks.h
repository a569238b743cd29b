#pragma once
// What the data layer asks of the curve panel: the operations that loading, the online cycle, the command
// endpoints and the report jobs call on it. The panel keeps its own state (the selected area among it) and
// installs its implementation at start-up; until then every call does nothing (a check gives false), so
// that the data layer works and tests without a panel.
#include <cstdint>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

class CurvePanelHooks {
public:
    virtual ~CurvePanelHooks() = default;

    // The single full redraw of the panel: layout, every area, statistics, captions, composition.
    virtual void allRefresh() {}
    // Prepares the panel for online monitoring (waits for the data to be idle, closes the opened files,
    // clears the buffers' ranges and counts, reads the server clock, loads the server's configuration).
    virtual void startOnline() {}
    // Places the online view window and draws the time-stamped areas (only while monitoring runs).
    virtual void refreshOnline() {}
    // Statistics of every curve between the cursors x1 and x2.
    virtual void cursorStatistics() {}
    // One statistics row per curve into the statistics grid.
    virtual void fillStatGrid() {}
    // The legend block of one area 1..32.
    virtual void drawAreaCaption(int /*area*/) {}
    // Composes the area bitmaps, strips, overlays and cursor lines and shows them.
    virtual void composeView(bool /*flag*/) {}
    // Writes the time-base text into the panel's caption controls.
    virtual void showTimeBase() {}
    // Clears the drag-tip window's list and the remembered signal-tree nodes.
    virtual void clearDragTip() {}
    // The derived curves of one area 1..32 for its graph-mode flags (holds TransformBusy while it runs).
    virtual void computeAreaTransforms(int /*area*/) {}
    // True only when the file begins with the current analysis-template signature; reports otherwise.
    virtual bool checkAnalysisFileVersion(const std::string& /*fileName*/, TOwnerWindow /*owner*/,
                                          const std::string& /*callerTag*/) {
        return false;
    }
    // Applies a current-version analysis template to the curve model and the view settings.
    virtual void loadAnalysisFile(const std::string& /*fileName*/, TOwnerWindow /*owner*/,
                                  const std::string& /*callerTag*/) {}
    // The hourglass while curves are loaded (true) and the default cursor again (false).
    virtual void setWaitCursor(bool /*waiting*/) {}
    // The panel's selected area becomes area 1..32 (AddCurveToArea selects the area of the new curve).
    virtual void selectArea(int /*area*/) {}
};

// The hooks in use; nullptr (the start value) selects the do-nothing hooks.
void SetCurvePanelHooks(CurvePanelHooks* hooks);
CurvePanelHooks& CurvePanelHooksInUse();

}  // namespace qor
