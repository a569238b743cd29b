/*
 * Imports a chosen configuration file in one run: it first tests that the file is usable, then
 * builds the new signals and channels in a TDovWork and finally puts them in place of the current
 * ones. The building steps share that work object and the DovGroups table, so the file must be
 * read before the first of them.
 */
#include "formula/dov/DovImport.h"

#include <optional>
#include <utility>

#include "formula/LogicalsIni.h"
#include "formula/dov/DovConfig.h"
#include "formula/dov/DovConfigCheck.h"
#include "formula/dov/DovLogicals.h"
#include "formula/dov/DovWork.h"
#include "model/ConfigurationSnapshot.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/IniFile.h"
#include "platform/SystemReason.h"

namespace qor {

std::string DovImportFolder;

namespace {

// Whether the file is a DOV configuration: text (ReadTextInput) whose profile holds a section with a key.
// False with the one message that refuses it, naming its first lines that are neither.
bool IsDovConfigFile(const std::string& fileName, std::string& error) {
    TTextInput input;
    TTextInputStatus status = TTextInputStatus::Read;
    const std::optional<IniFile> ini = ReadDovProfile(fileName, input, status);
    if (!ini) {
        error = TextInputRefusal(status, fileName, input);
        return false;
    }
    for (const std::string& section : ini->readSections())
        if (!ini->readSection(section).empty()) return true;
    constexpr size_t kNamed = 3;
    std::string numbers;
    size_t named = 0;
    size_t line = 1;
    for (const std::string_view text : SplitTextLines(input.Text)) {
        const std::string trimmed = TrimText(text);
        const bool profileLine = trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '[' ||
                                 trimmed.find('=') != std::string::npos;
        if (!profileLine && named++ < kNamed) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
        ++line;
    }
    error = FillTextArgs(LangText(CurrentLang, LangSection::Label, kTextInputNotOfKindKey),
                         {ShownFileName(fileName), numbers.empty() ? std::string("1") : numbers});
    return false;
}

}  // namespace

bool ImportDovConfig(const std::string& fileName, LogMemo* memo, std::string* error) {
    std::string refusal;
    if (!IsDovConfigFile(fileName, refusal)) {
        if (error != nullptr) *error = refusal;
        return false;
    }
    // Comes before the work object is made, so that it starts from the signals just read.
    LoadLogicalsIni();
    QDRiniRead(fileName);
    TDovWork work{WorkingConfiguration, LogicalSignals, LogicalSignalCount, memo};
    CreateDovJudgeLogicals(work);
    BuildLogicalsConnection(work);
    CreateDovPassLogicals(work);
    DOVConfigCheck(work, DovConfigFileName);
    // Signals and count are replaced before the configuration is published, and work must not be
    // used after these moves.
    LogicalSignals = std::move(work.Logicals);
    LogicalSignalCount = work.LogicalCount;
    WorkingConfiguration = std::move(work.Configuration);
    PublishEditedConfiguration();
    return true;
}

}  // namespace qor
