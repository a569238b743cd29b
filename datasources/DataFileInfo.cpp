#include "datasources/DataFileInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "datasources/DataFileIo.h"
#include "datasources/OpenedDataFiles.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/ByteLayout.h"
#include "platform/CharBoundary.h"
#include "platform/SystemReason.h"

namespace qor {

std::vector<std::string> DataFileHeaderTexts;

namespace {

constexpr std::string_view kLogTag = "GetRawDataFileInfo";
constexpr int32_t kCodeCannotOpen = 1000;
constexpr int32_t kCodeNotADataFile = 1010;
constexpr int32_t kCodeNewerFormat = 1020;

// Texts of the reports (section and key in the text table).
constexpr int kInfoSystemInformationKey = 0;  // Message 0 "System information"
constexpr int kFileIllicitKey = 28;           // Message 28 "The data file is illicit or may be destroyed!"
constexpr int kNewerProgramLabelKey = 739;    // Label 739 "Please use QORClient.exe V9.0 to open ..."

// The tail of an unfinished file holds the repeated header within its last 8,000,000 bytes (or its
// second half, for files below twice that size).
constexpr int64_t kUnfinishedTailThreshold = 16000000;

struct TReportText {
    LangSection section;
    int key;
};

// A box with an owner window, a log line without one; the text names the file itself.
void reportNamedFailure(TOwnerWindow owner, const std::string& fileName, int32_t code,
                        const std::string& text) {
    if (owner != 0) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kInfoSystemInformationKey), text);
        return;
    }
    WriteLogLine(true, std::string(kLogTag), code, ShownFileName(fileName) + "," + text);
}

void reportFailure(TOwnerWindow owner, const std::string& fileName, int32_t code, TReportText message) {
    if (owner != 0) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, kInfoSystemInformationKey),
                       ShownFileName(fileName) + "\r\r" + MessageBoxText(message.section, message.key));
        return;
    }
    WriteLogLine(true, std::string(kLogTag), code, ShownFileName(fileName) + "," + LangText(message.section, message.key));
}

