/*
 * Exercises FdHidChannel against one end of a UNIX SEQPACKET socket pair, with the test acting as
 * the device on the other end by sending and receiving raw reports. The tests check whole-report
 * reads and writes, deadlines that hold through signals, and cancel releasing blocked reads and
 * writes without reaching later calls. They also cover draining queued input, a lost peer reported
 * as Disconnected, and the set-report request declining on descriptors that do not take it.
 * Blocking calls run on std::async threads so that the test thread can cancel or signal them while
 * they wait.
 */
#include "platform/linux/fd_hid_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace zr::platform {
namespace {

using hid::IoResult;
using hid::IoStatus;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Deadline for calls that are expected to time out; the signal test waits four times this, 200 ms.
constexpr int kShortTimeoutMs = 50;

// One channel on one end of a SEQPACKET pair; the test plays the device on the other end.
class FdChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    // SEQPACKET keeps message boundaries, so each send() is read back as one whole report, never
    // merged with or split from its neighbours.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    // The channel gets fds[0]; the test keeps fds[1] as the device end.
    channel_ = std::make_unique<FdHidChannel>(fds[0]);
    device_ = fds[1];
  }
  void TearDown() override {
    channel_.reset();
    // device_ is -1 when a test has already closed the device end itself.
    if (device_ >= 0) {
      ::close(device_);
    }
  }
  void sendReport(std::vector<uint8_t> report) {
    ASSERT_EQ(::send(device_, report.data(), report.size(), 0),
              static_cast<ssize_t>(report.size()));
  }
  // Cancels until the call running in `pending` has returned (a cancel only reaches calls
  // already in progress, so the first one may come too early).
  static IoResult cancelUntilDone(FdHidChannel& channel, std::future<IoResult>& pending) {
    // The async call may not have entered the channel yet when the first cancel goes out, so the
    // cancel repeats every 2 ms until the future is ready.
    while (pending.wait_for(milliseconds(2)) != std::future_status::ready) {
      channel.cancel();
    }
    return pending.get();
  }

  std::unique_ptr<FdHidChannel> channel_;
  int device_ = -1;
};

TEST_F(FdChannelTest, ReadsAndWritesWholeReports) {
  sendReport({4, 1, 2, 3});
  std::array<uint8_t, 64> buffer{};
  // The 64-byte buffer is larger than the 4-byte report; bytes tells how much of it the message
  // filled.
  IoResult r = channel_->read(buffer, kShortTimeoutMs);
  ASSERT_EQ(r.status, IoStatus::Ok);
  EXPECT_EQ(r.bytes, 4u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[3], 3);

  const std::vector<uint8_t> out = {4, 9, 8, 7, 6};
  r = channel_->write(out, kShortTimeoutMs);
  ASSERT_EQ(r.status, IoStatus::Ok);
  EXPECT_EQ(r.bytes, out.size());
  std::array<uint8_t, 64> got{};
  // The five bytes arrive on the device end as one message of exactly five.
  EXPECT_EQ(::recv(device_, got.data(), got.size(), 0), 5);
  EXPECT_EQ(got[4], 6);

  // Nothing to read or write into.
  EXPECT_EQ(channel_->read({}, kShortTimeoutMs).status, IoStatus::Error);
  // An empty span is refused as Error rather than treated as a zero-byte transfer.
  EXPECT_EQ(channel_->write({}, kShortTimeoutMs).status, IoStatus::Error);
}

TEST_F(FdChannelTest, ReadTimesOutAtItsDeadline) {
  std::array<uint8_t, 64> buffer{};
  const auto start = Clock::now();
  const IoResult r = channel_->read(buffer, kShortTimeoutMs);
  EXPECT_EQ(r.status, IoStatus::Timeout);
  EXPECT_EQ(r.bytes, 0u);
  // The read must not return before its whole deadline has passed.
  EXPECT_GE(Clock::now() - start, milliseconds(kShortTimeoutMs));
  // A zero time-out only looks.
  EXPECT_EQ(channel_->read(buffer, 0).status, IoStatus::Timeout);
  sendReport({4, 0});
  // Once a report is queued, the zero time-out look finds it.
  EXPECT_EQ(channel_->read(buffer, 0).status, IoStatus::Ok);
}

// Does nothing, so SIGUSR1 interrupts the blocked call without ending the process.
void ignoreSignal(int) {}

TEST_F(FdChannelTest, SignalsDoNotShortenTheDeadline) {
  struct sigaction action {};
  action.sa_handler = ignoreSignal;  // no SA_RESTART: poll() returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);
  std::atomic<bool> started{false};
  pthread_t reader{};
  auto pending = std::async(std::launch::async, [&] {
    // The thread handle is stored before the atomic flag is set, so once the main thread sees
    // started it can target the thread with pthread_kill.
    reader = ::pthread_self();
    started = true;
    std::array<uint8_t, 64> buffer{};
    const auto start = Clock::now();
    const IoResult r = channel_->read(buffer, 4 * kShortTimeoutMs);
    return std::make_pair(r.status, Clock::now() - start);
  });
  while (!started) {
    std::this_thread::yield();
  }
  // Five signals 10 ms apart all land inside the 200 ms read; after each one the read has to go
  // back to waiting for the time that remains.
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(milliseconds(10));
    ::pthread_kill(reader, SIGUSR1);
  }
  const auto [status, elapsed] = pending.get();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(status, IoStatus::Timeout);
  // Even with five interruptions, the read lasted at least its full 200 ms.
  EXPECT_GE(elapsed, milliseconds(4 * kShortTimeoutMs));
}

