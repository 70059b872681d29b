#include "platform/file_map.h"

#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// The mapping held, where the bus error handler can see it.
char* volatile MappedAt = nullptr;
volatile size_t MappedLength = 0;
volatile sig_atomic_t CutShort = 0;
size_t PageSize = 4096;
struct sigaction OldBusAction;

// A page of the mapping past the file's end (the file was cut short under it)
// is a bus error. The rest of the mapping from that page on becomes zeros, and
// the read that faulted goes on (mmap is a plain system call, safe here). Any
// other bus error goes where it went before.
void ZeroPagesPastTheEnd(int, siginfo_t* info, void*) {
  char* at = MappedAt;
  size_t length = MappedLength;
  char* fault = static_cast<char*>(info->si_addr);
  if (at != nullptr && fault >= at && fault < at + length) {
    char* from = at + (static_cast<size_t>(fault - at) / PageSize) * PageSize;
    void* zeros = mmap(from, static_cast<size_t>(at + length - from), PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) {
      CutShort = 1;
      return;
    }
  }
  // Back from here, the faulting read runs again and meets the old action.
  sigaction(SIGBUS, &OldBusAction, nullptr);
}

}  // namespace

const char* FileMapRead(int fd, int64_t length, std::string* err) {
  if (MappedAt != nullptr || length <= 0) {
    if (err) *err = MappedAt != nullptr ? "another mapping is held" : "nothing to map";
    return nullptr;
  }
  long page = sysconf(_SC_PAGESIZE);
  if (page > 0) PageSize = static_cast<size_t>(page);
  // Pages are mapped as they are first read, many at each fault: quicker than
  // mapping all of them beforehand. Read in order, a file not yet in the
  // system's cache is read ahead.
  void* at = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) {
    if (err) *err = strerror(errno);
    return nullptr;
  }
  madvise(at, static_cast<size_t>(length), MADV_SEQUENTIAL);
  struct sigaction act {};
  act.sa_sigaction = ZeroPagesPastTheEnd;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_SIGINFO;
  if (sigaction(SIGBUS, &act, &OldBusAction) != 0) {
    if (err) *err = strerror(errno);
    munmap(at, static_cast<size_t>(length));
    return nullptr;
  }
  CutShort = 0;
  MappedLength = static_cast<size_t>(length);
  MappedAt = static_cast<char*>(at);
  return MappedAt;
}

bool FileUnmap(const char* at, int64_t length) {
  if (at == nullptr) return true;
  MappedAt = nullptr;
  MappedLength = 0;
  sigaction(SIGBUS, &OldBusAction, nullptr);
  munmap(const_cast<char*>(at), static_cast<size_t>(length));
  return CutShort == 0;
}
