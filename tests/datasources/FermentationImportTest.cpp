// The fermentation imports: the recovery profile of a recipe, the recipe channels with their names and
// statistics, and the tank series (flows per tank and in total, the fill times taken out of the actual flow,
// running and daily amounts), with the rows that are reported and left out and the inputs that are refused.
#include <gtest/gtest.h>

#include <QString>

#include <numeric>

#include "datasources/DataFileTestSupport.h"
#include "datasources/FermentationImport.h"
#include "main/NumpyOracle.h"
#include "model/DateTime.h"
#include "platform/CodePage.h"

namespace qortest::datafile {
namespace {

// Model texts of the Chinese channel names are GBK; the tests compare them as Unicode.
QString Shown(const std::string& gbk) {
    return qor::toQString(gbk, 1);
}

class FermentationImportTest : public DataFileTest {
protected:
    // Writes the text to a scratch file and returns an import source for it. Now and FrameCounter
    // are fixed so that results do not depend on the clock; the 9 comes back as the frame count of
    // the recipe import.
    qor::TImportSource source(const std::string& name, const std::string& text) {
        const std::string path = scratch_.file(name);
        writeText(path, text);
        qor::TImportSource s;
        s.Files = {path};
        s.Now = 45353.5;
        s.FrameCounter = 9;
        return s;
    }
    // Reads the recipes the tank tests look up by name. The check is an EXPECT because
    // googletest's ASSERT macros return without a value and so cannot stand in a function that
    // returns one.
    std::vector<qor::TFermentation> recipes() {
        const qor::TFermentationRead read = qor::ReadMotherLiquorImport(source("mother.csv", kRecipes));
        EXPECT_TRUE(read.Import.Ok) << read.Import.Error;
        return read.Recipes;
    }

