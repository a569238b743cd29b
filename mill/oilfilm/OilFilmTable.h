#pragma once
// The oil-film table of one mill stand: the theoretical oil-film thickness over rolling force and roll speed
// (the theory grid), a calculation grid on which the thickness is tabulated, the mark forces and the actual
// points of a stretch measurement. One table is in memory at a time (OilFilmTable, stand CurrentStand).
//
// Each stand 0..9 keeps its table in "F" + stand + "OilFilm.csv" in the program folder; stand 10 is the
// template "FxOilFilm.csv". Despite the extension the file is an ini-style file whose values are comma
// lists led by a comma. Numbers are written and read with "." as the decimal separator, whatever the locale.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileWriter.h"

namespace qor {

struct TOilFilmTable {
    int32_t Nf = 0;                            // theory forces
    int32_t Nw = 0;                            // theory speeds
    std::vector<double> TheoryF;               // kN, ascending
    std::vector<double> TheoryW;               // rpm, ascending
    std::vector<std::vector<double>> TheoryO;  // mm, [force][speed]
    std::vector<std::vector<double>> FitO;     // mm, the fitted surface at the theory grid
    int32_t Npos = 0;                          // actual points
    int32_t CalcNw = 0;
    int32_t CalcNf = 0;
    std::vector<double> PosOs, PosDs;            // mm
    std::vector<double> FrOs, FrDs, FbOs, FbDs;  // kN
    std::vector<double> WAct;                    // rpm
    std::vector<double> OilAct;                  // mm, derived
    std::vector<double> ForceOs, NetOs, ForceDs, NetDs;
    std::array<double, 3> StretchOs{}, StretchDs{},
        StretchBoth{};                      // c0, c1, c2 of Net = c0 + c1 F + c2 sqrt F
    std::vector<float> CalcW;               // rpm
    std::vector<float> CalcF;               // kN
    float Dbr = 0;                          // roll diameter, m
    std::vector<std::vector<float>> CalcO;  // mm, [force][speed]
    std::vector<float> OfkSum;
    int32_t MarkN = 0;
    std::vector<double> MarkF, MarkStretch, MarkStiffness;

    // Resizes the twelve per-point arrays to Npos (new elements 0).
    void SizeActualPoints();
};

extern TOilFilmTable OilFilmTable;
extern uint8_t CurrentStand;  // 0..9 the stand files, 10 the template

inline constexpr int kTemplateStand = 10;
// No list can hold more values than a 2047-character value line has fields; counts read from a file are
// cut to this, and negative counts to 0.
inline constexpr int32_t kMaxOilFilmListLength = 1024;

// "F" + stand + "OilFilm.csv"; the template stand 10 gives "FxOilFilm.csv".
std::string OilFilmFileName(int stand);
// The file of a stand in a folder (no trailing separator needed).
std::string OilFilmFilePath(const std::string& folder, int stand);

// Loads the stand's file into OilFilmTable, derives OilAct and, when there are actual points, the three
// stretch curves. A missing file or key leaves the affected counts and values 0.
void LoadOilFilmCsv(const std::string& folder, int stand);

// Writes OilFilmTable to the file of CurrentStand in the folder, refreshing CalcO and OfkSum on the way.
// False, after one message box, when the file cannot be written.
bool SaveOilFilmCsv(const std::string& folder);
// The file's text as SaveOilFilmCsv writes it (CR LF line ends); refreshes CalcO and OfkSum.
std::string OilFilmFileText();

// The theory thickness (mm) at a force (kN) and a speed (rpm), linear inside a grid cell and continued
// linearly from the edge cells outside the grid. An axis of one point, or a cell of zero width, is taken
// as constant along that axis; a grid without forces or speeds gives 0.
float InterpolateOilFilm(float force, float speed);

// The values the main window's "Create film table" command gives a new table (the theory grid and the
// actual points keep what the table held, sized to 6 x 11 and 22); CurrentStand becomes 10.
void PrepareFilmTableTemplate();

// The surface speed in m/s of a roll speed in rpm for the table's roll diameter.
double SurfaceSpeed(double rpm, float dbr);

// The one message of a table or fit file that could not be written: its path and "is not existing or is
// opened", owned by the window that started the report or tool (ReportOwnerWindow).
void ReportOilFilmWriteFailure(const std::string& path, const TWriteOutcome& outcome);

// Fixed form with "." as separator ("%.<decimals>f"); empty for an undefined value.
std::string OilFilmNumber(double value, int decimals);

}  // namespace qor