// A header whose text section cannot be where it says is reported like a file that is no data file, or as
// a file that ends early when the section would lie beyond its end. It leaves no ".bad" marker: an
// unfinished file that the server is still writing may look like this for a moment.
void reportDamagedHeader(TOwnerWindow owner, const std::string& fileName, bool endsEarly) {
    if (endsEarly)
        reportNamedFailure(owner, fileName, kCodeNotADataFile,
                           FileRoadText(kFileEndsEarlyKey, {ShownFileName(fileName)}));
    else
        reportFailure(owner, fileName, kCodeNotADataFile, {LangSection::Message, kFileIllicitKey});
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// First position >= from where key starts and that is below limit; npos when none.
size_t findBefore(std::string_view buffer, std::string_view key, size_t from, size_t limit) {
    if (from >= limit || from >= buffer.size()) return std::string_view::npos;
    const size_t found = buffer.find(key, from);
    return found < limit ? found : std::string_view::npos;
}

size_t limitBeforeEnd(const std::string& buffer, size_t margin) {
    return buffer.size() > margin ? buffer.size() - margin : 0;
}

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

template <typename T>
bool readHeaderValue(int32_t handle, int64_t offset, T& value) {
    uint8_t bytes[sizeof(T)];
    if (ReadDataFileAt(handle, offset, bytes, sizeof(T)) != sizeof(T)) return false;
    ByteReader reader(bytes, sizeof(T));
    return reader.read(value);
}

TOpenedDataFile& candidate(int16_t listPosition) {
    return CandidateDataFiles[static_cast<size_t>(listPosition)];
}

std::string& headerBuffer(int16_t listPosition) {
    if (DataFileHeaderTexts.size() <= static_cast<size_t>(listPosition))
        DataFileHeaderTexts.resize(static_cast<size_t>(listPosition) + 1);
    return DataFileHeaderTexts[static_cast<size_t>(listPosition)];
}

bool validPosition(int16_t listPosition) {
    return listPosition >= 0 && static_cast<size_t>(listPosition) < CandidateDataFiles.size();
}

// Reads count bytes from the offset into the start of the buffer, growing it (zero-filled) to hold them
// and the padding. With clear, the buffer is zeroed first; otherwise what lies behind the new bytes stays.
size_t readIntoHeaderBuffer(int32_t handle, int64_t offset, size_t count, std::string& buffer, bool clear) {
    if (clear) std::fill(buffer.begin(), buffer.end(), '\0');
    if (buffer.size() < count + kHeaderBufferPadding) buffer.resize(count + kHeaderBufferPadding, '\0');
    return ReadDataFileAt(handle, offset, buffer.data(), count);
}

// Where the text section of a text-header file begins.
uint32_t textSectionOffset(const TOpenedDataFile& file) {
    int32_t textOffset = 0;
    if (file.Format != kFormatCommon18) readHeaderValue(file.Handle, kTextOffsetField, textOffset);
    return static_cast<uint32_t>(textOffset);  // a negative offset counts as a large one
}

// Whether the file ends before the header it begins with: the fixed part of a binary header, or the place
// where a text header says its text section begins.
bool headerEndsEarly(const TOpenedDataFile& file) {
    const int64_t fileSize = DataFileSize(file.Handle);
    if (!IsTextHeaderFormat(file.Format)) return fileSize < kOldLayoutSectionOffset;
    const uint32_t offset = textSectionOffset(file);
    return fileSize < kTextOffsetField + 4 || (offset > 32 && offset > fileSize);
}

// Reads the text section of a format 18..20 file into its header buffer; false when the section cannot lie
// where the file says (an offset beyond the end, or a trailing section too large to be a header).
bool readTextSection(const TOpenedDataFile& file, std::string& buffer) {
    const uint32_t offset = textSectionOffset(file);
    const int64_t fileSize = DataFileSize(file.Handle);
    if (fileSize < 0) return false;
    if (offset <= 32) {
        const int64_t available = std::max<int64_t>(fileSize - offset, 0);
        const size_t count = static_cast<size_t>(std::min<int64_t>(available, kLeadingHeaderBytes));
        return readIntoHeaderBuffer(file.Handle, offset, count, buffer, true) == count;
    }
    if (offset > fileSize) return false;
    const uint64_t count = static_cast<uint64_t>(fileSize) - offset;
    if (count > kMaxTrailingHeaderBytes) return false;
    return readIntoHeaderBuffer(file.Handle, offset, count, buffer, true) == count;
}

// The "frames:" value of the first hit that is followed by a CR LF, with its position; false when none.
bool findFramesValue(std::string_view buffer, std::string_view& value, size_t& hit) {
    constexpr std::string_view kKey = "frames:";
    for (size_t at = buffer.find(kKey); at != std::string_view::npos; at = buffer.find(kKey, at + 1)) {
        const size_t valueStart = at + kKey.size();
        const size_t lineEnd = buffer.find("\r\n", valueStart);
        if (lineEnd == std::string_view::npos) continue;
        value = buffer.substr(valueStart, lineEnd - valueStart);
        hit = at;
        return true;
    }
    return false;
}

bool isUnfinishedMark(std::string_view value) {
    return TrimText(value) == kUnfinishedFramesValue;
}

}  // namespace

std::string_view DataFileSignature(TDataFileFormat format) {
    for (const TDataFileSignature& signature : DataFileSignatures)
        if (signature.format == format) return signature.text;
    return {};
}

bool IsTextHeaderFormat(TDataFileFormat format) {
    return format == kFormatCommon18 || format == kFormatText19 || format == kFormatText20;
}

bool HasDataFileReader(TDataFileFormat format) {
    switch (format) {
        case kFormatCommon18:
        case kFormatText19:
        case kFormatText20:
        case kFormatBinary32:
        case kFormatBinary33:
        case kFormatBinary68:
        case kFormatCompressed70:
        case kFormatBinary80:
        case kFormatCompressed86:
        case kFormatCompressed88:
            return true;
        default:
            return false;
    }
}

TDataFileFormat IdentifyDataFileFormat(std::string_view firstBytes) {
    char bytes[kSignatureLength] = {};
    std::memcpy(bytes, firstBytes.data(), std::min(firstBytes.size(), kSignatureLength));
    const std::string_view head(bytes, kSignatureLength);

    TDataFileFormat format = kFormatNone;
    if (startsWith(head, "QORCommon1")) format = kFormatCommon18;
    if (startsWith(head, "QOR1")) format = kFormatText19;
    if (startsWith(head, "QOR2")) format = kFormatText20;
    if (startsWith(head, "QOR3")) format = kFormatText30;

    // The signatures are compared as a text that ends at the first zero byte.
    const std::string_view asText(bytes, ::strnlen(bytes, kSignatureLength));
    for (const TDataFileSignature& signature : DataFileSignatures)
        if (asText == signature.text) format = signature.format;
    return format;
}

