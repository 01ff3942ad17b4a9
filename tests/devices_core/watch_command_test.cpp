// zrctl watch over the simulator: arrivals, sync codes and removals are printed as they
// happen, and an interrupt ends the command.

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "devices_core/device_fixture.h"

namespace zr::devices::testing {
namespace {

// A string buffer that several threads may write while the test reads it.
class LockedBuffer : public std::stringbuf {
 public:
  std::string text() {
    std::lock_guard lock(mutex_);
    return str();
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mutex_);
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    std::lock_guard lock(mutex_);
    return std::stringbuf::overflow(c);
  }

 private:
  std::recursive_mutex mutex_;
};

class WatchCommandTest : public ::testing::Test {
 protected:
  // The models load their profiles on start-up: keep them out of the user's folder.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
      saved_ = old;
    }
    folder_ =
        std::filesystem::temp_directory_path() / ("zr-watch-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    // What the simulated devices keep between runs stays the test's own.
    ::setenv("ZR_SIM_STATE_DIR", (folder_ / "simulator").c_str(), 1);
  }
  void TearDown() override {
    cli::DeviceSession::setHooks({});
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    ::unsetenv("ZR_SIM_STATE_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Waits until the output contains text (bounded), running action between looks.
  bool waitForOutput(const std::string& text, const std::function<void()>& action = {}) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < deadline) {
      if (out_.text().find(text) != std::string::npos) {
        return true;
      }
      if (action) {
        action();
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  LockedBuffer out_;
  LockedBuffer err_;
  std::optional<std::string> saved_;
  std::filesystem::path folder_;
};

TEST_F(WatchCommandTest, PrintsArrivalsSyncCodesAndRemovalsUntilInterrupted) {
  std::atomic<sim::SimTransport*> simulator{nullptr};
  cli::DeviceSession::Hooks hooks;
  hooks.onSimulatorReady = [&](sim::SimTransport& t) { simulator = &t; };
  cli::DeviceSession::setHooks(hooks);

  std::ostream out(&out_);
  std::ostream err(&err_);
  std::atomic<int> exitCode{-1};
  std::thread watch([&] {
    exitCode = cli::runZrctl({"--simulate=keyboard", "watch", "--for", "60"}, out, err);
  });

  ASSERT_TRUE(waitForOutput("scan complete")) << out_.text() << err_.text();
  const std::string text = out_.text();
  const auto command = text.find("arrived  slot 0  keyboard  command  ");
  const auto auxiliary = text.find("arrived  slot 1  keyboard  auxiliary  ");
  ASSERT_NE(command, std::string::npos) << text;
  ASSERT_NE(auxiliary, std::string::npos) << text;
  EXPECT_LT(command, auxiliary);
  EXPECT_LT(auxiliary, text.find("scan complete"));

  sim::SimDevice& keyboard = simulator.load()->device(0);
  // The listener starts right after the arrival is printed; send until it hears the code.
  EXPECT_TRUE(waitForOutput("sync     keyboard  0x0401", [&] { keyboard.emitSyncCode(0x401); }))
      << out_.text();
  keyboard.unplug();
  EXPECT_TRUE(waitForOutput("removed  slot 1  keyboard  auxiliary")) << out_.text();

  pthread_kill(watch.native_handle(), SIGINT);
  watch.join();
  EXPECT_EQ(exitCode.load(), cli::kExitOk) << err_.text();
}

TEST_F(WatchCommandTest, EndsAfterTheGivenTimeAndRejectsBadArguments) {
  std::ostream out(&out_);
  std::ostream err(&err_);
  EXPECT_EQ(cli::runZrctl({"--simulate=mouse@receiver", "watch", "--for", "0.2"}, out, err),
            cli::kExitOk)
      << err_.text();
  EXPECT_NE(out_.text().find("arrived  slot 6  mouse@receiver  command"), std::string::npos)
      << out_.text();
  EXPECT_EQ(cli::runZrctl({"--simulate", "watch", "--for", "soon"}, out, err), cli::kExitUsage);
  EXPECT_EQ(cli::runZrctl({"--simulate", "watch", "extra"}, out, err), cli::kExitUsage);
}

}  // namespace
}  // namespace zr::devices::testing
