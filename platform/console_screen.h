#pragma once
// The console's screen, which the console terminal shows. Each program has
// one unit that writes it, and every other reaches it through that one: the
// door's doorio/console.cc (the driver's screen write, FOSSIL 13h, obeys the
// bytes that unit sends it) and swsysop's sysop/console.cc.

#include "platform/screen.h"

extern Screen ConsoleScreen;
