// Preloaded into a program under test: its first write into the file whose
// name (without directory) SWAPOLA_TEST_PAUSE_WRITE gives, or into any file of
// the directory it names when it ends in a slash (a file without a name too),
// stops the program (SIGSTOP) just before that write, so that a test can run
// another program in the window the change leaves open, or kill it there, and
// go on with SIGCONT. Nothing else is changed.

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace {

bool Paused = false;

void PauseBeforeWriting(int fd) {
  const char* name = getenv("SWAPOLA_TEST_PAUSE_WRITE");
  if (Paused || name == nullptr || *name == '\0') return;
  char target[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
  if (n <= 0) return;
  target[n] = '\0';
  char* slash = strrchr(target, '/');
  size_t length = strlen(name);
  if (length > 0 && name[length - 1] == '/') {
    char dir[4096];
    if (slash == nullptr || realpath(std::string(name, length - 1).c_str(), dir) == nullptr) return;
    *slash = '\0';
    if (strcmp(target, dir) != 0) return;
  } else if (strcmp(slash != nullptr ? slash + 1 : target, name) != 0) {
    return;
  }
  Paused = true;
  raise(SIGSTOP);
}

using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static PwriteCall real = reinterpret_cast<PwriteCall>(dlsym(RTLD_NEXT, "pwrite"));
  PauseBeforeWriting(fd);
  return real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
  static PwriteCall real = reinterpret_cast<PwriteCall>(dlsym(RTLD_NEXT, "pwrite64"));
  PauseBeforeWriting(fd);
  return real(fd, buf, n, offset);
}
}
