// Prints how long the data-file operations take on an item file of the largest
// size (32,767 records), each beside a plain `cp` of the same file: the removal
// rewrites the whole file, so a copy is the yardstick. Figures only.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/records.h"
#include "platform/ascii.h"

namespace {

// Readings come from the monotonic clock, so a change of the wall clock can't distort the
// difference of two of them.
double Now() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

bool Check(bool ok, const std::string& what, const std::string& err) {
  if (!ok) std::fprintf(stderr, "%s failed: %s\n", what.c_str(), err.c_str());
  return ok;
}

// The time covers fork, exec and the wait for exit as well as the copying itself.
double CopySeconds(const std::string& from, const std::string& to) {
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("cp", "cp", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit ends the child without flushing the stdio buffers it
    // inherited from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return Now() - start;
}

// The number in the name tells the records apart, which the search relies on.
ItemRecord Item(int i) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, "John Smith");
  SetField(r.DateEntered, "01-15-1991");
  SetField(r.ItemName, "Item number " + std::to_string(i));
  SetField(r.Description[0], "A fine thing, hardly used.");
  return r;
}

// With a copy of 0.010 s, 0.030 s prints as 30.000 ms and 3.00 x cp.
void Row(const char* what, double seconds, double copy) {
  std::printf("%-34s %9.3f ms   %6.2f x cp\n", what, seconds * 1e3, seconds / copy);
}

}  // namespace

int main() {
  // A writable array, because mkdtemp fills in the X's in place.
  char dir[] = "/tmp/swapola-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  std::string err;
  DataFile f;
  if (!Check(DataFileOpen(&f, ItemFileName, ItemRecordSize, &err), "open", err)) return 1;
  // Stops at 32,766, leaving the last permitted number for the timed append. Ascending order
  // matters: a write may extend the file by one record at most.
  for (int i = 1; i < MaxRecordCount; ++i) {
    ItemRecord r = Item(i);
    if (!Check(DataFileWrite(&f, i, &r, &err), "write", err)) return 1;
  }
  DataFileClose(&f);

  double copy = CopySeconds(ItemFileName, "copy.dat");
  std::printf("item file of %d records, %d bytes; cp takes %.3f ms\n", MaxRecordCount,
              MaxRecordCount * ItemRecordSize, copy * 1e3);

  double start = Now();
  ItemRecord last = Item(MaxRecordCount);
  int recordNo = 0;
  bool ok = DataFileOpen(&f, ItemFileName, ItemRecordSize, &err) &&
            DataFileAppend(&f, &last, &recordNo, &err);
  DataFileClose(&f);
  if (!Check(ok, "append", err)) return 1;
  Row("append one record", Now() - start, copy);

  start = Now();
  int count = 0;
  // The count comes from the file's length, so no record is read.
  if (DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) count = DataFileCount(f);
  DataFileClose(&f);
  Row("open and count", Now() - start, copy);

  // The search reads every record and compares a field without letter case.
  start = Now();
  int found = 0;
  if (DataFileOpen(&f, ItemFileName, ItemRecordSize, &err)) {
    ItemRecord r;
    for (int i = 1; i <= count && DataFileRead(f, i, &r, &err); ++i) {
      // Only the appended record can match, as no other number up to 32,767 contains those digits.
      if (AsciiUpperText(FieldTrimmed(r.ItemName)).find("NUMBER 32767") != std::string::npos)
        ++found;
    }
  }
  DataFileClose(&f);
  Row("search all records", Now() - start, copy);

  start = Now();
  // Removing record 1 makes the rewrite copy the other 32,766, and the old contents stay under the
  // scratch name.
  if (!Check(RemoveRecord(ItemFileName, ItemRecordSize, 1, &err), "removal", err)) return 1;
  Row("remove the first record", Now() - start, copy);

  std::printf("(%d records counted, %d found)\n", count, found);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  // Success requires that the search found the appended record exactly once.
  return found == 1 ? 0 : 1;
}
