// zrctl rules: editing the rule file, and "rules run" following it on a simulated keyboard,
// alone (a second runner is refused with who holds the rules).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <random>
#include <sstream>
#include <thread>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "common/eventually.h"
#include "common/scoped_env.h"
#include "common/zrctl_run.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_list.h"
#include "core/rules/rule_set.h"
#include "core/rules/runner_lock.h"
#include "rules/child_process.h"
#include "sim/sim_transport.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;
using Result = testing::ZrctlResult;

// Each test gets a runtime folder of its own, named in XDG_RUNTIME_DIR, and a keyboard folder with
// profile1 and profile2 for the rules to name.
class RulesCommandTest : public testing::ZrctlCommandTest {
 protected:
  void SetUp() override {
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    // First use gives the keyboard folder profile1; this create adds profile2.
    ASSERT_EQ(runGroup("profile", {"create", "keyboard"}).code, 0);
  }
  static Result run(const std::vector<std::string>& args) { return runGroup("rules", args); }

  // runtime_ is declared before runtimeEnv_, so it is initialised first and its path is ready when
  // runtimeEnv_ reads it.
  fs::path runtime_ = temp.path() / "runtime";
  testing::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.string()};
};

// A rule matches a program by name, with an optional --title shown instead, or by a steam number.
// It picks a profile for each kind by name, in any case, or by number. list shows the profile name
// each rule resolves to.
TEST_F(RulesCommandTest, AddListPauseAndRemove) {
  Result r = run({"add", "name", "stk", "--title", "Kart", "keyboard=PROFILE2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "added a rule for Kart\n");
  ASSERT_EQ(run({"add", "steam", "730", "keyboard=1", "mouse=1"}).code, 0);
  r = run({"list"});
  EXPECT_EQ(r.out,
            "rules: on, 2 rules\n"
            "  1  name stk (Kart)\n"
            "       keyboard: \"profile2\"\n"
            "  2  steam 730\n"
            "       keyboard: \"profile1\"\n"
            "       mouse: \"profile1\"\n");
  // A deleted profile is shown as such; the rule stays.
  ASSERT_EQ(runGroup("profile", {"select", "keyboard", "profile2"}).code, 0);
  ASSERT_EQ(runGroup("profile", {"delete", "keyboard"}).code, 0);
  EXPECT_NE(run({"list"}).out.find("keyboard: (deleted profile "), std::string::npos);

  EXPECT_EQ(run({"pause"}).out, "rules paused\n");
  EXPECT_EQ(run({"list"}).out.substr(0, 20), "rules: paused, 2 rul");
  // The paused state is read back from the rule file itself, without going through the command.
  EXPECT_TRUE(rules::loadRuleFile(rules::ruleFilePath()).set.paused);
  EXPECT_EQ(run({"resume"}).out, "rules on\n");
  // remove takes a rule's word or its number. After the stk rule is removed, the steam rule is
  // number 1.
  EXPECT_EQ(run({"remove", "stk"}).out, "removed the rule for Kart\n");
  EXPECT_EQ(run({"remove", "1"}).out, "removed the rule for 730\n");
  EXPECT_EQ(run({"list"}).out, "rules: on, 0 rules\n");
}

// kExitUsage marks words that cannot be parsed; kExitFailed marks requests the rule file or the
// profiles refuse. An unknown profile (nope, or number 9) is therefore a failure, and an unknown
// kind (toaster) is a usage error. The closing check shows that no case changed the one rule added
// first.
TEST_F(RulesCommandTest, RefusalsSayWhy) {
  ASSERT_EQ(run({"add", "name", "stk", "keyboard=1"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string reason;
  };
  const Case cases[] = {
      {{}, kExitUsage, "no subcommand"},
      {{"add", "name", "stk", "keyboard=2"}, kExitFailed, "exists already (rule 1)"},
      {{"add", "name", "x", "keyboard=nope"}, kExitFailed, "no keyboard profile \"nope\""},
      {{"add", "name", "x", "keyboard=9"}, kExitFailed, "no keyboard profile \"9\""},
      {{"add", "name", "x", "toaster=1"}, kExitUsage, "expected KIND=PROFILE"},
      {{"add", "name", "x"}, kExitUsage, "at least one KIND=PROFILE"},
      {{"add", "name", "x", "--title"}, kExitUsage, "--title needs a text"},
      {{"add", "path", "x", "keyboard=1"}, kExitUsage, "starts with '/'"},
      {{"add", "steam", "abc", "keyboard=1"}, kExitUsage, "is a number"},
      {{"add", "colour", "x", "keyboard=1"}, kExitUsage, "name, path or steam"},
      {{"remove", "7"}, kExitFailed, "there is no rule 7"},
      {{"pause", "now"}, kExitUsage, "takes no more words"},
      {{"run", "--for", "soon"}, kExitUsage, "number of seconds"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.code, c.code) << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  EXPECT_EQ(rules::loadRuleFile(rules::ruleFilePath()).set.rules.size(), 1u);
}

TEST_F(RulesCommandTest, RunIsRefusedWhileTheWindowFollowsTheRules) {
  rules::RunnerLock window("the window");
  ASSERT_TRUE(window.held()) << window.error();
  // A RunnerLock is already held in this process, so run must refuse and name the holder and its
  // pid.
  const Result r = run({"run", "--for", "0"});
  EXPECT_EQ(r.code, kExitFailed);
  EXPECT_NE(r.err.find("already followed by the window (pid "), std::string::npos) << r.err;
}

// The simulated keyboard's settings block holds the light mode at byte 1.
TEST_F(RulesCommandTest, RunSwitchesTheSimulatedKeyboardWhileTheProgramRuns) {
  // Before the run, the test reads profile1's light mode and writes 5 into profile2's. It requires
  // workMode to differ from 5, so the byte read from the simulated keyboard shows which profile is
  // active.
  int workMode = -1;
  {
    profiles::ProfileList list(DeviceKind::Keyboard, folder("keyboard"),
                               *profiles::defaultProfilePath(DeviceKind::Keyboard));
    ASSERT_TRUE(list.Load());
    profiles::CJsonFile json;
    workMode = json.Read(folder("keyboard") / (list.Entries().at(0).uuid +
                                               ".Json"))["Device"][0]["LightInfo"]["SelectItem"]
                   .asInt();
    ASSERT_NE(workMode, 5);
    // Entries are taken in list order: at(0) is profile1 and at(1) is profile2.
    const fs::path file = folder("keyboard") / (list.Entries().at(1).uuid + ".Json");
    Json::Value document = json.Read(file);
    ASSERT_TRUE(document.isObject());
    document["Device"][0]["LightInfo"]["SelectItem"] = 5;
    ASSERT_TRUE(json.Write(file, document));
  }
  std::random_device random;
  // The random suffix makes it unlikely that an unrelated process with the same name sets off the
  // rule.
  const std::string name = "zrgame-" + std::to_string(random() % 1000000);
  ASSERT_EQ(run({"add", "name", name, "keyboard=profile2"}).code, 0);

  // Atomic because the hook stores it on the zrctl thread while this thread polls it through
  // mode().
  std::atomic<sim::SimDevice*> keyboard{nullptr};
  DeviceSession::Hooks hooks;
  hooks.onSimulatorReady = [&](sim::SimTransport& transport) {
    keyboard = transport.find(sim::SimProduct::Keyboard);
  };
  DeviceSession::setHooks(hooks);
  // Returns -1 until the simulator is ready; after that, it returns the light mode byte read under
  // withFirmware.
  const auto mode = [&]() -> int {
    sim::SimDevice* device = keyboard.load();
    return device == nullptr
               ? -1
               : device->withFirmware([](sim::CommandFirmware& f) { return int{f.settings()[1]}; });
  };

  // "run" waits for SIGTERM in its own thread; the others leave it to that thread.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigset_t old;
  // The zrctl thread is created after this call, so it inherits the blocked mask, and the old mask
  // is kept for restoring later.
  pthread_sigmask(SIG_BLOCK, &term, &old);
  std::ostringstream out;
  std::ostringstream err;
  std::atomic<int> code{-1};
  std::thread zrctl([&] {
    // 60 seconds is an upper bound; the test ends the run sooner with SIGTERM.
    code = runZrctl({"--simulate=keyboard", "rules", "run", "--for", "60"}, out, err);
  });
  // No ASSERT until the thread is joined: it must be ended either way.
  EXPECT_TRUE(testing::eventually([&] { return mode() >= 0; }, std::chrono::seconds(10)));
  {
    // child runs under the rule's name. Once it exists the mode must become 5; the check after
    // this scope expects the program to have ended and workMode to be back.
    rules::testing::ChildProcess child(temp.path(), name);
    EXPECT_TRUE(child.started());
    EXPECT_TRUE(testing::eventually([&] { return mode() == 5; }, std::chrono::seconds(10)));
  }
  EXPECT_TRUE(testing::eventually([&] { return mode() == workMode; }, std::chrono::seconds(10)));
  ::kill(::getpid(), SIGTERM);
  zrctl.join();
  // The mask is restored only after the join, so SIGTERM cannot reach this thread with its default
  // action while zrctl still runs.
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // Cleared because the hooks capture the local keyboard by reference, and later sessions must not
  // write to it.
  DeviceSession::setHooks({});
  EXPECT_EQ(code, kExitOk) << err.str();
  // The run reports each switch: to profile2 when the program appears, and back to profile1 when
  // it ends.
  EXPECT_NE(out.str().find("keyboard: \"profile2\" for " + name), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("keyboard: \"profile1\" again (" + name + " ended)"), std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace zr::cli