TDataFileFormat IdentifyDataFileFormat(int32_t handle) {
    if (!IsOpenDataFileHandle(handle)) return kFormatNone;
    char bytes[kSignatureLength] = {};
    const size_t got = ReadDataFileAt(handle, 0, bytes, kSignatureLength);
    return IdentifyDataFileFormat(std::string_view(bytes, got));
}

double ReadHeaderStartTime(int32_t handle) {
    double value = 0;
    return readHeaderValue(handle, kHeaderStartTimeOffset, value) ? finiteOrZero(value) : 0.0;
}

int16_t ReadHeaderConnectionCount(int32_t handle) {
    int16_t value = 0;
    return readHeaderValue(handle, kHeaderConnectionCountOffset, value) ? value : int16_t{0};
}

double ReadHeaderClock(int32_t handle) {
    double value = 0;
    return readHeaderValue(handle, kHeaderClockOffset, value) ? finiteOrZero(value) : 0.0;
}

int32_t ReadHeaderFrameCount(int32_t handle) {
    int32_t value = 0;
    return readHeaderValue(handle, kHeaderFrameCountOffset, value) ? value : 0;
}

int32_t FindHeaderFrames(int16_t listPosition) {
    if (!validPosition(listPosition)) return 0;
    TOpenedDataFile& file = candidate(listPosition);
    std::string& buffer = headerBuffer(listPosition);

    std::string_view value;
    size_t hit = 0;
    if (!findFramesValue(buffer, value, hit)) return 0;
    if (isUnfinishedMark(value)) {
        // The recorder is still writing: it repeats its header near the end of the file.
        const int64_t fileSize = DataFileSize(file.Handle);
        if (fileSize <= 0) return 0;
        const int64_t from = fileSize >= kUnfinishedTailThreshold
                                 ? fileSize - static_cast<int64_t>(kLeadingHeaderBytes)
                                 : fileSize / 2;
        const size_t count = static_cast<size_t>(std::min<int64_t>(fileSize - from, kLeadingHeaderBytes));
        if (readIntoHeaderBuffer(file.Handle, from, count, buffer, false) == 0) return 0;
        if (!findFramesValue(buffer, value, hit) || isUnfinishedMark(value)) return 0;
    }
    file.HeaderStart = static_cast<int32_t>(hit >= 100 ? hit - 100 : 0);
    return SafeStrToInt(value);
}

double FindHeaderClock(int16_t listPosition) {
    if (!validPosition(listPosition)) return 0;
    const std::string& buffer = headerBuffer(listPosition);
    constexpr std::string_view kKey = "clk:";
    const size_t from = static_cast<size_t>(std::max(candidate(listPosition).HeaderStart, 0));
    const size_t hit = findBefore(buffer, kKey, from, limitBeforeEnd(buffer, 10));
    if (hit == std::string_view::npos) return 0;
    const size_t valueStart = hit + kKey.size();
    const size_t lineEnd = buffer.find("\r\n", valueStart);
    if (lineEnd == std::string::npos) return 0;
    const double seconds = SafeStrToFloat(std::string_view(buffer).substr(valueStart, lineEnd - valueStart));
    return std::trunc((seconds + 0.000001) * 1000.0);
}

int16_t CountHeaderModules(int16_t listPosition) {
    if (!validPosition(listPosition)) return 0;
    const std::string& buffer = headerBuffer(listPosition);
    const std::string_view text(buffer);
    const size_t from = static_cast<size_t>(std::max(candidate(listPosition).HeaderStart, 0));
    size_t limit = limitBeforeEnd(buffer, 15);
    const size_t stop = findBefore(text, "QORKeyInfo:", from, limit);
    if (stop != std::string_view::npos) limit = stop;
    int32_t count = 0;
    for (size_t at = findBefore(text, "Module_name_", from, limit); at != std::string_view::npos;
         at = findBefore(text, "Module_name_", at + 1, limit))
        if (count < INT16_MAX) ++count;
    return static_cast<int16_t>(count);
}

