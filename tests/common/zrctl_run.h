#pragma once
// A test of one zrctl command group run in-process, with the user data in a temporary folder
// (DataHome) for the test's duration.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_registry.h"
#include "common/data_home.h"
#include "profiles/temp_folder.h"

namespace zr::testing {

struct ZrctlResult {
  int code;
  std::string out;
  std::string err;
};

class ZrctlCommandTest : public ::testing::Test {
 protected:
  // Runs "zrctl <group> <args...>".
  static ZrctlResult runGroup(std::string_view group, const std::vector<std::string>& args) {
    std::vector<std::string> line{std::string(group)};
    line.insert(line.end(), args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runZrctl(line, out, err);
    return {code, out.str(), err.str()};
  }

  std::filesystem::path folder(const std::string& kind) const { return home_.kindFolder(kind); }

  DataHome home_;
  const TempFolder& temp = home_.temp();
};

}  // namespace zr::testing
