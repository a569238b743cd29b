/*
 * Records damage to a data file once, using a marker on disk as the memory that outlives a program
 * run. Both wrappers build their text and hand it to MarkDataFileDamaged, which defers itself
 * under a capture, stops at an existing marker, and otherwise logs before it writes the marker.
 */
#include "datasources/DamagedFile.h"

#include <sys/stat.h>

#include "datasources/LoadEffects.h"
#include "model/LogWriter.h"
#include "platform/FileWriter.h"
#include "platform/SystemReason.h"

namespace qor {

std::string DamageMarkerName(const std::string& dataFileName) {
    return dataFileName + ".bad";
}

bool IsDataFileMarkedDamaged(const std::string& dataFileName) {
    struct stat info {};
    return ::stat(DamageMarkerName(dataFileName).c_str(), &info) == 0;
}

bool MarkDataFileDamaged(const std::string& dataFileName, const std::string& tag, int32_t code,
                         const std::string& text) {
    if (LoadEffectsCaptured()) {
        // The arguments are captured by value, because the caller's strings may be gone when this
        // runs later. The marker is looked up again at that time, so the true returned here says
        // nothing about it.
        MakeOrDeferLoadEffect([=] { MarkDataFileDamaged(dataFileName, tag, code, text); });
        return true;
    }
    if (IsDataFileMarkedDamaged(dataFileName)) return false;
    WriteLogLine(true, tag, code, text);
    WriteWholeFile(DamageMarkerName(dataFileName), {});  // an empty file beside the data file
    return true;
}

bool MarkDataFileBad(const std::string& dataFileName, int32_t connectionNumber, int16_t channelNumber) {
    return MarkDataFileDamaged(dataFileName, "sRead", 1010,
                               "\"" + ShownFileName(dataFileName) + "\", " + std::to_string(connectionNumber) + ":" +
                                   std::to_string(channelNumber) + "!");
}

bool MarkDataFileBadBlock(const std::string& dataFileName, int32_t number, const std::string& text) {
    return MarkDataFileDamaged(dataFileName, "sReadiba", 1000,
                               "\"" + ShownFileName(dataFileName) + "\", " + std::to_string(number) + ":" + text + "!");
}

}  // namespace qor
