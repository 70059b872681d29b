#pragma once
// The environments the tests start the programs with: the test's own with
// entries of its choosing, a fake clock, and the preloaded shims that read a
// program's system log, stop it before a write or measure its memory.

#include <string>
#include <vector>

/// The test's environment with `extra` entries replacing those of the same
/// name; among `extra` a later entry replaces an earlier one, but several
/// LD_PRELOAD or ASAN_OPTIONS entries are joined.
std::vector<std::string> MergeEnv(const std::vector<std::string>& extra);
/// The environment a started program gets: a colour terminal, UTF-8, then
/// `settings` and the test's own `env` over them.
std::vector<std::string> TerminalEnv(std::vector<std::string> settings,
                                     const std::vector<std::string>& env);

/// Environment entries that run a program under libfaketime with the clock
/// `spec` (as faketime -f takes it: "+0 x60" runs time 60 times as fast).
std::vector<std::string> FakeTimeEnv(const std::string& spec);

/// Environment entries that preload the test log: the program's system log
/// lines go to the file `path` as "ident: text" lines (see ReadBytes). The
/// shim is copied beside `path` (whose directory must exist, with no blank or
/// colon in its path), where the loader can take it.
std::vector<std::string> SyslogEnv(const std::string& path);

/// Environment entries that preload the pause shim (a copy in `folder`): the program stops
/// (SIGSTOP) just before its first write into a file named `fileName` (in any
/// directory), or into any file of the directory `fileName` names when it ends
/// in "/", until it is sent SIGCONT.
std::vector<std::string> PauseBeforeWriteEnv(const std::string& folder,
                                             const std::string& fileName);

/// Environment entries that preload the peak shim (a copy beside `path`, as
/// for SyslogEnv): at its end the program writes its largest resident memory
/// into the file `path`.
std::vector<std::string> PeakMemoryEnv(const std::string& path);
/// What a program started with PeakMemoryEnv(path) wrote there, in KiB; -1
/// when it wrote nothing (it has not ended, or ended by a signal or an abort).
long PeakMemoryKb(const std::string& path);

/// The environment entries of `a`, then those of `b`.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b);
