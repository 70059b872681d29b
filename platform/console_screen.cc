/*
 * Defines the single Screen that all users of the header's extern share.
 */
#include "platform/console_screen.h"

Screen ConsoleScreen;
