#include "core/rules/program_match.h"

#include <algorithm>
#include <cstddef>

namespace zr::rules {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// The kernel keeps only the first 15 bytes of a command name.
constexpr std::size_t kCommLength = 15;

bool commMatches(std::string_view comm, std::string_view name) {
  if (comm.empty()) {
    return false;
  }
  if (name.size() <= kCommLength) {
    return sameName(comm, name);
  }
  return comm.size() == kCommLength && sameName(comm, name.substr(0, kCommLength));
}

}  // namespace

std::string_view fileNameOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool processMatches(const Rule& rule, const ProcessFacts& process) {
  switch (rule.match) {
    case MatchBy::Name: {
      const std::string_view name = rule.program;
      const std::string_view argName = fileNameOf(process.argv0);
      const std::string_view exeName = fileNameOf(process.exe);
      if ((!argName.empty() && sameName(argName, name)) ||
          (!exeName.empty() && sameName(exeName, name))) {
        return true;
      }
      // A long name cut to 15 bytes only counts when the arguments do not name another
      // program (a process that changed its title to something else entirely).
      return commMatches(process.comm, name) &&
             (name.size() <= kCommLength || argName.empty() ||
              sameName(argName.substr(0, std::min(argName.size(), kCommLength)), process.comm));
    }
    case MatchBy::Path:
      return !process.exe.empty() && process.exe == rule.program;
    case MatchBy::SteamApp:
      return !process.steamAppId.empty() && process.steamAppId == rule.program;
  }
  return false;
}

}  // namespace zr::rules
