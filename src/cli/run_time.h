#pragma once
// How long a long-running zrctl command (watch, music, sync) runs: the --for SECONDS value, and
// a wait that ends when that time has passed or the user interrupts (Ctrl-C, SIGTERM).

#include <signal.h>

#include <optional>
#include <string>

namespace zr::cli {

// Seconds as a non-negative decimal number (nullopt when it is not one).
std::optional<double> parseRunSeconds(const std::string& text);

// Blocks SIGINT and SIGTERM on the calling thread (threads started later inherit the mask) so
// that they can be waited for; the old mask comes back on destruction. Create it before any
// thread starts.
class InterruptWait {
 public:
  InterruptWait();
  ~InterruptWait();
  InterruptWait(const InterruptWait&) = delete;
  InterruptWait& operator=(const InterruptWait&) = delete;

  // Waits until a signal comes or `seconds` have passed (nullopt: no limit); true on a signal.
  bool wait(std::optional<double> seconds);

 private:
  sigset_t set_{};
  sigset_t old_{};
};

}  // namespace zr::cli
