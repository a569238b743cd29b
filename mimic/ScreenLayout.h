#pragma once
// Layout commands of the screen window as plain functions over the element model: moving every element,
// the free grid cells that place a new element, the untitled screen's name and the default screen.
#include <cstdint>
#include <string>
#include <vector>

#include "mimic/MimicElements.h"

namespace qor {

// Moves the elements of the positioned kinds by dx to the right and dy down; trace displays and the
// kinds drawn onto the screen's surface stay. Positions may become negative.
void MoveElements(TMimicScreenModel& model, int dx, int dy);

// A free cell of the LabeledEditA grid (five columns 162 apart from x 5, rows 60 apart from y 25); x and y
// stay unchanged when every cell is taken.
void FindFreeEditCell(const TMimicScreenModel& model, int16_t& x, int16_t& y);
// A free cell of the label grid (213 x 23 cells of the client area, column by column); the last cell when
// all are taken; x and y unchanged when no cell fits.
void FindFreeLabelCell(const TMimicScreenModel& model, int clientWidth, int clientHeight, int16_t& x,
                       int16_t& y);
// As FindFreeLabelCell, 125 pixels to the right, taken by the field kinds.
void FindFreeFieldCell(const TMimicScreenModel& model, int clientWidth, int clientHeight, int16_t& x,
                       int16_t& y);

// "Untitled.dmc" in the folder of the current screen file, or in the program folder when there is none.
std::string UntitledScreenName(const std::string& screenFileName, const std::string& exeDir);

// The default screens looked for at the first activation, in order.
std::vector<std::string> DefaultScreenCandidates(const std::string& exeDir, const std::string& currentDir);
// The first candidate that exists; empty when none does.
std::string FindDefaultScreen(const std::vector<std::string>& candidates);

}  // namespace qor
