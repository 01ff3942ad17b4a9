/*
 * Checks the log sink: trace lines reach it only while tracing is enabled, while warnings always
 * do, and the lines of one traceBlock arrive together even when two threads trace at once. Each
 * test installs a sink that appends to a local vector, and at its end turns tracing off and clears
 * the sink so later tests start from that state.
 */
#include "core/util/log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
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

// Two threads tracing packets at once: each heading is followed by its own two lines.
TEST(Log, TraceBlocksFromTwoThreadsNeverInterleave) {
  std::vector<std::string> lines;
  setSink([&](Level, std::string_view line) { lines.emplace_back(line); });
  setTraceEnabled(true);
  const auto tracer = [](const std::string& name) {
    for (int i = 0; i < 500; ++i) {
      traceBlock({name, name + " first", name + " second"});
    }
  };
  std::thread a(tracer, "a");
  std::thread b(tracer, "b");
  a.join();
  b.join();
  setTraceEnabled(false);
  setSink({});
  // Two threads times 500 blocks times three lines each gives 3000.
  ASSERT_EQ(lines.size(), 3000U);
  // Stepping by three, each heading must be followed by its own two lines, never by a line from
  // the other thread.
  for (std::size_t i = 0; i < lines.size(); i += 3) {
    EXPECT_EQ(lines[i + 1], lines[i] + " first");
    EXPECT_EQ(lines[i + 2], lines[i] + " second");
  }
}

}  // namespace
}  // namespace zr::log
