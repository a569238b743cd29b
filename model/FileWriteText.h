#pragma once
// The words of the one writer's outcomes in the chosen language (model/lang/*.file-roads.txt).
#include <string>

#include "platform/FileWriter.h"

namespace qor {

// Why a write left its target as it was, naming the file ("" when it was written).
std::string FileWriteMessage(const TWriteOutcome& outcome);
// A file that grows by design could not be written to (told once until it can again).
std::string AppendFailedMessage(const TWriteOutcome& outcome);

}  // namespace qor
