/*
 * Checks SysopMenuMove against a table of starting entry, key and expected entry; no terminal is
 * needed, as the function only computes.
 */
#include "sysop/menu.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

TEST(SysopMenu, LettersAndArrowsMoveTheBar) {
  struct Row {
    int selected, key, after;
  } rows[] = {
      {0, 'c', 2},
      {4, 'a', 0},
      {2, 'e', 4},
      // Capitals, and letters past the entries, are no menu keys.
      {1, 'A', 1},
      {1, 'E', 1},
      {1, 'f', 1},
      {1, '5', 1},
      {0, KeyDown, 1},
      {4, KeyDown, 0},
      {0, KeyUp, 4},
      {3, KeyUp, 2},
  };
  for (const Row& r : rows) {
    // Names the failing row, since every row shares one expectation.
    SCOPED_TRACE(std::to_string(r.selected) + " " + std::to_string(r.key));
    EXPECT_EQ(r.after, SysopMenuMove(r.selected, r.key));
  }
}

}  // namespace
