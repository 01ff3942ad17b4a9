// The installable package end to end: cpack makes the .deb from the already built tree, dpkg-deb
// unpacks it into a scratch root outside the build tree, and the unpacked zrctl runs from there
// with nothing but the installed files to find its data. Skipped with the reason when cpack or
// dpkg-deb is missing.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string output;  // stdout and stderr together
};

std::string quoted(const std::string& word) {
  std::string q = "'";
  for (const char c : word) {
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return q + "'";
}

// Runs a shell command line and collects what it prints.
Outcome run(const std::string& line) {
  Outcome result;
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return result;
  }
  std::array<char, 4096> buffer{};
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    result.output.append(buffer.data(), n);
  }
  const int status = ::pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool haveProgram(const std::string& name) {
  return run("command -v " + quoted(name) + " >/dev/null").code == 0;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {ZR_CPACK_PROGRAM, "dpkg-deb"}) {
      if (!haveProgram(tool)) {
        skipReason_ =
            new std::string(std::string("no ") + tool + " here: the package is not built");
        return;
      }
    }
    char tmpl[] = "/tmp/zr-package-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) {
      failure_ = new std::string("no scratch folder");
      return;
    }
    scratch_ = new fs::path(tmpl);
    const Outcome pack = run(quoted(ZR_CPACK_PROGRAM) + " -G DEB --config " +
                             quoted(std::string(ZR_BINARY_DIR) + "/CPackConfig.cmake") + " -B " +
                             quoted((*scratch_ / "out").string()));
    if (pack.code != 0) {
      failure_ = new std::string("cpack failed (is the whole tree built?):\n" + pack.output);
      return;
    }
    for (const auto& entry : fs::directory_iterator(*scratch_ / "out")) {
      if (entry.path().extension() == ".deb") {
        deb_ = new fs::path(entry.path());
      }
    }
    if (deb_ == nullptr) {
      failure_ = new std::string("cpack made no .deb:\n" + pack.output);
      return;
    }
    for (const char* step : {"-x", "-e"}) {
      const fs::path target = *scratch_ / (std::string(step) == "-x" ? "root" : "control");
      const Outcome unpack = run("dpkg-deb " + std::string(step) + " " + quoted(deb_->string()) +
                                 " " + quoted(target.string()));
      if (unpack.code != 0) {
        failure_ = new std::string("dpkg-deb " + std::string(step) + " failed:\n" + unpack.output);
        return;
      }
    }
  }

  static void TearDownTestSuite() {
    if (scratch_ != nullptr) {
      std::error_code ec;
      fs::remove_all(*scratch_, ec);
    }
    delete scratch_;
    delete deb_;
    delete skipReason_;
    delete failure_;
    scratch_ = deb_ = nullptr;
    skipReason_ = failure_ = nullptr;
  }

  void SetUp() override {
    if (skipReason_ != nullptr) {
      GTEST_SKIP() << *skipReason_;
    }
    ASSERT_EQ(failure_, nullptr) << *failure_;
  }

  static fs::path root() { return *scratch_ / "root"; }
  static fs::path control() { return *scratch_ / "control"; }

  // Runs the unpacked zrctl from the scratch folder, with its own empty user folders and no
  // data folder named in the environment: the installed layout is all it has.
  static Outcome zrctl(const std::string& args, const fs::path& tree) {
    const fs::path home = *scratch_ / "home";
    fs::create_directories(home);
    return run("cd " + quoted(scratch_->string()) + " && env -u ZR_DATA_DIR HOME=" +
               quoted(home.string()) + " XDG_DATA_HOME=" + quoted((home / "data").string()) +
               " XDG_CONFIG_HOME=" + quoted((home / "config").string()) +
               " ZR_SIM_STATE_DIR=" + quoted((home / "simulator").string()) + " " +
               quoted((tree / "usr/bin/zrctl").string()) + " " + args);
  }

  static inline fs::path* scratch_ = nullptr;
  static inline fs::path* deb_ = nullptr;
  static inline std::string* skipReason_ = nullptr;
  static inline std::string* failure_ = nullptr;
};

