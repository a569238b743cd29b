#include "curves/templates/AnalysisFile.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "curves/PanelCommandHooks.h"
#include "model/LogWriter.h"

namespace qor {

std::string AnalysisFileName;

namespace {

constexpr const char* kLogTag = "AnalysisFile";
constexpr int kSystemInformationKey = 0;     // Message 0 "System information"
constexpr int kNotAnAnalysisFileKey = 22;    // Message 22 " is not a QOR analysis file!"
constexpr int kAnalysisFileMissingKey = 29;  // Message 29 "The analysis file is not existing!"

// Signatures of other versions, in the order they are compared, with the text that names the version.
struct TOtherVersion {
    const char* Signature;
    int MessageKey;  // "Please use QORClient.exe V.. to open this analysis file!"
};
constexpr TOtherVersion kOtherVersions[] = {
    {"kDd6wgruv3e5dfgpw8C!", 38}, {"kDd6wgruv3e5df9bw8C!", 39}, {"kDd6wgruv3e#$^9bw8C!", 40},
    {"kDd6wgru^&*#dcsdw8C!", 41}, {"kDd663dfgfgfgggbw8C!", 42}, {"kDd6wg(*M%>NMksdw8C!", 43},
    {"kDdikcdfgfgfgsdJH%@#", 44}, {"fmfrtk45turekriomtrt", 46}, {"fdmgijgtgtgju45tjwrr", 47},
};

QString qtFileName(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

const std::string& messageText(int key) {
    return MessageBoxText(LangSection::Message, key);
}

void refuse(TOwnerWindow owner, const std::string& fileName, const std::string& text) {
    ShowMessageBox(owner, messageText(kSystemInformationKey), fileName + "\n\n" + text,
                   TMessageIcon::Information);
}

// The whole file when it has a template's size and could be read whole; the reason otherwise.
std::optional<std::vector<uint8_t>> readTemplateBytes(const std::string& fileName, std::string& reason) {
    QFile file(qtFileName(fileName));
    if (!file.exists()) {
        reason = messageText(kAnalysisFileMissingKey);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        reason = "The analysis file cannot be read: " + file.errorString().toStdString();
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (size < 0 || !TemplateLayoutOfSize(static_cast<size_t>(size))) {
        reason = messageText(kNotAnAnalysisFileKey) + "\n(" + std::to_string(size) +
                 " bytes: no analysis template has this size.)";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.read(reinterpret_cast<char*>(bytes.data()), size) != size) {
        reason = "The analysis file cannot be read whole: " + file.errorString().toStdString();
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::string AnalysisFileVersionMessage(std::span<const uint8_t> firstBytes) {
    std::array<char, kAnalysisSignatureBytes + 1> text{};
    std::memcpy(text.data(), firstBytes.data(), std::min(firstBytes.size(), kAnalysisSignatureBytes));
    const std::string signature(text.data());  // up to the first zero byte
    if (signature == kAnalysisFileSignature) return {};
    for (const TOtherVersion& version : kOtherVersions)
        if (signature == version.Signature) return messageText(version.MessageKey);
    return messageText(kNotAnAnalysisFileKey);
}

bool CheckAnalysisFileVersion(const std::string& fileName, TOwnerWindow owner,
                              const std::string& /*callerTag*/) {
    std::array<uint8_t, kAnalysisSignatureBytes> first{};
    QFile file(qtFileName(fileName));
    if (file.open(QIODevice::ReadOnly)) file.read(reinterpret_cast<char*>(first.data()), first.size());
    const std::string message = AnalysisFileVersionMessage(first);
    if (message.empty()) return true;
    refuse(owner, fileName, message);
    return false;
}

std::optional<TAnalysisTemplate> ReadAnalysisTemplateFile(const std::string& fileName, TOwnerWindow owner,
                                                          const std::string& callerTag) {
    std::string reason;
    std::optional<TAnalysisTemplate> parsed;
    if (const std::optional<std::vector<uint8_t>> bytes = readTemplateBytes(fileName, reason))
        parsed = ParseAnalysisTemplate(*bytes, &reason);
    if (!parsed) {
        WriteLogLine(true, kLogTag, 1, callerTag + ": " + fileName + " refused: " + reason);
        refuse(owner, fileName, reason);
    }
    return parsed;
}

void ApplyAnalysisTemplateFile(const std::string& fileName, const TAnalysisTemplate& parsed) {
    ApplyAnalysisTemplate(parsed);
    AnalysisFileName = fileName;
    if (PanelCommands.SetAnalysisCaptionPrefix)
        PanelCommands.SetAnalysisCaptionPrefix(AnalysisCaptionPrefixOf(fileName));
}

bool LoadAnalysisFile(const std::string& fileName, TOwnerWindow owner, const std::string& callerTag) {
    const std::optional<TAnalysisTemplate> parsed = ReadAnalysisTemplateFile(fileName, owner, callerTag);
    if (parsed) ApplyAnalysisTemplateFile(fileName, *parsed);
    return parsed.has_value();
}

bool WriteAnalysisFile(const std::string& fileName, uint8_t templateFlag, std::string* error) {
    const std::vector<uint8_t> image = AnalysisTemplateImage(templateFlag);
    QSaveFile file(qtFileName(fileName));
    const qint64 size = static_cast<qint64>(image.size());
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(reinterpret_cast<const char*>(image.data()), size) == size &&
                         file.commit();
    if (!written) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        WriteLogLine(true, kLogTag, 2, fileName + " not saved: " + reason);
        if (error != nullptr) *error = reason;
    }
    return written;
}

void CloseAnalysisFile() {
    AnalysisFileName.clear();
}

std::string AnalysisCaptionPrefixOf(const std::string& fileName) {
    return fileName + " - ";
}

}  // namespace qor
