// Which profile each kind gets while the rules' programs run: the newest matching process wins,
// the profile before comes back when the last one ends, the user's own choice stays, a rule
// naming a deleted profile is skipped.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/rules/rule_engine.h"

namespace zr::rules::testing {
namespace {

// Profiles in memory: what is selected per kind, which exist, and every selection made.
class MemoryPort : public ProfilePort {
 public:
  std::optional<std::string> selectedProfile(DeviceKind kind) override { return selected[kind]; }
  bool profileExists(DeviceKind kind, const std::string& uuid) override {
    return existing.count({kind, uuid}) != 0;
  }
  bool selectProfile(DeviceKind kind, const std::string& uuid, std::string* error) override {
    if (busy) {
      *error = "busy";
      return false;
    }
    selected[kind] = uuid;
    selections.push_back(std::string(commandWord(kind)) + "=" + uuid);
    return true;
  }
  std::map<DeviceKind, std::string> selected{{DeviceKind::Keyboard, "kb-work"},
                                             {DeviceKind::Mouse, "ms-work"}};
  std::set<std::pair<DeviceKind, std::string>> existing{
      {DeviceKind::Keyboard, "kb-work"}, {DeviceKind::Keyboard, "kb-a"},
      {DeviceKind::Keyboard, "kb-b"},    {DeviceKind::Mouse, "ms-work"},
      {DeviceKind::Mouse, "ms-a"},       {DeviceKind::Keyboard, "kb-mine"}};
  std::vector<std::string> selections;
  bool busy = false;
};

class Events : public RuleObserver {
 public:
  void onRuleEvent(const RuleEvent& event) override { events.push_back(event); }
  std::vector<RuleEvent> events;
};

Rule rule(std::string id, std::string program, std::map<DeviceKind, std::string> profiles) {
  Rule r;
  r.id = std::move(id);
  r.program = std::move(program);
  r.profiles = std::move(profiles);
  return r;
}

ProcessFacts process(pid_t pid, std::string name, std::uint64_t start) {
  ProcessFacts p;
  p.pid = pid;
  p.comm = name;
  p.argv0 = name;
  p.startTime = start;
  return p;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    RuleSet set;
    set.rules = {rule("a", "alpha", {{DeviceKind::Keyboard, "kb-a"}, {DeviceKind::Mouse, "ms-a"}}),
                 rule("b", "beta", {{DeviceKind::Keyboard, "kb-b"}})};
    engine_.setRules(set);
  }
  MemoryPort port_;
  Events events_;
  RuleEngine engine_{port_, &events_};
};

TEST_F(Engine, AStartSelectsEachNamedKindAndTheEndBringsBackThePreviousProfiles) {
  engine_.started(process(10, "alpha", 100));
  EXPECT_EQ(port_.selections, (std::vector<std::string>{"keyboard=kb-a", "mouse=ms-a"}));
  ASSERT_TRUE(engine_.holding(DeviceKind::Keyboard));
  EXPECT_EQ(engine_.holding(DeviceKind::Keyboard)->program, "alpha");
  EXPECT_FALSE(engine_.holding(DeviceKind::MousePad));

  engine_.started(process(11, "alpha", 150));  // a second process of the same game
  engine_.ended(10);
  EXPECT_EQ(port_.selections.size(), 2u);  // the same rule holds: nothing is written again
  engine_.ended(11);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-work");
  EXPECT_EQ(port_.selected[DeviceKind::Mouse], "ms-work");
  EXPECT_FALSE(engine_.holding(DeviceKind::Keyboard));
  EXPECT_EQ(events_.events.back().type, RuleEvent::Type::Returned);

  engine_.ended(99);  // never matched: nothing happens
  EXPECT_EQ(port_.selections.size(), 4u);
}

TEST_F(Engine, OverlappingGamesTheNewestWinsPerKindAndTheOlderTakesOverWhenItEnds) {
  engine_.started(process(10, "alpha", 100));
  engine_.started(process(20, "beta", 200));
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-b");
  EXPECT_EQ(port_.selected[DeviceKind::Mouse], "ms-a");  // beta names no mouse profile
  EXPECT_EQ(engine_.holding(DeviceKind::Keyboard)->program, "beta");

  engine_.ended(20);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-a");
  engine_.ended(10);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-work");  // the one before the first game
  EXPECT_EQ(port_.selected[DeviceKind::Mouse], "ms-work");

  // Reported out of order (the older one found later): the newer still wins.
  engine_.started(process(20, "beta", 200));
  engine_.started(process(10, "alpha", 100));
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-b");
}

TEST_F(Engine, TheUsersOwnChoiceWhileARuleHoldsStays) {
  engine_.started(process(10, "alpha", 100));
  port_.selected[DeviceKind::Keyboard] = "kb-mine";  // the user picks another one
  engine_.started(process(11, "alpha", 190));        // another process of the same game
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-mine");
  engine_.ended(10);
  engine_.ended(11);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-mine");
  EXPECT_EQ(port_.selected[DeviceKind::Mouse], "ms-work");
}

TEST_F(Engine, ARuleNamingADeletedProfileIsSkippedWithOneNoteAndKept) {
  port_.existing.erase({DeviceKind::Keyboard, "kb-b"});
  engine_.started(process(10, "alpha", 100));
  engine_.started(process(20, "beta", 200));
  engine_.started(process(21, "beta", 210));
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-a");  // the next newest counts
  std::size_t notes = 0;
  for (const RuleEvent& e : events_.events) {
    notes += e.type == RuleEvent::Type::Note ? 1 : 0;
  }
  EXPECT_EQ(notes, 1u);
  EXPECT_NE(engine_.rules().find("b"), nullptr);

  // The profile before the game was deleted meanwhile: the game's stays.
  port_.existing.erase({DeviceKind::Keyboard, "kb-work"});
  engine_.ended(10);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-a");
  EXPECT_EQ(port_.selected[DeviceKind::Mouse], "ms-work");
}

TEST_F(Engine, ChangedRulesTakeEffectAndPausingReleasesEverything) {
  engine_.started(process(10, "alpha", 100));
  RuleSet changed = engine_.rules();
  changed.rules[0].profiles[DeviceKind::Keyboard] = "kb-b";
  changed.rules[0].profiles.erase(DeviceKind::Mouse);
  engine_.setRules(changed);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-b");
  EXPECT_EQ(port_.selected[DeviceKind::Mouse], "ms-work");

  changed.rules.erase(changed.rules.begin());  // the game's rule removed
  engine_.setRules(changed);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-work");
  EXPECT_EQ(engine_.runningCount(), 0u);

  engine_.started(process(20, "beta", 200));
  engine_.releaseAll();
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-work");
}

TEST_F(Engine, ARefusedSelectionWaitsForRetryBothWays) {
  port_.busy = true;  // say, a game's event lighting shows
  engine_.started(process(10, "alpha", 100));
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-work");
  EXPECT_FALSE(engine_.holding(DeviceKind::Keyboard));
  port_.busy = false;
  engine_.retry();
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-a");

  port_.busy = true;
  engine_.ended(10);
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-a");  // the hold waits too
  EXPECT_TRUE(engine_.holding(DeviceKind::Keyboard));
  port_.busy = false;
  engine_.retry();
  EXPECT_EQ(port_.selected[DeviceKind::Keyboard], "kb-work");
  EXPECT_FALSE(engine_.holding(DeviceKind::Keyboard));
}

}  // namespace
}  // namespace zr::rules::testing
