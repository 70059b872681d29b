#include "platform/fake/exit_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool installed = false;

void CheckExitInsideTest() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  // A death test's child is meant to end the program; its parent checks how.
  if (test == nullptr || testing::internal::InDeathTestChild()) return;
  std::fprintf(stderr, "%s.%s ended the program before it finished (scripted keys ran out?)\n",
               test->test_suite_name(), test->name());
  _exit(1);
}

}  // namespace

void FakeExitGuardInstall() {
  if (installed) return;
  installed = true;
  std::atexit(CheckExitInsideTest);
}
