#pragma once
// Writing a mimic screen into a screen file: the counts, the target address, the window's frame and one
// section per element slot, in the order and encodings the reader takes back. Keys and sections that a
// save does not write stay in the file as they were.
#include <cstdint>
#include <string>

#include "mimic/MimicElements.h"

namespace qor {

// What the window adds to the elements: the target address it carries and its frame and scroll state.
struct TScreenWindowState {
    std::string tgtIP;
    uint16_t tgtPort = 0;
    int Top = 0, Left = 0, Height = 0, Width = 0;
    int ScrollX = 0, ScrollY = 0;  // positions of the scroll bars, 0 when not shown
};

// The file a save writes for the name chosen in the dialog: with filter entry 1 the name ends in ".dmc"
// (any case) or gets it appended, with any other entry the same with ".dmw".
std::string ScreenSavePath(const std::string& chosen, int filterIndex);

// Bytes a bound value takes in the frame image: the text length for a text, 1 for a bit, else 4.
int HmiValueSize(uint8_t chType, uint8_t varLen);

// Writes the screen into the file (created when missing). False, with the message naming the file and the
// reason in error (in the shown language), when the file cannot be read, is no text or cannot be written;
// the file is then unchanged. `writer` is the window whose screen it is (it may replace the file it holds).
bool WriteScreenFile(const std::string& path, const TMimicScreenModel& model,
                     const TScreenWindowState& window, std::string& error, const void* writer = nullptr);

}  // namespace qor
