#pragma once
// The SysOp's settings of the FOSSIL driver and of the door's own log: the
// FOSSIL_* variables, read once, with the door's command-line options over
// them. An empty text is a setting nobody made.

#include <string>

/// The settings (owned by settings.cc): read from the environment at the first
/// call of DriverSettingsNow, changed only by the door's start.
struct DriverSettings {
  std::string Line;     ///< FOSSIL_LINE, --line: "stdio", "fd:N", "tcp:HOST:PORT" or a device
  std::string Telnet;   ///< FOSSIL_TELNET, --telnet: "1" the caller's telnet connection, "0" raw
  std::string Console;  ///< FOSSIL_CONSOLE, --console: a terminal's path, or "none"
  std::string Charset;  ///< FOSSIL_CHARSET, --charset: "cp437", "utf-8" or "auto"
  std::string Keys;     ///< FOSSIL_KEYS, --keys: "charset" (the keys as Charset says) or "either"
  std::string Log;      ///< FOSSIL_LOG, --log: a file that gets every line of the log too
  std::string DrainMs;  ///< FOSSIL_DRAIN_MS: how long a line may take nothing before it is dead
  std::string Output;   ///< FOSSIL_OUTPUT, --output: "exact", "compact" or "auto"
};

/// The settings, the environment read at the first call.
DriverSettings& DriverSettingsNow();
/// Back to program start: the environment is read again at the next call.
void ResetDriverSettings();
/// The charset setting as the driver takes it: "cp437", "utf-8" or "auto" for
/// those words in any letter case ("utf8" is "utf-8"), "" for anything else.
std::string CharsetWord(const std::string& text);
/// The keys setting as the driver takes it: "charset" or "either" for those
/// words in any letter case, "" for anything else.
std::string KeysWord(const std::string& text);
/// The output setting as the driver takes it: "exact", "compact" or "auto"
/// for those words in any letter case, "" for anything else.
std::string OutputWord(const std::string& text);
