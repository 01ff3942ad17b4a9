// zrctl sync and zrctl music on the simulated devices: the settings block every device receives
// (taken from the packet trace of the command's own thread) and the plain-words failures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_registry.h"
#include "common/scoped_env.h"
#include "core/devices/light_effect_codes.h"
#include "core/lighting/sync_lighting.h"
#include "core/protocol/packet.h"
#include "core/util/log.h"
#include "profiles/temp_folder.h"

namespace zr::cli {
namespace {

struct CliRun {
  int exit = -1;
  std::string out;
  std::string err;
  // Requests traced on the command's own thread (not the devices' workers), 64 bytes each.
  std::vector<std::vector<uint8_t>> requests;
};

// Parses whitespace-separated hexadecimal tokens. std::stoul throws on a token that is not hex.
std::vector<uint8_t> hexBytes(const std::string& line) {
  std::vector<uint8_t> bytes;
  std::istringstream in(line);
  for (std::string token; in >> token;) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
  }
  return bytes;
}

class LightingCommands : public ::testing::Test {
 protected:
  CliRun run(const std::vector<std::string>& args) {
    CliRun result;
    const std::thread::id self = std::this_thread::get_id();
    std::vector<std::string> trace;
    std::mutex mutex;
    // Only Trace lines from the calling thread are kept, which excludes packets traced by device
    // worker threads. The mutex guards the vector.
    log::setSink([&](log::Level level, std::string_view line) {
      if (level == log::Level::Trace && std::this_thread::get_id() == self) {
        std::lock_guard lock(mutex);
        trace.emplace_back(line);
      }
    });
    std::ostringstream out;
    std::ostringstream err;
    result.exit = runZrctl(args, out, err);
    // The sink captures trace and mutex by reference, so it is cleared before these locals go out
    // of scope.
    log::setSink({});
    // Tracing is switched off so that a --trace run does not carry tracing into the next run.
    log::setTraceEnabled(false);
    result.out = out.str();
    result.err = err.str();
    // A request is the two hex lines after each marker line. The condition i + 2 < size guarantees
    // both lines exist.
    for (std::size_t i = 0; i + 2 < trace.size(); ++i) {
      if (trace[i] == "命令") {
        auto bytes = hexBytes(trace[i + 1]);
        const auto rest = hexBytes(trace[i + 2]);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        result.requests.push_back(bytes);
      }
    }
    return result;
  }

  // The blocks written with 0x06, each joined from its packets (a block starts at offset 0).
  static std::vector<std::vector<uint8_t>> writtenBlocks(const CliRun& r) {
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& q : r.requests) {
      // Only full-size packets with command 0x06 are kept.
      if (q.size() != protocol::kPacketSize || q[protocol::kCommandByte] != 0x06) {
        continue;
      }
      // The offset is little-endian across its two bytes.
      const std::size_t offset = q[protocol::kOffsetLowByte] | q[protocol::kOffsetHighByte] << 8;
      // Offset 0 starts a new block. A continuation packet seen before any block also starts one,
      // so back() is never empty.
      if (offset == 0 || blocks.empty()) {
        blocks.emplace_back();
      }
      // Each packet carries at most 56 data bytes. For example, a 66-byte block arrives as 56 +
      // 10.
      const std::size_t n = std::min<std::size_t>(q[protocol::kLengthByte], 56);
      blocks.back().insert(blocks.back().end(), q.begin() + protocol::kDataByte,
                           q.begin() + static_cast<long>(protocol::kDataByte + n));
    }
    return blocks;
  }

  // temp_ is declared first, so its path exists when the variables below are set. The variables
  // are restored before the folder is removed.
  zr::testing::TempFolder temp_;
  zr::testing::ScopedEnv data_{"XDG_DATA_HOME", temp_.path().string()};
  // The simulator's memory lives in the temp folder. It persists across runs within one test, but
  // not between tests.
  zr::testing::ScopedEnv simulatorMemory_{"ZR_SIM_STATE_DIR",
                                          (temp_.path() / "simulator").string()};
};

// As with a real keyboard, the mode one run gave it is there in the next: sync starts from it.
// ":fresh" gives the simulated keyboard its own settings back (light mode 1, no common effect).
TEST_F(LightingCommands, TheSimulatedKeyboardKeepsItsModeForTheNextRunUntilFresh) {
  const CliRun set = run({"--simulate", "lighting", "keyboard", "--mode", "5"});
  ASSERT_EQ(set.exit, kExitOk) << set.err;
  CliRun r = run({"--simulate", "sync", "--from", "keyboard", "--for", "0.1"});
  EXPECT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_TRUE(r.out.starts_with("sync: ")) << r.out;
  EXPECT_NE(r.out.find(" from the keyboard\n"), std::string::npos) << r.out;

  // The fresh keyboard is back to light mode 1, which has no common effect, so sync fails with
  // exit code kExitFailed.
  r = run({"--simulate=keyboard:fresh,mouse,pad,headset", "sync", "--from", "keyboard", "--for",
           "0.1"});
  EXPECT_EQ(r.exit, kExitFailed) << r.out;
  EXPECT_NE(r.err.find("light mode 1 of the keyboard has no common effect"), std::string::npos)
      << r.err;
}