TEST_F(PackageTest, InstallsEveryPartWhereTheSystemLooksForIt) {
  std::vector<std::string> expected = {
      "usr/bin/zrctl",
      "usr/share/zr-keyboard/DefaultData/keyboard.Json",
      "usr/share/zr-keyboard/DefaultData/mouse.Json",
      "usr/share/zr-keyboard/DefaultData/Language.config",
      "usr/share/zr-keyboard/layouts/ansi.json",
      "usr/lib/udev/rules.d/70-zr-keyboard.rules",
      "usr/share/man/man1/zrctl.1.gz",
  };
  if (ZR_PACKAGE_HAS_WINDOW) {
    expected.insert(expected.end(), {
                                        "usr/bin/zr-keyboard",
                                        "usr/share/zr-keyboard/translations/zr_en.qm",
                                        "usr/share/zr-keyboard/translations/zr_zh_CN.qm",
                                        "usr/share/applications/zr-keyboard.desktop",
                                        "usr/share/icons/hicolor/scalable/apps/zr-keyboard.svg",
                                        "usr/share/metainfo/org.zrkeyboard.ZrKeyboard.metainfo.xml",
                                    });
  }
  for (const std::string& file : expected) {
    EXPECT_TRUE(fs::is_regular_file(root() / file)) << file << " is not in the package";
  }
  // Everything lands under /usr: nothing in /usr/local, /etc or the build tree's paths.
  for (const auto& top : fs::directory_iterator(root())) {
    EXPECT_EQ(top.path().filename(), "usr") << top.path();
  }
  EXPECT_FALSE(fs::exists(root() / "usr/local"));
}

TEST_F(PackageTest, ControlHasComputedDependenciesAndAnInstallScriptThatCannotFail) {
  const std::string fields = readFile(control() / "control");
  EXPECT_NE(fields.find("Package: zr-keyboard"), std::string::npos) << fields;
  // Found by dpkg-shlibdeps from the programs, with versions.
  EXPECT_NE(fields.find("libc6 (>="), std::string::npos) << fields;
  EXPECT_NE(fields.find("libjsoncpp"), std::string::npos) << fields;
  EXPECT_NE(fields.find("libudev1"), std::string::npos) << fields;

  const fs::path postinst = control() / "postinst";
  ASSERT_TRUE(fs::is_regular_file(postinst));
  EXPECT_NE(fs::status(postinst).permissions() & fs::perms::owner_exec, fs::perms::none);
  // A udevadm that always fails stands first on the path: where udev runs, the script meets the
  // failure; where it does not, the script leaves udev alone. Either way the install goes on.
  const fs::path fakeBin = *scratch_ / "fake-bin";
  fs::create_directories(fakeBin);
  std::ofstream(fakeBin / "udevadm") << "#!/bin/sh\nexit 1\n";
  fs::permissions(fakeBin / "udevadm", fs::perms::owner_all);
  const Outcome configure = run("PATH=" + quoted(fakeBin.string()) + ":/usr/bin:/bin sh " +
                                quoted(postinst.string()) + " configure");
  EXPECT_EQ(configure.code, 0) << configure.output;
}

TEST_F(PackageTest, UnpackedZrctlListsTheSimulatedDevicesAndFindsItsInstalledData) {
  const Outcome list = zrctl("--simulate list", root());
  ASSERT_EQ(list.code, 0) << list.output;
  for (const char* device :
       {"keyboard  294b:2004", "mouse  294b:2101", "pad  294b:2201", "headset  0c76:1630"}) {
    EXPECT_NE(list.output.find(device), std::string::npos) << device << "\n" << list.output;
  }
  // A profile list starts from DefaultData's default profile.
  const Outcome profiles = zrctl("profile list keyboard", root());
  EXPECT_EQ(profiles.code, 0) << profiles.output;
  EXPECT_FALSE(profiles.output.empty());

  // The same tree without its DefaultData fails: no build tree or other copy stood in above.
  if (fs::exists("/usr/local/share/zr-keyboard/DefaultData")) {
    GTEST_SKIP() << "an installed copy in /usr/local could stand in; the negative check is off";
  }
  const fs::path bare = *scratch_ / "bare";
  fs::create_directories(bare / "usr/bin");
  fs::copy_file(root() / "usr/bin/zrctl", bare / "usr/bin/zrctl");
  fs::remove_all(*scratch_ / "home");
  const Outcome without = zrctl("profile list keyboard", bare);
  EXPECT_NE(without.code, 0) << without.output;
}

TEST_F(PackageTest, DesktopEntryAndMetainfoValidate) {
  if (!ZR_PACKAGE_HAS_WINDOW) {
    GTEST_SKIP() << "built without the window";
  }
  if (!haveProgram("appstreamcli")) {
    GTEST_SKIP() << "no appstreamcli here: the metainfo file is not validated";
  }
  const Outcome validate =
      run("appstreamcli validate --no-net " +
          quoted((root() / "usr/share/metainfo/org.zrkeyboard.ZrKeyboard.metainfo.xml").string()));
  EXPECT_EQ(validate.code, 0) << validate.output;
  if (haveProgram("desktop-file-validate")) {
    const Outcome desktop =
        run("desktop-file-validate " +
            quoted((root() / "usr/share/applications/zr-keyboard.desktop").string()));
    EXPECT_EQ(desktop.code, 0) << desktop.output;
  }
}

}  // namespace
