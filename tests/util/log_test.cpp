#include "core/util/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::log {
namespace {

TEST(Log, TraceLinesOnlyWhileTracingIsOn) {
  std::vector<std::string> lines;
  setSink([&](Level, std::string_view line) { lines.emplace_back(line); });
  setTraceEnabled(false);
  trace("hidden");
  warning("always");
  setTraceEnabled(true);
  trace("shown");
  setTraceEnabled(false);
  setSink({});
  EXPECT_EQ(lines, (std::vector<std::string>{"always", "shown"}));
}

}  // namespace
}  // namespace zr::log
