#include "datasources/DamagedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include "model/LogWriter.h"

namespace qor {

namespace {

thread_local TDamageMarkList* CapturedMarks = nullptr;

}  // namespace

TDamageMarkCapture::TDamageMarkCapture(TDamageMarkList& marks) : previous_(CapturedMarks) {
    CapturedMarks = &marks;
}

TDamageMarkCapture::~TDamageMarkCapture() {
    CapturedMarks = previous_;
}

void ApplyDamageMarks(const TDamageMarkList& marks) {
    for (const TDamageMark& mark : marks)
        MarkDataFileDamaged(mark.DataFileName, mark.Tag, mark.Code, mark.Text);
}

std::string DamageMarkerName(const std::string& dataFileName) {
    return dataFileName + ".bad";
}

bool IsDataFileMarkedDamaged(const std::string& dataFileName) {
    struct stat info {};
    return ::stat(DamageMarkerName(dataFileName).c_str(), &info) == 0;
}

bool MarkDataFileDamaged(const std::string& dataFileName, const std::string& tag, int32_t code,
                         const std::string& text) {
    if (CapturedMarks != nullptr) {
        CapturedMarks->push_back({dataFileName, tag, code, text});
        return true;
    }
    if (IsDataFileMarkedDamaged(dataFileName)) return false;
    WriteLogLine(true, tag, code, text);
    const int marker = ::open(DamageMarkerName(dataFileName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) ::close(marker);
    return true;
}

bool MarkDataFileBad(const std::string& dataFileName, int32_t connectionNumber, int16_t channelNumber) {
    return MarkDataFileDamaged(dataFileName, "sRead", 1010,
                               "\"" + dataFileName + "\", " + std::to_string(connectionNumber) + ":" +
                                   std::to_string(channelNumber) + "!");
}

bool MarkDataFileBadBlock(const std::string& dataFileName, int32_t number, const std::string& text) {
    return MarkDataFileDamaged(dataFileName, "sReadiba", 1000,
                               "\"" + dataFileName + "\", " + std::to_string(number) + ":" + text + "!");
}

}  // namespace qor
