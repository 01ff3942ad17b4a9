// Kills a process that saves profiles, profile lists, macro lists and macro files in a loop
// with SIGKILL at random moments, and checks after each kill that every file holds a complete
// version - the one it held at the last check or a newer one, never a partial or a missing
// file - and that a fresh start reads them all (finishing a journalled change left behind).
//
// ZR_CRASH_KILLS sets the number of kills (default 50; the long run uses 1000 or more) and
// ZR_CRASH_SEED the random seed (default: from the clock, printed).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "common/data_home.h"
#include "core/util/log.h"
#include "crash_saves/save_rounds.h"

namespace zr::crash {
namespace {

using Clock = std::chrono::steady_clock;

// Written by the saving child, read by the harness after the kill.
struct Progress {
  std::atomic<uint32_t> round{0};  // the round being written
  std::atomic<uint64_t> saves{0};  // saves started, all children together
};

unsigned long envNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

TEST(CrashSaves, EveryFileIsAnOldOrNewWholeVersionAfterEachKill) {
  testing::DataHome home;
  // The loads say each interrupted change they finish; the harness counts those itself.
  log::setSink([](log::Level, std::string_view) {});
  ASSERT_EQ(prepare(), "");
  const auto firstStart = Clock::now();
  ASSERT_EQ(writeRound(0, [] {}), std::vector<std::string>{});
  const auto roundTime = Clock::now() - firstStart;
  Reading start = readAll();
  ASSERT_EQ(start.problems, std::vector<std::string>{});
  for (const std::string& item : expectedItems()) {
    ASSERT_EQ(start.generations.count(item), 1u) << item;
    ASSERT_EQ(start.generations[item], 0u) << item;
  }

  void* shared =
      ::mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* progress = new (shared) Progress();

  const unsigned long kills = envNumber("ZR_CRASH_KILLS", 50);
  const unsigned long seed = envNumber(
      "ZR_CRASH_SEED", static_cast<unsigned long>(Clock::now().time_since_epoch().count()));
  std::mt19937_64 random(seed);
  // Kills land anywhere in the first round and a half of each child's life.
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(roundTime * 3 / 2);
  std::uniform_int_distribution<long> delay(0, std::max<long>(longest.count(), 1000));

  std::map<std::string, uint32_t> last = start.generations;
  uint32_t next = 1;
  int journals = 0;
  int tempFiles = 0;
  int advanced = 0;  // kills after which some file had moved on
  for (unsigned long kill = 0; kill < kills; ++kill) {
    progress->round.store(next - 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (uint32_t generation = next;; ++generation) {
        progress->round.store(generation);
        if (!writeRound(generation, [&] { progress->saves.fetch_add(1); }).empty()) {
          ::_exit(3);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving process ended on its own (a save failed), status " << status;

    const uint32_t reached = progress->round.load();
    const Reading reading = readAll();
    ASSERT_EQ(reading.problems, std::vector<std::string>{}) << "kill " << kill << ", seed " << seed;
    journals += reading.journalsCompleted;
    tempFiles += reading.tempFilesFound;
    bool moved = false;
    for (const std::string& item : expectedItems()) {
      const auto found = reading.generations.find(item);
      ASSERT_NE(found, reading.generations.end()) << item << " missing after kill " << kill;
      ASSERT_GE(found->second, last[item])
          << item << " went back to an older version, kill " << kill << ", seed " << seed;
      ASSERT_LE(found->second, reached) << item << " holds a version never written";
      moved = moved || found->second != last[item];
      last[item] = found->second;
    }
    advanced += moved ? 1 : 0;
    next = reached + 1;
  }
  std::printf(
      "%lu kills (seed %lu, kill delays 0-%ld us): %u rounds begun, %llu saves; "
      "%d kills left temp files, %d left a journal to finish, %d moved a file on\n",
      kills, seed, longest.count(), next - 1,
      static_cast<unsigned long long>(progress->saves.load()), tempFiles, journals, advanced);
  std::fflush(stdout);
  ::munmap(shared, sizeof(Progress));
  log::setSink({});
}

}  // namespace
}  // namespace zr::crash
