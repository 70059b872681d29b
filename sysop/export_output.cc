#include "sysop/export_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "sysop/console.h"

namespace {

void Discard(ExportOutput* o) {
  if (o->fd >= 0) DosClose(o->fd);
  o->fd = -1;
  if (!o->hiddenPath.empty()) DosDelete(o->hiddenPath, nullptr);
  o->hiddenPath.clear();
  DosDeleteOnSignal("");
}

void Write(ExportOutput* o, const char* bytes, size_t n) {
  if (n == 0) return;
  if (o->toStdout) {
    if (std::fwrite(bytes, 1, n, stdout) != n)
      OutputFail(o, std::string("standard output: ") + std::strerror(errno));
  } else {
    std::string err;
    if (!DosWriteAt(o->fd, o->written, bytes, static_cast<int64_t>(n), &err))
      OutputFail(o, o->file + ": " + err);
  }
  o->written += static_cast<int64_t>(n);
}

void Flush(ExportOutput* o) {
  Write(o, o->piece.get(), o->pending);
  o->pending = 0;
}

}  // namespace

void OutputFail(ExportOutput* o, const std::string& why) {
  Discard(o);
  SysopFail(why);
}

void OutputOpen(ExportOutput* o, const std::string& file) {
  o->file = file;
  if (file == "-") return;
  o->toStdout = false;
  // The page replaces the file by renaming: a device in its place (run as
  // root, "/dev/null") would be swapped for a plain file, and a link another
  // user planted would hand them the file it leads to, ours to replace.
  std::string err;
  if (!DosReplaceTarget(file, &o->realPath, &err)) OutputFail(o, err);
  // One name per run: two exports at once each finish their own file.
  o->hiddenPath = DosDirOf(o->realPath) + "." + DosBaseOf(o->realPath) + ".swsysop-" +
                  std::to_string(static_cast<long>(getpid()));
  DosDelete(o->hiddenPath, nullptr);  // left by a run killed with the same number
  // A run stopped from outside (a time limit of cron's, Ctrl-C) leaves
  // nothing of itself behind either.
  DosDeleteOnSignal(o->hiddenPath);
  o->fd = DosCreateNewWithMode(o->hiddenPath, 0644, &err);
  if (o->fd < 0) {
    // The reason without the hidden name, which the SysOp never gave.
    std::string reason =
        err.rfind(o->hiddenPath + ": ", 0) == 0 ? err.substr(o->hiddenPath.size() + 2) : err;
    o->hiddenPath.clear();
    OutputFail(o, file + ": cannot write: " + reason);
  }
}

char* OutputRoom(const ExportOutput& o) { return o.piece.get() + o.pending; }

void OutputAdded(ExportOutput* o, const char* end) {
  o->pending = static_cast<size_t>(end - o->piece.get());
  if (o->pending >= OutputChunk) Flush(o);
}

void OutputText(ExportOutput* o, const std::string& text) {
  if (o->pending + text.size() > OutputPieceRoom) Flush(o);
  if (text.size() > OutputPieceRoom) {
    Write(o, text.data(), text.size());
    return;
  }
  std::memcpy(OutputRoom(*o), text.data(), text.size());
  OutputAdded(o, OutputRoom(*o) + text.size());
}

void OutputFinish(ExportOutput* o) {
  Flush(o);
  if (o->toStdout) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      OutputFail(o, std::string("standard output: ") + std::strerror(errno));
    return;
  }
  // No sync: after a power cut the next run writes the page again; what
  // matters is that no reader ever sees a part of it.
  DosClose(o->fd);
  o->fd = -1;
  std::string err;
  if (!DosReplace(o->hiddenPath, o->realPath, &err)) OutputFail(o, o->file + ": " + err);
  o->hiddenPath.clear();
  DosDeleteOnSignal("");
}
