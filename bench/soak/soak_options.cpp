/*
 * Parses the soak benchmark's command line into SoakOptions and reports any argument it cannot
 * accept, followed by the usage text, on the given stream. Every option except --help is a name
 * followed by exactly one value. Durations go through parseDuration, which turns a positive
 * decimal count of minutes or seconds into milliseconds. After all arguments are read, the
 * warm-up, whether set or derived by warmupTime, must still end before the run does.
 */
#include "soak_options.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace zr::soak {
namespace {

constexpr std::string_view kUsage =
    "usage: zr_soak [--minutes M | --seconds S] [--report-minutes R] [--warmup-minutes W]\n"
    "               [--cycle-seconds C] [--simulate SPEC]\n"
    "Runs the device manager on simulated products with host lighting and periodic\n"
    "unplug/re-plug, prints resident memory, open descriptors, threads and wake-ups, and\n"
    "exits 1 when memory, descriptors or threads grew after the warm-up.\n";

// A positive decimal number of `unit`s, as milliseconds.
std::optional<std::chrono::milliseconds> parseDuration(std::string_view text, double unitMs) {
  double value = 0;
  // The whole text must be consumed, so "5m" or "5 " is rejected. The `!(value > 0)` form also
  // rejects NaN, and the 1e12 ms cap keeps the cast below within long long.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) ||
      value * unitMs > 1e12) {
    return std::nullopt;
  }
  // Fractions are truncated to whole milliseconds, so "0.5" seconds becomes 500 ms.
  return std::chrono::milliseconds(static_cast<long long>(value * unitMs));
}

}  // namespace

std::chrono::milliseconds SoakOptions::warmupTime() const {
  if (warmup) {
    return *warmup;
  }
  // With no explicit warm-up it is a fifth of the run, capped at 2 minutes: --seconds 60 gives 12
  // s, and the default 60 minutes gives 2 minutes.
  return std::min<std::chrono::milliseconds>(std::chrono::minutes(2), duration / 5);
}

std::optional<SoakOptions> parseSoakOptions(const std::vector<std::string_view>& args,
                                            std::ostream& err) {
  SoakOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      err << kUsage;
      return std::nullopt;
    }
    // A trailing option, or an unknown one in last place, has no value to take and ends up here.
    if (i + 1 >= args.size()) {
      err << "zr_soak: " << arg << " needs a value (or is unknown)\n" << kUsage;
      return std::nullopt;
    }
    // Consumes the value by advancing i, so the loop resumes at the next option name.
    const std::string_view value = args[++i];
    std::optional<std::chrono::milliseconds> time;
    // If the value fails to parse, the chain falls through to the error branch. A repeated option,
    // or --minutes followed by --seconds, keeps the last value.
    if (arg == "--minutes" && (time = parseDuration(value, 60000.0))) {
      options.duration = *time;
    } else if (arg == "--seconds" && (time = parseDuration(value, 1000.0))) {
      options.duration = *time;
    } else if (arg == "--report-minutes" && (time = parseDuration(value, 60000.0))) {
      options.reportEvery = *time;
    } else if (arg == "--warmup-minutes" && (time = parseDuration(value, 60000.0))) {
      options.warmup = *time;
    } else if (arg == "--cycle-seconds" && (time = parseDuration(value, 1000.0)) &&
               *time >= std::chrono::seconds(4)) {
      options.cycle = *time;
    } else if (arg == "--simulate" && !value.empty()) {
      options.simulate = std::string(value);
    } else {
      err << "zr_soak: bad option or value: " << arg << " " << value
          << (arg == "--cycle-seconds" ? " (at least 4 seconds)" : "") << "\n"
          << kUsage;
      return std::nullopt;
    }
  }
  // Checked after the loop so that option order does not matter: --seconds 10 with
  // --warmup-minutes 1 fails, because 60000 ms >= 10000 ms.
  if (options.warmupTime() >= options.duration) {
    err << "zr_soak: the warm-up must be shorter than the run\n";
    return std::nullopt;
  }
  return options;
}

}  // namespace zr::soak
