#pragma once
// Starts a test's helper server (a sound server) as a child process with exactly the given
// arguments and environment, its standard output and error going to one log file, so that a
// failing test can show what the server said.

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace zr::testing {

// args[0] is the program's name as it sees it. True with *pid set when the child started.
inline bool spawnLogged(const std::string& program, std::vector<std::string> args,
                        std::vector<std::string> env, const std::string& logPath, pid_t* pid) {
  std::vector<char*> argv;
  for (auto& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const int rc = posix_spawn(pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

}  // namespace zr::testing
