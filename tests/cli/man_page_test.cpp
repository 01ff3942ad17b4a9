// The zrctl(1) page comes from the command table: every command is in it, the text is valid
// roff (no line that a formatter would take for an unknown request), and where groff is
// installed it formats without a warning.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/command_registry.h"
#include "profiles/temp_folder.h"

namespace zr::cli {
namespace {

std::string manPage() {
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runZrctl({"--man"}, out, err), kExitOk) << err.str();
  return out.str();
}

std::string roffEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c == '-' ? std::string("\\-") : std::string(1, c);
  }
  return escaped;
}

TEST(ManPage, NamesEveryCommandOfTheTableWithItsHelp) {
  const std::string page = manPage();
  EXPECT_EQ(page.rfind(".\\\"", 0), 0U);
  EXPECT_NE(page.find(".TH ZRCTL 1 "), std::string::npos);
  ASSERT_FALSE(commands().empty());
  for (const CommandInfo& info : commands()) {
    EXPECT_NE(page.find("\\fBzrctl " + roffEscaped(info.synopsis) + "\\fR\n"), std::string::npos)
        << info.name;
  }
  // A text line that starts with '.' or '\'' would be read as a request: only the page's own
  // requests may start a line.
  const std::set<std::string> requests = {".\\\"", ".TH", ".SH", ".TP", ".nf", ".fi", ".sp"};
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
      EXPECT_TRUE(requests.contains(line.substr(0, line.find(' ')))) << line;
    }
  }
}

TEST(ManPage, FormatsWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no groff here";
  }
  zr::testing::TempFolder folder;
  const auto file = folder.path() / "zrctl.1";
  std::ofstream(file) << manPage();
  const std::string command = "groff -man -Tutf8 -ww -z '" + file.string() + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string warnings;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    warnings += static_cast<char>(c);
  }
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace zr::cli