TEST_F(FdChannelTest, CancelReleasesAnUnlimitedReadAndLeavesLaterCallsAlone) {
  auto pending = std::async(std::launch::async, [&] {
    std::array<uint8_t, 64> buffer{};
    // -1 means no deadline, and nothing is sent, so only a cancel can end this read.
    return channel_->read(buffer, -1);
  });
  EXPECT_EQ(cancelUntilDone(*channel_, pending).status, IoStatus::Cancelled);

  // The cancels above (some after the read had returned) do not reach later calls.
  std::array<uint8_t, 64> buffer{};
  // This must time out, not return Cancelled, even though cancels were issued after the previous
  // read had already returned.
  EXPECT_EQ(channel_->read(buffer, kShortTimeoutMs).status, IoStatus::Timeout);
  channel_->cancel();  // nothing pending: no effect
  sendReport({4, 5});
  const IoResult r = channel_->read(buffer, kShortTimeoutMs);
  EXPECT_EQ(r.status, IoStatus::Ok);
  EXPECT_EQ(r.bytes, 2u);
}

TEST_F(FdChannelTest, CancelReleasesAReadAndABlockedWriteTogether) {
  // Fill the pair so that the next write has to wait.
  std::vector<uint8_t> report(64, 4);
  // Bounds the fill loop so that a channel whose writes never stop succeeding fails the test
  // instead of hanging.
  int queued = 0;
  // A zero time-out write succeeds only while the socket buffer has room; the first other status
  // means the pair is full.
  while (channel_->write(report, 0).status == IoStatus::Ok) {
    ASSERT_LT(++queued, 100000);
  }
  EXPECT_EQ(channel_->write(report, kShortTimeoutMs).status, IoStatus::Timeout);

  auto reader = std::async(std::launch::async, [&] {
    std::array<uint8_t, 64> buffer{};
    return channel_->read(buffer, -1);
  });
  auto writer = std::async(std::launch::async, [&] { return channel_->write(report, -1); });
  // Repeats until both calls have returned; the reader's 2 ms wait paces the cancels, while the
  // writer is only checked.
  while (reader.wait_for(milliseconds(2)) != std::future_status::ready ||
         writer.wait_for(milliseconds(0)) != std::future_status::ready) {
    channel_->cancel();
  }
  EXPECT_EQ(reader.get().status, IoStatus::Cancelled);
  EXPECT_EQ(writer.get().status, IoStatus::Cancelled);
}

TEST_F(FdChannelTest, DrainDropsQueuedReportsOnly) {
  EXPECT_EQ(channel_->drainInput(), 0);
  for (uint8_t i = 0; i < 3; ++i) {
    sendReport({4, i});
  }
  // 3000 bytes is far longer than the 64-byte buffers used here, yet drainInput still counts it as
  // one report.
  std::vector<uint8_t> large(3000, 4);  // longer than any buffer: still dropped whole
  sendReport(large);
  // Three small reports plus the large one make 4.
  EXPECT_EQ(channel_->drainInput(), 4);
  std::array<uint8_t, 64> buffer{};
  EXPECT_EQ(channel_->read(buffer, kShortTimeoutMs).status, IoStatus::Timeout);
}

TEST_F(FdChannelTest, PeerGoneIsDisconnected) {
  sendReport({4, 1});
  ::close(device_);
  // Marks the end as closed so that TearDown does not close it again.
  device_ = -1;
  std::array<uint8_t, 64> buffer{};
  // A report queued before the peer left is still delivered.
  EXPECT_EQ(channel_->read(buffer, kShortTimeoutMs).status, IoStatus::Ok);
  // With the peer gone and nothing left queued, even a read with no deadline returns.
  EXPECT_EQ(channel_->read(buffer, -1).status, IoStatus::Disconnected);
  const std::vector<uint8_t> out = {4, 1};
  EXPECT_EQ(channel_->write(out, -1).status, IoStatus::Disconnected);  // and no SIGPIPE
}

// Only a hidraw node takes the set-report request; anything else leaves the caller to write.
TEST(FdChannel, SetOutputReportIsDeclinedWhereTheRequestIsUnknown) {
  const std::vector<uint8_t> report = {0xFF, 0x22, 0xAA};
  int fds[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  FdHidChannel socketChannel(fds[0]);
  // An empty optional means the request was declined, not that it failed.
  EXPECT_FALSE(socketChannel.setOutputReport(report).has_value());
  ::close(fds[1]);
  FdHidChannel nullChannel(::open("/dev/null", O_RDWR | O_CLOEXEC));
  EXPECT_FALSE(nullChannel.setOutputReport(report).has_value());
  FdHidChannel closed(-1);
  // With no descriptor at all, the call answers with an Error result instead of declining.
  const auto refused = closed.setOutputReport(report);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, IoStatus::Error);
}

TEST(FdChannel, InvalidDescriptorFails) {
  FdHidChannel channel(-1);
  std::array<uint8_t, 8> buffer{};
  EXPECT_EQ(channel.read(buffer, 0).status, IoStatus::Error);
  // An invalid descriptor drains nothing, and cancel on it must simply return.
  EXPECT_EQ(channel.drainInput(), 0);
  channel.cancel();
}

}  // namespace
}  // namespace zr::platform
