/*
 * Derives the error text from the writer's outcome at each call.
 */
#include "datasources/ReplacingFile.h"

#include "model/FileWriteText.h"

namespace qor {

std::string TReplacingFile::error() const {
    return FileWriteReason(writer_.outcome());
}

}  // namespace qor
