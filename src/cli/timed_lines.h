#pragma once
// TimedLines: the output of a long-running zrctl command (watch, rules run), one line per event,
// each led by the seconds since the command started. Events come from several threads; a line is
// written whole and flushed at once, so a reader piping the output sees it as it happens.

#include <chrono>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>

namespace zr::cli {

class TimedLines {
 public:
  explicit TimedLines(std::ostream& out) : out_(out), start_(std::chrono::steady_clock::now()) {}

  void print(const std::string& line) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::ostringstream text;
    text << "[" << std::fixed << std::setprecision(3) << std::setw(8) << seconds << "] " << line
         << "\n";
    std::lock_guard lock(mutex_);
    out_ << text.str() << std::flush;
  }

 private:
  std::ostream& out_;
  const std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
};

}  // namespace zr::cli
