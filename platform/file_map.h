#pragma once
// A file's bytes mapped into memory for reading, for a scan that goes over a
// large file more than once: no copy of the file is made, and the pages come
// straight from the system's cache.

#include <cstdint>
#include <string>

/// Maps the first `length` bytes (more than 0) of the open file `fd` for
/// reading, each page as it is first read. One mapping at a time: while it lasts, a page
/// the file no longer holds (another program cut the file short) reads as
/// zeros instead of ending the program, and FileUnmap tells. nullptr with
/// `err` when the file cannot be mapped (or another mapping is held).
const char* FileMapRead(int fd, int64_t length, std::string* err);
/// Lets the mapping go. False when the file was cut short under it, so that
/// some of what was read were zeros, not the file's bytes.
bool FileUnmap(const char* at, int64_t length);
