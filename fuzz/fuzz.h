#pragma once
// What every fuzz target shares: the entry point that libFuzzer and the replay
// program call, the check that turns a broken property into a finding, and a
// reader that takes an input apart. Header only: each target is one file.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

/// A target's entry point: one input, 0 back (the libFuzzer convention).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

/// A broken property ends the run with `what` on standard error, so that
/// libFuzzer keeps the input as a finding and the replay fails.
inline void FuzzCheck(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

/// An input being taken apart from the front.
struct FuzzInput {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

inline bool FuzzLeft(const FuzzInput& in) { return in.at < in.size; }

/// The next byte; 0 once the input is used up.
inline unsigned FuzzByte(FuzzInput* in) { return in->at < in->size ? in->data[in->at++] : 0; }

/// The next `n` bytes, fewer at the end of the input.
inline std::string FuzzBytes(FuzzInput* in, size_t n) {
  size_t take = n < in->size - in->at ? n : in->size - in->at;
  std::string s(reinterpret_cast<const char*>(in->data + in->at), take);
  in->at += take;
  return s;
}

/// Everything not taken yet.
inline std::string FuzzRest(FuzzInput* in) { return FuzzBytes(in, in->size - in->at); }

/// The text split at each `separator`, which the pieces do not keep, into
/// exactly `count` pieces: the last takes the rest, missing ones are empty.
inline std::vector<std::string> FuzzSplit(const std::string& text, char separator, size_t count) {
  std::vector<std::string> pieces(count);
  size_t start = 0;
  for (size_t i = 0; i < count && start <= text.size(); ++i) {
    size_t end = i + 1 == count ? std::string::npos : text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces[i] = text.substr(start, end - start);
    start = end + 1;
  }
  return pieces;
}

/// The length of the next of the reads an input is cut into: 1 to `most`
/// bytes, after the seed, which moves on; never more than the `left` bytes.
inline size_t FuzzReadLength(unsigned* seed, size_t most, size_t left) {
  *seed = *seed * 1103515245u + 12345u;
  size_t n = 1 + (*seed >> 16) % most;
  return n < left ? n : left;
}

/// Enters a directory of this process's own (on /dev/shm where there is one,
/// so that syncing a file costs nothing) and empties it: the targets that work
/// on files start every input from an empty directory. It goes at exit.
inline void FuzzEnterEmptyDir() {
  static std::string dir;
  if (dir.empty()) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(base) + "/swapola-fuzz-XXXXXX";
    FuzzCheck(mkdtemp(tmpl.data()) != nullptr, "no directory to work in");
    dir = tmpl;
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  }
  FuzzCheck(chdir(dir.c_str()) == 0, "cannot enter the directory to work in");
  DIR* d = opendir(".");
  FuzzCheck(d != nullptr, "cannot list the directory to work in");
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) unlink(e->d_name);
  }
  closedir(d);
}

/// A file's bytes; "" when it cannot be read.
inline std::string FuzzReadFile(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

/// `bytes` as the whole of file `path`.
inline void FuzzWriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The names in the current directory, "." and ".." left out.
inline std::set<std::string> FuzzEntries() {
  std::set<std::string> names;
  DIR* d = opendir(".");
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.insert(e->d_name);
  }
  closedir(d);
  return names;
}

/// a / b rounded to the nearest whole number, halves to the even one.
inline long long FuzzRoundedQuotient(long long a, long long b) {
  long long q = a / b, r = a % b;
  return 2 * r > b || (2 * r == b && q % 2 == 1) ? q + 1 : q;
}
