// WriteAll: every byte reaches the descriptor however few each write takes,
// and a write that fails says so, with errno saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "support/write_all.h"

namespace orvane::test {
namespace {

// Far more than a pipe holds, so that the writes are many and partial.
TEST(WriteAll, EveryByteReachesAPipeThatTakesAFewAtATime) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  std::string bytes(4u << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  std::string read_back;
  std::thread reader([&] {
    char buffer[1000]; // less than a write gives, so that the writer waits
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) read_back.append(buffer, static_cast<size_t>(n));
  });
  EXPECT_TRUE(WriteAll(ends[1], bytes.data(), bytes.size()));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(read_back == bytes) << read_back.size() << " of " << bytes.size() << " bytes read back";
  EXPECT_TRUE(WriteAll(-1, bytes.data(), 0)); // nothing to write is written
}

TEST(WriteAll, AFailedWriteSaysWhy) {
  int ends[2];
  ASSERT_EQ(0, pipe(ends));
  close(ends[0]);
  // A pipe without a reader: EPIPE, with SIGPIPE ignored as the host has it.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  errno = 0;
  EXPECT_FALSE(WriteAll(ends[1], "x", 1));
  EXPECT_EQ(EPIPE, errno);
  sigaction(SIGPIPE, &before, nullptr);
  close(ends[1]);
  // A descriptor that is not open, and one open for reading only.
  errno = 0;
  EXPECT_FALSE(WriteAll(ends[1], "x", 1));
  EXPECT_EQ(EBADF, errno);
  const int read_only = open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  errno = 0;
  EXPECT_FALSE(WriteAll(read_only, "x", 1));
  EXPECT_EQ(EBADF, errno);
  close(read_only);
}

} // namespace
} // namespace orvane::test
