/*
 * Opens the caller's line from a text spec and moves bytes over it. LineOpen picks standard input
 * and output, a descriptor, TCP or a device, fills in the descriptors and flags of the Line, then
 * makes a terminal raw; LineRead, LineWrite and LineCarrier go by those flags, and LineClose
 * restores the mode and closes what the line owns. Once a read or write marks the line gone, it
 * stays so until it is closed or opened anew. Opening a TCP line may wait for the name lookup and
 * the connection.
 */
#include "platform/line.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// For each address tried, not for the whole open: a host with two silent addresses can hold
// LineOpen for about twenty seconds.
constexpr int ConnectTimeoutMs = 10000;

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Raw mode on a terminal line: bytes pass as they are, no echo, no signals.
void MakeRaw(Line* line) {
  // A pipe, file or socket has no mode to change; termSaved stays false, so LineClose restores
  // nothing.
  if (!isatty(line->readFd)) return;
  if (tcgetattr(line->readFd, &line->savedTerm) != 0) return;
  line->termSaved = true;
  struct termios raw = line->savedTerm;
  cfmakeraw(&raw);
  // With CLOCAL the terminal driver ignores the modem lines, so a lost carrier is found by
  // LineCarrier's own query.
  raw.c_cflag |= CLOCAL | CREAD;
  // With a minimum of one byte, a non-blocking read that finds nothing fails with EAGAIN. A
  // minimum of 0 could make it return 0, which LineRead takes for the end of input.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(line->readFd, TCSANOW, &raw);
}

// Inherited descriptors share their open file with the BBS, so they are not
// switched to non-blocking for good: only around each call, when needed.
struct NonBlock {
  int fd = -1;
  // The flags to put back, or -1 when nothing was changed.
  int oldFlags = -1;
};

void NonBlockBegin(NonBlock* nb, int fd, bool needed) {
  nb->fd = fd;
  nb->oldFlags = -1;
  if (!needed) return;
  int flags = fcntl(fd, F_GETFL);
  // If the descriptor is non-blocking already, oldFlags stays -1 and NonBlockEnd leaves its
  // owner's setting alone.
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return;
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) nb->oldFlags = flags;
}

void NonBlockEnd(NonBlock* nb) {
  if (nb->oldFlags >= 0) fcntl(nb->fd, F_SETFL, nb->oldFlags);
}

// The whole text must be the number: "3x" stops short of `end` and is refused, though `*value` is
// then already 3. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(const std::string& text, int* value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool OpenFd(Line* line, const std::string& spec, std::string* err) {
  int fd = -1;
  if (!LineSpecFd(spec, &fd)) {
    *err = spec + ": not a descriptor number";
    return false;
  }
  // Reading the descriptor flags changes nothing, and fails if the number is not open in this
  // process.
  if (fcntl(fd, F_GETFD) < 0) {
    *err = spec + ": " + std::strerror(errno);
    return false;
  }
  // ownFds stays false: LineClose must leave an inherited descriptor open.
  line->readFd = line->writeFd = fd;
  line->socket = IsSocket(fd);
  return true;
}

// Waits for a non-blocking connect to finish; false with errno set.
bool FinishConnect(int fd) {
  struct pollfd p = {fd, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&p, 1, ConnectTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A timeout is no error to poll, so errno is set here for the message in OpenTcp.
  if (ready == 0) errno = ETIMEDOUT;
  if (ready <= 0) return false;
  int soError = 0;
  socklen_t len = sizeof soError;
  // Being writable only means that the attempt is over; SO_ERROR tells how it ended.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) return false;
  errno = soError;
  return soError == 0;
}

bool OpenTcp(Line* line, const std::string& spec, std::string* err) {
  std::string rest = spec.substr(4);
  // The last colon splits off the port, so a bracketed IPv6 host keeps its own: "[a:b]:23" gives
  // "[a:b]" and 23, and the brackets come off below.
  size_t colon = rest.rfind(':');
  int port = 0;
  if (colon == std::string::npos || !ParseInt(rest.substr(colon + 1), &port) || port < 1 ||
      port > 65535) {
    *err = spec + ": expected tcp:HOST:PORT";
    return false;
  }
  std::string host = rest.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  if (host.empty()) {
    *err = spec + ": expected tcp:HOST:PORT";
    return false;
  }
  struct addrinfo hints {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  int gai = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (gai != 0) {
    *err = spec + ": " + gai_strerror(gai);
    return false;
  }
  int lastErrno = ECONNREFUSED;
  int fd = -1;
  // Takes the first address that connects. If none does, the message gives the reason for the last
  // one tried.
  for (struct addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
        (errno == EINPROGRESS && FinishConnect(fd))) {
      break;
    }
    // Saved before close, which may set errno itself.
    lastErrno = errno;
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd < 0) {
    *err = spec + ": " + std::strerror(lastErrno);
    return false;
  }
  // The driver already writes in large pieces; echoes must not wait for more.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  line->readFd = line->writeFd = fd;
  line->ownFds = true;
  line->socket = true;
  return true;
}

bool OpenDevice(Line* line, const std::string& path, std::string* err) {
  // O_NONBLOCK keeps the open of a serial port from waiting for carrier, and it stays set, so
  // later reads and writes need no switching. O_NOCTTY keeps the device from becoming the
  // controlling terminal.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *err = path + ": " + std::strerror(errno);
    return false;
  }
  line->readFd = line->writeFd = fd;
  line->ownFds = true;
  line->socket = IsSocket(fd);
  // A serial port reports its modem lines; a pseudo-terminal does not, and then
  // only end of input and hang-up count.
  int bits = 0;
  line->modem = isatty(fd) && ioctl(fd, TIOCMGET, &bits) == 0;
  return true;
}

}  // namespace

