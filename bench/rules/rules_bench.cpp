// What following the rules costs: the runner on the real /proc of this machine, measured on its
// own thread ("zr-rules", found by name) - CPU time from the scheduler's account (schedstat, in
// nanoseconds), the times its loop woke, and its context switches (a read of another process's
// arguments may wait for that process's memory lock; preemption counts too) - over 5 s:
//   no rule                 the thread sleeps on the rule file's watch: nothing to do
//   ten rules, idle         one scan a second; only processes not seen before are read
//   ten rules, a build      500 short processes a second (each living 200 ms) are started
//                           beside it, as a parallel build does; none matches a rule
// The profiles are a port that only counts: nothing matches, so nothing is selected.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/rules/rule_runner.h"

namespace {

using namespace zr;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class NoProfiles : public rules::ProfilePort {
 public:
  std::optional<std::string> selectedProfile(DeviceKind) override { return std::nullopt; }
  bool profileExists(DeviceKind, const std::string&) override { return false; }
  bool selectProfile(DeviceKind, const std::string&, std::string*) override { return false; }
};

struct ThreadCost {
  std::uint64_t cpuNs = 0;
  long switches = 0;
};

// The runner thread's scheduler account.
std::optional<ThreadCost> runnerCost() {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name != "zr-rules") {
      continue;
    }
    ThreadCost cost;
    std::ifstream schedstat(task.path() / "schedstat");
    schedstat >> cost.cpuNs;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("voluntary_ctxt_switches:") ||
          line.starts_with("nonvoluntary_ctxt_switches:")) {
        cost.switches += std::stol(line.substr(line.find(':') + 1));
      }
    }
    return cost;
  }
  return std::nullopt;
}

// Starts `perSecond` processes a second, each sleeping 0.2 s, until stopped; reaps them.
void startBuildLikeLoad(std::atomic<bool>& stop, int perSecond) {
  const char* sleepPath = fs::exists("/usr/bin/sleep") ? "/usr/bin/sleep" : "/bin/sleep";
  std::vector<pid_t> running;
  const auto step = std::chrono::microseconds(1000000 / perSecond);
  auto next = std::chrono::steady_clock::now();
  while (!stop) {
    std::string program = sleepPath;
    std::string seconds = "0.2";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, sleepPath, nullptr, nullptr, argv, envp) == 0) {
      running.push_back(pid);
    }
    for (auto it = running.begin(); it != running.end();) {
      int status = 0;
      it = ::waitpid(*it, &status, WNOHANG) > 0 ? running.erase(it) : it + 1;
    }
    next += step;
    std::this_thread::sleep_until(next);
  }
  for (pid_t pid : running) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}

// range(0): rules in the file; range(1): processes started a second beside the runner.
void BM_RunnerCost(benchmark::State& state) {
  const int ruleCount = static_cast<int>(state.range(0));
  const int load = static_cast<int>(state.range(1));
  const fs::path folder =
      fs::temp_directory_path() / ("zr-rules-bench-" + std::to_string(::getpid()));
  const fs::path file = folder / "ZR Keyboard" / "rules.json";
  const bool written =
      rules::changeRuleFile(file, [&](rules::RuleSet& set, std::string*) {
        for (int i = 0; i < ruleCount; ++i) {
          rules::Rule rule;
          rule.id = "rule" + std::to_string(i);
          rule.match = i % 3 == 2 ? rules::MatchBy::SteamApp : rules::MatchBy::Name;
          rule.program =
              i % 3 == 2 ? std::to_string(900000 + i) : "no-such-game-" + std::to_string(i);
          rule.profiles[DeviceKind::Keyboard] = "profile";
          set.rules.push_back(rule);
        }
        return true;
      }).ok;
  if (!written) {
    state.SkipWithError("the rule file could not be written");
    return;
  }
  constexpr auto kMeasured = 5s;
  double cpuPercent = 0;
  double switches = 0;
  double wakeups = 0;
  double scans = 0;
  double reads = 0;
  for (auto _ : state) {
    NoProfiles port;
    rules::RunnerOptions options;
    options.ruleFile = file;
    rules::RuleRunner runner(port, nullptr, options);
    runner.start();
    std::atomic<bool> stop{false};
    std::thread builder;
    if (load > 0) {
      builder = std::thread([&] { startBuildLikeLoad(stop, load); });
    }
    std::this_thread::sleep_for(1500ms);  // the first full read of /proc is not the steady state
    const auto before = runnerCost();
    const std::size_t scansBefore = runner.scans();
    const std::size_t wakeupsBefore = runner.wakeUps();
    const std::size_t readsBefore = runner.processReads();
    std::this_thread::sleep_for(kMeasured);
    const auto after = runnerCost();
    const std::size_t scansAfter = runner.scans();
    const std::size_t wakeupsAfter = runner.wakeUps();
    const std::size_t readsAfter = runner.processReads();
    stop = true;
    if (builder.joinable()) {
      builder.join();
    }
    runner.stop();
    if (!before || !after) {
      state.SkipWithError("no runner thread");
      return;
    }
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    cpuPercent = static_cast<double>(after->cpuNs - before->cpuNs) / 1e9 / seconds * 100.0;
    switches = static_cast<double>(after->switches - before->switches) / seconds;
    wakeups = static_cast<double>(wakeupsAfter - wakeupsBefore) / seconds;
    scans = static_cast<double>(scansAfter - scansBefore) / seconds;
    reads = static_cast<double>(readsAfter - readsBefore) / seconds;
  }
  fs::remove_all(folder);
  state.counters["cpu_percent_of_a_core"] = cpuPercent;
  state.counters["wakeups_per_s"] = wakeups;            // the runner's loop left its sleep
  state.counters["context_switches_per_s"] = switches;  // also those within a scan
  state.counters["scans_per_s"] = scans;
  state.counters["processes_read_per_s"] = reads;
}

}  // namespace

BENCHMARK(BM_RunnerCost)
    ->ArgNames({"rules", "starts_per_s"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({10, 500})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
