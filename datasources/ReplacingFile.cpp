#include "datasources/ReplacingFile.h"

#include "model/FileWriteText.h"
#include "platform/SystemReason.h"

namespace qor {

std::string TReplacingFile::error() const {
    const TWriteOutcome& outcome = writer_.outcome();
    if (outcome.ok()) return {};
    return outcome.Step == TWriteStep::HeldOpen ? FileWriteMessage(outcome) : SystemReason(outcome.Error);
}

}  // namespace qor
