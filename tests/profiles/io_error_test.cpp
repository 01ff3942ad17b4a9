// A file that cannot be opened or read (too many open files, EIO, no permission) is an I/O
// error: reported, and the file left exactly as it is; only content that was read and is
// unusable is kept aside. And a profile deleted by another program is never written again.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "core/profiles/json_file.h"
#include "core/profiles/lighting_files.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_list.h"
#include "core/util/file_read.h"
#include "profiles/temp_folder.h"

namespace zr::profiles {
namespace {

using zr::testing::readText;
using zr::testing::TempFolder;
using zr::testing::writeText;

constexpr const char* kDefault = R"({"profilename": "", "profileUUID": "",
  "Device": [{"LightInfo": {"Light": 4}}]})";
constexpr const char* kList = R"({"profilelist": [
  {"profilename": "Game", "profileUUID": "p", "profileislink": 0, "profilelinkmame": ""},
  {"profilename": "Work", "profileUUID": "q", "profileislink": 0, "profilelinkmame": ""}],
  "profileselect": 0})";
constexpr const char* kProfile =
    R"({"profilename": "Game", "profileUUID": "p", "Device": [{"LightInfo": {"Light": 1}}]})";

// Fails every open of one path with the given errno while it lives.
class FailingOpen {
 public:
  FailingOpen(std::filesystem::path path, int code) {
    util::setReadFaultHookForTesting(
        [path = std::move(path), code](const std::filesystem::path& p) {
          return p == path ? code : 0;
        });
  }
  ~FailingOpen() { util::setReadFaultHookForTesting({}); }
  FailingOpen(const FailingOpen&) = delete;
  FailingOpen& operator=(const FailingOpen&) = delete;
};

bool hasCorruptCopy(const TempFolder& folder) {
  for (const std::string& name : folder.entries()) {
    if (name.find(".corrupt-") != std::string::npos) {
      return true;
    }
  }
  return false;
}

class IoErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Beside the profiles it would be adopted as one.
    std::filesystem::create_directories(dir / "defaults");
    writeText(dir / "defaults" / "default.Json", kDefault);
    writeText(dir / "ProfileList.ini", kList);
    writeText(dir / "p.Json", kProfile);
    writeText(dir / "q.Json",
              R"({"profilename": "Work", "profileUUID": "q", "Device": [{"LightInfo": {}}]})");
  }
  TempFolder dir;
};

TEST_F(IoErrorTest, AFailedReadLeavesTheFileAloneAndIsReported) {
  struct Case {
    const char* name;
    const char* file;  // the file whose open fails
    // Runs the reader; returns true when it reported success.
    std::function<bool(const TempFolder&)> run;
  };
  const Case cases[] = {
      {"profile list load", "ProfileList.ini",
       [](const TempFolder& d) {
         ProfileList list(DeviceKind::Keyboard, d.path(), d / "defaults" / "default.Json");
         return static_cast<bool>(list.Load());
       }},
      {"profile load", "p.Json",
       [](const TempFolder& d) {
         CKeyboardProfiledata data(d / "defaults" / "default.Json");
         const auto loaded = data.LoadProfile(d / "p.Json");
         EXPECT_TRUE(loaded.ioError);
         return static_cast<bool>(loaded);
       }},
      {"profile save", "p.Json",
       [](const TempFolder& d) {
         CKeyboardProfiledata data(d / "defaults" / "default.Json");
         EXPECT_TRUE(data.LoadProfile(d / "defaults" / "default.Json"));
         data.SetProfilePath(d / "p.Json");
         const WriteResult saved = data.SaveProfile();
         EXPECT_TRUE(saved.ioError);
         return saved.ok;
       }},
      {"profile save with the list unreadable", "ProfileList.ini",
       [](const TempFolder& d) {
         CKeyboardProfiledata data(d / "defaults" / "default.Json");
         EXPECT_TRUE(data.LoadProfile(d / "defaults" / "default.Json"));
         data.SetProfilePath(d / "p.Json");
         return data.SaveProfile().ok;
       }},
      {"profile rename", "p.Json",
       [](const TempFolder& d) {
         ProfileList list(DeviceKind::Keyboard, d.path(), d / "defaults" / "default.Json");
         EXPECT_TRUE(list.Load());
         FailingOpen failing(d / "p.Json", EIO);
         return static_cast<bool>(list.Rename("Renamed"));
       }},
      {"any JSON write over it", "p.Json",
       [](const TempFolder& d) {
         const WriteResult written = CJsonFile().Write(d / "p.Json", Json::Value(1));
         EXPECT_TRUE(written.ioError);
         return written.ok;
       }},
      {"music lighting file", "p.Json",
       [](const TempFolder& d) {
         AudioLightFile lighting(d / "p.Json", d / "defaults" / "default.Json");
         return static_cast<bool>(lighting.Load());
       }},
  };
  for (const int code : {EMFILE, ENFILE, EIO, EACCES}) {
    for (const Case& c : cases) {
      SetUp();
      const std::string listBefore = readText(dir / "ProfileList.ini");
      const std::string fileBefore = readText(dir / c.file);
      bool succeeded = false;
      {
        FailingOpen failing(dir / c.file, code);
        succeeded = c.run(dir);
      }
      SCOPED_TRACE(std::string(c.name) + ", errno " + std::to_string(code));
      EXPECT_FALSE(succeeded);
      EXPECT_EQ(readText(dir / c.file), fileBefore);
      EXPECT_EQ(readText(dir / "ProfileList.ini"), listBefore);
      EXPECT_FALSE(hasCorruptCopy(dir));
    }
  }
}

