// Reading files the program owns: pipes and devices never block or fill memory, an I/O error
// is told apart from content.

#include "core/util/file_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>

namespace zr::util {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the system temp directory, named with a random number so
// that separate runs are unlikely to share one.
class FileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("zr-file-read-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Clearing the fault hook here as well means a hook left behind by an assertion that ended a
    // test early cannot reach later tests.
    setReadFaultHookForTesting({});
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(FileReadTest, WhatIsAtThePathDecidesTheStatus) {
  std::ofstream(dir_ / "small") << "hello";
  std::ofstream(dir_ / "empty");
  // A named pipe with no writer would block a plain open for reading, which is the case the table
  // expects to come back at once.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // Links are followed by default, so this row reaches a character device that would yield bytes
  // without end.
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_directory(dir_ / "folder");
  {
    // Sparse: 2 GiB long, nothing stored.
    const int fd = ::open((dir_ / "sparse").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // 2 shifted left by 30 is 2 GiB, far over the 1024-byte limit, so TooLarge must come from the
    // reported size and not from reading.
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
  }
  fs::create_symlink(dir_ / "small", dir_ / "link");

  struct Case {
    const char* name;
    FileReadStatus status;
    // Follow is the default, so only the last row has to name Refuse.
    Symlinks symlinks = Symlinks::Follow;
  };
  const Case cases[] = {
      {"small", FileReadStatus::Ok},
      {"empty", FileReadStatus::Ok},
      {"absent", FileReadStatus::Missing},
      {"fifo", FileReadStatus::NotRegular},  // never blocks in open()
      {"zero", FileReadStatus::NotRegular},  // never reads without end
      {"folder", FileReadStatus::NotRegular},
      {"sparse", FileReadStatus::TooLarge},  // refused before anything is read
      {"link", FileReadStatus::Ok},
      {"link", FileReadStatus::NotRegular, Symlinks::Refuse},
  };
  for (const Case& c : cases) {
    const FileRead read = readRegularFile(dir_ / c.name, 1024, c.symlinks);
    EXPECT_EQ(read.status, c.status) << c.name << ": " << read.error;
    // A refused or failed read carries no bytes but always a message.
    if (read.status != FileReadStatus::Ok) {
      EXPECT_TRUE(read.bytes.empty()) << c.name;
      EXPECT_FALSE(read.error.empty()) << c.name;
    }
  }
  EXPECT_EQ(readRegularFile(dir_ / "small", 1024).bytes, "hello");
  // "hello" is 5 bytes, one more than the limit of 4, so the same file that reads fine at 1024 is
  // now TooLarge.
  EXPECT_EQ(readRegularFile(dir_ / "small", 4).status, FileReadStatus::TooLarge);
}

TEST_F(FileReadTest, AFailedOpenIsAnIoErrorWithItsErrno) {
  std::ofstream(dir_ / "good") << "{}";
  // The hook returns the errno for this one path and 0 for any other; each code must come back as
  // IoError carrying that exact errno.
  for (const int code : {EMFILE, ENFILE, EIO, EACCES}) {
    setReadFaultHookForTesting(
        [&](const fs::path& path) { return path == dir_ / "good" ? code : 0; });
    const FileRead read = readRegularFile(dir_ / "good", 1024);
    EXPECT_EQ(read.status, FileReadStatus::IoError);
    EXPECT_EQ(read.errorCode, code);
  }
  setReadFaultHookForTesting({});
  // With every permission removed, the open fails for real with EACCES, checking the path without
  // the hook.
  if (::geteuid() != 0) {  // root reads anything
    fs::permissions(dir_ / "good", fs::perms::none);
    const FileRead read = readRegularFile(dir_ / "good", 1024);
    EXPECT_EQ(read.status, FileReadStatus::IoError);
    EXPECT_EQ(read.errorCode, EACCES);
  }
}

}  // namespace
}  // namespace zr::util
