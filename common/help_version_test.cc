/*
 * Runs a table of command lines through AnswerHelpOrVersion and compares the captured output, the
 * returned value and the status with each row.
 */
#include "common/help_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HelpVersion, AnswersOnlyTheOptionAlone) {
  struct Row {
    std::vector<std::string> args;
    bool answered;
    std::string out;
  } rows[] = {
      {{"--help"}, true, "Usage: prog\n"},
      {{"--version"}, true, "prog 1.2\n"},
      {{"--help", "x"}, false, ""},
      {{"--version", "--help"}, false, ""},
      {{"--HELP"}, false, ""},
      {{"-h"}, false, ""},
      {{}, false, ""},
  };
  for (Row& r : rows) {
    // The program name counts towards argc, so a row with one argument gives the 2 that the
    // function requires.
    std::vector<char*> argv = {const_cast<char*>("prog")};
    for (std::string& a : r.args) argv.push_back(a.data());
    SCOPED_TRACE(testing::PrintToString(r.args));
    // The function sets 0 or 1, so a remaining -1 shows that the status was left alone.
    int status = -1;
    testing::internal::CaptureStdout();
    bool answered = AnswerHelpOrVersion(static_cast<int>(argv.size()), argv.data(), "prog", "1.2",
                                        "Usage: prog\n", &status);
    EXPECT_EQ(r.out, testing::internal::GetCapturedStdout());
    EXPECT_EQ(r.answered, answered);
    EXPECT_EQ(r.answered ? 0 : -1, status);
  }
}
