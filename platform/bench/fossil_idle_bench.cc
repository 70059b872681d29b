// Prints the processor time a door spends waiting for a key that never comes:
// the read-ahead and console test polled, then a sleep until input or a
// minute, as the door's key wait does. Figures go to standard error; standard
// output may be the caller's line.

#include <sys/resource.h>
#include <time.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/fossil.h"

namespace {

double Seconds(const struct timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double MonotonicSeconds() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 5;
  int port = 0;
  if (argc > 1) std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), seconds);
  if (argc > 2) std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), port);
  int16_t p = static_cast<int16_t>(port);
  if (FossilCall(FossilInit, 0, p) != FossilSignature) {
    std::fprintf(stderr, "driver did not start (FOSSIL_LINE?)\n");
    return 1;
  }
  double start = MonotonicSeconds();
  long rounds = 0;
  while (MonotonicSeconds() - start < seconds) {
    if (FossilCall(FossilPeek, 0, p) != FossilNothing) FossilCall(FossilReceiveWait, 0, p);
    if (FossilCall(FossilKeyTest, 0, p) != FossilNothing) FossilCall(FossilKeyWait, 0, p);
    FossilCall(FossilStatus, 0, p);
    double left = seconds - (MonotonicSeconds() - start);
    FossilWaitForInput(p, left > 0 ? static_cast<int>(left * 1000) + 1 : 0);
    ++rounds;
  }
  double elapsed = MonotonicSeconds() - start;
  struct rusage use {};
  getrusage(RUSAGE_SELF, &use);
  double cpu = Seconds(use.ru_utime) + Seconds(use.ru_stime);
  std::fprintf(stderr,
               "idle key wait, port %d: %ld rounds in %.2f s, CPU %.3f s (user %.3f, system "
               "%.3f) = %.2f %%\n",
               port, rounds, elapsed, cpu, Seconds(use.ru_utime), Seconds(use.ru_stime),
               100.0 * cpu / elapsed);
  FossilCall(FossilDeinit, 0, p);
  return 0;
}
