/*
 * Reads a stand's oil-film table from its comma-list file into the one global OilFilmTable,
 * interpolates in its theory grid and turns the table back into file text. Loading fills the
 * theory grid first, because the thickness at the actual points is interpolated from it, and then
 * has the stretch curves fitted. Saving is more than a write: building the text resizes the lists
 * to their counts and recalculates the tabulated thickness in the shared table. Loading takes the
 * stand as an argument while saving takes it from CurrentStand, so a caller has to keep the two in
 * step.
 */
#include "mill/oilfilm/OilFilmTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "datasources/MessageBoxHook.h"
#include "mill/WordReport.h"
#include "mill/oilfilm/OilFilmFit.h"
#include "model/FileRoadTexts.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"
#include "platform/SystemReason.h"

namespace qor {

TOilFilmTable OilFilmTable;
uint8_t CurrentStand = 0;

namespace {

constexpr double kSurfaceSpeedPi = 3.1415926535897265;  // the files' constant, slightly below pi
constexpr double kMetresPerMinutePi = 3.1416;
constexpr const char* kTheory = "Theory";
constexpr const char* kCalculate = "Calculate according to theory";
constexpr const char* kMark = "Mark";
constexpr const char* kActual = "Actual";

// The comma fields of a value, field 1 (before the first comma) first.
std::vector<std::string> oilFilmFields(const std::string& value) {
    // ",100,200,kN" gives "", "100", "200" and "kN". A value without a comma gives one field and a
    // trailing comma an empty last one, so the result holds at least one field.
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// Field 2 of a count key; a missing key or field is 0, and the count is cut to what a list can hold.
int32_t readOilFilmCount(const IniFile& ini, const char* section, const char* key) {
    const std::string field = GetDelimitedField(ini.readString(section, key, "0"), 2, ",");
    // Lists are sized and loops run by these counts, so the cut keeps a damaged file from asking
    // for huge or negative sizes: 5000 becomes 1024 and -3 becomes 0.
    return std::clamp(SafeStrToInt(field), 0, kMaxOilFilmListLength);
}

// n values from field 2 on; missing fields are 0, extra fields and a unit word are ignored.
template <typename T>
void readOilFilmList(const IniFile& ini, const char* section, const std::string& key, int32_t n,
                     std::vector<T>& out, const char* defaultValue = "") {
    const std::vector<std::string> fields = oilFilmFields(ini.readWholeString(section, key, defaultValue));
    // Zeroing first removes what an earlier stand left where the file has fewer values: n = 3 with
    // ",100,200" gives 100, 200, 0.
    out.assign(static_cast<size_t>(n), T(0));
    for (int32_t k = 0; k < n; ++k) {
        // fields[0] is the text before the leading comma, so value k sits one place further on.
        const size_t field = static_cast<size_t>(k) + 1;
        if (field < fields.size()) out[k] = static_cast<T>(SafeStrToFloat(fields[field]));
    }
}

// Cells that fit in the new size keep their values and new ones are 0. Rows that already exist are
// resized too, since a changed m concerns them as well.
template <typename T>
void resizeRows(std::vector<std::vector<T>>& rows, int32_t n, int32_t m) {
    rows.resize(static_cast<size_t>(std::max(n, 0)));
    for (auto& row : rows) row.resize(static_cast<size_t>(std::max(m, 0)), T(0));
}

// The comma after the last value lets the caller append the unit word as a field of its own: two
// forces give "0.000,5000.000," and then "kN".
template <typename T>
std::string joinedList(const std::vector<T>& values, int decimals) {
    std::string text;
    for (T v : values) text += OilFilmNumber(v, decimals) + ",";
    return text;
}

// The nearest cell of an axis for a value: the first cell that holds it, the edge cell outside the axis,
// cell 0 when an unsorted axis holds it nowhere.
int oilFilmCell(const std::vector<double>& axis, int n, float value) {
    // Needs n of at least 2, as n - 2 is the lower corner of the last cell. The axis is narrowed
    // to float so that it is compared at the precision of value. An inner grid point belongs to
    // the cell below it: on 10, 20, 30 the value 20 gives cell 0, where its share is 1.
    if (value < static_cast<float>(axis[0])) return 0;
    if (value > static_cast<float>(axis[n - 1])) return n - 2;
    for (int i = 0; i + 1 < n; ++i)
        if (static_cast<float>(axis[i]) <= value && value <= static_cast<float>(axis[i + 1])) return i;
    return 0;
}

// The share of a step from a to b that value has gone; 0 across a cell of zero width.
float stepShare(float value, float a, float b) {
    // The share is not limited to 0..1; a value outside the axis gives a share below 0 or above 1,
    // which is what continues the edge cell linearly.
    return b != a ? (value - a) / (b - a) : 0.0f;
}

}  // namespace

// Points already held are kept, so set Npos first and call this before a loop indexes the arrays
// up to Npos.
void TOilFilmTable::SizeActualPoints() {
    const auto n = static_cast<size_t>(std::max(Npos, 0));
    for (std::vector<double>* v :
         {&PosOs, &PosDs, &FrOs, &FrDs, &FbOs, &FbDs, &WAct, &OilAct, &ForceOs, &NetOs, &ForceDs, &NetDs})
        v->resize(n, 0.0);
}

void ReportOilFilmWriteFailure(const std::string& path, const TWriteOutcome& outcome) {
    constexpr int kSystemInformation = 0, kNotExistingOrOpened = 76;
    // A write that failed says where and why; a file that could not be read before it was merged into keeps
    // the table's words.
    ShowMessageBox(ReportOwnerWindow, MessageBoxText(LangSection::Message, kSystemInformation),
                   outcome.ok() ? ShownFileName(path) + MessageBoxText(LangSection::Message, kNotExistingOrOpened)
                                : FileWriteMessage(outcome),
                   TMessageIcon::Warning);
}

std::string OilFilmNumber(double value, int decimals) {
    // An undefined value, such as the 0 / 0 of an average over no speeds, becomes an empty field,
    // so the fields after it keep their places.
    if (std::isnan(value)) return {};
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // The largest finite double has 309 digits before the point, which leaves room for the sign,
    // the point and the few decimals used here.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

std::string OilFilmFileName(int stand) {
    return stand == kTemplateStand ? std::string("FxOilFilm.csv")
                                   : "F" + std::to_string(stand) + "OilFilm.csv";
}

std::string OilFilmFilePath(const std::string& folder, int stand) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + OilFilmFileName(stand);
}

// Circumference times revolutions per second: 254.6 rpm on a 1.5 m roll gives about 20 m/s.
double SurfaceSpeed(double rpm, float dbr) {
    return rpm * kSurfaceSpeedPi * dbr / 60;
}

float InterpolateOilFilm(float force, float speed) {
    const TOilFilmTable& t = OilFilmTable;
    // The counts are cut to what the lists really hold, because the counts and lists are public
    // fields that can be changed separately. A row of TheoryO shorter than the speed axis makes
    // the whole result 0 instead of reading past its end.
    const int nf = std::min<int>(t.Nf, static_cast<int>(std::min(t.TheoryF.size(), t.TheoryO.size())));
    const int nw = std::min<int>(t.Nw, static_cast<int>(t.TheoryW.size()));
    if (nf <= 0 || nw <= 0) return 0;
    for (int i = 0; i < nf; ++i)
        if (static_cast<int>(t.TheoryO[i].size()) < nw) return 0;
    // A one-point axis is constant: both corners of the cell are that point.
    const int i0 = nf > 1 ? oilFilmCell(t.TheoryF, nf, force) : 0, i1 = nf > 1 ? i0 + 1 : 0;
    const int j0 = nw > 1 ? oilFilmCell(t.TheoryW, nw, speed) : 0, j1 = nw > 1 ? j0 + 1 : 0;
    const auto f0 = static_cast<float>(t.TheoryF[i0]), f1 = static_cast<float>(t.TheoryF[i1]);
    const auto w0 = static_cast<float>(t.TheoryW[j0]), w1 = static_cast<float>(t.TheoryW[j1]);
    const auto o00 = static_cast<float>(t.TheoryO[i0][j0]), o10 = static_cast<float>(t.TheoryO[i1][j0]);
    const auto o01 = static_cast<float>(t.TheoryO[i0][j1]), o11 = static_cast<float>(t.TheoryO[i1][j1]);
    // First along the force at both speeds, then between those two results along the speed. With
    // 0.20 mm at 5000 kN and 0.10 mm at 10000 kN, a force of 12500 kN takes the last cell with
    // share 1.5 and gives 0.05 mm.
    const float fShare = stepShare(force, f0, f1);
    const float e0 = o00 + fShare * (o10 - o00);
    const float e1 = o01 + fShare * (o11 - o01);
    return e0 + stepShare(speed, w0, w1) * (e1 - e0);
}

void LoadOilFilmCsv(const std::string& folder, int stand) {
    const IniFile ini(OilFilmFilePath(folder, stand));
    TOilFilmTable& t = OilFilmTable;
    t.Dbr = SafeStrToFloat(GetDelimitedField(ini.readString(kTheory, "Dbr", "0"), 2, ","));
    t.Nf = readOilFilmCount(ini, kTheory, "Nf");
    t.Nw = readOilFilmCount(ini, kTheory, "Nw");
    readOilFilmList(ini, kTheory, "f", t.Nf, t.TheoryF);
    readOilFilmList(ini, kTheory, "w", t.Nw, t.TheoryW);
    // The rows must exist before the loop below hands out TheoryO[i].
    resizeRows(t.TheoryO, t.Nf, t.Nw);
    for (int i = 0; i < t.Nf; ++i)
        readOilFilmList(ini, kTheory, "o" + std::to_string(i), t.Nw, t.TheoryO[i], "0");

    t.CalcNf = readOilFilmCount(ini, kCalculate, "Nf");
    t.CalcNw = readOilFilmCount(ini, kCalculate, "Nw");
    // This only sizes the grid; OilFilmFileText fills it, so read CalcO after that call.
    resizeRows(t.CalcO, t.CalcNf, t.CalcNw);
    t.OfkSum.assign(static_cast<size_t>(t.CalcNf), 0.0f);
    readOilFilmList(ini, kCalculate, "f", t.CalcNf, t.CalcF);
    readOilFilmList(ini, kCalculate, "w", t.CalcNw, t.CalcW);

    t.MarkN = readOilFilmCount(ini, kMark, "N");
    readOilFilmList(ini, kMark, "f", t.MarkN, t.MarkF);
    // The file stores only the mark forces; the results that belong to them start again from 0.
    t.MarkStretch.assign(static_cast<size_t>(t.MarkN), 0.0);
    t.MarkStiffness.assign(static_cast<size_t>(t.MarkN), 0.0);

    t.Npos = readOilFilmCount(ini, kActual, "Npos");
    t.SizeActualPoints();
    readOilFilmList(ini, kActual, "posOs[mm]", t.Npos, t.PosOs);
    readOilFilmList(ini, kActual, "posDs[mm]", t.Npos, t.PosDs);
    readOilFilmList(ini, kActual, "Str_frOs[kN]", t.Npos, t.FrOs);
    readOilFilmList(ini, kActual, "Str_fbOs[kN]", t.Npos, t.FbOs);
    readOilFilmList(ini, kActual, "Str_frDs[kN]", t.Npos, t.FrDs);
    readOilFilmList(ini, kActual, "Str_fbDs[kN]", t.Npos, t.FbDs);
    readOilFilmList(ini, kActual, "w[rpm]", t.Npos, t.WAct);
    // The film depends on the total force, so the four partial forces of both sides are added:
    // 2000 + 2100 + 300 + 400 kN looks up 4800 kN. This needs the theory grid loaded above.
    for (int k = 0; k < t.Npos; ++k)
        t.OilAct[k] = InterpolateOilFilm(static_cast<float>(t.FrOs[k] + t.FrDs[k] + t.FbOs[k] + t.FbDs[k]),
                                         static_cast<float>(t.WAct[k]));
    if (t.Npos > 0)
        for (int side = 0; side <= 2; ++side) FitStretchCurve(side);
}

// Besides returning the text, this changes OilFilmTable, so calling it just to look at the text
// also refreshes the results.
std::string OilFilmFileText() {
    TOilFilmTable& t = OilFilmTable;
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    for (const char* comment : {"; f:kN", "; w:rpm", "; v:m/s", "; o:mm", "; pos:mm", "; D:m", ""})
        line(comment);
    std::vector<double> speeds;

    line("[Theory]");
    line("Dbr=," + OilFilmNumber(t.Dbr, 3));
    line("Nf=," + std::to_string(t.Nf));
    line("Nw=," + std::to_string(t.Nw));
    // Each list is brought to its count before it is written, so the number of values always
    // matches the count line above it.
    t.TheoryF.resize(static_cast<size_t>(std::max(t.Nf, 0)), 0.0);
    t.TheoryW.resize(static_cast<size_t>(std::max(t.Nw, 0)), 0.0);
    resizeRows(t.TheoryO, t.Nf, t.Nw);
    line("f=," + joinedList(t.TheoryF, 3) + "kN");
    line("w=," + joinedList(t.TheoryW, 3) + "rpm");
    // The v lists are derived from the rpm values for the reader of the file; LoadOilFilmCsv takes
    // only w.
    for (double w : t.TheoryW) speeds.push_back(SurfaceSpeed(w, t.Dbr));
    line("v=," + joinedList(speeds, 3) + "m/s");
    line("");
    for (int i = 0; i < t.Nf; ++i) line("o" + std::to_string(i) + "=," + joinedList(t.TheoryO[i], 3) + "mm");
    line("");
    line("[Fit]");
    line("");

    line("[" + std::string(kCalculate) + "]");
    line("Nf=," + std::to_string(t.CalcNf));
    line("Nw=," + std::to_string(t.CalcNw));
    t.CalcF.resize(static_cast<size_t>(std::max(t.CalcNf, 0)), 0.0f);
    t.CalcW.resize(static_cast<size_t>(std::max(t.CalcNw, 0)), 0.0f);
    line("f=," + joinedList(t.CalcF, 3) + "kN");
    line("w=," + joinedList(t.CalcW, 3) + "rpm");
    speeds.clear();
    for (float w : t.CalcW) speeds.push_back(SurfaceSpeed(w, t.Dbr));
    line("v=," + joinedList(speeds, 3) + "m/s");
    line("");

    line("[Calculated result according to theory]");
    resizeRows(t.CalcO, t.CalcNf, t.CalcNw);
    t.OfkSum.assign(static_cast<size_t>(std::max(t.CalcNf, 0)), 0.0f);
    // Row 0, the first force, is finished in the first pass and is the reference of the later
    // ones, so the forces have to run upwards from 0.
    for (int i = 0; i < t.CalcNf; ++i) {
        for (int j = 0; j < t.CalcNw; ++j) t.CalcO[i][j] = InterpolateOilFilm(t.CalcF[i], t.CalcW[j]);
        for (int j = 0; j < t.CalcNw; ++j) {
            // The film relative to that at the first force and the same speed: 0.30 mm against
            // 0.40 mm gives 0.750. A zero reference gives INF or an undefined value, which
            // OilFilmNumber writes as "INF", "-INF" or an empty field.
            const float ofk = t.CalcO[i][j] / t.CalcO[0][j];
            t.OfkSum[i] += ofk;
            // Converted for the reader: 5000 kN is written as 500 Ton, and 0.25 mm as 250.0 um.
            line("f=," + OilFilmNumber(t.CalcF[i] / 10.0, 0) + ",Ton,,v=," +
                 OilFilmNumber(t.CalcW[j] * kMetresPerMinutePi * t.Dbr, 2) + ",mpm,,o=," +
                 OilFilmNumber(t.CalcO[i][j] * 1000.0, 1) + ",um,,Ofk=," + OilFilmNumber(ofk, 3));
        }
        line("");
    }
    // The averages come after the whole table because OfkSum is complete only once the speeds of a
    // force have been added up.
    for (int i = 0; i < t.CalcNf; ++i)
        line("f=," + OilFilmNumber(t.CalcF[i] / 10.0, 0) + ",Ton,,Average Ofk=," +
             OilFilmNumber(t.OfkSum[i] / static_cast<float>(t.CalcNw), 3));
    line("");

    line("[Mark]");
    line("N=," + std::to_string(t.MarkN));
    t.MarkF.resize(static_cast<size_t>(std::max(t.MarkN, 0)), 0.0);
    line("f=," + joinedList(t.MarkF, 0));
    line("");

    line("[Actual]");
    line("Npos=," + std::to_string(t.Npos));
    t.SizeActualPoints();
    line("posOs[mm]=," + joinedList(t.PosOs, 3));
    line("posDs[mm]=," + joinedList(t.PosDs, 3));
    line("Str_frOs[kN]=," + joinedList(t.FrOs, 0));
    line("Str_fbOs[kN]=," + joinedList(t.FbOs, 0));
    line("Str_frDs[kN]=," + joinedList(t.FrDs, 0));
    line("Str_fbDs[kN]=," + joinedList(t.FbDs, 0));
    line("w[rpm]=," + joinedList(t.WAct, 3));
    speeds.clear();
    for (double w : t.WAct) speeds.push_back(SurfaceSpeed(w, t.Dbr));
    line("v[m/s]=," + joinedList(speeds, 3));
    line("");

    line("[Actual oil film]");
    line("Nf=," + std::to_string(t.Nf));
    line("Nw=," + std::to_string(t.Nw));
    // These keys are written without values; loading does not read this section.
    for (const char* key : {"f=,", "w=,", "v=,", ""}) line(key);
    for (int i = 0; i < t.Nf; ++i) line("o" + std::to_string(i) + "=,");
    return out;
}

bool SaveOilFilmCsv(const std::string& folder) {
    // The text is complete before the file is written, and CalcO and OfkSum stay refreshed even
    // when the write fails.
    const std::string text = OilFilmFileText();
    const std::string path = OilFilmFilePath(folder, CurrentStand);
    const TWriteOutcome outcome = WriteWholeFile(path, text);
    if (outcome.ok()) return true;
    ReportOilFilmWriteFailure(path, outcome);
    return false;
}

void PrepareFilmTableTemplate() {
    TOilFilmTable& t = OilFilmTable;
    t.Dbr = 1.5f;
    t.Nf = 6;
    t.Nw = 11;
    // resize keeps the values of the table in memory, so a template made after a stand was loaded
    // carries that stand's theory values as far as they fit in 6 x 11.
    t.TheoryF.resize(6, 0.0);
    t.TheoryW.resize(11, 0.0);
    resizeRows(t.TheoryO, 6, 11);
    t.Npos = 22;
    t.SizeActualPoints();
    t.CalcNf = 6;
    t.CalcNw = 20;
    t.CalcF.resize(6);
    // Forces 0 to 25000 kN; the speeds below run from 0 to 190 rpm.
    for (int i = 0; i < 6; ++i) t.CalcF[i] = 5000.0f * static_cast<float>(i);
    t.CalcW.resize(20);
    for (int j = 0; j < 20; ++j) t.CalcW[j] = 10.0f * static_cast<float>(j);
    t.MarkN = 22;
    t.MarkF.resize(22);
    // 22 marks from 3000 to 24000 kN.
    for (int k = 0; k < 22; ++k) t.MarkF[k] = 3000.0 + 1000.0 * k;
    t.MarkStretch.resize(22, 0.0);
    t.MarkStiffness.resize(22, 0.0);
    resizeRows(t.CalcO, 6, 20);
    t.OfkSum.assign(6, 0.0f);
    // Directs the next SaveOilFilmCsv to the template file instead of the file of the stand loaded
    // before.
    CurrentStand = kTemplateStand;
}

}  // namespace qor
