#pragma once
// Reading the sections of the strip-tracking elements and the trace-id table of a screen file.
#include "mimic/ScreenSection.h"

namespace qor {

// The tracking kinds (codes 50 to 67): false for any other kind.
bool ReadTrackingSection(const TScreenSection& r, MimicKind kind, TMimicElement& e);

// The trace-id table: the file's count of sections, read in slot order; the sections' keys are also kept
// as the file held them.
void ReadTraceIdTable(const IniFile& ini, int count, TMimicScreenModel& model);

}  // namespace qor
