/*
 * Checks failing specs, transfer and hang-up, using local socket pairs whose far end the test
 * holds. An "fd:" line only borrows its descriptor, so the tests close both ends themselves after
 * LineClose.
 */
#include "platform/line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TEST(Line, BadSpecsFailWithTheirName) {
  // These fail at different steps: the number, its range, a descriptor that is not open, the host
  // and port, the device. The "tcp:" ones are all refused before any name lookup.
  const char* specs[] = {"fd:",        "fd:x",           "fd:-3",       "fd:3x",
                         "fd:987",     "tcp:",           "tcp:host",    "tcp::23",
                         "tcp:host:0", "tcp:host:70000", "tcp:host:2x", "/no/such/device"};
  for (const char* spec : specs) {
    SCOPED_TRACE(spec);
    Line line;
    std::string err;
    EXPECT_FALSE(LineOpen(&line, spec, &err));
    // Position 0 means that the message starts with the spec.
    EXPECT_EQ(0u, err.rfind(spec, 0)) << err;
    EXPECT_EQ(LineKind::None, line.kind);
  }
}

TEST(Line, InheritedSocketStaysOpenAndBlocking) {
  int sv[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
  Line line;
  std::string err;
  ASSERT_TRUE(LineOpen(&line, "fd:" + std::to_string(sv[0]), &err)) << err;
  char buf[8];
  EXPECT_EQ(0u, LineRead(&line, buf, sizeof buf));  // nothing yet, and no wait
  EXPECT_FALSE(line.gone);
  ASSERT_EQ(2, write(sv[1], "hi", 2));
  EXPECT_EQ(2u, LineRead(&line, buf, sizeof buf));
  EXPECT_EQ(3u, LineWrite(&line, "abc", 3));
  LineClose(&line);
  // Not ours: still open, and not left non-blocking for its owner.
  EXPECT_EQ(3, read(sv[1], buf, sizeof buf));
  EXPECT_EQ(1, write(sv[0], "x", 1));
  EXPECT_EQ(0, fcntl(sv[0], F_GETFL) & O_NONBLOCK);
  close(sv[0]);
  close(sv[1]);
}

TEST(Line, PeerClosingMeansNoCarrier) {
  int sv[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
  Line line;
  std::string err;
  ASSERT_TRUE(LineOpen(&line, "fd:" + std::to_string(sv[0]), &err)) << err;
  EXPECT_TRUE(LineCarrier(&line));
  close(sv[1]);
  char buf[8];
  // The hang-up is noticed by this read, which meets the end of input; LineCarrier does not probe
  // a socket itself.
  EXPECT_EQ(0u, LineRead(&line, buf, sizeof buf));
  EXPECT_FALSE(LineCarrier(&line));
  EXPECT_EQ(0u, LineWrite(&line, "a", 1));
  LineClose(&line);
  close(sv[0]);
}

}  // namespace
