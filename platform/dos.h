#pragma once
// DOS file and process services on Linux: names matched ignoring letter case,
// record-file primitives with short-write and EINTR handling, advisory locks,
// the environment and the command interpreter.

#include <cstdint>
#include <string>
#include <vector>

/// The path of `name` in `dir` ("" for the current directory) as DOS would find
/// it: an existing entry whose name matches ignoring letter case (an exact match
/// first), otherwise dir + "/" + name spelt as given.
std::string DosResolve(const std::string& dir, const std::string& name);
/// The directory part of `path`: up to and with its last slash; "" for a bare
/// name.
std::string DosDirOf(const std::string& path);
/// The name part of `path`: what follows its last slash; all of it for a bare
/// name.
std::string DosBaseOf(const std::string& path);
/// True when `path` exists and is a regular file.
bool DosFileExists(const std::string& path);
/// The length in bytes of `path` when it is a regular file and no link; -1
/// otherwise.
int64_t DosPlainFileLength(const std::string& path);
/// The length in bytes of the regular file `path` leads to (through any
/// links); -1 when it leads to none.
int64_t DosFileLength(const std::string& path);
/// True when `path` exists and is a directory (a link to one included).
bool DosDirectoryExists(const std::string& path);
/// The opens below are those of the files the SysOp and the BBS name by a
/// path (the configuration, drop, data and log files). None of them blocks,
/// and each opens a plain file only: a directory, a named pipe, a device or a
/// socket is refused, saying which ("path: Is a named pipe"), without being
/// opened. A link is followed only where DosLinkTrusted trusts it, and one
/// that appears between that look and the open is looked at in its turn.
/// New files are made 0666 less the umask, here and below, unless a mode is
/// given.
///
/// Opens `path` for reading and writing; with `create`, creates it empty when
/// missing. Returns the descriptor, or -1 with `err` = "path: reason".
int DosOpen(const std::string& path, bool create, std::string* err);
/// Opens `path` read-only; -1 with `err` when it cannot.
int DosOpenRead(const std::string& path, std::string* err);
/// Opens `path` read-only, creating it empty when missing. -1 with `err` when it
/// cannot; then *refused is set when the file is missing and may not be made
/// (a directory or disk the user may not write, a full disk).
int DosOpenReadCreate(const std::string& path, bool* refused, std::string* err);
/// Opens `path` to append to it, creating it with the permission bits `mode`
/// (less the umask) when missing; -1 with `err` when it cannot.
int DosOpenAppend(const std::string& path, int mode, std::string* err);
/// True when `path` leads to a plain file, through links DosLinkTrusted
/// trusts; otherwise false with `err` saying what is there ("path: No such
/// file or directory", "path: Is a directory" ...).
bool DosPlainFile(const std::string& path, std::string* err);
/// DosPlainFile, but where nothing is there at all (a link to nothing
/// included) true with `*missing` set.
bool DosPlainFileOrNone(const std::string& path, bool* missing, std::string* err);
/// Where a program that replaces `path` by renaming a new file over it puts
/// that file: the end of its chain of links (DosLinkTarget), which need not
/// exist yet. False with `err` when a link on the way is one DosLinkTrusted
/// refuses, the links go round in a circle, or what is at the end is no plain
/// file.
bool DosReplaceTarget(const std::string& path, std::string* target, std::string* err);
/// Closes a descriptor (ignores -1).
void DosClose(int fd);
/// Length in bytes, or -1 on failure.
int64_t DosLength(int fd);
/// Reads up to n bytes at `offset`; returns the bytes read (short at end of
/// file), or -1 on failure.
int64_t DosReadAt(int fd, int64_t offset, void* buf, int64_t n);
/// Writes all n bytes at `offset`; false with `err` on failure.
bool DosWriteAt(int fd, int64_t offset, const void* buf, int64_t n, std::string* err);
/// Cuts the file to (or extends it with zeros to) `length` bytes; false with `err`.
bool DosTruncate(int fd, int64_t length, std::string* err);
/// Flushes the file to the disk; false with `err` on failure.
bool DosSync(int fd, std::string* err);
/// Takes (blocking) an exclusive or shared advisory lock over the whole file.
bool DosLock(int fd, bool exclusive);
void DosUnlock(int fd);
/// Deletes; false with `err` on failure (a missing file is a failure too).
bool DosDelete(const std::string& path, std::string* err);
/// Reads the first `maxLines` lines of a text file (opened as DosOpenRead
/// does), CR LF or LF ended, without the line ends. False with `err` when it
/// cannot be read or is longer than `maxBytes` ("path: longer than N bytes"):
/// a file of a few lines that never ends is no such file.
bool DosReadLines(const std::string& path, int64_t maxBytes, size_t maxLines,
                  std::vector<std::string>* lines, std::string* err);
