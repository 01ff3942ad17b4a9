// zrctl update check end to end: simulated products -> update rows -> libcurl -> the local
// HTTPS server -> the printed list and the last-check file.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_registry.h"
#include "common/data_home.h"
#include "core/update/last_check_file.h"
#include "update_test_support.h"

namespace zr::update {
namespace {

// One in-process run: its exit code and what it wrote to stdout and stderr.
struct ZrctlRun {
  int code;
  std::string out;
  std::string err;
};

class ZrctlUpdateCheck : public testing::UpdateServerTest {
 protected:
  // Runs the CLI in this process with string streams, so its output can be compared line by line.
  ZrctlRun zrctl(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runZrctl(args, out, err);
    return {code, out.str(), err.str()};
  }
  // The folder where the last-check date is read from.
  std::filesystem::path dataFolder() const { return home_.temp().path() / "ZR Keyboard"; }

  testing::DataHome home_;
  // Points XDG_CONFIG_HOME into the fixture's temp folder for the fixture's lifetime.
  testing::ScopedEnv config_{"XDG_CONFIG_HOME", (temp_.path() / "config").string()};
};

TEST_F(ZrctlUpdateCheck, ListsTheApplicationAndEachSimulatedProduct) {
  // Shared JSON prefix; each reply appends its version and device_id and closes the object.
  const std::string fw = R"({"path":"https://example.net/fw","name":"fw","version_name":"x",)";
  server().reply("mixed", "BRIMO_1_MX7002_ZR Keyboard_1", 200,
                 fw + R"("version":"0106","device_id":2})");
  server().reply("mixed", "BRIMO_1_MX7001_MS_1", 200, fw + R"("version":"0210","device_id":1})");
  // This query gets a 500 with an HTML body, so its item is reported as not checked.
  server().reply("mixed", "BRIMO_2_MX7003_1_MX7004_1", 500, "<html>busy</html>");
  server().reply("mixed", "BRIMO_0_ALL_ZR Keyboard_1", 200,
                 R"({"path":"https://example.net/zr","name":"ZR","version_name":"1.0.0.3",)"
                 R"("version":"1003","device_id":0})");

  // A bare --simulate gives several products. The CA option lets libcurl accept the local test
  // server.
  const ZrctlRun run = zrctl({"--simulate", "update", "check", "--server",
                              server().baseUrl("mixed"), "--ca", authority()});
  // One item could not be checked: said, and the exit code says it too.
  EXPECT_EQ(run.code, 1) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) {
    out.push_back(line);
  }
  // Seven lines: four items, two follow-up lines under items and the summary.
  ASSERT_EQ(out.size(), 7u) << run.out;
  // Table order: mouse, keyboard, headset, application; the pad has no update entry.
  EXPECT_EQ(out[0], "MS           V0210                 Up to date");
  EXPECT_EQ(out[1], "ZR Keyboard  V0105      V0106      A newer version is available");
  EXPECT_EQ(out[2], "             Firmware updates come through the desktop's firmware service");
  EXPECT_EQ(out[3],
            "MX7004       V0112                 The update server answered with an error "
            "(the server answered with status 500)");
  EXPECT_EQ(out[4], "AP           V1.0.0.0   V1.0.0.3   A newer version is available");
  EXPECT_EQ(out[5], "             page: https://example.net/zr");
  EXPECT_EQ(out[6], "Updates are available. 1 of 4 items could not be checked.");
  // One request per item listed; the pad sends none.
  EXPECT_EQ(server().requests().size(), 4u);
  // Progress while it ran.
  EXPECT_NE(run.err.find("update: [1/4] MS: Up to date"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("update: [4/4] AP: A newer version is available"), std::string::npos);
  // The date is recorded even though one item failed, since others were checked.
  EXPECT_TRUE(readLastCheckDate(dataFolder()).has_value());
}

TEST_F(ZrctlUpdateCheck, FailuresAndUsage) {
  // A server whose certificate the given authority did not sign.
  testing::HttpsTestServer rogue(temp_.path() / "rogue", certificates().rogueCert(),
                                 certificates().rogueKey());
  // The rogue server's certificate is not signed by the authority the command is given.
  ASSERT_TRUE(rogue.running());
  ZrctlRun run = zrctl({"--simulate=keyboard", "update", "check", "--server", rogue.baseUrl("x"),
                        "--ca", authority()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("ZR Keyboard  V0105                 The update server's certificate "
                         "was refused"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("No update information could be found"), std::string::npos);
  // No item was checked, so no last-check date is written.
  EXPECT_FALSE(readLastCheckDate(dataFolder()).has_value());

  // No server anywhere: says so, sends nothing.
  run = zrctl({"--simulate=keyboard", "update", "check"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no update server is configured; nothing was sent"), std::string::npos);
  EXPECT_NE(run.out.find("No update server is configured"), std::string::npos);

  // Some items checked and up to date, one not: never "everything is up to date", never 0.
  server().reply("half", "BRIMO_1_MX7002_ZR Keyboard_1", 500, "busy");
  server().reply("half", "BRIMO_0_ALL_ZR Keyboard_1", 200,
                 R"({"path":"https://example.net/zr","name":"ZR","version_name":"1.0.0.0",)"
                 R"("version":"1000","device_id":0})");
  run = zrctl({"--simulate=keyboard", "update", "check", "--server", server().baseUrl("half"),
               "--ca", authority()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("1 of 2 items could not be checked; the others are up to date."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("Everything is up to date"), std::string::npos) << run.out;

  // Usage errors exit with 2: a plain-http server address, an unknown `fetch` subcommand and --ca
  // without a value.
  EXPECT_EQ(zrctl({"update", "check", "--server", "http://127.0.0.1/api/"}).code, 2);
  EXPECT_EQ(zrctl({"update", "fetch"}).code, 2);
  EXPECT_EQ(zrctl({"update", "check", "--ca"}).code, 2);
}

TEST_F(ZrctlUpdateCheck, CtrlCStopsAHangingCheck) {
  std::ostringstream out;
  std::ostringstream err;
  std::atomic<int> code{-1};
  std::thread check([&] {
    code = cli::runZrctl({"--simulate=keyboard", "update", "check", "--server",
                          server().baseUrl("hang"), "--ca", authority()},
                         out, err);
  });
  // Once the server holds the first query, the command waits for Ctrl-C.
  for (int i = 0; i < 200 && server().requests().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(server().requests().size(), 1u);
  // SIGINT goes to the thread running the command, which treats it like Ctrl-C.
  pthread_kill(check.native_handle(), SIGINT);
  check.join();
  EXPECT_EQ(code.load(), 1);
  EXPECT_NE(err.str().find("update: stopping"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("ZR Keyboard  V0105                 The check was stopped"),
            std::string::npos)
      << out.str();
  // Items not yet queried are reported as stopped too.
  EXPECT_NE(out.str().find("AP           V1.0.0.0              The check was stopped"),
            std::string::npos)
      << out.str();
  // After the stop no further query is sent.
  EXPECT_EQ(server().requests().size(), 1u);
}

}  // namespace
}  // namespace zr::update
