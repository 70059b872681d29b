#include "doorio/gateway.h"

#include <fstream>

#include "doorio/test_fixture.h"

namespace {

using GatewayTest = DoorLayerTest;

TEST_F(GatewayTest, CarrierIgnoredInLocalVisit) {
  Visit.ComPortText = "COM0";
  FakeCarrier = false;
  CheckCarrier();
  EXPECT_TRUE(FakeFossilCalls.empty());
  Visit.ComPortText = "COM1";
  FakeCarrier = true;
  CheckCarrier();
  EXPECT_EQ(1u, FakeFossilCallsOf(0x03).size());
}

TEST_F(GatewayTest, PortTable) {
  struct Row {
    std::string text;
    int port;
  } rows[] = {{"COM0", -1}, {"COM1", 0}, {"COM2", 1},  {"COM3", 2}, {"COM4", 3},
              {"COM5", 7},  {"com1", 7}, {"COM1:", 7}, {"", 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    Gateway.PortNumber = 7;
    SetPortFromText(r.text);
    EXPECT_EQ(r.port, Gateway.PortNumber);
  }
}

}  // namespace
