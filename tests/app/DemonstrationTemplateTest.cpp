// The templates the project's tools write show the mold width view: they carry the client's own mold
// offset and maximum width, never 0 and 0 (which leave nothing to draw).
#include "AppTestSupport.h"
#include "tools/SimulatorTemplate.h"

namespace qortest::app {
namespace {

class DemonstrationTemplate : public AppTest {};

TEST_F(DemonstrationTemplate, SimulatorTemplateCarriesMoldSettingsThatDraw) {
    qor::TConnection connection;
    connection.Number = 1;
    connection.ChannelCount = 4;
    connection.PeriodMs = 1.0;
    connection.Kind = 21;
    connection.Channels.resize(5);
    for (int k = 1; k <= 4; ++k) {
        connection.Channels[k].Name = "sim1_" + std::to_string(k);
        connection.Channels[k].Type = "REAL";
        connection.Channels[k].Gain = 1;
    }
    qor::Connections = {qor::TConnection{}, connection};
    qor::ConnectionCount = 1;
    qor::FinishConnectionSetup();
    qor::MoldWidthOffset = 0;
    qor::MoldMaxWidth = 0;
    const std::string file = scratch_.file("Simulator.qor");
    ASSERT_TRUE(qorsim::WriteDemonstrationTemplate(file));

    qor::MoldWidthOffset = 0;
    qor::MoldMaxWidth = 0;
    ASSERT_TRUE(qor::LoadAnalysisFile(file, kOwner, "test"));
    EXPECT_EQ(qor::MoldWidthOffset, qor::kDefaultMoldWidthOffset);
    EXPECT_EQ(qor::MoldMaxWidth, qor::kDefaultMoldMaxWidth);
    EXPECT_GT(qor::MoldMaxWidth, 2 * qor::MoldWidthOffset);
}

}  // namespace
}  // namespace qortest::app
