/*
 * Lists the user's running programs for choosing one in a rule. Processes under root owned by uid
 * are read, this one excluded, and any with an empty first argument are dropped. The rest are
 * sorted newest start first, and one entry is kept per executable and name pair.
 */
#include "core/rules/running_programs.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "core/rules/process_facts.h"
#include "core/rules/program_match.h"

namespace zr::rules {

std::vector<RunningProgram> runningPrograms(const std::filesystem::path& root, uid_t uid) {
  std::vector<ProcessFacts> processes;
  for (const ProcessEntry& entry : listProcesses(root)) {
    if (entry.pid == ::getpid()) {
      continue;
    }
    const auto owner = processOwner(root, entry.pid);
    if (!owner || *owner != uid) {
      continue;
    }
    auto facts = readProcess(root, entry.pid, true);
    // An empty first argument drops the process, which leaves out kernel threads.
    if (facts && !facts->argv0.empty()) {
      processes.push_back(std::move(*facts));
    }
  }
  std::sort(processes.begin(), processes.end(),
            [](const ProcessFacts& a, const ProcessFacts& b) { return a.startTime > b.startTime; });
  std::vector<RunningProgram> programs;
  std::set<std::string> shown;
  for (const ProcessFacts& p : processes) {
    std::string name(fileNameOf(p.argv0));
    // Falls back to the command name when the first argument gives no file name or one containing
    // '/'.
    if (name.empty() || name.find('/') != std::string::npos) {
      name = p.comm;
    }
    // Two processes of /usr/bin/game named game share one key, so the newest is shown; without an
    // exe the name alone is the key.
    const std::string key = p.exe.empty() ? name : p.exe + "\n" + name;
    if (name.empty() || !shown.insert(key).second) {
      continue;
    }
    programs.push_back({std::move(name), p.exe, p.steamAppId});
  }
  return programs;
}

}  // namespace zr::rules
