// A data file, damaged or not, under counting, reading, appending and removal,
// checked after every step against a model: the file's bytes. The count is
// length / size rounded with halves to even; a record reads as its bytes with
// blanks for what the file lacks; an append lands at length / size + 1,
// rounded, after blanks for any gap, and never past the largest count; a
// removal leaves every other record, padded whole, and the old bytes exactly in
// the scratch file; a removal of a record that is not what the caller read
// changes nothing. Nothing else is ever left in the directory.
//
// Input: a byte of choices (record size, spelling of the names, a stale scratch
// file), the file's first bytes, then steps, each a byte and its arguments.

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "common/data_file.h"
#include "common/records.h"
#include "fuzz/fuzz.h"

namespace {

// The model: the file's bytes and what follows from them.
struct Model {
  std::string bytes;
  long size = 1;
};

long Count(const Model& m) {
  return static_cast<long>(FuzzRoundedQuotient(static_cast<long>(m.bytes.size()), m.size));
}

// Record n (from 1) as a read gives it: blanks for what the file lacks.
std::string Record(const Model& m, long n) {
  std::string r(static_cast<size_t>(m.size), ' ');
  size_t from = static_cast<size_t>((n - 1) * m.size);
  if (from < m.bytes.size()) {
    size_t have = m.bytes.size() - from < r.size() ? m.bytes.size() - from : r.size();
    r.replace(0, have, m.bytes, from, have);
  }
  return r;
}

// Every record but n, each whole: the last one of a damaged file padded.
std::string Without(const Model& m, long n) {
  std::string out = m.bytes;
  out.resize(static_cast<size_t>(Count(m) * m.size), ' ');
  out.erase(static_cast<size_t>((n - 1) * m.size), static_cast<size_t>(m.size));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnterEmptyDir();
  FuzzInput in{data, size};
  unsigned choices = FuzzByte(&in);
  Model m;
  m.size = choices & 4 ? ItemRecordSize : 1 + (choices >> 3) % 8;
  // Names as DOS matches them: another spelling on disk is the same file.
  const std::string dataName = choices & 1 ? "SWAPOLA.DAT" : ItemFileName;
  std::string scratchName = ScratchFileName;
  if (choices & 2) {
    scratchName = "swapola.$$$";
    FuzzWriteFile(scratchName, "left by an earlier removal");
  }
  bool scratchThere = choices & 2;
  std::string scratch = scratchThere ? "left by an earlier removal" : "";
  size_t first = FuzzByte(&in) | (FuzzByte(&in) & 7) << 8;
  m.bytes = FuzzBytes(&in, first);
  // A missing file is created empty by the first opening.
  if (!m.bytes.empty() || (choices & 1)) FuzzWriteFile(dataName, m.bytes);

  std::string err;
  // Open all along, as a command keeps the file it appends to: a removal puts
  // a new version in place meanwhile, and appends must reach that one.
  DataFile f;
  FuzzCheck(DataFileOpen(&f, ItemFileName, static_cast<int>(m.size), &err), "open failed");
  int steps = 0;
  while (FuzzLeft(in) && steps++ < 64) {
    unsigned step = FuzzByte(&in);
    long count = Count(m);
    long n = static_cast<long>(FuzzByte(&in) % (count + 3)) - 1;  // -1 ... count + 1
    switch (step % 6) {
      case 0: {
        DataFile g;
        FuzzCheck(DataFileOpenRead(&g, ItemFileName, static_cast<int>(m.size), &err), "open");
        FuzzCheck(DataFileCount(g) == count, "the count is not the rounded length");
        // Every record at once: the file's bytes, blanks for what its last
        // record lacks.
        const size_t all = static_cast<size_t>(count * m.size);
        std::string held(all, '?');
        FuzzCheck(DataFileReadRecords(g, 1, static_cast<int>(count), held.data(), &err),
                  "reading all");
        const size_t had = std::min(all, m.bytes.size());
        FuzzCheck(held.compare(0, had, m.bytes, 0, had) == 0 &&
                      held.substr(had) == std::string(all - had, ' '),
                  "the records read all at once are not the file's bytes padded with blanks");
        // Taken at once, mapped or read, up to a bound: the same bytes.
        DataFileRecords taken;
        const int most = static_cast<int>(n < 0 ? count : n);
        FuzzCheck(DataFileTakeRecords(g, most, &taken, &err) &&
                      taken.count == std::min(most, static_cast<int>(count)),
                  "taking records");
        const size_t bound = static_cast<size_t>(taken.count * m.size);
        FuzzCheck(std::string(taken.at == nullptr ? "" : taken.at, bound) == held.substr(0, bound),
                  "the records taken at once are not those read");
        FuzzCheck(DataFileDropRecords(g, &taken, &err), "letting the records go");
        DataFileClose(&g);
        break;
      }
      case 1: {
        DataFile g;
        FuzzCheck(DataFileOpenRead(&g, ItemFileName, static_cast<int>(m.size), &err), "open");
        std::string buf(static_cast<size_t>(m.size), 'x');
        bool ok = DataFileRead(g, static_cast<int>(n), buf.data(), &err);
        FuzzCheck(ok == (n >= 1 && n <= count), "a read succeeded or failed wrongly");
        std::string expected = ok ? Record(m, n) : std::string(buf.size(), ' ');
        FuzzCheck(buf == expected, "a record read is not its bytes padded with blanks");
        DataFileClose(&g);
        break;
      }
      case 2:
      case 3: {
        std::string record = FuzzBytes(&in, static_cast<size_t>(m.size));
        record.resize(static_cast<size_t>(m.size), 'R');
        int recordNo = 0;
        bool ok = DataFileAppend(&f, record.data(), &recordNo, &err);
        long at = static_cast<long>(
            FuzzRoundedQuotient(static_cast<long>(m.bytes.size()) + m.size, m.size));
        FuzzCheck(ok == (at <= MaxRecordCount), "an append succeeded or failed wrongly");
        if (!ok) break;
        FuzzCheck(recordNo == at, "an append reported another record number");
        size_t offset = static_cast<size_t>((at - 1) * m.size);
        if (m.bytes.size() < offset) m.bytes.resize(offset, ' ');
        m.bytes.replace(offset, record.size(), record);
        break;
      }
      case 4: {
        bool guarded = step & 0x10;
        std::string expected =
            n >= 1 && n <= count ? Record(m, n) : std::string(static_cast<size_t>(m.size), ' ');
        if (step & 0x20) expected[FuzzByte(&in) % expected.size()] ^= 1;
        bool changed = false;
        bool ok =
            guarded
                ? RemoveRecordIfUnchanged(ItemFileName, static_cast<int>(m.size),
                                          static_cast<int>(n), expected.data(), &changed, &err)
                : RemoveRecord(ItemFileName, static_cast<int>(m.size), static_cast<int>(n), &err);
        bool same = !guarded || (n >= 1 && n <= count && expected == Record(m, n));
        FuzzCheck(ok == (n >= 1 && n <= count && same), "a removal succeeded or failed wrongly");
        FuzzCheck(changed == (guarded && !same), "a removal misreported a changed record");
        if (!ok) break;
        scratch = m.bytes;
        scratchThere = true;
        m.bytes = Without(m, n);
        break;
      }
      default: {
        // Damage from outside: cut or lengthened, up to the largest file.
        size_t length = FuzzByte(&in) | FuzzByte(&in) << 8;
        if ((step & 0x40) && m.size < ItemRecordSize) {
          length = static_cast<size_t>((MaxRecordCount - static_cast<long>(length % 4)) * m.size) +
                   length % static_cast<size_t>(m.size);
        }
        FuzzCheck(truncate(DataFilePath(ItemFileName).c_str(), static_cast<off_t>(length)) == 0,
                  "cannot damage the file");
        m.bytes.resize(length, '\0');
        break;
      }
    }
    FuzzCheck(FuzzReadFile(dataName) == m.bytes, "the data file is not the model's bytes");
    std::set<std::string> names = {dataName};
    if (scratchThere) {
      names.insert(scratchName);
      FuzzCheck(FuzzReadFile(scratchName) == scratch, "the scratch file is not the old bytes");
    }
    FuzzCheck(FuzzEntries() == names,
              "the directory holds other files than the data and scratch files");
  }
  DataFileClose(&f);
  return 0;
}
