/*
 * Raises real signals in the test process and checks the installed action before and after.
 */
#include "platform/signals.h"

#include <gtest/gtest.h>

namespace {

volatile sig_atomic_t Caught = 0;

void Count(int) { Caught = Caught + 1; }

void (*HandlerOf(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

TEST(Signals, CatchOnceRunsOnceThenTheDefaultIsBack) {
  struct sigaction before {};
  // An inherited SIG_IGN would make SignalCatchOnce refuse, so the default is set first.
  signal(SIGUSR1, SIG_DFL);
  Caught = 0;
  ASSERT_TRUE(SignalCatchOnce(SIGUSR1, Count, &before));
  EXPECT_EQ(SIG_DFL, before.sa_handler);
  EXPECT_EQ(Count, HandlerOf(SIGUSR1));
  raise(SIGUSR1);
  // raise returns only after the handler has run, so the count is ready. A second raise would end
  // the process.
  EXPECT_EQ(1, Caught);
  EXPECT_EQ(SIG_DFL, HandlerOf(SIGUSR1));
}

TEST(Signals, AnIgnoredSignalStaysIgnored) {
  struct sigaction before {};
  signal(SIGUSR2, SIG_IGN);
  EXPECT_FALSE(SignalCatchOnce(SIGUSR2, Count, &before));
  EXPECT_EQ(SIG_IGN, before.sa_handler);
  EXPECT_EQ(SIG_IGN, HandlerOf(SIGUSR2));
  signal(SIGUSR2, SIG_DFL);
}

}  // namespace
