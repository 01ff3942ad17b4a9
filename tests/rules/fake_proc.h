/*
 * Builds a scratch folder laid out like the process files the rules read, so watcher tests can
 * add, rewrite and delete processes between scans. FakeProc owns a temporary folder and starts
 * with an uptime of 100000 ticks. put writes one FakeProcess as stat, cmdline, environ and an exe
 * link, and remove deletes that PID's folder.
 */
#pragma once
// A folder laid out as the rules read /proc: "<pid>/stat", "cmdline", "exe", "environ" and
// "uptime", filled by the test.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "profiles/temp_folder.h"

namespace zr::rules::testing {

struct FakeProcess {
  pid_t pid = 0;
  std::string comm;
  std::uint64_t startTime = 0;
  std::string argv0;
  std::string exe;
  std::vector<std::string> environment;
  char state = 'S';
};

class FakeProc {
 public:
  FakeProc() { setUptimeTicks(100000); }

  const std::filesystem::path& root() const { return folder_.path(); }

  void setUptimeTicks(std::uint64_t ticks) {
    // Ticks are hundredths of a second, so 100000 becomes "1000.00 0.00" and 1005 becomes "10.05";
    // pad keeps two digits after the point.
    write(root() / "uptime", std::to_string(ticks / 100) + "." + pad(ticks % 100) + " 0.00\n");
  }

  // Writes (or rewrites) the process's files.
  void put(const FakeProcess& p) {
    const auto folder = root() / std::to_string(p.pid);
    std::filesystem::create_directories(folder);
    // startTime lands as the 22nd field, counted from the pid. The name sits in parentheses, so a
    // test can put spaces or ')' in comm.
    write(folder / "stat", std::to_string(p.pid) + " (" + p.comm + ") " + p.state +
                               " 1 1 1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 " +
                               std::to_string(p.startTime) + " 1000 100 18446744073709551615\n");
    // Each argument ends with a NUL: argv0, then a fixed second argument.
    write(folder / "cmdline", p.argv0 + std::string(1, '\0') + "--flag" + std::string(1, '\0'));
    std::string env;
    for (const std::string& e : p.environment) {
      env += e + std::string(1, '\0');
    }
    write(folder / "environ", env);
    std::error_code ec;
    // The old link is removed first because create_symlink fails when the name exists. An empty
    // exe leaves no link at all.
    std::filesystem::remove(folder / "exe", ec);
    if (!p.exe.empty()) {
      std::filesystem::create_symlink(p.exe, folder / "exe");
    }
  }
  void remove(pid_t pid) { std::filesystem::remove_all(root() / std::to_string(pid)); }

 private:
  static std::string pad(std::uint64_t n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
  }
  static void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  zr::testing::TempFolder folder_;
};

}  // namespace zr::rules::testing
