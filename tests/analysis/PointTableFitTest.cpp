/*
 * Checks a two-column table of points held as text, with its paste, row and CSV operations, and
 * the polynomial fit of points with its formula text. The table's calls count rows and columns
 * from 1, while Rows itself counts from 0. RunPointFit takes plain float lists, raises x and y to
 * the given powers, refuses values that are not finite and too few points, and only then fits. A
 * fit without a solution also shows a message, which RecordingSink catches.
 */
#include "analysis/FitFormula.h"
#include "analysis/PointTable.h"
#include "analysis/PointTableFit.h"
#include "curves/statistics/StatGridText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"

namespace qor {
namespace {

using qortest::RecordingSink;

// The rows are put in directly, so a test of one operation does not depend on the paste or CSV
// parser.
TPointTable tableOf(std::vector<TPointRow> rows) {
    TPointTable table;
    table.Rows = std::move(rows);
    return table;
}

TEST(PointTable, PasteFillsFromTheChosenCell) {
    struct Case {
        int row, column;
        std::string text;
        std::vector<TPointRow> expected;
    };
    // Fields that fall past column 2 are dropped: pasting 1 and 2 from column 2 keeps only the 1.
    // Rows missing above the chosen one are added empty.
    const Case cases[] = {
        {1, 1, "1\t2\r\n3\t4", {{"1", "2"}, {"3", "4"}}},
        {1, 2, "1\t2\r\n3\t4", {{"", "1"}, {"", "3"}}},
        {2, 1, "5, 6\n", {{"", ""}, {"5", "6"}}},  // a final line break adds no line; fields are trimmed
        {1, 1, "7", {{"7", ""}}},
    };
    for (const Case& c : cases) {
        TPointTable table;
        table.Paste(c.row, c.column, c.text);
        EXPECT_EQ(table.Rows, c.expected) << c.text;
    }
}

TEST(PointTable, RowCommandsKeepAtLeastOneRow) {
    TPointTable table = tableOf({{"1", "2"}, {"3", "4"}, {"5", "6"}});
    // Tabs and CR LF part the cells and rows, with no break after the last row, in contrast to the
    // CSV file, which ends each row with one.
    EXPECT_EQ(table.WholeDataText(), "1\t2\r\n3\t4\r\n5\t6");
    table.InsertRow(2);
    EXPECT_EQ(table.Rows, (std::vector<TPointRow>{{"1", "2"}, {}, {"3", "4"}, {"5", "6"}}));
    table.DeleteRow(1);
    EXPECT_EQ(table.Rows, (std::vector<TPointRow>{{}, {"3", "4"}, {"5", "6"}}));
    // This removes 5 and 6; clearing row 2 then empties 3 and 4 but keeps the row.
    table.DeleteEndRow();
    table.ClearRow(2);
    EXPECT_EQ(table.Rows, (std::vector<TPointRow>{{}, {}}));
    table.DeleteAllRows();
    EXPECT_EQ(table.RowCount(), 1);
    table.SetCell(1, 1, "9");
    table.DeleteRow(1);  // the only row is emptied, not removed
    table.DeleteEndRow();
    EXPECT_EQ(table.Rows, (std::vector<TPointRow>{{}}));
    table.DeleteRow(5);  // rows that do not exist are left alone
    table.InsertRow(0);
    EXPECT_EQ(table.RowCount(), 1);
}

TEST(PointTable, StatisticsGridValuesFillTheLastRowThenAddRows) {
    TPointTable table;
    table.AppendValue(1, "1.5");
    table.AppendValue(1, "2.5");
    // Only the last row is looked at: 2.5 found column 1 taken and opened row 2, so 7 goes beside
    // it and the gap in row 1 stays.
    table.AppendValue(2, "7");
    EXPECT_EQ(table.Rows, (std::vector<TPointRow>{{"1.5", ""}, {"2.5", "7"}}));
    table.SetCell(2, 1, "  ");  // blank after trimming counts as empty
    table.AppendValue(1, "3");
    // The 3 went into the blanked cell of row 2, so no row was added.
    EXPECT_EQ(table.RowCount(), 2);
}

TEST(PointTable, CsvFilesRoundTripAndEmptyFilesChangeNothing) {
    qortest::ScratchDir dir;
    const TPointTable table = tableOf({{"1", "2.5"}, {"-3", ""}});
    EXPECT_EQ(CsvFileName(dir.file("points")), dir.file("points.csv"));
    // An extension already there counts in either case, so no second one is added.
    EXPECT_EQ(CsvFileName("points.CSV"), "points.CSV");
    const std::string name = CsvFileName(dir.file("points"));
    ASSERT_TRUE(SavePointTableCsv(name, table).ok());
    EXPECT_EQ(qortest::readText(name), "1,2.5\r\n-3,\r\n");

    TPointTable loaded;
    std::string refusal;
    ASSERT_TRUE(LoadPointTableCsv(name, loaded, refusal));
    EXPECT_EQ(loaded.Rows, table.Rows);
    // Empty text is refused before the rows are touched, so a failed load does not cost the user
    // the table.
    EXPECT_FALSE(loaded.LoadCsvText(""));
    EXPECT_EQ(loaded.Rows, table.Rows);
    // A bare line feed also ends a line; the short line gets an empty second cell and the third
    // field, 7, is dropped.
    EXPECT_TRUE(loaded.LoadCsvText("4\n5,6,7"));
    EXPECT_EQ(loaded.Rows, (std::vector<TPointRow>{{"4", ""}, {"5", "6"}}));

    // The directory does not exist, so the save already fails at creating the file.
    EXPECT_EQ(SavePointTableCsv(dir.file("missing/points.csv"), table).Step, TWriteStep::Create);
    EXPECT_FALSE(LoadPointTableCsv(dir.file("missing.csv"), loaded, refusal));
    EXPECT_EQ(loaded.Rows, (std::vector<TPointRow>{{"4", ""}, {"5", "6"}}));
}

TEST(PointFit, FormulaLinesShowSignsAndMagnitudes) {
    EXPECT_EQ(PowerFormulaText({1, 2}, "x"), "y = 1 + 2x");
    // The sign becomes the operator and the number prints as a magnitude, so no "+ -2x" appears.
    EXPECT_EQ(PowerFormulaText({1, -2}, "x"), "y = 1 - 2x");
    EXPECT_EQ(PowerFormulaText({-1, 0.5, -3}, "X"), "y = -1 + 0.50000000X - 3X^2");
    // The lowest function of a family is the constant 1, so the first coefficient stands without
    // H0.
    EXPECT_EQ(FitFormulaText({1, -2, 3}, 1, 0, 1), "y = 1 - 2H1(x) + 3H2(x)");
    // Over -1 to 5 the variable is mapped to -1..1 by u = (2x - (5 - 1)) / (5 + 1); x = 5 gives 6
    // / 6 = 1.
    EXPECT_EQ(FitFormulaText({1, 2}, 3, -1, 5), "y = 1 + 2T1(u), u = (2x - 4) / 6");
}

TEST(PointFit, TermCountIsKeptBetweenOneAndFifty) {
    EXPECT_EQ(PointFitTermCount("80"), 50u);
    EXPECT_EQ(PointFitTermCount("7"), 7u);
    // Zero, empty text and text without a number all end at the lower bound, so a fit has at least
    // its constant term.
    EXPECT_EQ(PointFitTermCount("0"), 1u);
    EXPECT_EQ(PointFitTermCount(""), 1u);
    EXPECT_EQ(PointFitTermCount("abc"), 1u);
}

TEST(PointFit, StraightLineThroughThreePoints) {
    // The arguments after the points are the powers of x and y, the number of terms and the
    // family.
    const TPointFitResult r = RunPointFit({0, 1, 2}, {1, 3, 5}, 1.0f, 1.0f, 2, 0);
    ASSERT_EQ(r.Status, TPointFitStatus::Fitted);
    EXPECT_EQ(r.Formula, "y = 1 + 2x");
    EXPECT_EQ(r.XRange.Min, 0);
    EXPECT_EQ(r.XRange.Max, 2);
    ASSERT_EQ(r.Fitted.size(), 3u);
    EXPECT_NEAR(r.Fitted[2], 5, 1e-12);
}

TEST(PointFit, RefusalsComeInTheirOrder) {
    RecordingSink sink;
    // A negative x under px = 0.5 is no number; so is y likewise; the x check comes first.
    EXPECT_EQ(RunPointFit({-1, 1, 2}, {-1, 2, 3}, 0.5f, 0.5f, 2, 0).Status, TPointFitStatus::XNotNumber);
    // Here every x has a root, so the check goes on to y and stops at -1.
    EXPECT_EQ(RunPointFit({1, 1, 2}, {-1, 2, 3}, 0.5f, 0.5f, 2, 0).Status, TPointFitStatus::YNotNumber);
    // 1 / 0 under px = -1 is infinite: refused like a NaN instead of breaking the fit.
    EXPECT_EQ(RunPointFit({0, 1, 2}, {1, 2, 3}, -1.0f, 1.0f, 2, 0).Status, TPointFitStatus::XNotNumber);
    // Two points are refused for two terms, although a line passes through both; the three points
    // above were enough.
    EXPECT_EQ(RunPointFit({0, 1}, {1, 2}, 1.0f, 1.0f, 2, 0).Status, TPointFitStatus::TooFewPoints);
    EXPECT_TRUE(sink.boxes.empty());
    // All x equal: no solution, said once, and neither formula nor fitted curve.
    for (uint8_t family : {0, 2}) {
        // Equal x fail in two ways: the power system is singular, while family 2 cannot map x over
        // a range of 3 - 3 = 0. Both must end in the same status and message.
        const TPointFitResult r = RunPointFit({3, 3, 3, 3}, {1, 2, 3, 4}, 1.0f, 1.0f, 2, family);
        EXPECT_EQ(r.Status, TPointFitStatus::NoSolution);
        EXPECT_TRUE(r.Formula.empty());
        EXPECT_TRUE(r.Fitted.empty());
    }
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{kNoSolutionText, kNoSolutionText}));
}

// The four families span the same polynomials: their fitted curves agree, whatever their coefficients.
TEST(PointFit, EveryFamilyDrawsTheSameFittedCurve) {
    std::vector<float> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(1.0f + i * 0.1f);
        // The sine ripple keeps a cubic from fitting exactly, so the curves can only agree if each
        // family finds the same least-squares solution.
        y.push_back(static_cast<float>(std::exp(0.3 * x.back()) + 0.2 * std::sin(5.0 * i)));
    }
    // Four terms make a cubic; this power fit is the reference for the other three families.
    const TPointFitResult power = RunPointFit(x, y, 1.0f, 1.0f, 4, 0);
    ASSERT_EQ(power.Status, TPointFitStatus::Fitted);
    for (uint8_t family : {1, 2, 3}) {
        const TPointFitResult other = RunPointFit(x, y, 1.0f, 1.0f, 4, family);
        ASSERT_EQ(other.Status, TPointFitStatus::Fitted);
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(other.Fitted[i], power.Fitted[i], 1e-9) << int(family);
        EXPECT_DOUBLE_EQ(other.YRange.Max, power.YRange.Max);
    }
}

}  // namespace
}  // namespace qor