    // Two heading lines come before the recipes. Recipe 2 has no name on purpose, and recipe 3
    // starts its rise at hour 0.
    static constexpr const char* kRecipes =
        "no,name,second,wort,t1,t2,t3,t4,fmax,re\n"
        "units\n"
        "1,IPA,Hop,12,2,4,10,12,100,2.5\n"
        "2,,empty,10,1,2,3,4,50,2\n"
        "3,Pils,Malt,11.5,0,1,2,3,30,2.1\n";
};

TEST_F(FermentationImportTest, RecoveryProfileRisesHoldsAndFallsBetweenTheNodes) {
    // The nodes are hours 2, 4, 10 and 12 and the maximum is 100. The rise is a line of slope S =
    // 100 / (4 - 2) = 50 per hour, lowered by K = 100 so that it starts from 0 at hour 2. The fall
    // is a parabola with C = -100 / (12 - 10)^2 = -25.
    const qor::TFermentation recipe = qor::ParseFermentationRow("1,IPA,Hop,12,2,4,10,12,100,2.5");
    EXPECT_EQ(recipe.S, 50.0f);
    EXPECT_EQ(recipe.K, 100.0f);
    EXPECT_EQ(recipe.C, -25.0f);
    const std::vector<float> profile = qor::RecoveryProfile(recipe);
    // One value per minute, both ends included, over the last node plus the first: (12 + 2) * 60 +
    // 1 = 841.
    ASSERT_EQ(profile.size(), 841u);
    for (size_t b = 0; b <= 120; ++b) EXPECT_EQ(profile[b], 0.0f) << b;
    // Minute 180 is hour 3: 3 * 50 - 100 = 50.
    EXPECT_FLOAT_EQ(profile[180], 50.0f);
    EXPECT_FLOAT_EQ(profile[239], 239 * 50.0f / 60 - 100);
    for (size_t b = 240; b < 600; ++b) EXPECT_EQ(profile[b], 100.0f) << b;
    EXPECT_FLOAT_EQ(profile[660], 75.0f);  // (11 - 10)^2 x -25 + 100
    for (size_t b = 601; b < 720; ++b) EXPECT_LT(profile[b], profile[b - 1]) << b;
    for (size_t b = 720; b < 841; ++b) EXPECT_EQ(profile[b], 0.0f) << b;

    // The running amount against numpy's sum of the flow in kg per minute.
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "the system Python lacks numpy";
    // With FlowOfSameMinute, value b adds the flow of minute b and value 0 stays 0, which is why
    // the numpy sum starts at x[1]. Dividing by 60 turns kg per hour into kg per minute, so a
    // minute at the maximum adds 100 / 60 = 1.67 kg.
    const std::vector<float> amount = qor::RunningRecovery(profile, qor::TAmountStep::FlowOfSameMinute);
    const std::vector<double> sums = qortest::runNumpy("y = np.concatenate(([0.0], np.cumsum(x[1:] / 60.0)))",
                                                       std::vector<double>(profile.begin(), profile.end()));
    ASSERT_EQ(sums.size(), amount.size());
    // The amounts are kept as singles from minute to minute: near the sum, as far as 800 single roundings go.
    for (size_t b = 0; b < amount.size(); b += 40) EXPECT_NEAR(amount[b], sums[b], 1e-5 * (1 + sums[b])) << b;
    EXPECT_NEAR(amount.back(), sums.back(), 1e-5 * sums.back());
}

TEST_F(FermentationImportTest, NodesOutsideTheirBoundGiveNoProfile) {
    // The first row has -1 as its first node, the second 9000 as its last, above the bound of 8760
    // hours (365 days). An empty profile is the sign of a refused recipe.
    for (const char* row : {"1,a,b,1,-1,2,3,4,5,1", "1,a,b,1,1,2,3,9000,5,1"})
        EXPECT_TRUE(qor::RecoveryProfile(qor::ParseFermentationRow(row)).empty()) << row;
}

TEST_F(FermentationImportTest, MotherLiquorGivesAFlowAndAnAmountChannelPerRecipe) {
    EXPECT_EQ(Shown(qor::FormatRecoveryLabel("1,IPA,Hop,12,2,4,10,12,100,2.5")),
              QString::fromUtf8(
                  "回收流量_IPA_Hop(麦汁原浓=12°P 时间节点=2 4 10 12 最大回收量=100kg/Hr 下酒真浓=2.5°P)"));
    EXPECT_EQ(qor::FormatRecoveryLabel("2,,empty,10"), "");

    const qor::TFermentationRead read = qor::ReadMotherLiquorImport(source("mother.csv", kRecipes));
    ASSERT_TRUE(read.Import.Ok) << read.Import.Error;
    // Three recipes give four elements: element 0 is not a recipe, so that recipe n stands at
    // index n.
    ASSERT_EQ(read.Recipes.size(), 4u);
    EXPECT_EQ(read.Recipes[1].Name, "IPA");
    // Works out to 4.536, which the amount channel's name below shows rounded as 4.54kg/HL.
    EXPECT_NEAR(read.Recipes[1].R, (12 - 2.5) / 100 * 1.0526 * 0.98 * 0.9565 / 2.0665 * 1000 / 10, 1e-5);
    const qor::TImportConnection& connection = read.Import.Data.Connections.at(0);
    EXPECT_EQ(connection.Connection.Number, 1000);
    EXPECT_EQ(connection.Connection.PeriodMs, 60000.0);
    EXPECT_EQ(connection.Connection.Note, "mother");
    // The flows of all recipes come first, then their amounts: channels 1 to 3 and 4 to 6. Series
    // count from 0, so recipe 1 has its flow in Series[0] and its amount in Series[3].
    ASSERT_EQ(connection.Connection.ChannelCount, 6);
    EXPECT_EQ(connection.Connection.Channels[1].Unit, "Kg/Hr");
    EXPECT_EQ(connection.Connection.Channels[4].Unit, "Kg");
    EXPECT_EQ(connection.Series[0].Values, qor::RecoveryProfile(read.Recipes[1]));
    EXPECT_EQ(connection.Series[3].Values,
              qor::RunningRecovery(connection.Series[0].Values, qor::TAmountStep::FlowOfSameMinute));
    const QString amountName = Shown(connection.Connection.Channels[4].Name);
    // Compares the beginning only; the figure after the last equals sign is left open. The
    // calculated values 50.00 and -25.00 are the S and C of the profile.
    EXPECT_TRUE(
        amountName.startsWith(QString::fromUtf8("回收量_IPA_Hop(理论回收率=4.54kg/HL 计算值1=50.00 "
                                                "计算值2=-25.00 计算值3=100 预测回收率=")))
        << amountName.toStdString();
    // The limit counts bytes of the GBK text, in which a Chinese character takes two, not
    // characters.
    EXPECT_LE(connection.Connection.Channels[4].Name.size(), 160u);
    // A recipe without a name gives two channels without names.
    EXPECT_EQ(connection.Connection.Channels[2].Name, "");
    EXPECT_EQ(connection.Connection.Channels[5].Name, "");
    // The nameless recipe still gets its values: nodes 1 to 4 give 5 * 60 + 1 = 301 minutes.
    EXPECT_EQ(connection.Series[4].Values.size(), (1u + 4) * 60 + 1);
    EXPECT_EQ(read.Import.Data.TimeBaseMs, 60000.0);
    EXPECT_EQ(read.Import.Data.FrameCount, 9u);
    EXPECT_EQ(read.Import.Settings.CsvTimeBase, 60000.0);
    EXPECT_TRUE(read.Import.Settings.ClearFileNameParts);

    const qor::TFermentationRead wrong =
        qor::ReadMotherLiquorImport(source("wrong.csv", "h\nh\n1,a,b,1,1,2,3,4,5,1\n1,a,b,1,2,3,4,-8,5,1\n"));
    EXPECT_FALSE(wrong.Import.Ok);
    EXPECT_TRUE(wrong.Import.Error.ends_with("line 4: the time nodes must lie between 0 and 8760 hours."))
        << wrong.Import.Error;
}

TEST_F(FermentationImportTest, TankFillsSpreadTheirRecoveryOverTheMinutesOfEveryTank) {
    const std::vector<qor::TFermentation> table = recipes();
    const qor::TFermentationRead read =
        qor::ReadMainTankImport(source("tanks.csv",
                                       "no,start,end,tank,name,volume,spare\n"
                                       "1,2024-03-01 00:00:00,2024-03-01 06:00:00,1,IPA,914,0\n"
                                       "2,2024-03-01 10:00:00,2024-03-01 11:00:00,1,IPA,1828,0\n"
                                       "3,2024-03-02 00:00:00,2024-03-02 02:00:00,2,Lager,914,0\n"
                                       "4,2024-03-02 00:00:00,2024-03-02 02:00:00,0,IPA,914,0\n"
                                       "5,2024-03-02 00:00:00,2024-03-02 04:00:00,3,Pils,914,0\n"),
                                table);
    ASSERT_TRUE(read.Import.Ok) << read.Import.Error;
    // Rows 3 and 4 are reported and the import still succeeds: tank 0 is no valid number, and
    // Lager is not among the recipes.
    ASSERT_EQ(read.Messages.size(), 2u);
    EXPECT_EQ(read.Messages[0],
              "4,2024-03-02 00:00:00,2024-03-02 02:00:00,0,IPA,914,0\r\rThe tank number is wrong!");
    EXPECT_EQ(read.Messages[1], "Lager is not found!");
    EXPECT_EQ(logLinesWith("QORClient.beer, 4, \"4,2024-03-02"), 1) << logText();

    const qor::TImportData& data = read.Import.Data;
    const double first = qor::EncodeDateTime(2024, 3, 1);
    // The last fill ends on 2 March at 04:00, 1 day and 4 hours after the first start. Ten more
    // days make 268 hours, or 16080 minutes.
    const size_t minutes = (11 * 24 + 4) * 60;  // to the last time plus ten days
    EXPECT_EQ(data.StartTime, first);
    EXPECT_EQ(data.FrameCount, minutes);
    ASSERT_EQ(data.Connections.size(), 8u);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(data.Connections[c].Connection.Number, (c + 1) * 1000);
        ASSERT_EQ(data.Connections[c].Connection.ChannelCount, 4);  // tanks 1..3 and the total
        for (const qor::TImportSeries& series : data.Connections[c].Series)
            ASSERT_EQ(series.Values.size(), minutes);
    }
    const qor::TConnection& full = data.Connections[0].Connection;
    EXPECT_EQ(Shown(full.Note), QString::fromUtf8("理论值.完全回收流量"));
    EXPECT_EQ(Shown(full.Channels[2].Name), QString::fromUtf8("理论值.完全回收流量.2#罐"));
    EXPECT_EQ(Shown(full.Channels[4].Name), QString::fromUtf8("理论值.总完全回收流量"));
    EXPECT_EQ(full.Channels[4].Unit, "Kg/Hr");
    EXPECT_EQ(data.Connections[2].Connection.Channels[1].Unit, "Kg");
    EXPECT_EQ(full.Channels[1].Dec, 255);

