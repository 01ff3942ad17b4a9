// zrctl dpi and rate against the simulated mouse: what they print, what the profile file holds
// afterwards, and the refusals.

#include <sstream>

#include "cli/command_registry.h"
#include "devices_mouse/mouse_fixture.h"

namespace zr::devices::testing {
namespace {

// Outcome of one in-process zrctl run. It keeps the exit status and both captured streams so that
// a failing assertion can print err.
struct Result {
  int exit = 0;
  std::string out;
  std::string err;
};

// Runs the command-line entry with fresh string streams in place of stdout and stderr. Each call
// starts with empty output, so tests can compare exact text.
Result zrctl(std::vector<std::string> args) {
  std::ostringstream out;
  std::ostringstream err;
  Result run;
  run.exit = cli::runZrctl(args, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

class DpiCommandTest : public ::testing::Test {
 protected:
  // Rereads the profile file on every call, so it shows what the last command saved. It scans the
  // mouse kind folder for the first file with the ".Json" extension and returns entry 0 of its
  // "Device" array. If no such file exists it returns a null value, and lookups on that value then
  // read as 0.
  Json::Value section() {
    profiles::CJsonFile file;
    for (const auto& entry : std::filesystem::directory_iterator(home_.kindFolder("mouse"))) {
      if (entry.path().extension() == ".Json") {
        return file.ReadChecked(entry.path()).value["Device"][0];
      }
    }
    return {};
  }
  // Provides the folder that section() scans.
  DataHome home_;
};

TEST_F(DpiCommandTest, StageChangesAreSavedAndShown) {
  Result run = zrctl({"--simulate=mouse", "dpi", "mouse", "--stage", "2", "--dpi", "1600",
                      "--color", "FF8000", "--active"});
  ASSERT_EQ(run.exit, 0) << run.err;
  // The simulated mouse: 50 DPI per step from 50 DPI, so 1600 DPI is slider 31.
  EXPECT_EQ(run.out, "stage 2: 1600 DPI (slider 31), enabled, active, colour ff8000\n");
  Json::Value stored = section();
  // The stage given as --stage 2 is stored as StageActive 2 and at StageDPIs[2], with no offset
  // between the command's number and the file's index.
  EXPECT_EQ(stored["DPIStages"]["StageActive"].asInt(), 2);
  EXPECT_EQ(stored["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 31);
  // The colour FF8000 is stored one channel per field, so green holds the middle byte, 0x80.
  EXPECT_EQ(stored["DPIStages"]["StageDPIs"][2]["StageColorG"].asInt(), 0x80);

  // A different simulation (mouse@receiver) still writes into the same data home, so the rate
  // lands in the same profile section.
  run = zrctl({"--simulate=mouse@receiver", "rate", "mouse", "4"});
  ASSERT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(section()["ReportStages"]["StageActive"].asInt(), 4);

  run = zrctl({"--simulate=mouse", "dpi", "mouse", "--stage", "2", "--enable", "0"});
  // Stage 2 was made active above, so switching it off is refused. This returns exit 1, a runtime
  // failure, which is distinct from the usage-error code 2 checked in the next test.
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("active stage cannot be switched off"), std::string::npos) << run.err;
}

TEST_F(DpiCommandTest, BadInputIsAUsageErrorAndAMissingMouseAFailure) {
  const std::vector<std::vector<std::string>> usageErrors = {
      {"dpi", "keyboard", "--stage", "1"},
      {"dpi", "mouse"},
      {"dpi", "mouse", "--stage", "5"},
      {"dpi", "mouse", "--stage", "1", "--dpi", "x"},
      {"dpi", "mouse", "--stage", "1", "--enable", "2"},
      {"dpi", "mouse", "--stage", "1", "--color", "12345"},
      {"dpi", "mouse", "--stage", "1", "--fast"},
      {"rate", "mouse", "7"},
      {"rate", "mouse"},
  };
  for (const auto& args : usageErrors) {
    std::vector<std::string> full = {"--simulate=mouse"};
    std::string line;
    for (const std::string& word : args) {
      full.push_back(word);
      line += word + " ";
    }
    // Every malformed command must end with exit 2. The joined words are printed so a failing case
    // can be identified.
    EXPECT_EQ(zrctl(full).exit, 2) << line;
  }
  // The command itself is well formed, but the simulation has no mouse. That gives exit 1, not 2.
  const Result run = zrctl({"--simulate=pad", "rate", "mouse", "1"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("no mouse"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace zr::devices::testing
