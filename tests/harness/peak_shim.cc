// Preloaded into a program under test: at its end (exit, or a return from
// main) it writes its largest resident memory since it started, in KiB, into
// the file SWAPOLA_TEST_PEAK names. The program's own: the count the system
// keeps for a child includes the harness's memory at the fork. Nothing else
// is changed.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

__attribute__((destructor)) void WritePeak() {
  const char* path = getenv("SWAPOLA_TEST_PEAK");
  if (path == nullptr || *path == '\0') return;
  FILE* status = fopen("/proc/self/status", "r");
  if (status == nullptr) return;
  long kb = -1;
  char line[256];
  while (fgets(line, sizeof line, status) != nullptr) {
    if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, nullptr, 10);
  }
  fclose(status);
  FILE* out = fopen(path, "w");
  if (out == nullptr) return;
  fprintf(out, "%ld\n", kb);
  fclose(out);
}

}  // namespace
