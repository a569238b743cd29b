// Amount statistics: channel counts by kind per connection, empty cells for zero, and the totals.
#include "SignalTreeTestSupport.h"
#include "signals/AmountStatistics.h"

namespace qortest::tree {
namespace {

class AmountStatistics : public SignalTreeTest {};

TEST_F(AmountStatistics, CountsNumberBitAndTextChannelsPerConnection) {
    std::vector<TTestChannel> channels;
    for (int i = 0; i < 10; ++i) channels.push_back({"r" + std::to_string(i)});
    for (int i = 0; i < 3; ++i) channels.push_back({"b" + std::to_string(i), "", "BIT"});
    auto empty = makeConnection(8, "empty", {});
    empty.PeriodMs = 2.5;
    setConfiguration({makeConnection(7, "mixed", channels), empty});

    const qor::TAmountStatistics stats = qor::ComputeAmountStatistics();
    ASSERT_EQ(stats.Rows.size(), 2u);
    const std::vector<std::string>& mixed = stats.Rows[0];
    ASSERT_EQ(mixed.size(), static_cast<size_t>(qor::kAmountColumnCount));
    EXPECT_EQ(mixed[1], "7");
    EXPECT_EQ(mixed[3], "10");
    EXPECT_EQ(mixed[4], "3");
    EXPECT_EQ(mixed[5], "");
    EXPECT_EQ(mixed[6], "13");
    EXPECT_EQ(mixed[11], "2.5000");  // the connections of enabled kinds take the common base period
    EXPECT_EQ(mixed[13], "mixed");
    for (int column : {3, 4, 5, 6}) EXPECT_EQ(stats.Rows[1][column], "") << column;
    EXPECT_EQ(stats.NumberTotal, 10);
    EXPECT_EQ(stats.BitTotal, 3);
    EXPECT_EQ(stats.SmallestPeriod, "2.5000");

    setConfiguration({});
    EXPECT_EQ(qor::ComputeAmountStatistics().SmallestPeriod, "");
}

}  // namespace
}  // namespace qortest::tree