bool LineSpecFd(const std::string& spec, int* fd) {
  return spec.rfind("fd:", 0) == 0 && ParseInt(spec.substr(3), fd) && *fd >= 0;
}

bool LineOpen(Line* line, const std::string& spec, std::string* err) {
  *line = Line{};
  bool ok;
  if (spec.empty() || spec == "stdio") {
    line->kind = LineKind::Stdio;
    line->readFd = STDIN_FILENO;
    line->writeFd = STDOUT_FILENO;
    // Both ends must be sockets, since one flag chooses recv for the one and send for the other.
    line->socket = IsSocket(STDIN_FILENO) && IsSocket(STDOUT_FILENO);
    ok = true;
  } else if (spec.rfind("fd:", 0) == 0) {
    line->kind = LineKind::Fd;
    ok = OpenFd(line, spec, err);
  } else if (spec.rfind("tcp:", 0) == 0) {
    line->kind = LineKind::Tcp;
    ok = OpenTcp(line, spec, err);
  } else {
    line->kind = LineKind::Device;
    ok = OpenDevice(line, spec, err);
  }
  if (!ok) {
    *line = Line{};
    return false;
  }
  // Done only after a successful open. It also covers inherited terminals, whose mode LineClose
  // puts back.
  MakeRaw(line);
  return true;
}

void LineClose(Line* line) {
  // Must come before the close, while the descriptor is still valid.
  if (line->termSaved) tcsetattr(line->readFd, TCSANOW, &line->savedTerm);
  if (line->ownFds) {
    close(line->readFd);
    if (line->writeFd != line->readFd) close(line->writeFd);
  }
  *line = Line{};
}

size_t LineRead(Line* line, char* buf, size_t size) {
  // A `size` of 0 has to return here: reading no bytes gives 0, which below means the end of
  // input.
  if (line->kind == LineKind::None || line->gone || size == 0) return 0;
  ssize_t got;
  if (line->socket) {
    do {
      got = recv(line->readFd, buf, size, MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
  } else {
    NonBlock nb;
    // Owned descriptors were opened non-blocking, so only inherited ones are switched for the
    // call.
    NonBlockBegin(&nb, line->readFd, !line->ownFds);
    do {
      got = read(line->readFd, buf, size);
    } while (got < 0 && errno == EINTR);
    // NonBlockEnd calls fcntl, which may overwrite the errno that is tested below.
    int saved = errno;
    NonBlockEnd(&nb);
    errno = saved;
  }
  if (got > 0) return static_cast<size_t>(got);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  // Read 0 is the end of input; EIO is a terminal whose other side closed.
  line->gone = true;
  return 0;
}

size_t LineWrite(Line* line, const char* data, size_t size) {
  if (line->kind == LineKind::None || line->gone) return 0;
  size_t done = 0;
  NonBlock nb;
  NonBlockBegin(&nb, line->writeFd, !line->socket && !line->ownFds);
  while (done < size) {
    ssize_t put;
    if (line->socket) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error that marks the line gone,
      // instead of a SIGPIPE.
      put = send(line->writeFd, data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      put = write(line->writeFd, data + done, size - done);
    }
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    // The line is full for now, not gone: the short count tells the caller how much is left to
    // send.
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    line->gone = true;
    break;
  }
  NonBlockEnd(&nb);
  return done;
}

bool LineCarrier(Line* line) {
  // A line that was never opened counts as having its caller, though it reads and writes nothing.
  if (line->kind == LineKind::None) return true;
  if (line->gone) return false;
  if (line->modem) {
    int bits = 0;
    // Only an answer that shows carrier detect down counts as a hang-up; a failed query does not.
    if (ioctl(line->readFd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CD) == 0) return false;
  }
  return true;
}
