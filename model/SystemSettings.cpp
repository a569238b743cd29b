/*
 * Holds the storage of the system settings and puts them all back to their start values on
 * request.
 */
#include "model/SystemSettings.h"

namespace qor {

std::string DataDir;
std::string DataFilePrefix;
std::string DataFileSuffix;
int32_t DataFileDurationMs = 600000;

std::recursive_mutex SystemSettingsMutex;

int32_t TriggerConnection = 0;
int16_t TriggerConnectionIndex = 0;
int16_t TriggerChannel = 0;
int16_t TriggerMode = 0;
float TriggerValue = 0;
int32_t Trigger2Connection = 0;
int16_t Trigger2ConnectionIndex = 0;
int16_t Trigger2Channel = 0;
int16_t Trigger2Mode = 0;
float Trigger2Value = 0;
TTriggerAsRead TriggerAsRead;
TTriggerAsRead Trigger2AsRead;

TQDR_JudgeCoilId DOV_Reverse;
std::array<TQDR_JudgeCoilId, 4> DOV_Begin;
std::array<TQDR_JudgeCoilId, 4> DOV_End;
TQDR_fn DOVFilename;
std::array<TQDR_Area, 32> DOV_Area;

TSystemIniSettings SystemIni;

void ResetSystemSettings() {
    {
        // Only the prefix and suffix are cleared under the lock, which is released before the
        // other settings are reset.
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        DataFilePrefix.clear();
        DataFileSuffix.clear();
    }
    DataDir.clear();
    // Ten minutes, the same number as in the definition above; the two must be changed together.
    DataFileDurationMs = 600000;
    TriggerConnection = 0;
    TriggerConnectionIndex = 0;
    TriggerChannel = 0;
    TriggerMode = 0;
    TriggerValue = 0;
    Trigger2Connection = 0;
    Trigger2ConnectionIndex = 0;
    Trigger2Channel = 0;
    Trigger2Mode = 0;
    Trigger2Value = 0;
    TriggerAsRead = {};
    Trigger2AsRead = {};
    DOV_Reverse = {};
    DOV_Begin = {};
    DOV_End = {};
    DOVFilename = {};
    DOV_Area = {};
    // A fresh object brings back the defaults of the struct members, including those that are not
    // zero, such as 90 for Days.
    SystemIni = {};
}

}  // namespace qor
