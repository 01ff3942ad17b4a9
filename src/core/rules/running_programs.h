#pragma once
// The programs the user runs now, for choosing one when adding a rule: one entry per
// executable (a program with many processes shows once), newest first, without the kernel's
// threads (no arguments) and without this program itself.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zr::rules {

struct RunningProgram {
  std::string name;        // what a rule by name would match (the first argument's file name)
  std::string exe;         // the executable's path ("" when unreadable)
  std::string steamAppId;  // "" when Steam did not start it
};

std::vector<RunningProgram> runningPrograms(const std::filesystem::path& root, uid_t uid);

}  // namespace zr::rules