/// Writes lines, each ended by CR LF, into a new file that replaces `path` in
/// one step: a link at `path` is replaced, never written through. The new file
/// keeps the mode (and where allowed the owner) of the one it replaces. False
/// with `err`; the old file is then as it was, and a missing one stays missing.
bool DosWriteLines(const std::string& path, const std::vector<std::string>& lines,
                   std::string* err);
/// The environment variable, "" when unset.
std::string DosGetEnv(const std::string& name);
/// Sets an environment variable for this program and what it starts.
void DosSetEnv(const std::string& name, const std::string& value);
/// Runs the SysOp's shell (SHELL, else /bin/sh) with no arguments and waits for
/// it; returns its exit status (127 when it cannot be started). The shell's
/// standard input, output and error are `terminalFd` (the console terminal, never
/// the caller's line), or the program's own when it is -1. A terminal that is
/// not the program's own controlling terminal becomes the shell's, in a
/// session of its own (job control), unless another session controls it.
int DosRunShell(int terminalFd = -1);

/// Creates `path` empty, failing when any entry of that name exists
/// (a link is never followed). Returns the descriptor, or -1 with `err`.
int DosCreateNew(const std::string& path, std::string* err);
/// DosCreateNew, but the new file takes the permission bits of the open file
/// `likeFd` and, where allowed, its owner and group; until it has them only
/// the user may open it, so nobody else holds it open when it is filled.
int DosCreateNewLike(const std::string& path, int likeFd, std::string* err);
/// Opens a directory ("" for the current one) for DosLock and DosSync; -1 with `err`.
int DosOpenDir(const std::string& dir, std::string* err);
/// Gives `toFd` the permission bits of `fromFd` and, where allowed, its owner
/// and group; false when the permission bits cannot be set.
bool DosCopyMode(int fromFd, int toFd);
/// A second name `to` for the file `from`; false with `err` (also when `to` exists).
bool DosLink(const std::string& from, const std::string& to, std::string* err);
/// Renames `from` over `to` in one step, replacing an existing `to`.
bool DosReplace(const std::string& from, const std::string& to, std::string* err);
/// False with `err` when `path` is a symbolic link, or a chain of them, that
/// another user may have planted: a link in a directory every user may write
/// is followed only when its owner is the directory's owner or the user
/// running the program, as the kernel's protected-symlinks rule has it. True
/// for a path that is no link.
bool DosLinkTrusted(const std::string& path, std::string* err);
/// The path a chain of symbolic links at `path` ends in (a relative link counts
/// from its own directory); `path` itself when it is no link. The end need not
/// exist: a link may lead to a file not made yet.
std::string DosLinkTarget(const std::string& path);
/// DosCreateNew with the permission bits `mode` (less the umask) instead of 0666.
int DosCreateNewWithMode(const std::string& path, int mode, std::string* err);
/// Until called again with "", a hang-up, an interrupt or a termination first
/// deletes `path` (a file half written), then ends the program as it would
/// have. A signal the program was told to ignore stays ignored.
void DosDeleteOnSignal(const std::string& path);
