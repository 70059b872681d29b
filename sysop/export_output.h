#pragma once
// Where an export goes: standard output, or a hidden file beside the named
// one (through any link) that replaces it in one step once it is complete,
// so that a web server serves the old page or the new one, never half of one.
// Written in pieces; a failure removes the hidden file and ends the program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sysop/export_format.h"

/// Output goes out in pieces of about this size: the page of 32,767 ads is
/// never held whole, and a small piece is few fresh pages of memory, each of
/// which costs more than a write.
constexpr size_t OutputChunk = 64 * 1024;
/// Ads are written straight into the piece being filled, which has room for
/// one more past its size.
constexpr size_t OutputPieceRoom = OutputChunk + AdTextRoom;

/// One export's output, from OutputOpen to OutputFinish.
struct ExportOutput {
  std::string file;  ///< as the SysOp named it, for the messages; "-": standard output
  bool toStdout = true;
  std::string realPath;    ///< what the new file replaces: the end of file's links
  std::string hiddenPath;  ///< the new file while it is written
  int fd = -1;
  int64_t written = 0;
  // Left unset: every byte is written before it goes out.
  std::unique_ptr<char[]> piece{new char[OutputPieceRoom]};
  size_t pending = 0;  ///< bytes of the piece not yet written
};

/// Starts the output to `file` ("-": standard output). A file is made hidden
/// beside the one it replaces, mode 0644 less the umask; a hang-up, an
/// interrupt or a termination removes it. A device or a link another user
/// planted in its place, or a directory that may not be written, ends the
/// program with the reason.
void OutputOpen(ExportOutput* o, const std::string& file);
/// Where the next ad is written: room for AdTextRoom bytes.
char* OutputRoom(const ExportOutput& o);
/// Takes what was written at OutputRoom() up to `end`, and writes it out
/// once that makes a piece's worth.
void OutputAdded(ExportOutput* o, const char* end);
/// Adds text made elsewhere (the page's start and end, the feed), of any length.
void OutputText(ExportOutput* o, const std::string& text);
/// Writes out what is left and, for a file, puts the new one in place.
void OutputFinish(ExportOutput* o);
/// The hidden file removed, the file named left as it was, then SysopFail(why).
[[noreturn]] void OutputFail(ExportOutput* o, const std::string& why);
