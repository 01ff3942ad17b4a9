/*
 * Checks thread naming on Linux: a long name is cut to what the kernel keeps, and a running
 * manager with a plugged-in simulated keyboard names its watch, worker and listener threads. Names
 * are read straight from /proc/self/task, so the checks see what the kernel stores, not what the
 * code asked for.
 */
#include "core/util/thread_name.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices_core/device_fixture.h"

namespace zr::devices::testing {
namespace {

// Names of every thread of this process, as top -H shows them.
std::vector<std::string> threadNames() {
  std::vector<std::string> names;
  // Each entry under /proc/self/task is one thread id. If the folder cannot be opened the list
  // stays empty, and every hasThread check then fails.
  DIR* dir = ::opendir("/proc/self/task");
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    // Skips the "." and ".." entries.
    if (entry->d_name[0] == '.') {
      continue;
    }
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool hasThread(const std::string& name) {
  const auto names = threadNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ThreadName, LongNamesAreCutToWhatTheKernelKeeps) {
  std::string seen;
  std::thread([&] {
    nameThisThread("zr-a-name-longer-than-fifteen");
    seen = threadNameOf(pthread_self());
  }).join();
  // The kernel keeps 16 bytes including the terminating zero, so 15 characters survive.
  EXPECT_EQ(seen, "zr-a-name-longe");
}

// A plugged-in keyboard: the watch thread, each model's worker
// and each connection's listener carry their own names.
TEST_F(ManagerFixture, EveryThreadOfTheManagerAndItsModelsIsNamed) {
  startAndWaitFirstScan();
  transport_.addDevice(sim::SimProduct::Keyboard);
  ASSERT_TRUE(eventually([&] { return model(DeviceKind::Keyboard).auxiliaryListening(1); }));
  // Polled, because the threads may not all be named yet when the listener first reports
  // listening.
  EXPECT_TRUE(eventually([] {
    return hasThread("zr-watch") && hasThread("zr-kb-worker") && hasThread("zr-ms-worker") &&
           hasThread("zr-kb-listen");
  })) << ::testing::PrintToString(threadNames());
  const auto names = threadNames();
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
    return n.starts_with("zr-sim-");
  })) << ::testing::PrintToString(names);
}

}  // namespace
}  // namespace zr::devices::testing
