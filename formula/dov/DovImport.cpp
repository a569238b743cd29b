#include "formula/dov/DovImport.h"

#include <utility>

#include "formula/LogicalsIni.h"
#include "formula/dov/DovConfig.h"
#include "formula/dov/DovConfigCheck.h"
#include "formula/dov/DovLogicals.h"
#include "formula/dov/DovWork.h"
#include "model/ConfigurationSnapshot.h"

namespace qor {

std::string DovImportFolder;

void ImportDovConfig(const std::string& fileName, LogMemo* memo) {
    LoadLogicalsIni();
    QDRiniRead(fileName);
    TDovWork work{WorkingConfiguration, LogicalSignals, LogicalSignalCount, memo};
    CreateDovJudgeLogicals(work);
    BuildLogicalsConnection(work);
    CreateDovPassLogicals(work);
    DOVConfigCheck(work, DovConfigFileName);
    LogicalSignals = std::move(work.Logicals);
    LogicalSignalCount = work.LogicalCount;
    WorkingConfiguration = std::move(work.Configuration);
    PublishWorkingConfiguration();
}

}  // namespace qor
