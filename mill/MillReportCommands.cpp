/*
 * Builds the menu entries that start cylinder and strip reports, pairing each item name and
 * caption with a closure. Building the list runs nothing: the selected area is read when a command
 * is chosen, and so is a cylinder test's title, so a later change of selection or language is
 * followed. Cylinder tests either report directly or first go through a test window.
 */
#include "mill/MillReportCommands.h"

#include "curves/PanelState.h"
#include "datasources/MessageBoxHook.h"
#include "mill/cylinder/CylinderReports.h"
#include "mill/cylinder/CylinderTestWindows.h"
#include "mill/quality/StripReportDialog.h"

namespace qor {

namespace {

// The test's name in the chosen language.
std::string cylinderTestName(int key) {
    return MessageBoxText(LangSection::Label, key);
}

int16_t selectedReportArea() {
    return static_cast<int16_t>(SelectedArea);
}

}  // namespace

std::vector<TMillReportCommand> CylinderReportCommands(QWidget* mainWindow) {
    // The owner is recorded before the report starts, because its message boxes look it up in
    // ReportOwnerWindow.
    const auto simple = [mainWindow](int key) {
        return [mainWindow, key] {
            ReportOwnerWindow = reinterpret_cast<TOwnerWindow>(mainWindow);
            CylinderReport(selectedReportArea(), cylinderTestName(key));
        };
    };
    // The form function is stored uncalled, so form() runs anew each time the item is chosen.
    const auto window = [](auto form, int key) {
        return [form, key] { ShowCylinderTestWindow(form(), selectedReportArea(), cylinderTestName(key)); };
    };
    // Text keys do not follow menu order (Pressure hold 323 precedes Frictional 322), so never
    // derive a key from a position.
    return {
        {"Maxpressure1", "Max pressure", simple(318)},
        {"cleanness1", "Cleanness", simple(319)},
        {"Movebackandforth1", "Move back and forth", simple(320)},
        {"Stroke1", "Stroke", simple(321)},
        {"Pressurehold1", "Pressure hold", simple(323)},
        {"Frictional1", "Frictional", window(FormCylinderFrictional, 322)},
        {"PositionStepresponse1", "Position step response", window(FormCylinderStep, 324)},
        {"Pressurestepresponse1", "Pressure step response", window(FormCylinderStep, 325)},
        {"Positionfrequencyband1", "Position frequency band", window(FormCylinderFrequency, 326)},
        {"Pressurefrequencyband1", "Pressure frequency band", window(FormCylinderFrequency, 327)},
        {"Hysteresis1", "Hysteresis", window(FormCylinderHysteresis, 328)},
    };
}

TMillReportCommand StripQualityReportCommand(QWidget* mainWindow) {
    return {"Report1", "DOV-Print quality report",
            [mainWindow] { ShowStripReportDialog(mainWindow, selectedReportArea()); }};
}

}  // namespace qor