double FindHeaderStartTime(int16_t listPosition) {
    if (!validPosition(listPosition)) return 0;
    const std::string& buffer = headerBuffer(listPosition);
    const size_t hit = findBefore(buffer, "starttime:", 0, limitBeforeEnd(buffer, 50));
    if (hit == std::string::npos) return 0;
    const std::string_view line = std::string_view(buffer).substr(hit, 33);
    // Fixed positions, 1-based within the 33 characters: dd.mm.yyyy hh:mm:ss.zzz after the key.
    const auto field = [&line](size_t first, size_t last) {
        return SafeStrToInt(line.substr(first - 1, last - first + 1));
    };
    double value = 0;
    if (!TryEncodeDateTime(field(17, 20), field(14, 15), field(11, 12), field(22, 23), field(25, 26),
                           field(28, 29), field(31, 33), value))
        return 0;
    return value;
}

namespace {

// A failed file voids the whole list; its own entry is closed as well, also when no list is being opened.
void voidCandidateList(TOpenedDataFile& file) {
    CloseCandidateDataFiles();
    CloseDataFileHandle(file.Handle);
    file.Handle = 0;
}

}  // namespace

void GetRawDataFileInfo(TOwnerWindow owner, const std::string& fileName, int16_t listPosition) {
    if (listPosition < 0) return;
    if (CandidateDataFiles.size() <= static_cast<size_t>(listPosition))
        CandidateDataFiles.resize(static_cast<size_t>(listPosition) + 1);
    TOpenedDataFile& file = candidate(listPosition);
    CloseDataFileHandle(file.Handle);
    // Every fact of the entry comes from this file: nothing of an earlier opening stays behind.
    CopyDataFileIdentity(TOpenedDataFile{}, file);

    TReadOpening refusal;
    file.Handle = OpenDataFileForReading(fileName, &refusal);
    if (!IsOpenDataFileHandle(file.Handle)) {
        file.Handle = 0;
        reportNamedFailure(owner, fileName, kCodeCannotOpen, ReadOpeningMessage(refusal, fileName));
        voidCandidateList(file);
        return;
    }
    file.FileName = CutAtCharBoundary(fileName, kMaxDataFileNameLength);
    file.Format = IdentifyDataFileFormat(file.Handle);
    file.ListIndex = listPosition;

    if (file.Format == kFormatNone) {
        reportNamedFailure(owner, fileName, kCodeNotADataFile,
                           DataFileSize(file.Handle) == 0
                               ? ReadOpeningMessage(TReadOpeningStatus::Empty, 0, fileName)
                               : NotOfKindMessage(fileName, kKindDataFileKey));
        voidCandidateList(file);
        return;
    }
    if (headerEndsEarly(file)) {
        reportDamagedHeader(owner, fileName, true);
        voidCandidateList(file);
        return;
    }
    if (file.Format >= kFormatNewer90) {
        reportFailure(owner, fileName, kCodeNewerFormat, {LangSection::Label, kNewerProgramLabelKey});
        voidCandidateList(file);
        return;
    }
    if (IsTextHeaderFormat(file.Format)) {
        if (!readTextSection(file, headerBuffer(listPosition))) {
            reportDamagedHeader(owner, fileName, false);
            voidCandidateList(file);
            return;
        }
        // In this order: the frame search sets where the clock and the modules are searched from, and
        // may replace the buffer with the tail of an unfinished file.
        file.FrameCount = FindHeaderFrames(listPosition);
        file.Clock = FindHeaderClock(listPosition);
        file.FileConnectionCount = CountHeaderModules(listPosition);
        file.StartTime = FindHeaderStartTime(listPosition);
        return;
    }
    file.FrameCount = ReadHeaderFrameCount(file.Handle);
    file.Clock = ReadHeaderClock(file.Handle);
    file.FileConnectionCount = ReadHeaderConnectionCount(file.Handle);
    file.StartTime = ReadHeaderStartTime(file.Handle);
}

std::string ExtractFileNumber(std::string_view path) {
    const std::string name = GetFileNamePart(path);
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    if (digits == name.size()) return {};
    return name.substr(0, digits);
}

}  // namespace qor
