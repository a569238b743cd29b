#pragma once
// Analysis template files on disk: the version check by signature, the load that refuses a damaged file
// whole, and the save through a temporary file and a rename. The byte layout is
// curves/templates/AnalysisTemplate.h.
//
// The open template is remembered by its name (AnalysisFileName), not as an open file: every save writes a
// fresh file beside it and renames it over the old one, so a failed save never leaves a half-written
// template behind, and a save always leaves exactly one whole template of the current layout.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "curves/templates/AnalysisTemplate.h"
#include "datasources/MessageBoxHook.h"

namespace qor {

// The template that saves go to without asking; empty when none is open (a new analysis, "Close analysis
// file", "Save analysis as").
extern std::string AnalysisFileName;

// The message for a template whose first 20 bytes are these (taken as text up to the first zero byte):
// empty for the current signature, "Please use QORClient.exe V7.0 to open this analysis file!" and the
// like for the signatures of other versions, " is not a QOR analysis file!" for anything else.
std::string AnalysisFileVersionMessage(std::span<const uint8_t> firstBytes);

// True when the file begins with the current signature. Otherwise a box owned by `owner` ("System
// information") shows the file name, an empty line and the message above; false. A missing or short
// file counts as one whose missing bytes are zero. The caller tag is not used.
bool CheckAnalysisFileVersion(const std::string& fileName, TOwnerWindow owner, const std::string& callerTag);

// Reads the whole template, parses it and only then applies it (ApplyAnalysisTemplate); it becomes the
// open template and the window caption shows its name. A file that cannot be read, has no template size
// or cannot be read whole is refused with a message box and changes nothing. The signature is the
// caller's to check first (CheckAnalysisFileVersion). True when applied.
bool LoadAnalysisFile(const std::string& fileName, TOwnerWindow owner, const std::string& callerTag);

// The two halves of the load, for callers that must prepare the view between them and only once the file
// is known to be good: the read refuses a bad file with its box (none returned); the apply puts the
// template into the model and makes it the open template.
std::optional<TAnalysisTemplate> ReadAnalysisTemplateFile(const std::string& fileName, TOwnerWindow owner,
                                                          const std::string& callerTag);
void ApplyAnalysisTemplateFile(const std::string& fileName, const TAnalysisTemplate& parsed);

// Writes the current arrangement to the file through a temporary file in its folder and a rename; the
// template flag (1 from the 3D view) is stored. On failure the old file is kept, the message that names the
// file, the reason and whether an old file was kept is in `error`, and false is returned.
bool WriteAnalysisFile(const std::string& fileName, uint8_t templateFlag, std::string* error = nullptr);

// Forgets the open template, so that the next save asks for a name.
void CloseAnalysisFile();

// The caption prefix of a template: its file name followed by " - ".
std::string AnalysisCaptionPrefixOf(const std::string& fileName);

}  // namespace qor
