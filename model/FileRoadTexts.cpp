/*
 * Turns the outcomes of opening, writing and profile handling into a text for the user, looked up
 * by key in the label table and filled by FileRoadText. The message functions pick the key from a
 * status or step and take the system's reason from SystemReason, whose hooks
 * InstallSystemReasonTexts sets to the two Reason functions here. The profile messages reuse those
 * of openings and writes. A successful opening or write, or a profile without a refusal, gives an
 * empty text.
 */
#include "model/FileRoadTexts.h"

#include <cerrno>

#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

// Points at the caller's setting instead of copying it, so a later change of the character set
// takes effect; the byte must outlive the hooks. Null means DefaultCharset.
const uint8_t* ShownCharset = nullptr;

struct TReasonKey {
    int Error;
    TFileRoadTextKey Key;
};

// Several codes may share a key: EACCES and EPERM read the same to the user, as do ENOSPC and
// EDQUOT.
constexpr TReasonKey kReasonKeys[] = {
    {ENOENT, kReasonNoSuchFileKey},        {EACCES, kReasonPermissionKey}, {EPERM, kReasonPermissionKey},
    {EISDIR, kReasonIsFolderKey},          {ENOSPC, kReasonDiskFullKey},   {EDQUOT, kReasonDiskFullKey},
    {EROFS, kReasonReadOnlyKey},           {EIO, kReasonInputOutputKey},   {ENOTDIR, kReasonNotFolderKey},
    {ENAMETOOLONG, kReasonNameTooLongKey},
};

// An error outside the table gives an empty text.
std::string ReasonTableText(int error) {
    for (const TReasonKey& reason : kReasonKeys)
        if (reason.Error == error) return LangText(LangSection::Label, reason.Key);
    return {};
}

std::string ReasonShownText(const QString& text) {
    return fromQString(text, CurrentLang, ShownCharset != nullptr ? *ShownCharset : DefaultCharset);
}

}  // namespace

std::string FileRoadText(TFileRoadTextKey key, std::initializer_list<std::string> args) {
    return FillTextArgs(LangText(LangSection::Label, key), args);
}

std::string ReadOpeningMessage(TReadOpeningStatus status, int error, const std::string& fileName) {
    // There is no default label, so a compiler that warns about unhandled enum values can report a
    // new status; the return at the end takes a value outside the enum.
    switch (status) {
        case TReadOpeningStatus::Opened:
            return {};
        case TReadOpeningStatus::Missing:
            return FileRoadText(kFileMissingKey, {ShownFileName(fileName)});
        case TReadOpeningStatus::Folder:
            return FileRoadText(kFileIsFolderKey, {ShownFileName(fileName)});
        case TReadOpeningStatus::Empty:
            return FileRoadText(kFileEmptyKey, {ShownFileName(fileName)});
        case TReadOpeningStatus::NotAFile:
            return FileRoadText(kNotAFileKey, {ShownFileName(fileName)});
        case TReadOpeningStatus::Unreadable:
            // The error code is used for this status alone; the others explain themselves.
            return FileRoadText(kFileUnreadableKey, {ShownFileName(fileName), SystemReason(error)});
    }
    return {};
}

std::string NotOfKindMessage(const std::string& fileName, TFileRoadTextKey expected) {
    return FileRoadText(kFileNotOfKindKey, {ShownFileName(fileName), LangText(LangSection::Label, expected)});
}

