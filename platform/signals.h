#pragma once
// Signal handlers that run once: the clean-ups the programs do before a
// signal ends them as it would have.

#include <signal.h>

/// Puts `handler` in for `sig`, to run once (the default action is back when
/// it runs), keeping the action it replaces in `old`. A signal the program was
/// told to ignore (nohup) stays ignored. True when the handler is in.
bool SignalCatchOnce(int sig, void (*handler)(int), struct sigaction* old);
