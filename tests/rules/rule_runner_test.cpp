// The runner with real processes: a program started under a rule's name switches the profiles
// (in the list, and on a simulated keyboard through the real command link) and its end brings
// the previous ones back; Steam app ids from the environment; no scanning without rules; pause;
// one runner per user.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>

#include "child_process.h"
#include "common/data_home.h"
#include "common/eventually.h"
#include "core/devices/profile_application.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"
#include "core/rules/profile_switch.h"
#include "core/rules/rule_runner.h"
#include "core/rules/runner_lock.h"
#include "devices_keyboard/keyboard_fixture.h"

namespace zr::rules::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr::testing::eventually;

// Upper bound for waiting on the runner's thread and on real processes starting and ending,
// against a 20 ms scan interval.
constexpr std::chrono::milliseconds kLong{5000};

// The random suffix makes it unlikely that the rule's name matches another process of the user or
// of a parallel run. Two calls can still give the same value.
std::string uniqueName(const std::string& stem) {
  std::random_device device;
  return stem + "-" + std::to_string(device() % 1000000);
}

// The kind's profile list with a second profile; returns {work, game} identifiers.
std::pair<std::string, std::string> twoProfiles(DeviceKind kind) {
  // The optional folders are dereferenced without checks. After Create, index 0 is the profile
  // selected before and index 1 is the new one for the game.
  const fs::path folder = *profiles::userDeviceFolder(kind);
  profiles::ProfileList list(kind, folder, *profiles::defaultProfilePath(kind));
  EXPECT_TRUE(list.Load());
  EXPECT_TRUE(list.Create());
  return {list.Entries().at(0).uuid, list.Entries().at(1).uuid};
}

// Reads the list fresh from disk on each call, so eventually sees what the runner's thread wrote.
std::string selected(DeviceKind kind) {
  profiles::ProfileList list(kind, *profiles::userDeviceFolder(kind),
                             *profiles::defaultProfilePath(kind));
  list.Load();
  return list.CurrentUuid();
}

// changeRuleFile passes the current set to the edit and writes only when the callback returns
// true; this callback always does. An ASSERT failure here leaves only this helper, not the calling
// test.
void writeRules(const std::function<void(RuleSet&)>& edit) {
  const RuleWrite write = changeRuleFile(ruleFilePath(), [&](RuleSet& set, std::string*) {
    edit(set);
    return true;
  });
  ASSERT_TRUE(write) << write.error;
}

Rule nameRule(const std::string& program, DeviceKind kind, const std::string& uuid) {
  Rule rule;
  rule.id = "rule-" + program;
  rule.match = MatchBy::Name;
  rule.program = program;
  rule.profiles[kind] = uuid;
  return rule;
}

// Events arrive on the runner's thread while the test thread counts them, hence the mutex on both
// sides.
class Recorder : public RuleObserver {
 public:
  void onRuleEvent(const RuleEvent& event) override {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
  }
  std::size_t count(RuleEvent::Type type) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        events_.begin(), events_.end(), [type](const RuleEvent& e) { return e.type == type; }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RuleEvent> events_;
};

// Each test gets its own data home, a folder for the sleep links and a recorder.
class Runner : public ::testing::Test {
 protected:
  RunnerOptions options() {
    RunnerOptions o;
    o.interval = 20ms;
    return o;
  }
  zr::testing::DataHome home_;
  zr::testing::TempFolder programs_;
  Recorder recorder_;
};

TEST_F(Runner, AProgramUnderTheRulesNameSwitchesAndItsEndSwitchesBack) {
  // Without a sleep binary the links point nowhere and no child can start.
  ASSERT_FALSE(sleepProgram().empty());
  const auto [work, game] = twoProfiles(DeviceKind::Keyboard);
  const std::string name = uniqueName("zrgame");
  writeRules(
      [&](RuleSet& set) { set.rules.push_back(nameRule(name, DeviceKind::Keyboard, game)); });
  ProfileListPort port;
  RuleRunner runner(port, &recorder_, options());
  ASSERT_TRUE(runner.start());

  // A process under a name no rule uses must cause no switch, so exactly one Switched event is
  // expected below.
  ChildProcess other(programs_.path(), uniqueName("zrother"));
  ChildProcess child(programs_.path(), name);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Keyboard) == game; }, kLong));
  // The profile list can change before the hold is recorded, so holding is polled on its own.
  ASSERT_TRUE(eventually([&] { return runner.holding(DeviceKind::Keyboard).has_value(); }));
  EXPECT_EQ(runner.holding(DeviceKind::Keyboard)->program, name);

  // A rename of the profile changes nothing: the rule names it by identifier.
  {
    profiles::ProfileList list(DeviceKind::Keyboard,
                               *profiles::userDeviceFolder(DeviceKind::Keyboard),
                               *profiles::defaultProfilePath(DeviceKind::Keyboard));
    ASSERT_TRUE(list.Load());
    ASSERT_TRUE(list.Rename("Playing"));
  }
  // Killing and reaping the child removes its process entry, which the next scans see as an end.
  child.end();
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Keyboard) == work; }, kLong));
  EXPECT_TRUE(eventually([&] { return !runner.holding(DeviceKind::Keyboard); }));
  EXPECT_EQ(recorder_.count(RuleEvent::Type::Switched), 1u);
  EXPECT_EQ(recorder_.count(RuleEvent::Type::Returned), 1u);
  runner.stop();
}

