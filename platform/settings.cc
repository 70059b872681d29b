/*
 * Keeps one shared copy of the driver's settings and hands it out by reference, so a caller's
 * change lasts until the reset. The word functions check text separately and leave the stored
 * settings as they were read.
 */
#include "platform/settings.h"

#include <cstdlib>

#include "platform/ascii.h"

namespace {

DriverSettings Settings;
bool Read = false;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // A std::string must not be built from null; an unset variable thus reads the same as an empty
  // one.
  return v == nullptr ? std::string() : std::string(v);
}

}  // namespace

DriverSettings& DriverSettingsNow() {
  if (!Read) {
    Settings.Line = Env("FOSSIL_LINE");
    Settings.Telnet = Env("FOSSIL_TELNET");
    Settings.Console = Env("FOSSIL_CONSOLE");
    Settings.Charset = Env("FOSSIL_CHARSET");
    Settings.Keys = Env("FOSSIL_KEYS");
    Settings.Log = Env("FOSSIL_LOG");
    Settings.DrainMs = Env("FOSSIL_DRAIN_MS");
    Settings.Output = Env("FOSSIL_OUTPUT");
    Read = true;
  }
  return Settings;
}

void ResetDriverSettings() {
  // Assigned in place, so references handed out earlier stay valid and see the emptied texts.
  Settings = DriverSettings{};
  Read = false;
}

std::string CharsetWord(const std::string& text) {
  std::string word = AsciiLowerText(text);
  // Comes before the check: "UTF8" becomes "utf8", then "utf-8", and passes.
  if (word == "utf8") word = "utf-8";
  return word == "cp437" || word == "utf-8" || word == "auto" ? word : "";
}

std::string KeysWord(const std::string& text) {
  std::string word = AsciiLowerText(text);
  return word == "charset" || word == "either" ? word : "";
}

std::string OutputWord(const std::string& text) {
  std::string word = AsciiLowerText(text);
  return word == "exact" || word == "compact" || word == "auto" ? word : "";
}