    // Takes connection and channel counted from 1, as the model does. The return type is spelled
    // out as a reference because a lambda would otherwise return a copy of the 16080 values.
    auto series = [&](int connection, int channel) -> const std::vector<float>& {
        return data.Connections[connection - 1].Series[channel - 1].Values;
    };
    const std::vector<float> ipa = qor::RecoveryProfile(table[1]);
    const std::vector<float> pils = qor::RecoveryProfile(table[3]);
    // Tank 1: the first fill up to minute 599, the second fill (twice the volume) over it from minute 600.
    EXPECT_FLOAT_EQ(series(1, 1)[300], ipa[300] * 914 / 914.25f);
    // The second fill starts at 10:00, which is minute 600, so 599 is the last minute of the first
    // one. The recipe is still at its maximum there: 100 * 914 / 914.25 = 99.97.
    EXPECT_FLOAT_EQ(series(1, 1)[599], ipa[599] * 914 / 914.25f);
    // A profile counts from the start of its own fill: minute 900 is minute 300 of the second
    // fill, giving 100 * 1828 / 914.25 = 199.95.
    EXPECT_FLOAT_EQ(series(1, 1)[600 + 300], ipa[300] * 1828 / 914.25f);
    // The Pils fill starts a day after the first one, at minute 1440. Its minute 100 lies between
    // nodes 1 h and 2 h, where the flow holds at 30.
    EXPECT_FLOAT_EQ(series(1, 3)[1440 + 100], pils[100] * 914 / 914.25f);
    EXPECT_EQ(series(1, 2), std::vector<float>(minutes, 0.0f));  // the unknown recipe adds nothing
    for (size_t j : {300u, 900u, 1540u})
        EXPECT_FLOAT_EQ(series(1, 4)[j], series(1, 1)[j] + series(1, 2)[j] + series(1, 3)[j]) << j;
    // The actual flow is 0 while a tank is being filled.
    for (size_t j : {0u, 359u, 600u, 659u}) EXPECT_EQ(series(2, 1)[j], 0.0f) << j;
    // The end of a fill is not part of it: 06:00 is minute 360 and carries flow again. Minute 359
    // shows the difference best, since the full recovery flow is at its maximum there while the
    // actual flow is 0.
    for (size_t j : {360u, 599u, 660u, 1400u}) EXPECT_EQ(series(2, 1)[j], series(1, 1)[j]) << j;
    EXPECT_EQ(series(2, 4)[700], series(2, 1)[700] + series(2, 3)[700]);
    // Amounts: value j adds the flow of minute j - 1.
    EXPECT_EQ(series(3, 1), qor::RunningRecovery(series(1, 1), qor::TAmountStep::FlowOfPreviousMinute));
    // The total amount runs over the total flow; it is not the sum of the tank amounts. The exact
    // comparison relies on that order, as single-precision roundings would differ.
    EXPECT_EQ(series(4, 4), qor::RunningRecovery(series(2, 4), qor::TAmountStep::FlowOfPreviousMinute));
    // Daily amounts: every minute of a day the day's gain; the last, incomplete day 0.
    EXPECT_EQ(series(5, 1)[0], series(3, 1)[1440] - series(3, 1)[0]);
    EXPECT_EQ(series(5, 1)[1439], series(5, 1)[0]);
    // The second day covers minutes 1440 to 2879, and its gain is the running amount at its end
    // less that at its start. Connection 5 takes its gains from connection 3, and connection 6
    // from connection 4.
    EXPECT_EQ(series(6, 4)[1440], series(4, 4)[2880] - series(4, 4)[1440]);
    // Eleven full days end at minute 15840; the 240 minutes after that belong to the incomplete
    // day.
    for (size_t j = 11 * 1440; j < minutes; j += 37) EXPECT_EQ(series(5, 4)[j], 0.0f) << j;
    EXPECT_EQ(series(7, 1), std::vector<float>(minutes, 0.0f));
    // Element 0 is again no row. Rows that were reported keep their place, so row 4 stays at index
    // 4 with its tank number 0.
    EXPECT_EQ(read.Tanks.size(), 6u);
    EXPECT_EQ(read.Tanks[4].TankNumber, 0);
}

TEST_F(FermentationImportTest, TankFilesWithoutFillsOrSpanningTooMuchAreRefused) {
    const std::vector<qor::TFermentation> table = recipes();
    const qor::TFermentationRead empty = qor::ReadMainTankImport(source("empty.csv", "header\n"), table);
    EXPECT_FALSE(empty.Import.Ok);
    // Just the end is compared, so the test does not depend on what the error puts before it.
    EXPECT_TRUE(empty.Import.Error.ends_with("the file holds no tank fills.")) << empty.Import.Error;

    // Thirty years are about 15.8 million minutes, and tank 900 asks for a channel for every tank
    // up to that number in each connection. Both rows are well formed, so the refusal comes from
    // the size alone.
    const qor::TFermentationRead wide = qor::ReadMainTankImport(
        source("wide.csv", "h\n1,2000-01-01,2000-01-02,900,IPA,1,0\n2,2030-01-01,2030-01-02,1,IPA,1,0\n"),
        table);
    EXPECT_FALSE(wide.Import.Ok);
    EXPECT_NE(wide.Import.Error.find("more minutes than can be imported at once"), std::string::npos)
        << wide.Import.Error;
}

}  // namespace
}  // namespace qortest::datafile
