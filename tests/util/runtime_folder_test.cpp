// The private run-time folder: $XDG_RUNTIME_DIR when it is private, else a 0700 folder of the
// user's own; never a folder someone else can have made or redirected.

#include "core/util/runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "common/scoped_env.h"

namespace zr::util {
namespace {

namespace fs = std::filesystem;
using zr::testing::ScopedEnv;

// The fixture folder is made with owner-only permissions, 0700, so it counts as private when it is
// named as the runtime folder.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("zr-runtime-" + std::to_string(random()));
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // lstat reads the entry itself, not what a link points to; the mask keeps the permission and
  // special bits, so a private folder reads as exactly 0700.
  static unsigned modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  fs::path dir_;
};

TEST_F(RuntimeFolderTest, ThePrivateXdgRuntimeDirIsUsedAsItIs) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.string());
  EXPECT_EQ(privateRuntimeFolder(), dir_);
}

TEST_F(RuntimeFolderTest, WithoutAUsableRuntimeDirAPrivateFolderInTheUsersCache) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home);
  ScopedEnv homeVariable("HOME", home.string());
  // An empty XDG_CACHE_HOME makes the fallback go under HOME/.cache.
  ScopedEnv noCache("XDG_CACHE_HOME", "");
  fs::create_directory(dir_ / "shared");
  fs::permissions(dir_ / "shared", fs::perms::all);  // 0777, like /tmp without its sticky bit
  fs::create_directory_symlink(dir_, dir_ / "link");
  // Every value is unusable: empty, relative, open to everyone, a symbolic link, or missing. Each
  // must fall back to the same 0700 folder in the cache.
  const char* const runtimes[] = {"", "relative/path", "shared", "link", "absent"};
  for (const char* runtime : runtimes) {
    const std::string value =
        runtime[0] == '\0' || runtime[0] == 'r' ? runtime : (dir_ / runtime).string();
    ScopedEnv variable("XDG_RUNTIME_DIR", value);
    std::string error;
    const auto folder = privateRuntimeFolder(&error);
    ASSERT_TRUE(folder) << runtime << ": " << error;
    EXPECT_EQ(*folder, home / ".cache" / "zr-keyboard-runtime") << runtime;
    EXPECT_EQ(modeOf(*folder), 0700u) << runtime;
  }
}

TEST_F(RuntimeFolderTest, AFallbackFolderThatIsNotPrivateIsRefused) {
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", "");
  ScopedEnv cache("XDG_CACHE_HOME", dir_.string());
  const fs::path fallback = dir_ / "zr-keyboard-runtime";

  // The link is made before its target exists; either way it must be refused as a symbolic link.
  fs::create_directory_symlink(dir_ / "elsewhere", fallback);  // a link planted in its place
  fs::create_directory(dir_ / "elsewhere");
  std::string error;
  EXPECT_FALSE(privateRuntimeFolder(&error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;

  fs::remove(fallback);
  fs::create_directory(fallback);
  // Mode 0777 lets other users write, which is refused with its own message.
  fs::permissions(fallback, fs::perms::all);
  EXPECT_FALSE(privateRuntimeFolder(&error));
  EXPECT_NE(error.find("other users"), std::string::npos) << error;

  fs::permissions(fallback, fs::perms::owner_all);
  // Once the folder is back to 0700, the same path is accepted.
  EXPECT_EQ(privateRuntimeFolder(), fallback);
}

TEST(PrivateFolder, AFolderOfAnotherUserIsRefused) {
  // /  belongs to root; unless the tests run as root it is someone else's.
  const auto refused = checkPrivateFolder("/");
  // As root the check may not refuse, so the test skips there.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "running as root";
  }
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("another user"), std::string::npos) << *refused;
}

}  // namespace
}  // namespace zr::util
