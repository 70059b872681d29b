/*
 * Runs the SysOp's shell against the fake driver, once for a normal return and once for a driver
 * that does not come back, which ends the visit.
 */
#include "doorio/sysop_keys.h"

#include "doorio/test_fixture.h"
#include "platform/dos.h"
#include "platform/keys.h"

namespace {

using SysopKeysTest = DoorLayerTest;

TEST_F(SysopKeysTest, ShellReleasesDriverSetsLongPromptAndStartsAgain) {
  DosSetEnv("SHELL", "/bin/true");
  struct Row {
    std::string prompt;
    std::string after;
  } rows[] = {{std::string(34, 'p'), std::string(34, 'p')},
              {std::string(35, 'p'), "Type `EXIT' to return to Door.$_$p >"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.prompt);
    FakeFossilReset();
    DosSetEnv("PROMPT", r.prompt);
    SysopShell();
    EXPECT_EQ(r.after, DosGetEnv("PROMPT"));
    std::vector<int> driver;
    // Keeps only release (05h) and initialise (04h), so the output calls around the shell do not
    // matter to the order checked.
    for (const FossilRecord& c : FakeFossil.Calls) {
      if (c.function == 0x04 || c.function == 0x05) driver.push_back(c.function);
    }
    EXPECT_EQ((std::vector<int>{5, 4}), driver);
    EXPECT_NE(std::string::npos, FakeFossil.CallerReceived.find(
                                     "The Sysop has returned from DOS, thanks for waiting."));
  }
  // A result of 0 is not the driver's signature, so the visit ends with ExitShellFailed.
  FakeFossil.InitResult = 0;
  EXPECT_EXIT(
      SysopShell(), testing::ExitedWithCode(ExitShellFailed),
      "An error occured while trying to reinitialize\n     the game.  Returning to the BBS!");
}

}  // namespace
