#pragma once
// The imports of brewery planning tables. The mother-liquor import reads one fermentation recipe per row
// and models its yeast-recovery flow minute by minute; the main-tank import spreads the modelled recovery
// of every tank fill over one minute grid, per tank and in total, as flows, running amounts and daily
// amounts. Both hand back the data of an import data file (ImportDataFile.h) with a period of one minute;
// the tank import needs the recipes of the last mother-liquor import.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/CsvImport.h"
#include "datasources/ImportDataFile.h"
#include "datasources/WorkProgress.h"

namespace qor {

inline constexpr double kFermentationPeriodMs = 60000.0;
inline constexpr int32_t kFermentationConnections = 8;
// Time nodes of a recipe are hours from the fill; a node beyond a year is taken for a wrong row.
inline constexpr int32_t kMaxFermentationHours = 8760;
// Tank numbers above this would need more channels than a connection can number.
inline constexpr int32_t kMaxTankNumber = kImportMaxChannels - 1;
inline constexpr double kRecoveryVolumeDivisor = 914.25;
inline constexpr const char* kTankLogTag = "QORClient.beer";

// One recipe row: texts and nodes from the row, R, S, C and K derived.
struct TFermentation {
    std::string Name;                        // field 2, the key the tank rows refer to
    std::string SecondName;                  // field 3
    float WortExtract = 0;                   // field 4, °P
    int32_t T1 = 0, T2 = 0, T3 = 0, T4 = 0;  // fields 5..8, hours
    float Fmax = 0;                          // field 9, kg/Hr
    float RE = 0;                            // field 10, °P
    float R = 0;                             // theoretical recovery, kg/HL
    float S = 0;                             // slope of the rise
    float C = 0;                             // curvature of the fall
    float K = 0;                             // offset of the rise
};

// One tank fill.
struct TTank {
    double Start = 0;
    double End = 0;
    int32_t TankNumber = 0;
    std::string FermentationName;
    int32_t Volume = 0;
    int32_t Spare = 0;
};

// The recipes of the last mother-liquor import (entry 0 empty) and the fills of the last tank import;
// kept until the program ends. GUI thread only.
extern std::vector<TFermentation> FermentationTable;
extern std::vector<TTank> TankTable;

class TImportTally;
// The recipe of a row; with a tally, its number fields are noted there when they are not numbers (the row
// being line `lineNumber` of the file).
TFermentation ParseFermentationRow(std::string_view line, TImportTally* tally = nullptr, size_t lineNumber = 0);
// The recovery flow, one value per minute b = 0 .. (T1 + T4) x 60: 0 before T1, rising to Fmax at T2,
// Fmax up to T3, falling as a parabola to 0 at T4, then 0. Nodes must lie within 0..kMaxFermentationHours.
std::vector<float> RecoveryProfile(const TFermentation& recipe);
// The amount recovered up to each minute: value 0 = 0, value b = flow / 60 + value(b - 1), with the flow of
// minute b (a recipe's own curve) or of minute b - 1 (the tanks' amounts).
enum class TAmountStep : uint8_t { FlowOfSameMinute, FlowOfPreviousMinute };
std::vector<float> RunningRecovery(const std::vector<float>& flow, TAmountStep step);
// The channel name of a recipe's flow channel; empty when field 2 of the row is empty.
std::string FormatRecoveryLabel(std::string_view line);

// What a fermentation import read besides its data: the recipe or fill table and the messages to show,
// one box each, once the work is done.
struct TFermentationRead {
    TImportRead Import;
    std::vector<TFermentation> Recipes;
    std::vector<TTank> Tanks;
    std::vector<std::string> Messages;
};

TFermentationRead ReadMotherLiquorImport(const TImportSource& source, TWorkProgress* progress = nullptr);
TFermentationRead ReadMainTankImport(const TImportSource& source, const std::vector<TFermentation>& recipes,
                                     TWorkProgress* progress = nullptr);

}  // namespace qor
