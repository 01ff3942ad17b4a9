/*
 * Parses the --for value and waits for SIGINT or SIGTERM or for a deadline. The wait needs the
 * constructor to have blocked both signals first, so they stay pending until sigwait or
 * sigtimedwait takes them instead of running their default action.
 */
#include "cli/run_time.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zr::cli {

std::optional<double> parseRunSeconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign, and the whole text must be used: "2.5" and
  // "1e3" pass, while "5s" fails because ptr stops before the end.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0 ||
      value > 1e7) {
    return std::nullopt;
  }
  return value;
}

InterruptWait::InterruptWait() {
  sigemptyset(&set_);
  sigaddset(&set_, SIGINT);
  sigaddset(&set_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set_, &old_);
}

InterruptWait::~InterruptWait() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

bool InterruptWait::wait(std::optional<double> seconds) {
  if (!seconds) {
    int signal = 0;
    return sigwait(&set_, &signal) == 0;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(*seconds);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      return false;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // Splits the time left into seconds and nanoseconds, e.g. 1500000000 ns becomes 1 s and
    // 500000000 ns.
    timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    if (sigtimedwait(&set_, nullptr, &timeout) >= 0) {
      return true;
    }
    // EAGAIN is a timeout and EINTR an interruption; both loop, so the deadline check above
    // decides, with the time left worked out again.
    if (errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
}

}  // namespace zr::cli
