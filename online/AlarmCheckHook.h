#pragma once
// Installs the limit-alarm detection as the check that the time-stamped drawing calls for every drawn
// sample: the "msAlarm" folder and the live list of the alarm window.
namespace qor {

void InstallAlarmCheckHook();

}  // namespace qor
