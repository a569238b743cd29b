#pragma once
// Puts the cursor statistics, the grid fill, the cursor-time broadcast and the readouts into the panel's
// extension hooks; done once where the panel sets up its drawing.
namespace qor {

void InstallStatisticsExtensions();

}  // namespace qor
