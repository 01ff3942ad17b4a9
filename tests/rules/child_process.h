#pragma once
// A real process for the rule tests: `sleep` started under a chosen name (through a symbolic
// link of that name) and with chosen environment entries; killed and reaped at the end.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zr::rules::testing {

inline std::filesystem::path sleepProgram() {
  for (const char* path : {"/usr/bin/sleep", "/bin/sleep"}) {
    if (std::filesystem::exists(path)) {
      return path;
    }
  }
  return {};
}

class ChildProcess {
 public:
  // Starts folder/name (a link to sleep) with the environment entries ("NAME=value").
  ChildProcess(const std::filesystem::path& folder, const std::string& name,
               std::vector<std::string> environment = {}) {
    const std::filesystem::path link = folder / name;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(link, ec))) {
      std::filesystem::create_symlink(sleepProgram(), link, ec);
    }
    std::string program = link.string();
    std::string seconds = "60";
    char* argv[] = {program.data(), seconds.data(), nullptr};
    environment.push_back("PATH=/usr/bin:/bin");
    std::vector<char*> envp;
    for (std::string& entry : environment) {
      envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
      pid_ = -1;
    }
  }
  ~ChildProcess() { end(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  void end() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace zr::rules::testing
