#pragma once
// Installs the limit-alarm detection as the check that the time-stamped drawing hands its drawn samples
// to: the "msAlarm" folder and the live list of the alarm window.
namespace qor {

void InstallAlarmCheckHook();

}  // namespace qor