TEST_F(LightingCommands, SyncGivesEveryDeviceTheSourcesLightingInItsOwnMode) {
  // The mouse keeps its profile's lighting at attach: breathing, brightness 3, speed 4.
  const CliRun set =
      run({"--simulate=mouse", "lighting", "mouse", "--mode", "2", "--brightness", "3", "--speed",
           "4", "--direction", "1", "--multicolor", "0", "--color", "FF8000"});
  ASSERT_EQ(set.exit, kExitOk) << set.err;

  // --trace is needed so that run() sees the packets from which writtenBlocks is built.
  const CliRun r = run({"--simulate", "--trace", "sync", "--from", "mouse", "--for", "0.2"});
  ASSERT_EQ(r.exit, kExitOk) << r.err;
  EXPECT_EQ(r.out,
            "sync: breathing from the mouse\n"
            "  keyboard: light mode 6, saved, written\n"
            "  mouse: light mode 2, saved, written\n"
            "  pad: light mode 2, saved, written\n"
            "  headset: light mode 2, saved, written\n"
            "running the synchronised effect for 0.2 s\n");

  // Keyboard, mouse, pad, headset, each block with the effect code of its kind's breathing.
  const auto blocks = writtenBlocks(r);
  // Blocks arrive in the order keyboard, mouse, pad, headset. The keyboard block is 26 bytes, the
  // mouse block 66 and the other two 21.
  ASSERT_EQ(blocks.size(), 4U);
  const std::array<std::size_t, 4> sizes{26, 66, 21, 21};
  const std::array<DeviceKind, 4> kinds{DeviceKind::Keyboard, DeviceKind::Mouse,
                                        DeviceKind::MousePad, DeviceKind::Headset};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const std::vector<uint8_t>& b = blocks[i];
    ASSERT_EQ(b.size(), sizes[i]);
    const auto mode = lighting::syncModeFor(kinds[i], lighting::SyncEffect::Breathing);
    ASSERT_TRUE(mode);
    const auto codes = devices::loadEffectCodes(kinds[i]);
    ASSERT_FALSE(codes.empty());
    // The expected effect byte comes from the same mode and code lookups sync uses, looked up for
    // each device kind.
    EXPECT_EQ(b[1], devices::effectCodeFor(*mode, codes));
    EXPECT_EQ(b[2], 3);  // brightness
    EXPECT_EQ(b[3], 0);  // 4 - speed 4
    EXPECT_EQ(b[5], 0);  // multicolour
    if (i > 0) {         // the keyboard's block carries a fixed colour
      EXPECT_EQ(b[6], 0xFF);
      EXPECT_EQ(b[7], 0x80);
      EXPECT_EQ(b[8], 0x00);
    }
  }
}

TEST_F(LightingCommands, SyncFromAModeWithoutCommonEffectChangesNothing) {
  // The pad's default profile runs its wave, which has no common effect.
  const CliRun r = run({"--simulate=pad,headset", "--trace", "sync", "--for", "0.1"});
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_EQ(r.err,
            "sync: light mode 0 of the pad has no common effect on all devices; nothing "
            "was changed\n"
            "sync: the pad's modes with one are 2 (breathing), 3 (static), 4 (flash), 1 "
            "(spectrum cycle) and 8 (off); choose one first, e.g. zrctl lighting pad --mode 2\n");
  // The refusal comes before any block is written.
  EXPECT_TRUE(writtenBlocks(r).empty());
}

TEST_F(LightingCommands, UsageAndMissingDevices) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--simulate=mouse", "music", "mouse"},
       kExitUsage,
       "music: the mouse has no music lighting; only the keyboard has\n"},
      {{"--simulate", "music", "keyboard", "--mode", "7"},
       kExitUsage,
       "music: --mode is 29 (music) or 30 (music colour), not \"7\"\n"},
      {{"--simulate", "sync", "--for", "soon"},
       kExitUsage,
       "sync: --for needs a number of seconds, not \"soon\"\n"},
      {{"--simulate=headset", "sync", "--from", "keyboard", "--for", "0"},
       kExitFailed,
       "sync: no keyboard is attached\n"},
  };
  for (const Case& c : cases) {
    const CliRun r = run(c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args.back();
    // Only the prefix of stderr is compared, so longer messages still match.
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
  }
}

TEST_F(LightingCommands, MusicWithoutASoundServerSaysSo) {
  // PULSE_SERVER points at a socket that does not exist, so no sound server can be reached.
  const zr::testing::ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/zr-no-sound-server");
  const CliRun r = run({"--simulate=keyboard", "music", "keyboard", "--for", "1"});
  EXPECT_EQ(r.exit, kExitFailed);
  EXPECT_NE(r.err.find("music: No sound server reachable for music lighting"), std::string::npos)
      << r.err;
  // The failure produces no standard output.
  EXPECT_TRUE(r.out.empty());
}

}  // namespace
}  // namespace zr::cli
