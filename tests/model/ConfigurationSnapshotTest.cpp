// The published configuration: a reader's round keeps the table it took while another one is published,
// rounds opened inside it share it, another thread's round takes the newest, and the replaced table lives
// exactly as long as its last round.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "model/ConfigurationSnapshot.h"
#include "model/Systems.h"

namespace qor {
namespace {

class ConfigurationSnapshot : public ::testing::Test {
protected:
    static void Publish(int32_t number, int channels) {
        TConnection connection;
        connection.Number = number;
        connection.Kind = 21;
        connection.PeriodMs = 1;
        connection.ChannelCount = static_cast<int16_t>(channels);
        connection.Channels.resize(static_cast<size_t>(channels) + 1);
        for (int c = 1; c <= channels; ++c) connection.Channels[c].Type = "REAL";
        Connections.assign(1, TConnection{});
        Connections.push_back(connection);
        ConnectionCount = 1;
        FinishConnectionSetup();
    }
    void TearDown() override {
        WorkingConfiguration = StartConfiguration();
        PublishWorkingConfiguration();
    }
};

TEST_F(ConfigurationSnapshot, ARoundKeepsItsTableUntilItsLastReaderLetsGo) {
    Publish(5, 2);
    std::weak_ptr<const TConfiguration> replaced;
    {
        const TConfigurationRound round;
        replaced = PublishedConfiguration();
        EXPECT_EQ(&*round, replaced.lock().get());
        Publish(6, 3);
        EXPECT_EQ(round->Connections[1].Number, 5);
        EXPECT_EQ(round->Connections[1].RingFrameBytes, 22) << "the setup's layout came with the table";
        {
            const TConfigurationRound inner;
            EXPECT_EQ(&*inner, &*round) << "a round inside a round reads the same table";
        }
        std::thread([] {
            const TConfigurationRound other;
            EXPECT_EQ(other->Connections[1].Number, 6);
            EXPECT_EQ(other->Connections[1].RingFrameBytes, 26);
        }).join();
        EXPECT_FALSE(replaced.expired());
        // The GUI thread edits its working table without touching what was published.
        Connections[1].Number = 7;
        EXPECT_EQ(PublishedConfiguration()->Connections[1].Number, 6);
    }
    EXPECT_TRUE(replaced.expired());
    const TConfigurationRound next;
    EXPECT_EQ(next->Connections[1].Number, 6);
}

TEST_F(ConfigurationSnapshot, RoundsOnManyThreadsWhileTablesAreReplaced) {
    // Readers keep taking rounds while the tables alternate; every round sees one whole table.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const TConfigurationRound round;
                const TConfiguration& table = *round;
                if (table.ConnectionCount != 1) continue;
                const TConnection& connection = table.Connections[1];
                if (static_cast<int>(connection.Channels.size()) != connection.ChannelCount + 1 ||
                    connection.RingFrameBytes != 14 + 4 * connection.ChannelCount)
                    ++torn;
            }
        });
    for (int i = 0; i < 300; ++i) Publish(i, 1 + i % 40);
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace qor
