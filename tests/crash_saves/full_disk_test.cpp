// Saves on a full disk: every save of a round (profile, journalled profile rename, macro list,
// macro files) fails with the system's own error, leaves the file it meant to replace whole and
// readable as it was, leaves no temp file, and works again once there is room.
//
// The disk is a small tmpfs mounted in a private mount namespace of a child process, so
// nothing of it is seen outside and it goes away with the child. Where mounting is not
// permitted (not root, or no namespaces), the test is skipped and says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/data_home.h"
#include "core/util/log.h"
#include "crash_saves/save_rounds.h"

namespace zr::crash {
namespace {

constexpr int kChildPassed = 0;
constexpr int kChildFailed = 1;
constexpr int kNoMount = 77;

// Fills the file system of folder up to its last byte; false when it never got full.
bool fillDisk(const fs::path& folder) {
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    return false;
  }
  std::vector<char> block(4096, 'x');
  std::size_t size = block.size();
  while (size > 0) {
    if (::write(fd, block.data(), size) < 0) {
      if (errno != ENOSPC) {
        ::close(fd);
        return false;
      }
      size /= 2;  // the last partial page
    }
  }
  ::close(fd);
  return true;
}

// Runs in the child: reports each failed expectation as a line on out.
int fullDiskScenario(const fs::path& mountPoint, std::FILE* out) {
  int failures = 0;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(out, "%s\n", what.c_str());
      ++failures;
    }
  };
  ::setenv("XDG_DATA_HOME", mountPoint.c_str(), 1);
  const std::string prepared = prepare();
  expect(prepared.empty(), "prepare: " + prepared);
  const auto first = writeRound(1, [] {});
  expect(first.empty(), "round 1 on an empty disk failed: " + (first.empty() ? "" : first[0]));
  const Reading before = readAll();
  expect(before.problems.empty(), "round 1 does not read back");

  expect(fillDisk(mountPoint), "the disk could not be filled");
  const auto full = writeRound(2, [] {});
  // Every save of the round fails, each with the system's error for a full disk.
  const std::size_t saves = kAllDeviceKinds.size() * 2 + kMacroKinds.size() * (1 + kMacroCount);
  expect(full.size() == saves, "on the full disk " + std::to_string(full.size()) + " of " +
                                   std::to_string(saves) + " saves failed");
  for (const std::string& failure : full) {
    expect(failure.find(std::strerror(ENOSPC)) != std::string::npos,
           "a failure does not give the system's error: " + failure);
  }
  // Every file is as it was, whole, and a fresh start reads it.
  const Reading after = readAll();
  for (const std::string& problem : after.problems) {
    expect(false, "after the full disk: " + problem);
  }
  expect(after.tempFilesFound == 0, "a failed save left a temp file");
  for (const std::string& item : expectedItems()) {
    const auto found = after.generations.find(item);
    expect(found != after.generations.end() && found->second == 1,
           item + " is not the version from before the disk was full");
  }

  // With room again, the same saves go through.
  fs::remove(mountPoint / "filler");
  const auto again = writeRound(3, [] {});
  expect(again.empty(), "with room again a save failed: " + (again.empty() ? "" : again[0]));
  const Reading recovered = readAll();
  expect(recovered.problems.empty(), "the saves after the full disk do not read back");
  for (const std::string& item : expectedItems()) {
    const auto found = recovered.generations.find(item);
    expect(found != recovered.generations.end() && found->second == 3, item + " was not saved");
  }
  return failures == 0 ? kChildPassed : kChildFailed;
}

TEST(CrashSaves, FullDiskFailsEverySaveWithTheSystemErrorAndKeepsTheOldFiles) {
  testing::DataHome home;  // the mount point lives in a private temp folder
  const fs::path mountPoint = home.temp().path() / "disk";
  fs::create_directories(mountPoint);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    std::FILE* out = ::fdopen(report[1], "w");
    log::setSink([](log::Level, std::string_view) {});
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("zr-full-disk", mountPoint.c_str(), "tmpfs", 0, "size=2m,mode=0700") != 0) {
      std::fprintf(out, "%s\n", std::strerror(errno));
      std::fflush(out);
      ::_exit(kNoMount);
    }
    const int result = fullDiskScenario(mountPoint, out);
    std::fflush(out);
    ::_exit(result);
  }
  ::close(report[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << status << "\n" << text;
  if (WEXITSTATUS(status) == kNoMount) {
    GTEST_SKIP() << "no private tmpfs can be mounted here: " << text;
  }
  EXPECT_EQ(WEXITSTATUS(status), kChildPassed) << text;
}

}  // namespace
}  // namespace zr::crash
