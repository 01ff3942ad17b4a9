/*
 * Runs zrctl in-process against the simulator and checks the exit code, both output streams and
 * the traced requests of the list and info commands. The DeviceCommands fixture sends trace-level
 * log lines into a CliRun while runZrctl runs, then clears the sink and trace flag. Its destructor
 * also clears the session hooks, so nothing a test installs carries over to the next test. Faults
 * reach a simulated device through DeviceSession::setHooks, which must be set before run(). The
 * state the simulated devices keep is pointed at a temporary folder owned by each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "common/scoped_env.h"
#include "core/util/log.h"
#include "profiles/temp_folder.h"
#include "sim/sim_transport.h"

namespace zr::cli {
namespace {

// exit starts at -1, a value none of the kExit constants is expected to take, so a run that never
// set it stands out; trace holds only trace-level lines, in the order they were logged.
struct CliRun {
  int exit = -1;
  std::string out;
  std::string err;
  std::vector<std::string> trace;
};

class DeviceCommands : public ::testing::Test {
 protected:
  // What the simulated devices keep between runs stays the test's own.
  zr::testing::TempFolder memory_;
  // Members are built in declaration order, so memory_ exists before the environment variable
  // takes its path; the variable lasts exactly as long as the fixture.
  zr::testing::ScopedEnv memoryEnv_{"ZR_SIM_STATE_DIR", memory_.path().string()};

  // Clears hooks, such as those set in DeviceFailuresExitOneWithReason, and any sink left by a run
  // that was cut short, so that later tests in the same process start clean.
  ~DeviceCommands() override {
    DeviceSession::setHooks({});
    log::setSink({});
    log::setTraceEnabled(false);
  }

  CliRun run(const std::vector<std::string>& args) {
    CliRun result;
    std::mutex mutex;
    // The sink captures result and mutex by reference; the lock keeps a sink call from another
    // thread from racing an append to the vector, and lines of any other level are dropped.
    log::setSink([&](log::Level level, std::string_view line) {
      if (level == log::Level::Trace) {
        std::lock_guard lock(mutex);
        result.trace.emplace_back(line);
      }
    });
    std::ostringstream out;
    std::ostringstream err;
    result.exit = runZrctl(args, out, err);
    // The sink is cleared before return because the locals it refers to end with this function;
    // trace is turned off so the next run starts without it unless it asks for it.
    log::setSink({});
    log::setTraceEnabled(false);
    result.out = out.str();
    result.err = err.str();
    return result;
  }

  // The request lines of the trace: the first byte line after each request heading.
  static std::vector<std::string> requestLines(const CliRun& run) {
    std::vector<std::string> lines;
    // Writing i + 1 < size instead of i < size - 1 keeps an empty trace from wrapping around; a
    // heading that is the last trace line has no byte line and is skipped.
    for (std::size_t i = 0; i + 1 < run.trace.size(); ++i) {
      if (run.trace[i] == "命令") {
        lines.push_back(run.trace[i + 1]);
      }
    }
    return lines;
  }

  // getline drops the final newline, so "a\nb\n" gives two lines and not a third empty one.
  static std::vector<std::string> outputLines(const CliRun& run) {
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(DeviceCommands, InfoKeyboardTracesBeginInfoAndEnd) {
  const CliRun r = run({"--simulate", "--trace", "info", "keyboard"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const auto requests = requestLines(r);
  // One request between the first and the third; the existing comment gives its length and offset.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].substr(0, 26), "04 01 00 01   00 00 00 00 ");
  EXPECT_EQ(requests[1].substr(0, 26), "04 25 00 03   22 00 00 00 ");  // n = 34, offset 0
  EXPECT_EQ(requests[2].substr(0, 26), "04 02 00 02   00 00 00 00 ");
  // The other heading is counted, not matched line by line: its count must equal the three
  // requests.
  EXPECT_EQ(std::count(r.trace.begin(), r.trace.end(), "返回"), 3);
  EXPECT_NE(r.out.find("device information: 01 04 20 05 01 7e 20"), std::string::npos);
  EXPECT_NE(r.out.find("key slots: 126\n"), std::string::npos);
  EXPECT_NE(r.out.find("macro capacity: 4096 bytes (32 x 128)\n"), std::string::npos);
}

// Through the receiver the 34-byte read comes back in two parts: 24 bytes at offset 0 and then 10
// at offset 24, with 24 + 10 = 34, so four requests in all.
TEST_F(DeviceCommands, InfoThroughTheReceiverReadsTwoPackets) {
  const CliRun r = run({"--simulate=keyboard@receiver", "--trace", "info", "keyboard"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const auto requests = requestLines(r);
  ASSERT_EQ(requests.size(), 4u);
  // substr(9, 17) leaves out the leading columns, so only the length and offset bytes are
  // compared.
  EXPECT_EQ(requests[1].substr(9, 17), "03   18 00 00 00 ");  // n = 24 at offset 0
  EXPECT_EQ(requests[2].substr(9, 17), "03   0a 18 00 00 ");  // n = 10 at offset 24
  EXPECT_NE(r.out.find("(receiver, slot 2)"), std::string::npos);
}

TEST_F(DeviceCommands, ListShowsEverySlotOfTheAttachedProducts) {
  const CliRun r = run({"--simulate", "list"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  const auto lines = outputLines(r);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_TRUE(lines[0].starts_with(
      "slot 0  keyboard  294b:2004  interface 1  collection 4  usage ff1c:0092  command  "))
      << lines[0];
  EXPECT_NE(lines[0].find("&mi_01&col04"), std::string::npos);
  EXPECT_EQ(lines[1].substr(0, 17), "slot 1  keyboard ");
  EXPECT_NE(lines[1].find("usage 000c:0001  auxiliary"), std::string::npos);
  EXPECT_TRUE(lines[6].starts_with(
      "slot 10  headset  0c76:1630  interface 3  collection 0  usage 000c:0001  command  "))
      << lines[6];
}

// The single keyboard's own list has two lines, slot 0 and slot 1, so a count of 2 means the
// second keyboard added nothing.
TEST_F(DeviceCommands, SecondIdenticalKeyboardIsNotListed) {
  const CliRun r = run({"--simulate=keyboard,keyboard", "list"});
  ASSERT_EQ(r.exit, kExitOk);
  EXPECT_EQ(outputLines(r).size(), 2u);
}

// Each case names a simulator spec, the kind to query, a fault to inject and a part of the
// expected stderr text; "absent" injects nothing and asks for a kind missing from the spec.
TEST_F(DeviceCommands, DeviceFailuresExitOneWithReason) {
  struct Case {
    const char* name;
    std::string spec;
    std::string kind;
    std::function<void(sim::SimTransport&)> faults;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"status 0xFF", "keyboard", "keyboard",
       [](sim::SimTransport& t) {
         t.device(0).updateFaults([](sim::FaultKnobs& f) { f.statusOverrideReplies = -1; });
       },
       "begin configuration failed: the device answered with error status 0xFF (result -102)"},
      {"no reply", "mouse", "mouse",
       [](sim::SimTransport& t) {
         t.device(0).updateFaults([](sim::FaultKnobs& f) { f.dropReplies = -1; });
       },
       "the device did not answer in time (result 0)"},
      {"receiver offline", "mouse@receiver", "mouse",
       [](sim::SimTransport& t) { t.device(0).setOnline(false); }, "(result -101)"},
      {"permission", "headset", "headset",
       [](sim::SimTransport& t) {
         t.device(0).updateFaults(
             [](sim::FaultKnobs& f) { f.refuseOpen = hid::OpenError::PermissionDenied; });
       },
       "permission denied opening sim:hidraw0; install the udev rule"},
      {"absent", "keyboard", "pad", nullptr, "no pad is attached"},
  };
  for (const Case& c : cases) {
    // The hooks are replaced on every pass, so one case's fault does not reach the next case; the
    // short link timeouts keep the no-reply case from waiting long.
    DeviceSession::setHooks({c.faults, protocol::LinkTimeouts{200, 30, 200, 30}});
    const CliRun r = run({"--simulate=" + c.spec, "info", c.kind});
    EXPECT_EQ(r.exit, kExitFailed) << c.name;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    // A failing command writes only to stderr.
    EXPECT_TRUE(r.out.empty()) << c.name;
  }
}

TEST_F(DeviceCommands, UsageErrorsExitTwo) {
  // Missing kind, unknown kind, two kinds, an unknown product in --simulate, and an extra argument
  // to list.
  const std::vector<std::vector<std::string>> cases = {
      {"--simulate", "info"},
      {"--simulate", "info", "toaster"},
      {"--simulate", "info", "keyboard", "mouse"},
      {"--simulate=keyboard,toaster", "info", "keyboard"},
      {"--simulate", "list", "extra"},
  };
  for (const auto& args : cases) {
    const CliRun r = run(args);
    // args.back() identifies the failing case.
    EXPECT_EQ(r.exit, kExitUsage) << args.back();
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(DeviceCommands, HelpDescribesBothCommands) {
  const CliRun r = run({"--help"});
  EXPECT_EQ(r.exit, kExitOk);
  EXPECT_NE(r.out.find("zrctl list\n"), std::string::npos);
  EXPECT_NE(r.out.find("zrctl info KIND\n"), std::string::npos);
  EXPECT_NE(r.out.find("macro\n    capacity"), std::string::npos);
}

}  // namespace
}  // namespace zr::cli
