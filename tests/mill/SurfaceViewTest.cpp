/*
 * Checks the oil film surface from measured samples to the stored table. FitSurface finds the
 * coefficients, CalculateSurfaceGrid evaluates them over force and speed, PrepareSurfaceFrame
 * makes the 3D picture, and WriteSurfaceTheory puts the grid into the stand's file, which
 * LoadOilFilmCsv reads back into the global OilFilmTable. The samples come from a known formula,
 * so the fit can be compared with exact values.
 */
#include "mill/oilfilm/SurfaceView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "datasources/MessageBoxHook.h"
#include "main/TestSupport.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "platform/IniFile.h"

using namespace qor;

namespace {

// Samples on the surface y = 0.2 + 1e-5 x - 0.001 z + 1e-7 x z over a force-speed sweep.
TSurfaceData sweep() {
    TSurfaceData d;
    for (int k = 0; k < 400; ++k) {
        // The remainder of k runs through 40 forces from 5000 to 40000 for each of the 10 speeds
        // from 4.5 to 40 given by the quotient.
        const float x = 5000 + 35000.0f * static_cast<float>(k % 40) / 39;
        const float z = 4.5f + 35.5f * static_cast<float>(k / 40) / 9;
        d.XData.push_back(x);
        d.ZData.push_back(z);
        d.YData.push_back(0.2f + 1e-5f * x - 0.001f * z + 1e-7f * x * z);
    }
    d.FirstIndex = 0;
    d.LastIndex = 399;
    d.MinX = 5000, d.MaxX = 40000, d.MinZ = 4.5, d.MaxZ = 40;
    d.MinY = *std::min_element(d.YData.begin(), d.YData.end());
    d.MaxY = *std::max_element(d.YData.begin(), d.YData.end());
    return d;
}

TEST(SurfaceViewTest, StandDigitsSegmentsAndTheAxisValue) {
    EXPECT_EQ(StandFromName("F3 force", 1), 3);
    // One digit is taken, the last of the number, so F12 gives 2. A name without a digit falls
    // back to the second argument.
    EXPECT_EQ(StandFromName("F12 force", 7), 2);
    EXPECT_EQ(StandFromName("force", 7), 7);
    EXPECT_EQ(ClampSurfaceSegments(4), 5);
    EXPECT_EQ(ClampSurfaceSegments(301), 300);
    TSurfaceSettings s;
    s.Nf = 10;
    const TSurfaceGrid grid = CalculateSurfaceGrid(std::vector<double>(9, 0.0), s);
    // Ten forces make nine steps of 35000 / 9 = 3888.889. The text opens with a comma, leaving the
    // first column empty.
    EXPECT_EQ(SurfaceAxisValue(grid.Forces, "kN"),
              ",5000.000,8888.889,12777.778,16666.667,20555.556,24444.444,28333.333,32222.222,36111.111,"
              "40000.000,kN");
    s.Nf = 1;  // kept at 5: no division by zero
    EXPECT_EQ(CalculateSurfaceGrid(std::vector<double>(9, 0.0), s).Forces.size(), 5u);
}

TEST(SurfaceViewTest, FitReproducesTheSurfaceAndTheGridReachesTheFile) {
    const TSurfaceData data = sweep();
    TSurfaceSettings s;
    s.CurveType = 2;
    s.Nf = 30;
    std::vector<double> c;
    std::string formula;
    ASSERT_TRUE(FitSurface(data, s, c, formula));
    EXPECT_EQ(formula.rfind("Y = ", 0), 0u);
    // At force 20000 and speed 10 the terms are 0.00001 * 20000 = 0.2, 0.001 * 10 = 0.01 and
    // 0.0000001 * 200000 = 0.02.
    EXPECT_NEAR(FitValue(c, 20000, 10, 0), 0.2 + 0.2 - 0.01 + 0.02, 2e-4);
    const TSurfaceGrid grid = CalculateSurfaceGrid(c, s);
    ASSERT_EQ(grid.Forces.size(), 30u);
    // The offset point (40000, 4.5): the row of the largest force is 0 at the lowest speed.
    EXPECT_NEAR(grid.G[29][0], 0, 1e-4);
    const view3d::TFrame3D frame = PrepareSurfaceFrame(data, s, c, grid);
    // The mesh has 30 force rows of 19 segments and 20 speed rows of 29 segments, counted without
    // the primitives of the grid.
    EXPECT_EQ(frame.Primitives.size() - frame.GridPrimitives, 30u * 19 + 20u * 29);

    qortest::ScratchDir dir;
    // The file exists beforehand with an entry to keep (Dbr) and a row beyond the 20 that are
    // written (o25), which has to go.
    qortest::writeText(OilFilmFilePath(dir.path().string(), 3), "[Theory]\r\nDbr=,1.500\r\no25=,1,\r\n");
    ASSERT_TRUE(WriteSurfaceTheory(dir.path().string(), 3, grid, "kN", "mm", "rpm"));
    const IniFile ini(OilFilmFilePath(dir.path().string(), 3));
    EXPECT_EQ(ini.readString("Theory", "Nf", ""), ",20");
    EXPECT_EQ(ini.readString("Theory", "Nw", ""), ",20");
    EXPECT_EQ(ini.readString("Theory", "Dbr", ""), ",1.500");
    EXPECT_FALSE(ini.valueExists("Theory", "o25"));
    EXPECT_TRUE(ini.readString("Theory", "o19", "").ends_with(",mm"));
    // The first 20 forces of the 30-step grid: the file does not reach x2.
    LoadOilFilmCsv(dir.path().string(), 3);
    EXPECT_EQ(OilFilmTable.Nf, 20);
    // The step stays that of the 30-force grid, 35000 / 29, so the last stored force is about
    // 27931 and not 40000.
    EXPECT_NEAR(OilFilmTable.TheoryF[19], 5000 + 35000.0 / 29 * 19, 1e-2);
}

TEST(SurfaceViewTest, TraceTypesAndDegenerateRanges) {
    TSurfaceData data = sweep();
    TSurfaceSettings s;
    std::vector<double> c(9, 0.0);
    const view3d::TFrame3D raw = PrepareSurfaceFrame(data, s, c, {});
    // The 400 samples are joined in order by 399 segments.
    EXPECT_EQ(raw.Primitives.size() - raw.GridPrimitives, 399u);
    // A flat curve and undefined samples draw without values that are not finite.
    data.MaxY = data.MinY;
    data.YData[10] = std::nanf("");
    const view3d::TFrame3D flat = PrepareSurfaceFrame(data, s, c, {});
    // One sum is enough for four values, because a NaN or an infinity in any of them makes the sum
    // not finite.
    for (const view3d::TVertex3D& v : flat.Vertices) EXPECT_TRUE(std::isfinite(v.Y + v.R + v.G + v.B));
    const std::vector<std::string> texts = SurfaceAxisTexts(data, s, {});
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[0].ends_with(" : 5000.000 ~ 40000.000 ")) << texts[0];
}

}  // namespace
