/*
 * The foreground names begin with SGR 0, which also drops background and blink, so a background or
 * blink has to be sent after the colour it joins.
 */
#pragma once
// The door's colour names: each one ANSI sequence sent as plain text.

constexpr const char* HiRed = "\x1b[0;1;31m";
constexpr const char* HiGreen = "\x1b[0;1;32m";
constexpr const char* HiYellow = "\x1b[0;1;33m";
constexpr const char* HiBlue = "\x1b[0;1;34m";
constexpr const char* HiMagenta = "\x1b[0;1;35m";
constexpr const char* HiCyan = "\x1b[0;1;36m";
constexpr const char* HiWhite = "\x1b[0;1;37m";
constexpr const char* Red = "\x1b[0;31m";
constexpr const char* Green = "\x1b[0;32m";
constexpr const char* Brown = "\x1b[0;33m";
constexpr const char* Blue = "\x1b[0;34m";
constexpr const char* Magenta = "\x1b[0;35m";
constexpr const char* Cyan = "\x1b[0;36m";
constexpr const char* Grey = "\x1b[0;37m";
constexpr const char* Black = "\x1b[0;30m";
constexpr const char* Normal = "\x1b[0m";
constexpr const char* OnWhite = "\x1b[47m";
constexpr const char* OnBlue = "\x1b[44m";
// Unlike OnWhite and OnBlue this resets first, so a foreground sent before it is lost.
constexpr const char* OnBlack = "\x1b[0;40m";
constexpr const char* Blink = "\x1b[5m";
// Has no reset, so a background already set stays.
constexpr const char* BlinkWhite = "\x1b[1;5;37m";
