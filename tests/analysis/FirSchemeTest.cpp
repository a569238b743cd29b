#include "analysis/FirScheme.h"

#include <gtest/gtest.h>

namespace {

using namespace qor;

class FirSchemeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFirDesign(); }
    void TearDown() override { ResetFirDesign(); }
    static std::array<float, 5> frequencies() {
        std::array<float, 5> f{};
        for (size_t i = 0; i < 5; ++i) f[i] = SchemePoints[i].f;
        return f;
    }
};

TEST_F(FirSchemeTest, DefaultSchemesAndConversions) {
    FirstShowingScheme();
    EXPECT_EQ(SchemePoints[3].f, 50);
    EXPECT_EQ(SchemePoints[4].f, 62);
    EXPECT_EQ(SchemePoints[3].x, 94);  // trunc(50 / 250 x 472)
    EXPECT_EQ(SchemePoints[3].y, 14);  // trunc(165 - 137 x 165 / 150)
    EXPECT_EQ(SchemePointText(3), "50Hz,-3.0db");
    FirFilterType = kFirBandPass;
    DefaultSchemeOf(kFirBandPass);
    EXPECT_EQ(frequencies(), (std::array<float, 5>{75, 100, 125, 150, 175}));
    DefaultSchemeOf(kFirHighPass);  // P0..P2 keep the band's values
    EXPECT_EQ(frequencies(), (std::array<float, 5>{75, 100, 125, 112, 137}));
    EXPECT_FLOAT_EQ(SchemeColumnToFrequency(236), 125);
    EXPECT_FLOAT_EQ(SchemeRowToLevel(0), 10);
    EXPECT_FLOAT_EQ(SchemeRowToLevel(165), -140);
}

TEST_F(FirSchemeTest, BandDragsStaySymmetric) {
    FirFilterType = kFirBandPass;
    DefaultSchemeOf(kFirBandPass);
    const auto before = SchemePoints;
    // P1 ten columns to the left and 5 rows down: P3 mirrored about P2, P2 and P3 on P1's row.
    TSchemeDrag drag = StartSchemeDrag(before[1].x + 1, before[1].y - 2);
    ASSERT_EQ(drag.Index, 1);
    MoveSchemePoint(drag, before[1].x - 10, before[1].y + 5);
    EXPECT_EQ(SchemePoints[3].x, 2 * before[2].x - (before[1].x - 10));
    EXPECT_EQ(SchemePoints[2].y, before[1].y + 5);
    EXPECT_EQ(SchemePoints[3].y, before[1].y + 5);
    EXPECT_EQ(SchemePoints[2].x, before[2].x);
    EXPECT_FLOAT_EQ(SchemePoints[3].f, SchemeColumnToFrequency(SchemePoints[3].x));

    // P2 ten columns to the right moves the whole band: P1, P3 and P0, P4 keep their distances from P2.
    const auto middle = SchemePoints;
    drag = StartSchemeDrag(middle[2].x, middle[2].y);
    ASSERT_EQ(drag.Index, 2);
    MoveSchemePoint(drag, middle[2].x + 10, middle[2].y);
    for (size_t i : {1, 2, 3}) EXPECT_EQ(SchemePoints[i].x, middle[i].x + 10) << i;
    EXPECT_EQ(SchemePoints[4].x, middle[4].x + 10);
    EXPECT_EQ(SchemePoints[0].x, middle[2].x + 10 - (middle[4].x - middle[2].x));
    EXPECT_EQ(SchemePoints[0].y, middle[0].y);

    EXPECT_EQ(StartSchemeDrag(400, 150).Index, -1);
}

}  // namespace
