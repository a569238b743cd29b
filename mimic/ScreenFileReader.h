#pragma once
// Reading a mimic screen file (".dmc" or ".dmw", both alike): the general sections and the sections of the
// static, display and operator elements. The file is a profile file: names match without regard to case,
// an absent or unreadable value takes the key's default, and nothing is ever reported.
#include <array>
#include <cstdint>
#include <string>

#include "mimic/MimicElements.h"

namespace qor {

class IniFile;

// Longest list a screen file may ask for: ids are 16-bit, so a larger count could not be stored back.
constexpr int kMaxScreenListLength = 32767;

struct TScreenFileInfo {
    std::array<int, kMimicListCount> Counts{};  // slots of each list, clamped to 0..kMaxScreenListLength
    bool HasPosition = false;                   // at least one Position value is not 0
    int Top = 0, Left = 0, Height = 0, Width = 0;
    std::string tgtIP;  // empty unless a valid IPv4 address
    uint16_t tgtPort = 0;
    bool DrawingSurfaceActive = false;  // the file holds B-variant tracking elements or zone displays
    std::string BackgroundPicture;      // the ".bmp" beside the file when it exists, else empty
    std::string Title;                  // the window title for the file
    // Why the file was not taken (it cannot be read, or it is not a screen's text): the model is then as it
    // was.
    bool Refused = false;
    std::string Refusal;
};

// Replaces the screen in the model by the file's: empties every slot, sizes each list to the file's
// count and creates the elements the file holds. A missing file gives an empty screen; a file that is empty,
// cannot be read or holds no text leaves the model as it was and says why in Refusal.
TScreenFileInfo ReadScreenFile(const std::string& path, TMimicScreenModel& model);

// One element section, as the reader makes it; null for kinds this reader does not make.
std::unique_ptr<TMimicElement> ReadElementSection(const IniFile& ini, const std::string& section,
                                                  MimicKind kind, int slot);

// The window title of a screen file: its name as the user reads it and the window's name in the chosen
// language.
std::string ScreenFileTitleText(const std::string& path);

// The picture shown behind a screen file: the path without its last four characters, then ".bmp".
std::string BackgroundPicturePath(const std::string& screenPath);

}  // namespace qor