std::string FileWriteMessage(const TWriteOutcome& outcome) {
    // Indexed by the numeric value of outcome.Held, so the order must follow that enum, and a new
    // kind of held file needs its key here.
    static constexpr TFileRoadTextKey kHeldKeys[] = {kHeldDataFileKey, kHeldTemplateKey, kHeldConfigurationKey,
                                                     kHeldLogicalsKey, kHeldScreenFileKey,
                                                     kHeldReportTemplateKey};
    if (outcome.ok()) return {};
    const std::string shown = ShownFileName(outcome.FileName);
    // A pipe or device is told as the openings tell it, and that nothing went into it.
    if (outcome.Step == TWriteStep::NotAFile)
        return FileRoadText(kNothingWrittenToItKey, {FileRoadText(kNotAFileKey, {shown})});
    // Written over in place and not put back: the old bytes are only in the copy named.
    if (!outcome.KeptCopy.empty())
        return FileRoadText(kOldBytesKeptKey,
                            {shown, SystemReason(outcome.Error), ShownFileName(outcome.KeptCopy)});
    const std::string reason = outcome.Step == TWriteStep::HeldOpen
                                   ? LangText(LangSection::Label, kHeldKeys[static_cast<size_t>(outcome.Held)])
                                   : SystemReason(outcome.Error);
    // HeldOpen wins over NewFile: a held file is told by its kind, whatever NewFile says.
    const TFileRoadTextKey key = outcome.Step == TWriteStep::HeldOpen ? kHeldOpenKey
                                 : outcome.NewFile                     ? kNewFileNotWrittenKey
                                                                       : kNotWrittenKey;
    const std::string message = FileRoadText(key, {shown, reason});
    // Before the texts are loaded (early at start-up) the failure is still named.
    return message.empty() ? "\"" + shown + "\": " + (reason.empty() ? "held open" : reason) : message;
}

std::string FileWriteReason(const TWriteOutcome& outcome) {
    if (outcome.ok()) return {};
    // Told whole as well: the file was left without its old bytes, which are in the copy named.
    const bool toldWhole = outcome.Step == TWriteStep::HeldOpen || outcome.Step == TWriteStep::NotAFile ||
                           !outcome.KeptCopy.empty();
    // In the other cases the bare reason comes back without the file's name, so a caller that
    // wants the name told has to add it.
    return toldWhole ? FileWriteMessage(outcome) : SystemReason(outcome.Error);
}

std::string AppendFailedMessage(const TWriteOutcome& outcome) {
    // Does not look at ok(), so call it only after an append that failed.
    return FileRoadText(kAppendFailedKey, {ShownFileName(outcome.FileName), SystemReason(outcome.Error)});
}

namespace {

std::string iniRefusalText(const IniFile& profile) {
    const std::string shown = ShownFileName(profile.fileName());
    switch (profile.refusal()) {
        case TIniRefusal::None:
            return {};
        case TIniRefusal::Unreadable:
            // A folder or a pipe under the name is told as the opening tells it.
            return profile.readStatus() == TReadOpeningStatus::Unreadable
                       ? FileRoadText(kUnreadNotWrittenKey, {shown, SystemReason(profile.readError())})
                       : ReadOpeningMessage(profile.readStatus(), profile.readError(), profile.fileName());
        case TIniRefusal::NotText:
            return FileRoadText(kNotTextKey, {shown});
        case TIniRefusal::ReadAsText:
            return FileRoadText(kReadAsTextKey, {shown});
        case TIniRefusal::BadName:
            return FileRoadText(kBadProfileNameKey, {shown, profile.refusedName()});
        case TIniRefusal::LineBreak:
            return FileRoadText(kLineBreakNotStoredKey, {shown});
        case TIniRefusal::NotWritten:
            return FileWriteMessage(profile.writeOutcome());
    }
    return {};
}

}  // namespace

std::string IniFileMessage(const IniFile& profile) {
    // This check comes first because an empty text further down means that the table had none, not
    // that nothing was refused.
    if (profile.refusal() == TIniRefusal::None) return {};
    // Before the texts are loaded (early at start-up) a refusal is still told, in the program's own words.
    const std::string message = iniRefusalText(profile);
    return message.empty() ? profile.errorText() : message;
}

void InstallSystemReasonTexts(const uint8_t* charset) {
    // Set before the hooks, so that the first conversion already uses it.
    ShownCharset = charset;
    SetSystemReasonHooks({ReasonTableText, ReasonShownText});
}

}  // namespace qor
