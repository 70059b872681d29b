/*
 * Compares the sole argument with the two words and answers through buffered standard output;
 * flushing before the status is chosen lets a failed write count.
 */
#include "common/help_version.h"

#include <cstdio>
#include <cstring>

#include "common/exit_status.h"

bool AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* version,
                         const char* usage, int* status) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", program, version);
  } else {
    return false;
  }
  *status = std::fflush(stdout) == 0 ? ExitOrderly : ExitFailure;
  return true;
}
