#pragma once
// The file helpers of every test: a temporary directory made and entered, then
// left and removed, and whole files written and read. Header only and free of
// any test framework, so that unit tests, whole-program tests and tools share it.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

/// A temporary directory and the one the test came from.
struct TempDir {
  std::string path;  ///< empty when it could not be made or entered
  std::string oldCwd;
};

/// Makes a directory under /tmp and enters it.
inline void TempDirMake(TempDir* d) {
  char pattern[] = "/tmp/swapola-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  d->path = made != nullptr ? made : "";
  std::error_code ec;
  d->oldCwd = std::filesystem::current_path(ec).string();
  if (!d->path.empty() && chdir(d->path.c_str()) != 0) d->path.clear();
}

/// Goes back and removes the directory with everything in it (a test may have
/// left parts of it read-only).
inline void TempDirRemove(TempDir* d) {
  if (!d->oldCwd.empty() && chdir(d->oldCwd.c_str()) != 0) {
    // Nothing to go back to; the directory is removed all the same.
  }
  std::error_code ec;
  if (!d->path.empty()) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(d->path, ec)) {
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(d->path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(d->path, ec);
  }
  d->path.clear();
}

/// Writes `bytes` as the whole file `path`.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The whole file; "" when it is missing.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// True when the file (or what a link there leads to) exists.
inline bool FileThere(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

/// `lines`, each ended by `eol`, as DOS and BBS software write their text
/// files: the configuration file and the drop files.
inline std::string DosLines(const std::vector<std::string>& lines,
                            const std::string& eol = "\r\n") {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + eol;
  return bytes;
}
