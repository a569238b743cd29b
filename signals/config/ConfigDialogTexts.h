#pragma once
// The texts of the configuration dialogs, taken from the text table in the chosen language.
#include <string>

#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qor {

std::string ConfigDialogText(LangSection section, int key);

// Keys of the texts this program adds to the Label section for the configuration dialogs.
enum TConfigTextKey : int {
    kTextS7Db = 838,
    kTextOpcServer = 839,
    kTextCanBeginningId = 840,
    kTextExchangeId = 841,
    kTextPublisherVariableId = 842,
    kTextProfinetDeviceNumber = 843,
    kTextPlcNoBlockNo = 844,
    kTextAmsNetId = 845,
    kTextUpdateTime = 846,
    kTextCanIdAmount = 847,
    kTextCanDeviceIndex = 848,
    kTextCanChannel = 849,
    kTextMinimumSamplingInterval = 850,
    kTextCanWorkMode = 851,
    kTextPciBaseAddress = 852,
    kTextPciBlockLength = 853,
    kTextRegisterBytes = 854,
    kTextTcnetCardNumber = 855,
    kTextTcnetBlockLength = 856,
    kTextProductName = 857,
    kTextPlcVariableBit = 858,
    kTextGroupName = 859,
    kTextGroupFlag = 860,
    kTextPlatformId = 861,
    kTextTrendSeconds = 862,
    kTextReverse = 863,
    kTextSyn = 864,
    kTextVendorId = 865,
    kTextProductId = 866,
    kTextNamespace = 867,
};

}  // namespace qor
