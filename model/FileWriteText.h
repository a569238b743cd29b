#pragma once
// The words of the one writer's outcomes in the chosen language (model/lang/*.file-roads.txt).
#include <string>

#include "platform/FileWriter.h"

namespace qor {

// Why a write left its target as it was, naming the file ("" when it was written).
std::string FileWriteMessage(const TWriteOutcome& outcome);
// For a caller that words the failure around its own text: the system's reason, or the whole message where
// the target was refused for what it is (held open, a pipe or device) rather than for a failed step, or where
// its old bytes could not be put back and are in a copy.
std::string FileWriteReason(const TWriteOutcome& outcome);
// A file that grows by design could not be written to (told once until it can again).
std::string AppendFailedMessage(const TWriteOutcome& outcome);

}  // namespace qor
