#include "tests/harness/environment.h"

#include <stdlib.h>

#include <charconv>
#include <filesystem>

#include "platform/fake/test_files.h"

extern char** environ;

// The test's environment with `extra` entries replacing those of the same name;
// among `extra` a later entry replaces an earlier one, but several LD_PRELOAD
// or ASAN_OPTIONS entries are joined.
std::vector<std::string> MergeEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> joined;
  for (const std::string& x : extra) {
    std::string name = x.substr(0, x.find('='));
    bool joins = name == "LD_PRELOAD" || name == "ASAN_OPTIONS";
    bool done = false;
    for (std::string& j : joined) {
      if (j.substr(0, j.find('=')) != name) continue;
      j = joins ? j + ":" + x.substr(name.size() + 1) : x;
      done = true;
    }
    if (!done) joined.push_back(x);
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : joined) {
      if (x.substr(0, x.find('=')) == name) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& x : joined) env.push_back(x);
  return env;
}

// The environment a started program gets: a colour terminal, UTF-8, then
// `settings` and the test's own `env` over them.
std::vector<std::string> TerminalEnv(std::vector<std::string> settings,
                                     const std::vector<std::string>& env) {
  std::vector<std::string> extra = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  extra.insert(extra.end(), settings.begin(), settings.end());
  extra.insert(extra.end(), env.begin(), env.end());
  return MergeEnv(extra);
}

namespace {

// The sanitizer runtime insists on coming first among the loaded libraries:
// the ASAN_OPTIONS entry that lets a preloaded one come before it.
std::string PreloadAsanOptions() {
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* old = getenv("ASAN_OPTIONS"); old != nullptr && *old != '\0') {
    asan += std::string(":") + old;
  }
  return asan;
}

// The loader splits LD_PRELOAD at blanks and colons, which a checkout's path
// may hold: a shim is preloaded from a copy in a test's own folder.
std::string PreloadFromFolder(const std::string& shim, const std::string& folder) {
  std::string copy = std::filesystem::path(folder) / std::filesystem::path(shim).filename();
  std::error_code ec;
  std::filesystem::copy_file(shim, copy, std::filesystem::copy_options::overwrite_existing, ec);
  return "LD_PRELOAD=" + copy;
}

}  // namespace

std::vector<std::string> FakeTimeEnv(const std::string& spec) {
  std::string lib = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
  for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/faketime/libfaketime.so.1"}) {
    if (FileThere(candidate)) {
      lib = candidate;
      break;
    }
  }
  return {"LD_PRELOAD=" + lib, "FAKETIME=" + spec, "FAKETIME_NO_CACHE=1", PreloadAsanOptions()};
}

std::vector<std::string> SyslogEnv(const std::string& path) {
  return {PreloadFromFolder(SYSLOG_SHIM, std::filesystem::path(path).parent_path()),
          "SWAPOLA_TEST_LOG=" + path, PreloadAsanOptions()};
}

std::vector<std::string> PauseBeforeWriteEnv(const std::string& folder,
                                             const std::string& fileName) {
  return {PreloadFromFolder(PAUSE_SHIM, folder), "SWAPOLA_TEST_PAUSE_WRITE=" + fileName,
          PreloadAsanOptions()};
}

std::vector<std::string> PeakMemoryEnv(const std::string& path) {
  return {PreloadFromFolder(PEAK_SHIM, std::filesystem::path(path).parent_path()),
          "SWAPOLA_TEST_PEAK=" + path, PreloadAsanOptions()};
}

long PeakMemoryKb(const std::string& path) {
  std::string text = ReadBytes(path);
  long kb = -1;
  if (std::from_chars(text.data(), text.data() + text.size(), kb).ec != std::errc()) return -1;
  return kb;
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