// SteamGameId=987654 matches the rule through the environment. The other child's SteamAppId 98765
// is only a prefix of the rule's id and must cause no switch.
TEST_F(Runner, SteamAppIdsComeFromTheEnvironment) {
  const auto [work, game] = twoProfiles(DeviceKind::Mouse);
  writeRules([&](RuleSet& set) {
    Rule rule = nameRule("x", DeviceKind::Mouse, game);
    rule.match = MatchBy::SteamApp;
    rule.program = "987654";
    set.rules.push_back(rule);
  });
  ProfileListPort port;
  RuleRunner runner(port, &recorder_, options());
  ASSERT_TRUE(runner.start());
  ChildProcess wrongId(programs_.path(), uniqueName("proton"), {"SteamAppId=98765"});
  ChildProcess child(programs_.path(), uniqueName("proton"), {"SteamGameId=987654"});
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Mouse) == game; }, kLong));
  child.end();
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Mouse) == work; }, kLong));
}

TEST_F(Runner, WithoutRulesNothingIsScannedUntilARuleIsWrittenAndPauseReleases) {
  const auto [work, game] = twoProfiles(DeviceKind::Keyboard);
  const std::string name = uniqueName("zrgame");
  ChildProcess child(programs_.path(), name);
  ProfileListPort port;
  RuleRunner runner(port, &recorder_, options());
  ASSERT_TRUE(runner.start());
  // Twenty scan intervals: the thread stays asleep (one pass at the start reads the file).
  std::this_thread::sleep_for(400ms);
  // No scan ran although the child exists, since no rule could match it yet.
  EXPECT_EQ(runner.scans(), 0u);
  EXPECT_EQ(runner.wakeUps(), 1u);

  writeRules(
      [&](RuleSet& set) { set.rules.push_back(nameRule(name, DeviceKind::Keyboard, game)); });
  // Writing the file is enough: the runner notices it and then finds the child that was already
  // running.
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Keyboard) == game; }, kLong));

  // Pausing returns the previous profile. The scan count then stays the same over ten intervals.
  writeRules([](RuleSet& set) { set.paused = true; });
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Keyboard) == work; }, kLong));
  const std::size_t scans = runner.scans();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(runner.scans(), scans);

  writeRules([](RuleSet& set) { set.paused = false; });
  ASSERT_TRUE(eventually([&] { return selected(DeviceKind::Keyboard) == game; }, kLong));
  runner.stop();  // stopping ends the hold too
  // Checked right after stop with no wait, so the return to work has happened before stop returns.
  EXPECT_EQ(selected(DeviceKind::Keyboard), work);
}

// The first lock holds the runtime folder. The second is refused and reads the holder as the
// first's label plus this pid. Once the first leaves its scope, a new lock takes the folder.
TEST_F(Runner, OnlyOneRunnerActsAndTheSecondLearnsWhichIsActive) {
  zr::testing::TempFolder runtime;
  {
    RunnerLock first("the window", runtime.path());
    ASSERT_TRUE(first.held()) << first.error();
    RunnerLock second("zrctl rules run", runtime.path());
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.holder(), "the window (pid " + std::to_string(::getpid()) + ")");
  }
  RunnerLock again("zrctl rules run", runtime.path());
  EXPECT_TRUE(again.held());
}

// The same through a simulated keyboard: the profiles reach the device.
class RunnerOnDevice : public devices::testing::KeyboardFixture {};

TEST_F(RunnerOnDevice, TheGameProfileIsWrittenToTheKeyboardAndThePreviousOneBack) {
  const auto [work, game] = twoProfiles(DeviceKind::Keyboard);
  // The game's profile lights mode 5; the work profile keeps the default mode.
  model().setProfileId(game);
  // The edit follows setProfileId(game), so mode 5 goes into the game's profile before the model
  // goes back to work.
  editProfile([](Json::Value& s) { s["LightInfo"]["SelectItem"] = 5; });
  model().setProfileId(work);
  ASSERT_EQ(model().loadProfile(), 1);
  ASSERT_EQ(model().onAttached(), 1);
  ASSERT_TRUE(devices::applyProfile(model()).ok());
  // Byte 1 of the settings memory holds the written light mode. It must differ from 5, or the
  // switch could not be told apart.
  const std::uint8_t workMode = settingsMemory().at(1);
  ASSERT_NE(workMode, 5);

  zr::testing::TempFolder programs;
  const std::string name = uniqueName("zrgame");
  writeRules(
      [&](RuleSet& set) { set.rules.push_back(nameRule(name, DeviceKind::Keyboard, game)); });
  devices::CTarvixUSBDevice* keyboard = &model();
  // The port's callback receives each selection and passes only keyboard ones to the device
  // worker.
  ProfileListPort port([keyboard](DeviceKind kind, const std::string& uuid) {
    if (kind == DeviceKind::Keyboard) {
      takeProfileOnWorker(*keyboard, uuid);
    }
  });
  RunnerOptions options;
  options.interval = 20ms;
  RuleRunner runner(port, nullptr, options);
  ASSERT_TRUE(runner.start());
  ChildProcess child(programs.path(), name);
  ASSERT_TRUE(eventually([&] { return settingsMemory().at(1) == 5; }, kLong));
  EXPECT_EQ(model().profileId(), game);
  child.end();
  ASSERT_TRUE(eventually([&] { return settingsMemory().at(1) == workMode; }, kLong));
  EXPECT_EQ(model().profileId(), work);
  runner.stop();
  // Any entry in the fixture's failures_ fails the test and is printed.
  EXPECT_TRUE(failures_.entries().empty()) << ::testing::PrintToString(failures_.entries());
}

}  // namespace
}  // namespace zr::rules::testing
