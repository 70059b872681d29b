/*
 * Installs a one-shot handler after reading the current action, so `old` is filled even when an
 * ignored signal is refused.
 */
#include "platform/signals.h"

bool SignalCatchOnce(int sig, void (*handler)(int), struct sigaction* old) {
  if (sigaction(sig, nullptr, old) != 0) return false;
  if (old->sa_handler == SIG_IGN) return false;
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESETHAND;
  return sigaction(sig, &act, nullptr) == 0;
}
