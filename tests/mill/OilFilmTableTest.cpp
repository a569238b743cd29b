/*
 * Drives the oil film table through real stand files: a test writes CSV text into its own scratch
 * folder, loads it into the global OilFilmTable and then checks the parsed lists, the interpolated
 * film, the fitted surface or the stretch curves. The table, CurrentStand and the message box sink
 * are shared state, so the fixture resets them before each test. Expected values are worked by
 * hand or come from numpy and scipy; the tests that need these skip themselves when they are
 * missing. Saved files are compared as text, because their layout is part of what is checked.
 */
#include "mill/oilfilm/OilFilmTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "datasources/MessageBoxHook.h"
#include "main/NumpyOracle.h"
#include "main/TestSupport.h"
#include "mill/oilfilm/OilFilmFit.h"

using namespace qor;

namespace {

// Keeps the text of each message instead of showing it, so a test can count the messages and no
// dialog waits for a click. Owner, icon and the other string are dropped.
class OilFilmBoxes : public MessageBoxSink {
public:
    std::vector<std::string> Texts;
    void showMessageBox(TOwnerWindow, const std::string&, const std::string& text, TMessageIcon) override {
        Texts.push_back(text);
    }
};

class OilFilmTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading fills a global, so without this reset a test would start with the lists and fits
        // left by the one before it.
        OilFilmTable = TOilFilmTable();
        CurrentStand = 0;
        SetMessageBoxSink(&boxes);
    }
    // The sink points into this fixture object. GoogleTest calls TearDown before it destroys the
    // fixture, so the pointer is cleared while boxes still exists.
    void TearDown() override { SetMessageBoxSink(nullptr); }
    void writeStand(int stand, const std::string& text) {
        qortest::writeText(OilFilmFilePath(folder(), stand), text);
    }
    // Forces 0 and 10, speeds 0 and 100: 1.0 at force 0 and 0.8 at force 10 for every speed.
    void twoByTwo() {
        writeStand(3,
                   "[Theory]\r\nNf=,2\r\nNw=,2\r\nf=,0,10,kN\r\nw=,0,100,rpm\r\no0=,1.0,1.0,mm\r\no1=,0.8,0."
                   "8,mm\r\n");
        LoadOilFilmCsv(folder(), 3);
    }

    std::string folder() const { return dir.path().string(); }

    qortest::ScratchDir dir;
    OilFilmBoxes boxes;
};

TEST_F(OilFilmTableTest, CreateFilmTableWritesTheTemplate) {
    PrepareFilmTableTemplate();
    ASSERT_TRUE(SaveOilFilmCsv(folder()));
    const std::string text = qortest::readText(dir.file("FxOilFilm.csv"));
    // Eleven values to match Nw=,11. The commas at both ends let the key stand directly before the
    // string and the unit directly after it.
    const std::string zeros11 = ",0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,";
    // Each fragment is searched for on its own, so their order in the file is not checked.
    // Fragments that span several lines do pin the order within them, for example that the empty
    // [Fit] section follows the row o5.
    for (const std::string& line :
         {std::string(
              "; f:kN\r\n; w:rpm\r\n; v:m/s\r\n; o:mm\r\n; pos:mm\r\n; D:m\r\n\r\n[Theory]\r\nDbr=,1.500\r\n"
              "Nf=,6\r\nNw=,11\r\nf=,0.000,0.000,0.000,0.000,0.000,0.000,kN\r\n"),
          "w=" + zeros11 + "rpm\r\n",
          "o5=" + zeros11 + "mm\r\n\r\n[Fit]\r\n\r\n[Calculate according to theory]\r\n",
          std::string("f=,0.000,5000.000,10000.000,15000.000,20000.000,25000.000,kN\r\n"),
          std::string(
              "w=,0.000,10.000,20.000,30.000,40.000,50.000,60.000,70.000,80.000,90.000,100.000,110.000,"
              "120.000,130.000,140.000,150.000,160.000,170.000,180.000,190.000,rpm\r\n"),
          std::string(
              "[Mark]\r\nN=,22\r\nf=,3000,4000,5000,6000,7000,8000,9000,10000,11000,12000,13000,14000,"
              "15000,16000,17000,18000,19000,20000,21000,22000,23000,24000,\r\n"),
          std::string("[Actual]\r\nNpos=,22\r\nposOs[mm]=,0.000,"), std::string("Str_frOs[kN]=,0,0,"),
          std::string("[Actual oil film]\r\nNf=,6\r\nNw=,11\r\nf=,\r\nw=,\r\nv=,\r\n\r\no0=,\r\n")})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // A search cannot show that nothing follows the last row, so the end of the file is checked
    // separately.
    EXPECT_TRUE(text.ends_with("o5=,\r\n"));
    EXPECT_EQ(CurrentStand, kTemplateStand);
    EXPECT_TRUE(boxes.Texts.empty());
    // Stand 10 is never read back as the template: its number names F10OilFilm.csv.
    EXPECT_EQ(OilFilmFileName(10), "FxOilFilm.csv");
}

