/*
 * Reads analysis templates from disk into the curve model and writes the model back as a template.
 * A load gathers the whole file in memory, accepts it by its size, parses it and only then changes
 * the model, so a refusal leaves the arrangement as it was. The load does not compare the
 * signature: callers run the version check first. AnalysisFileName is the shared state: applying a
 * file sets it, closing clears it, and a save without a name has to ask for one.
 */
#include "curves/templates/AnalysisFile.h"

#include <QFile>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "curves/PanelCommandHooks.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "model/SystemInformationKey.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

std::string AnalysisFileName;

namespace {

constexpr const char* kLogTag = "AnalysisFile";
constexpr int kNotAnAnalysisFileKey = 22;    // Message 22 " is not a QOR analysis file!"
constexpr int kAnalysisFileMissingKey = 29;  // Message 29 "The analysis file is not existing!"

// Signatures of other versions, in the order they are compared, with the text that names the version.
struct TOtherVersion {
    const char* Signature;
    int MessageKey;  // "Please use QORClient.exe V.. to open this analysis file!"
};
// An entry matches only when it equals the whole text taken from the file, which has at most
// kAnalysisSignatureBytes characters; a longer entry here could not match.
constexpr TOtherVersion kOtherVersions[] = {
    {"kDd6wgruv3e5dfgpw8C!", 38}, {"kDd6wgruv3e5df9bw8C!", 39}, {"kDd6wgruv3e#$^9bw8C!", 40},
    {"kDd6wgru^&*#dcsdw8C!", 41}, {"kDd663dfgfgfgggbw8C!", 42}, {"kDd6wg(*M%>NMksdw8C!", 43},
    {"kDdikcdfgfgfgsdJH%@#", 44}, {"fmfrtk45turekriomtrt", 46}, {"fdmgijgtgtgju45tjwrr", 47},
};

const std::string& messageText(int key) {
    return MessageBoxText(LangSection::Message, key);
}

void refuse(TOwnerWindow owner, const std::string& fileName, const std::string& text) {
    ShowMessageBox(owner, messageText(kSystemInformationKey), ShownFileName(fileName) + "\n\n" + text,
                   TMessageIcon::Information);
}

// The whole file when it has a template's size and could be read whole; the reason otherwise.
std::optional<std::vector<uint8_t>> readTemplateBytes(const std::string& fileName, std::string& reason) {
    std::string read;
    int error = 0;
    const TReadOpeningStatus status = ReadWholeFile(fileName, read, error);
    if (status == TReadOpeningStatus::Missing) {
        reason = messageText(kAnalysisFileMissingKey);
        return std::nullopt;
    }
    if (status != TReadOpeningStatus::Opened) {
        reason = ReadOpeningMessage(status, error, fileName);
        return std::nullopt;
    }
    // The size alone picks the layout, so one byte too many or too few refuses the file: 844976
    // bytes is a known size, 844975 is not.
    if (!TemplateLayoutOfSize(read.size())) {
        reason = messageText(kNotAnAnalysisFileKey) + "\n(" + std::to_string(read.size()) +
                 " bytes: no analysis template has this size.)";
        return std::nullopt;
    }
    return std::vector<uint8_t>(read.begin(), read.end());
}

}  // namespace

std::string AnalysisFileVersionMessage(std::span<const uint8_t> firstBytes) {
    // One byte longer than the signature and zero-filled, so the text is terminated even when all
    // signature bytes are in use; fewer input bytes just give a shorter text.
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
    // Zero-filled before the read: a file of 5 bytes gives a text of at most 5 characters, shorter
    // than any signature in the table.
    std::array<uint8_t, kAnalysisSignatureBytes> first{};
    const TReadOpening file = OpenForReading(fileName);
    if (!file.opened()) {
        ShowMessageBox(owner, messageText(kSystemInformationKey), ReadOpeningMessage(file, fileName),
                       TMessageIcon::Information);
        return false;
    }
    int error = 0;
    ReadOpenedAt(file.Handle, 0, first.data(), first.size(), error);
    const std::string message = AnalysisFileVersionMessage(first);
    if (message.empty()) return true;
    refuse(owner, fileName, message);
    return false;
}

std::optional<TAnalysisTemplate> ReadAnalysisTemplateFile(const std::string& fileName, TOwnerWindow owner,
                                                          const std::string& callerTag) {
    // Whichever step fails, reading or parsing, puts its words here, and the log line and the box
    // share them. Only the log line carries the caller tag.
    std::string reason;
    std::optional<TAnalysisTemplate> parsed;
    if (const std::optional<std::vector<uint8_t>> bytes = readTemplateBytes(fileName, reason))
        parsed = ParseAnalysisTemplate(*bytes, &reason);
    if (!parsed) {
        WriteLogLine(true, kLogTag, 1, callerTag + ": " + ShownFileName(fileName) + " refused: " + reason);
        refuse(owner, fileName, reason);
    }
    return parsed;
}

void ApplyAnalysisTemplateFile(const std::string& fileName, const TAnalysisTemplate& parsed) {
    // The model is changed before the name, and the caption comes last; when the hook is not set,
    // only the caption is left out.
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
    // The image is complete in memory before the writer is called, and it has the current layout
    // whatever layout the open template was read from.
    const std::vector<uint8_t> image = AnalysisTemplateImage(templateFlag);
    // The template in use is the save's own file; any other file the program holds open is refused.
    const TWriteOutcome outcome = WriteWholeFile(
        fileName, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
        KindHolder(THeldKind::AnalysisTemplate));
    if (!outcome.ok()) {
        const std::string message = FileWriteMessage(outcome);
        WriteLogLine(true, kLogTag, 2, message);
        // Written only on failure; after a success the caller's text stays as it was.
        if (error != nullptr) *error = message;
    }
    return outcome.ok();
}

void CloseAnalysisFile() {
    // Only the name is dropped: the model and the window caption are left alone.
    AnalysisFileName.clear();
}

std::string AnalysisCaptionPrefixOf(const std::string& fileName) {
    return ShownFileName(fileName) + " - ";
}

}  // namespace qor
