/*
 * Shifts the placed elements of a screen, searches grid positions for a new element and works out
 * screen file paths. Both grid searches ask TakenBy whether an element already stands exactly on a
 * cell's corner, so an element moved one pixel off the corner leaves that cell free. The label and
 * field searches share FindFreeGridCell and differ in the kinds that block a cell and in the x
 * offset. Results go to the caller through x and y, which keep their earlier values when no cell
 * is tried.
 */
#include "mimic/ScreenLayout.h"

#include <filesystem>
#include <initializer_list>

#include "platform/PlatformPaths.h"

namespace qor {
namespace {

// Compares the top left corner for equality; sizes and overlaps do not count, and empty slots are
// passed over.
bool TakenBy(const TMimicScreenModel& model, std::initializer_list<MimicKind> kinds, int x, int y) {
    for (MimicKind kind : kinds)
        for (const auto& e : model.list(kind))
            if (e && e->Left == x && e->Top == y) return true;
    return false;
}

void FindFreeGridCell(const TMimicScreenModel& model, std::initializer_list<MimicKind> kinds, int xOffset,
                      int clientWidth, int clientHeight, int16_t& x, int16_t& y) {
    // Whole cells only: a client area of 1000 x 600 gives 4 columns and 26 rows.
    const int columns = clientWidth / 213;
    const int rows = clientHeight / 23;
    if (columns <= 0 || rows <= 0) return;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            // x and y are written before the test, which is why the last cell remains in them when
            // all are taken. With offset 125, column 1 and row 2 give x 338 and y 46.
            x = static_cast<int16_t>(i * 213 + xOffset);
            y = static_cast<int16_t>(j * 23);
            if (!TakenBy(model, kinds, x, y)) return;
        }
}

}  // namespace

void MoveElements(TMimicScreenModel& model, int dx, int dy) {
    // A kind listed twice here would move twice as far, so each stands once.
    for (MimicKind kind :
         {MimicKind::BevelA, MimicKind::ShapeA, MimicKind::RMTraceShapeA, MimicKind::FMTraceShapeA,
          MimicKind::DCTraceShapeA, MimicKind::CircleA, MimicKind::LabelTraceIdA, MimicKind::LabelA,
          MimicKind::EditA, MimicKind::RectangleA, MimicKind::RectangleB, MimicKind::RectangleC,
          MimicKind::ButtonA, MimicKind::CheckBoxA, MimicKind::RadioButtonA, MimicKind::LabeledEditA,
          MimicKind::LineA})
        for (auto& e : model.list(kind))
            if (e) {
                e->Top += dy;
                e->Left += dx;
            }
}

void FindFreeEditCell(const TMimicScreenModel& model, int16_t& x, int16_t& y) {
    // As many cells are tried as the list has slots, empty ones included; an empty list leaves x
    // and y alone.
    const int n = static_cast<int>(model.list(MimicKind::LabeledEditA).size());
    for (int c = 0; c < n; ++c) {
        // Cell 7 is column 2 of row 1: x 329, y 85.
        const int cx = (c % 5) * 162 + 5;
        const int cy = (c / 5) * 60 + 25;
        if (!TakenBy(model, {MimicKind::LabeledEditA}, cx, cy)) {
            x = static_cast<int16_t>(cx);
            y = static_cast<int16_t>(cy);
            return;
        }
    }
}

void FindFreeLabelCell(const TMimicScreenModel& model, int clientWidth, int clientHeight, int16_t& x,
                       int16_t& y) {
    FindFreeGridCell(model, {MimicKind::LabelA}, 0, clientWidth, clientHeight, x, y);
}

void FindFreeFieldCell(const TMimicScreenModel& model, int clientWidth, int clientHeight, int16_t& x,
                       int16_t& y) {
    FindFreeGridCell(model,
                     {MimicKind::EditA, MimicKind::ShapeA, MimicKind::RMTraceShapeA, MimicKind::FMTraceShapeA,
                      MimicKind::DCTraceShapeA, MimicKind::CircleA, MimicKind::LabelTraceIdA,
                      MimicKind::RectangleA, MimicKind::RectangleB, MimicKind::RectangleC, MimicKind::ButtonA,
                      MimicKind::CheckBoxA, MimicKind::RadioButtonA},
                     125, clientWidth, clientHeight, x, y);
}

std::string UntitledScreenName(const std::string& screenFileName, const std::string& exeDir) {
    if (screenFileName.empty()) return exeDir + "/Untitled.dmc";
    const size_t cut = screenFileName.find_last_of("/\\");
    if (cut == std::string::npos) return "Untitled.dmc";
    // The separator found is put back as it was, so "C:\a\b.dmc" gives "C:\a\Untitled.dmc" and a
    // forward slash stays one.
    return screenFileName.substr(0, cut) + screenFileName[cut] + "Untitled.dmc";
}

std::vector<std::string> DefaultScreenCandidates(const std::string& exeDir, const std::string& currentDir) {
    // The drive-letter places of the Windows peers lie under the drive root.
    return {exeDir + "/Config.dmc", currentDir + "/Config.dmc", mapWindowsPath("d:\\Config.dmc"),
            mapWindowsPath("w:\\Config.dmc")};
}

std::string FindDefaultScreen(const std::vector<std::string>& candidates) {
    std::error_code error;
    // With the error code overload an unreachable drive counts as no match instead of throwing; a
    // folder of that name is passed over too.
    for (const std::string& path : candidates)
        if (std::filesystem::is_regular_file(path, error)) return path;
    return {};
}

}  // namespace qor