TEST_F(OilFilmTableTest, GridPointsEdgesAndTheLinearContinuation) {
    twoByTwo();
    EXPECT_FLOAT_EQ(InterpolateOilFilm(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(InterpolateOilFilm(10, 100), 0.8f);
    EXPECT_FLOAT_EQ(InterpolateOilFilm(5, 50), 0.9f);
    // The force slope is (0.8 - 1.0) / 10 = -0.02 per kN and goes on beyond the grid: 1.0 + 10 *
    // 0.02 = 1.2 at -10, and 0.8 - 10 * 0.02 = 0.6 at 20. The rows are equal at both speeds, so
    // the speed does not change the result.
    EXPECT_FLOAT_EQ(InterpolateOilFilm(-10, 30), 1.2f);
    EXPECT_FLOAT_EQ(InterpolateOilFilm(20, 150), 0.6f);
}

TEST_F(OilFilmTableTest, InteriorValuesMatchScipy) {
    writeStand(2,
               "[Theory]\r\nNf=,3\r\nNw=,4\r\nf=,5000,15000,40000,kN\r\nw=,3,10,25,40,rpm\r\n"
               "o0=,0.30,0.41,0.52,0.60,mm\r\no1=,0.22,0.30,0.37,0.45,mm\r\no2=,0.10,0.17,0.21,0.33,mm\r\n");
    LoadOilFilmCsv(folder(), 2);
    // Pairs of force and speed, all inside the grid, with one exactly on a grid point (15000, 10).
    // For (7000, 4) the weights are 0.2 in force and 1/7 in speed: 0.8 * 0.31571 + 0.2 * 0.23143 =
    // 0.29886.
    const std::vector<double> queries = {7000, 4, 12000, 24, 30000, 39, 15000, 10, 39999, 3.5, 5001, 39.9};
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy/scipy missing (python3-numpy, python3-scipy)";
    const std::vector<double> expected = qortest::runNumpy(
        "from scipy.interpolate import RegularGridInterpolator\n"
        "g = RegularGridInterpolator(([5000,15000,40000],[3,10,25,40]), np.array([[0.30,0.41,0.52,0.60],"
        "[0.22,0.30,0.37,0.45],[0.10,0.17,0.21,0.33]]))\n"
        "y = g(x.reshape(-1,2))",
        queries);
    ASSERT_EQ(expected.size(), queries.size() / 2);
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(
            InterpolateOilFilm(static_cast<float>(queries[2 * k]), static_cast<float>(queries[2 * k + 1])),
            expected[k], 1e-5)
            << k;
}

TEST_F(OilFilmTableTest, ToleratedAndRepairedInput) {
    // A count without its leading comma reads 0; short lists give zeros, extra fields are ignored.
    writeStand(4,
               "[Theory]\r\nNf=3\r\nNw=,2\r\nw=,1,2,3,4\r\n[Mark]\r\nN=,3\r\nf=,7,8\r\n"
               "[Actual]\r\nNpos=,-5\r\n[Calculate according to theory]\r\nNf=,99999999\r\n");
    LoadOilFilmCsv(folder(), 4);
    EXPECT_EQ(OilFilmTable.Nf, 0);
    EXPECT_EQ(OilFilmTable.TheoryW, (std::vector<double>{1, 2}));
    EXPECT_EQ(OilFilmTable.MarkF, (std::vector<double>{7, 8, 0}));
    EXPECT_EQ(OilFilmTable.Npos, 0);
    // Counts are limited at both ends: -5 became 0 above, and 99999999 stops at the longest list
    // allowed.
    EXPECT_EQ(OilFilmTable.CalcNf, kMaxOilFilmListLength);
    EXPECT_EQ(InterpolateOilFilm(1, 1), 0.0f);  // no forces

    // One force, unsorted speeds, a zero-width cell: constant along those axes, never outside the grid.
    writeStand(5, "[Theory]\r\nNf=,1\r\nNw=,3\r\nf=,100\r\nw=,50,10,10\r\no0=,0.5,0.7,0.9\r\n");
    LoadOilFilmCsv(folder(), 5);
    // The speeds lie below, on, between and above those listed, and force 300 is beyond the only
    // force. The two equal speeds of 10 span a width of zero, where a plain division would give
    // infinity or NaN.
    for (float w : {-5.0f, 10.0f, 30.0f, 60.0f}) EXPECT_TRUE(std::isfinite(InterpolateOilFilm(300, w))) << w;

    // A value line far beyond the profile limit is read whole.
    std::string longList = ",";
    // The 300 fields make a line of about 3200 characters. The check below takes the last one,
    // which a shortened line would lose.
    for (int k = 0; k < 300; ++k) longList += std::to_string(k) + ".123456,";
    writeStand(6, "[Theory]\r\nNf=,300\r\nf=" + longList + "\r\n");
    LoadOilFilmCsv(folder(), 6);
    EXPECT_FLOAT_EQ(static_cast<float>(OilFilmTable.TheoryF[299]), 299.123456f);
}

TEST_F(OilFilmTableTest, AWriteFailureShowsOneMessage) {
    PrepareFilmTableTemplate();
    // The folder is never created, so the file cannot be opened for writing.
    EXPECT_FALSE(SaveOilFilmCsv(dir.file("missing-folder")));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("FxOilFilm.csv"), std::string::npos);
}

TEST_F(OilFilmTableTest, SurfaceFitReproducesAPlaneAndWritesTheFitRows) {
    // The rows are the plane o = 0.1 + 0.001 * F, the same at every speed. Four forces and three
    // speeds give twelve points for the nine terms of the surface, enough for squares in both
    // directions.
    writeStand(1,
               "[Theory]\r\nNf=,4\r\nNw=,3\r\nf=,0,10,20,40,kN\r\nw=,1,5,9,rpm\r\n"
               "o0=,0.1,0.1,0.1\r\no1=,0.11,0.11,0.11\r\no2=,0.12,0.12,0.12\r\no3=,0.14,0.14,0.14\r\n"
               "[Actual]\r\nNpos=,1\r\nStr_frOs[kN]=,30\r\nw[rpm]=,2\r\n");
    LoadOilFilmCsv(folder(), 1);
    // FitOilFilmSurface is given a folder but no stand number, so the current stand is set first;
    // the fit rows are looked for in that stand's file.
    CurrentStand = 1;
    std::string formula;
    ASSERT_TRUE(FitOilFilmSurface(folder(), 1.0f, formula));
    ASSERT_EQ(OilFilmTable.FitO.size(), 4u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(OilFilmTable.FitO[i][j], OilFilmTable.TheoryO[i][j], 1e-6);
    // The actual point has force 30, so the plane gives 0.1 + 0.001 * 30 = 0.13.
    EXPECT_NEAR(OilFilmTable.OilAct[0], 0.13, 1e-6);
    // Only the start is compared: the true value of the other coefficients is zero, so their
    // printed digits may be mere rounding residue.
    EXPECT_EQ(formula.rfind("o = 0.10000+1.0000E-003*F", 0), 0u) << formula;
    const std::string text = qortest::readText(OilFilmFilePath(folder(), 1));
    EXPECT_NE(text.find("[Fit]\r\no0=,0.10000,0.10000,0.10000,mm\r\n"), std::string::npos) << text;
}

TEST_F(OilFilmTableTest, FormulaTextAndTheSingularSystem) {
    // A positive term gets a plus sign, a negative one keeps its own minus and a zero has neither.
    // Whole numbers are written plainly, while 0.5 gets five decimals.
    EXPECT_EQ(SurfaceFormulaText({1, 2, -3, 0, 0, 0, 0, 0, 0.5}, "o", "F", "w"),
              "o = 1+2*F -3*w 0*F*F 0*F*w 0*w*w 0*F*F*w 0*F*w*w +0.50000*F*F*w*w");
    // A single theory force cannot carry nine terms: after the message nothing is written.
    writeStand(7, "[Theory]\r\nNf=,1\r\nNw=,1\r\nf=,5\r\nw=,5\r\no0=,0.2\r\n");
    LoadOilFilmCsv(folder(), 7);
    CurrentStand = 7;
    const std::string before = qortest::readText(OilFilmFilePath(folder(), 7));
    // A marker value, to show that a failed fit leaves the caller's string alone.
    std::string formula = "unchanged";
    EXPECT_FALSE(FitOilFilmSurface(folder(), 0.5f, formula));
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{kSingularMatrixText});
    EXPECT_EQ(formula, "unchanged");
    EXPECT_TRUE(OilFilmTable.FitO.empty());
    EXPECT_EQ(qortest::readText(OilFilmFilePath(folder(), 7)), before);
}

// Actual points as the stand file lists them: Os force fr + fb, Os/Ds position.
std::string actualSection(const std::vector<double>& forceOs, const std::vector<double>& posOs,
                          const std::vector<double>& forceDs, const std::vector<double>& posDs) {
    // Gives ",a,b,": the field after the key stays empty, as in the stand files. All four lists
    // must be equally long, since Npos is taken from the first and missing values would read as
    // zeros.
    const auto list = [](const std::vector<double>& v) {
        std::string s = ",";
        for (double x : v) s += OilFilmNumber(x, 6) + ",";
        return s;
    };
    return "[Actual]\r\nNpos=," + std::to_string(forceOs.size()) + "\r\nposOs[mm]=" + list(posOs) +
           "\r\nposDs[mm]=" + list(posDs) + "\r\nStr_frOs[kN]=" + list(forceOs) +
           "\r\nStr_frDs[kN]=" + list(forceDs) + "\r\n";
}

TEST_F(OilFilmTableTest, StretchFitsMatchLeastSquares) {
    // 60 points (more than the working lists of old held), positions with a little scatter.
    std::vector<double> fo, po, fd, pd, input;
    for (int k = 0; k < 60; ++k) {
        const double f = 500 + 250.0 * k;
        // Ds forces differ from the Os forces, so a fit that mixed up the two sides would not
        // match.
        fo.push_back(f);
        fd.push_back(f * 1.1);
        po.push_back(0.2 + 1e-4 * f + 0.004 * std::sqrt(f) + 0.001 * std::sin(k));
        pd.push_back(0.1 + 2e-4 * f * 1.1 + 0.003 * std::sqrt(f * 1.1) + 0.001 * std::cos(k));
    }
    writeStand(8, actualSection(fo, po, fd, pd));
    LoadOilFilmCsv(folder(), 8);  // no theory grid: the oil film is 0
    const auto& t = OilFilmTable;
    // One row of four per point, the order that reshape(-1,4) takes apart again. The net positions
    // come from the loaded table, so the comparison covers the fit alone and not how the net
    // values are formed.
    for (int k = 0; k < 60; ++k)
        for (double v : {t.ForceOs[k], t.NetOs[k], t.ForceDs[k], t.NetDs[k]}) input.push_back(v);
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy/scipy missing (python3-numpy, python3-scipy)";
    const std::vector<double> expected = qortest::runNumpy(
        "p = x.reshape(-1,4)\n"
        "def fit(f, s): return np.linalg.lstsq(np.stack([np.ones_like(f), f, np.sqrt(f)], 1), s, "
        "rcond=None)[0]\n"
        "y = np.concatenate([fit(p[:,0], p[:,1]), fit(p[:,2], p[:,3]), fit(p[:,0]+p[:,2], "
        "(p[:,1]+p[:,3])/2)])",
        input);
    ASSERT_EQ(expected.size(), 9u);
    const std::array<double, 3>* curves[] = {&t.StretchOs, &t.StretchDs, &t.StretchBoth};
    // Index c runs over three curves of three coefficients: c = 5 is StretchDs[2], the square root
    // term. The tolerance is mostly relative because the coefficients differ by orders of
    // magnitude.
    for (int c = 0; c < 9; ++c)
        EXPECT_NEAR((*curves[c / 3])[c % 3], expected[c], 1e-9 + 1e-6 * std::fabs(expected[c])) << c;
}

TEST_F(OilFilmTableTest, StretchCurveOfIdenticalSidesAndTooFewPoints) {
    // Net = 0.5 + 1e-6 F + 1e-3 sqrt F through three points.
    const std::vector<double> f = {100, 400, 900}, s = {0.5101, 0.5204, 0.5309};
    writeStand(9, actualSection(f, s, f, s));
    LoadOilFilmCsv(folder(), 9);
    const auto& t = OilFilmTable;
    EXPECT_NEAR(t.StretchOs[0], 0.5, 1e-5);
    EXPECT_NEAR(t.StretchOs[1], 1e-6, 1e-8);
    EXPECT_NEAR(t.StretchOs[2], 1e-3, 1e-6);
    // The combined curve runs over the sum of both forces, S = 2F. Putting F = S/2 into the side
    // curve halves the linear coefficient and divides the root coefficient by sqrt 2.
    EXPECT_NEAR(t.StretchBoth[0], t.StretchOs[0], 1e-9);
    EXPECT_NEAR(t.StretchBoth[1], t.StretchOs[1] / 2, 1e-12);
    EXPECT_NEAR(t.StretchBoth[2], t.StretchOs[2] / std::sqrt(2.0), 1e-9);
    // A copy, not a reference: t refers to the global table, whose StretchBoth the next call
    // recomputes. Both ways must agree here.
    const auto both = t.StretchBoth;
    CombineSideStretchFits();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.StretchBoth[k], both[k], 1e-9);

    // Two points cannot fix three coefficients; the curve then reads NaN instead of keeping the
    // values of the previous load.
    writeStand(9, actualSection({1000, 2000}, {0.1, 0.2}, {1000, 2000}, {0.1, 0.2}));
    LoadOilFilmCsv(folder(), 9);
    for (double c : t.StretchOs) EXPECT_TRUE(std::isnan(c));
}

}  // namespace
