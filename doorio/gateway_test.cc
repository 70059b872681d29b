/*
 * Checks through a fake driver that the carrier is asked for on the port set from the drop file's
 * text, that its loss ends the program, and which texts set a port.
 */
#include "doorio/gateway.h"

#include <fstream>

#include "doorio/test_fixture.h"

namespace {

using GatewayTest = DoorLayerTest;

TEST_F(GatewayTest, CarrierAskedInEveryVisit) {
  // A local visit's carrier is its console: the driver reports it on port -1.
  for (const char* port : {"COM0", "COM1"}) {
    SCOPED_TRACE(port);
    FakeFossil.Calls.clear();
    Visit.ComPortText = port;
    SetPortFromText(port);
    CheckCarrier();
    ASSERT_EQ(1u, FakeFossilCallsOf(0x03).size());
    EXPECT_EQ(Gateway.PortNumber, FakeFossilCallsOf(0x03)[0].port);
  }
  Visit.ComPortText = "COM0";
  // The loss ends in std::exit, so the check runs in a child process, and the text is looked for
  // on its standard error.
  FakeFossil.Carrier = false;
  EXPECT_EXIT(CheckCarrier(), testing::ExitedWithCode(ExitCarrierLost), "Carrier lost");
}

TEST_F(GatewayTest, PortTable) {
  struct Row {
    std::string text;
    int port;
  } rows[] = {{"COM0", -1}, {"COM1", 0}, {"COM2", 1},  {"COM3", 2}, {"COM4", 3},
              {"COM5", 7},  {"com1", 7}, {"COM1:", 7}, {"", 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    // No accepted text gives 7, so a 7 afterwards proves the port was left alone.
    Gateway.PortNumber = 7;
    SetPortFromText(r.text);
    EXPECT_EQ(r.port, Gateway.PortNumber);
  }
}

}  // namespace
