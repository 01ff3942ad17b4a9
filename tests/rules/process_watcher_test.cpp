// Reading processes from a /proc tree, telling whether they are a rule's program, and the
// watcher's starts and ends: each process read once, reused PIDs, forks seen before they exec.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "core/rules/process_facts.h"
#include "core/rules/process_watcher.h"
#include "core/rules/program_match.h"
#include "fake_proc.h"

namespace zr::rules::testing {
namespace {

// Each case feeds one stat line to parseStatLine. When it returns true, the name inside the
// parentheses and the 22nd field must come out. In case 2, cutting at the last ')' gives "a) b
// (c)", and the fields after it still put 777 in the start-time place.
TEST(ProcessFacts, StatLinesAndEnvironmentsAreParsedWhateverTheNameHolds) {
  struct Case {
    std::string line;
    bool ok;
    std::string comm;
    std::uint64_t start;
  };
  // After the name come the state, eighteen numbers, then 777 as the start time and two more
  // fields.
  const std::string tail = " S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 777 5 6";
  const Case cases[] = {
      {"12 (game)" + tail, true, "game", 777},
      {"12 (a) b (c))" + tail, true, "a) b (c)", 777},  // the last ')' ends the name
      {"12 ()" + tail, true, "", 777},
      {"12 (game) S 1 1", false, "", 0},  // cut short
      {"12 game" + tail, false, "", 0},
      {"12 (game) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12x", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string comm;
    std::uint64_t start = 0;
    EXPECT_EQ(parseStatLine(c.line, &comm, &start), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(comm, c.comm);
      EXPECT_EQ(start, c.start);
    }
  }
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs. SteamAppId wins over SteamGameId whatever their order.
  // SteamGameId counts only when SteamAppId is absent. An empty SteamAppId gives an empty result,
  // and XSteamAppId is not read as SteamAppId.
  EXPECT_EQ(steamAppIdIn("A=1\0SteamGameId=99\0SteamAppId=730\0"s), "730");
  EXPECT_EQ(steamAppIdIn("SteamGameId=99\0B=2"s), "99");
  EXPECT_EQ(steamAppIdIn("SteamAppId=\0XSteamAppId=5\0"s), "");
  EXPECT_EQ(steamAppIdIn(""), "");
}

TEST(ProgramMatch, NamesPathsAndAppIds) {
  const auto rule = [](MatchBy by, std::string program) {
    Rule r;
    r.match = by;
    r.program = std::move(program);
    return r;
  };
  ProcessFacts wine{1, 0, "Game.exe", "Z:\\games\\Game.exe", "/usr/bin/wine64-preloader", "4242"};
  ProcessFacts native{2, 0, "supertuxkart", "./supertuxkart", "/opt/stk/bin/supertuxkart", ""};
  ProcessFacts longName{3, 0, "averyveryverylo", "averyveryverylongname", "/usr/bin/python3", ""};
  ProcessFacts retitled{4, 0, "averyveryverylo", "something-else", "/usr/bin/x", ""};
  struct Case {
    Rule rule;
    const ProcessFacts* process;
    bool matches;
  };
  // By these cases, name rules ignore letter case and compare whole names against comm and the
  // last parts of argv0 and exe. The 15-character comm "averyveryverylo" matches only when argv0
  // carries the full name, as in longName but not retitled. Path rules need the whole path, and
  // SteamApp rules need the exact id.
  const Case cases[] = {
      {rule(MatchBy::Name, "game.exe"), &wine, true},  // case of letters does not count
      {rule(MatchBy::Name, "wine64-preloader"), &wine, true},
      {rule(MatchBy::Name, "Game"), &wine, false},
      {rule(MatchBy::Name, "supertuxkart"), &native, true},
      {rule(MatchBy::Name, "supertux"), &native, false},
      {rule(MatchBy::Name, "averyveryverylongname"), &longName, true},
      {rule(MatchBy::Name, "averyveryverylongname"), &retitled, false},
      {rule(MatchBy::Path, "/opt/stk/bin/supertuxkart"), &native, true},
      {rule(MatchBy::Path, "/opt/stk/bin"), &native, false},
      {rule(MatchBy::SteamApp, "4242"), &wine, true},
      {rule(MatchBy::SteamApp, "424"), &wine, false},
      {rule(MatchBy::SteamApp, "4242"), &native, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(processMatches(c.rule, *c.process), c.matches)
        << matchWord(c.rule.match) << " " << c.rule.program << " / " << c.process->comm;
  }
}

// scan() follows only processes whose comm equals wanted_, and a test may change wanted_ between
// scans.
class Watcher : public ::testing::Test {
 protected:
  ProcessWatcher::Changes scan() {
    return watcher_.scan([this](const ProcessFacts& p) { return p.comm == wanted_; }, true);
  }
  static std::vector<pid_t> pids(const std::vector<ProcessFacts>& list) {
    std::vector<pid_t> out;
    for (const auto& p : list) {
      out.push_back(p.pid);
    }
    return out;
  }

  FakeProc proc_;
  // Declared after proc_, so the tree already exists when the watcher is built from its root.
  ProcessWatcher watcher_{proc_.root(), ::getuid()};
  std::string wanted_ = "game";
};

// processReads counts reads of single PIDs. The first scan reads all three. Later scans read only
// PIDs not seen before, so the new PID 400 raises the count to 4.
TEST_F(Watcher, EachProcessIsReadOnceAndOnlyFollowedOnesAreReported) {
  proc_.put({100, "bash", 10, "bash", "/bin/bash", {}});
  proc_.put({200, "game", 20, "game", "/opt/game", {"SteamAppId=5"}});
  proc_.put({300, "make", 30, "make", "/usr/bin/make", {}});
  auto first = scan();
  ASSERT_EQ(pids(first.started), std::vector<pid_t>{200});
  EXPECT_EQ(first.started[0].steamAppId, "5");
  EXPECT_EQ(first.started[0].exe, "/opt/game");
  EXPECT_EQ(watcher_.processReads(), 3u);

  // Nothing new: nothing is read, even when a known process changed its name.
  proc_.put({300, "game", 30, "make", "/usr/bin/make", {}});
  // PID 300 now reads as "game", but a PID already read is not read again, so it is never
  // reported.
  auto second = scan();
  EXPECT_TRUE(second.started.empty());
  EXPECT_TRUE(second.ended.empty());
  EXPECT_EQ(watcher_.processReads(), 3u);

  proc_.remove(100);  // not followed: its end is not reported
  proc_.remove(200);
  proc_.put({400, "game", 40, "game", "", {}});
  auto third = scan();
  // 200 was followed, so its folder vanishing is reported as an end.
  EXPECT_EQ(third.ended, std::vector<pid_t>{200});
  EXPECT_EQ(pids(third.started), std::vector<pid_t>{400});
  EXPECT_EQ(watcher_.processReads(), 4u);
}

// The start time tells processes with the same PID apart. Start 25 instead of 20 means a new
// process: the old one ends, and the new one starts because it matches. At 276, start 30 with "sh"
// only ends the followed one.
TEST_F(Watcher, AReusedPidIsAnEndAndWhenItMatchesANewStart) {
  proc_.put({200, "game", 20, "game", "", {}});
  ASSERT_EQ(scan().started.size(), 1u);
  proc_.put({200, "game", 25, "game", "", {}});  // another process with the same PID
  auto changes = scan();
  EXPECT_EQ(changes.ended, std::vector<pid_t>{200});
  ASSERT_EQ(pids(changes.started), std::vector<pid_t>{200});
  EXPECT_EQ(changes.started[0].startTime, 25u);

  proc_.put({200, "sh", 30, "sh", "", {}});
  changes = scan();
  EXPECT_EQ(changes.ended, std::vector<pid_t>{200});
  EXPECT_TRUE(changes.started.empty());
}

TEST_F(Watcher, AZombieHasEnded) {
  proc_.put({200, "game", 20, "game", "", {}});
  ASSERT_EQ(scan().started.size(), 1u);
  // State 'Z' marks a zombie, which counts as ended even though its folder remains.
  proc_.put({200, "game", 20, "game", "", {}, 'Z'});
  EXPECT_EQ(scan().ended, std::vector<pid_t>{200});
  // Later scans do not report the zombie as a new start.
  EXPECT_TRUE(scan().started.empty());
}

// With an uptime of 1000 ticks, PID 500 (start 995) is 5 ticks old, young enough to be a fork
// before its exec. The next scan reads it again and finds "game". PID 600 (start 100) is read
// once, so its rename is never seen. That gives three reads: 500, 600, then 500 again.
TEST_F(Watcher, AForkSeenBeforeItsExecIsReadOnceMore) {
  proc_.setUptimeTicks(1000);
  proc_.put({500, "launcher", 995, "launcher", "", {}});  // 5 ticks old: not yet executed
  proc_.put({600, "launcher", 100, "launcher", "", {}});  // long running
  EXPECT_TRUE(scan().started.empty());
  proc_.put({500, "game", 995, "game", "", {}});
  proc_.put({600, "game", 100, "game", "", {}});
  proc_.setUptimeTicks(1100);
  auto changes = scan();
  EXPECT_EQ(pids(changes.started), std::vector<pid_t>{500});
  EXPECT_EQ(watcher_.processReads(), 3u);
  // The second look is the last one.
  scan();
  // There is no third read of 500.
  EXPECT_EQ(watcher_.processReads(), 3u);
}

// Only 800 is reported. An empty numbered folder, a non-numeric name, a zero-padded name and a
// plain file are all passed over.
TEST_F(Watcher, EntriesThatAreNotProcessesOrVanishMidReadAreSkipped) {
  std::filesystem::create_directories(proc_.root() / "700");  // no files: ended while read
  std::filesystem::create_directories(proc_.root() / "self");
  std::filesystem::create_directories(proc_.root() / "0012");
  proc_.put({800, "game", 20, "game", "", {}});
  std::ofstream(proc_.root() / "900") << "a file";
  auto changes = scan();
  EXPECT_EQ(pids(changes.started), std::vector<pid_t>{800});
  // The skipped entries do not turn into starts on a later scan either.
  EXPECT_TRUE(scan().started.empty());
}

// forgetSeen makes the next scan read every PID again under the current predicate, so tool (100)
// starts. game (200) stays followed and is neither ended nor started again, which leaves two
// followed.
TEST_F(Watcher, ForgettingSeenReadsEverythingAgainButKeepsFollowing) {
  proc_.put({100, "tool", 10, "tool", "", {}});
  proc_.put({200, "game", 20, "game", "", {}});
  ASSERT_EQ(scan().started.size(), 1u);
  wanted_ = "tool";
  watcher_.forgetSeen();
  auto changes = scan();
  EXPECT_EQ(pids(changes.started), std::vector<pid_t>{100});
  EXPECT_TRUE(changes.ended.empty());
  EXPECT_EQ(watcher_.followedCount(), 2u);
}

}  // namespace
}  // namespace zr::rules::testing