TEST_F(IoErrorTest, RealDescriptorExhaustionIsNotCorruption) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' own checks open a pipe to probe memory; without a descriptor to spare they
  // report every virtual call as a bad object. The injected errors above cover this build.
  GTEST_SKIP() << "needs descriptors the sanitizer runtime takes";
#endif
  // In a child whose descriptor limit is used up: the profile list and a profile cannot even
  // be opened. Nothing may be renamed, rebuilt or rewritten.
  const std::string listBefore = readText(dir / "ProfileList.ini");
  const std::string profileBefore = readText(dir / "p.Json");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    while (::dup(0) >= 0) {
    }
    ProfileList list(DeviceKind::Keyboard, dir.path(), dir / "defaults" / "default.Json");
    const bool listLoaded = static_cast<bool>(list.Load());
    CKeyboardProfiledata data(dir / "defaults" / "default.Json");
    const auto loaded = data.LoadProfile(dir / "p.Json");
    ::_exit(!listLoaded && !loaded && loaded.ioError ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readText(dir / "ProfileList.ini"), listBefore);
  EXPECT_EQ(readText(dir / "p.Json"), profileBefore);
  EXPECT_FALSE(hasCorruptCopy(dir));
}

TEST_F(IoErrorTest, ContentThatWasReadAndIsUnusableIsStillKeptAside) {
  writeText(dir / "p.Json", "{\"Device\": [");
  CKeyboardProfiledata data(dir / "defaults" / "default.Json");
  const auto loaded = data.LoadProfile(dir / "p.Json");
  ASSERT_TRUE(loaded) << loaded.error;
  ASSERT_TRUE(loaded.keptCorrupt.has_value());
  EXPECT_EQ(readText(*loaded.keptCorrupt), "{\"Device\": [");
}

TEST_F(IoErrorTest, ASaveNeverRecreatesAProfileDeletedElsewhere) {
  // The window shows "Game" (p); zrctl deletes it (entry and file) meanwhile.
  CKeyboardProfiledata window(dir / "defaults" / "default.Json");
  ASSERT_TRUE(window.LoadProfile(dir / "p.Json"));
  window.SetProfilePath(dir / "p.Json");
  {
    ProfileList other(DeviceKind::Keyboard, dir.path(), dir / "defaults" / "default.Json");
    ASSERT_TRUE(other.Load());
    ASSERT_TRUE(other.Delete());
  }
  ASSERT_FALSE(std::filesystem::exists(dir / "p.Json"));

  LightInfoRecord light = window.GetLightInfo();
  light.brightness = 2;
  window.SetLightInfo(light);
  const WriteResult saved = window.SaveProfile();
  EXPECT_FALSE(saved.ok);
  EXPECT_TRUE(saved.entryGone);
  EXPECT_FALSE(std::filesystem::exists(dir / "p.Json"));
  // Loading it again does not rebuild it either.
  const auto reloaded = window.LoadProfile(dir / "p.Json");
  EXPECT_FALSE(reloaded);
  EXPECT_TRUE(reloaded.entryGone);
  EXPECT_FALSE(std::filesystem::exists(dir / "p.Json"));

  ProfileList after(DeviceKind::Keyboard, dir.path(), dir / "defaults" / "default.Json");
  ASSERT_TRUE(after.Load());
  ASSERT_EQ(after.Count(), 1u);
  EXPECT_EQ(after.Entries()[0].name, "Work");
}

}  // namespace
}  // namespace zr::profiles
