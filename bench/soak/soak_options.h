#pragma once
// The soak's command line:
//   zr_soak [--minutes M | --seconds S] [--report-minutes R] [--warmup-minutes W]
//           [--cycle-seconds C] [--simulate SPEC]
// Defaults: 60 minutes, a report every 5 minutes, warm-up of 2 minutes (at most a fifth of the
// run), one unplug and re-plug every 15 seconds, all products in their cable and receiver
// forms.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::soak {

inline constexpr std::string_view kAllProducts =
    "keyboard,mouse,pad,headset,keyboard@receiver,mouse@receiver";

struct SoakOptions {
  std::chrono::milliseconds duration = std::chrono::minutes(60);
  std::chrono::milliseconds reportEvery = std::chrono::minutes(5);
  std::optional<std::chrono::milliseconds> warmup;  // unset: 2 minutes, at most a fifth
  std::chrono::milliseconds cycle = std::chrono::seconds(15);
  std::string simulate = std::string(kAllProducts);
  // Allowed growth after the warm-up.
  long residentKiB = 2048;  // or 5 % of the warm-up value, whichever is larger
  long openFiles = 2;
  long threads = 1;

  std::chrono::milliseconds warmupTime() const;
};

// nullopt after writing the problem (or the usage for --help) to err.
std::optional<SoakOptions> parseSoakOptions(const std::vector<std::string_view>& args,
                                            std::ostream& err);

}  // namespace zr::soak
