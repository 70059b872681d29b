#pragma once
// Runs a piece of a test as a user who does not own the test's files: nobody
// when the tests run as root (root may write anything), else the test's own
// user, whose read-only files refuse writing just the same. Header only.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

/// nobody and nogroup on Debian.
constexpr int NobodyId = 65534;

/// True when the other user is nobody, not ourselves.
inline bool OtherUserIsNobody() { return geteuid() == 0; }

/// Makes `path` readable but not writable for the other user: as root, a
/// root-owned file of mode 0644 (directory 0755); otherwise mode 0444 (0555).
inline void ReadOnlyForOtherUser(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;
  bool dir = S_ISDIR(st.st_mode);
  chmod(path.c_str(), OtherUserIsNobody() ? (dir ? 0755 : 0644) : (dir ? 0555 : 0444));
}

/// Runs `body` in a child process as the other user (nobody in nogroup with
/// no other groups, or ourselves) and returns what it returned: "" when all
/// went well, else what did not.
inline std::string AsOtherUser(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string result;
    if (OtherUserIsNobody() &&
        (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0)) {
      result = "cannot become nobody";
    } else {
      result = body();
    }
    size_t done = 0;
    while (done < result.size()) {
      ssize_t n = write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof(buf))) > 0;)
    result.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    result += " (the other user's process failed)";
  }
  return result;
}
