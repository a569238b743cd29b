/*
 * Generates the simulation file under a wait cursor and passes its name to the ordinary opening of
 * data files, whose result becomes the command's result.
 */
#include "app/SimulationCommand.h"

#include "app/DataFileOpening.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/PanelHooks.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kSimulationSystemInformationKey = 0;  // Message 0 "System information"

}  // namespace

bool CreateAndOpenSimulationDataFile(TOwnerWindow owner, const TSimulationOptions& options) {
    if (CurveLoadBusy) return false;
    CurvePanelHooksInUse().setWaitCursor(true);
    const TSimulationResult written = WriteSimulationDataFile(options);
    // The cursor is put back before the result is looked at, so the message box of a failure does
    // not appear under it.
    CurvePanelHooksInUse().setWaitCursor(false);
    if (!written.Ok) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kSimulationSystemInformationKey),
                       written.ErrorText, TMessageIcon::Warning);
        return false;
    }
    return OpenDataFileList(owner, written.FileName, kOpenModeInRow);
}

}  // namespace qor
