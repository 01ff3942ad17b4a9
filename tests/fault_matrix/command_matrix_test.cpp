// Whole zrctl commands run in-process against every fault knob on every product - command,
// device model, command link, simulator, files: the read-back (the device's settings into the
// selected profile, which the keyboard and the mouse save) and apply (the selected profile
// written to the device). A failed run must leave every file of the data folder byte for byte
// as it was and must say it failed; a run through a harmless knob must end as a clean one does
// and save exactly what a clean one saves. Each matrix is printed to the test log.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "common/data_home.h"
#include "core/util/log.h"
#include "fault_matrix/fault_knobs.h"
#include "fault_matrix/matrix_table.h"

namespace zr::faults {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Besides the time-outs, a run starts a simulator and loads and saves a profile.
constexpr auto kMargin = std::chrono::milliseconds(3000);

using Snapshot = std::map<std::string, std::string>;  // relative path -> file bytes

Snapshot snapshot(const fs::path& root) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes(static_cast<std::size_t>(entry.file_size()), '\0');
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      files[fs::relative(entry.path(), root).string()] = std::move(bytes);
    }
  }
  return files;
}

// Puts the folder back to exactly the snapshot (files added since are removed).
void restore(const fs::path& root, const Snapshot& files) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() &&
        files.find(fs::relative(entry.path(), root).string()) == files.end()) {
      fs::remove(entry.path());
    }
  }
  for (const auto& [name, bytes] : files) {
    std::ofstream(root / name, std::ios::binary | std::ios::trunc) << bytes;
  }
}

std::string differences(const Snapshot& before, const Snapshot& after) {
  std::string out;
  for (const auto& [name, bytes] : after) {
    const auto it = before.find(name);
    if (it == before.end()) {
      out += " +" + name;
    } else if (it->second != bytes) {
      out += " ~" + name;
    }
  }
  for (const auto& [name, bytes] : before) {
    if (after.find(name) == after.end()) {
      out += " -" + name;
    }
  }
  return out;
}

struct Product {
  std::string spec;  // --simulate=SPEC
  std::string kind;  // the readback command's KIND
  bool receiver = false;
  bool saves = true;  // a completed read-back saves what it read
};

struct CliRun {
  int exit = -1;
  int packets = 0;
  Clock::duration elapsed{};
  std::string err;
  int timeoutMs = 0;
  bool confirmed = false;  // run again with long time-outs
};

// One `zrctl COMMAND KIND` on a fresh simulator of the product. setup runs on the simulated
// device before the command starts.
CliRun runCommand(const Product& product, const std::string& command,
                  const std::function<void(sim::SimDevice&, int)>& setup,
                  int timeoutMs = kShortTimeoutMs) {
  cli::DeviceSession::Hooks hooks;
  hooks.linkTimeouts = protocol::LinkTimeouts{timeoutMs, timeoutMs, timeoutMs, timeoutMs};
  hooks.onSimulatorReady = [&](sim::SimTransport& transport) {
    if (transport.deviceCount() > 0) {
      setup(transport.device(0), timeoutMs);
    }
  };
  cli::DeviceSession::setHooks(hooks);
  CliRun run;
  std::mutex mutex;
  log::setSink([&](log::Level level, std::string_view line) {
    std::lock_guard lock(mutex);
    if (level == log::Level::Trace && line == "命令") {
      ++run.packets;
    }
  });
  std::ostringstream out;
  std::ostringstream err;
  const auto started = Clock::now();
  run.exit =
      cli::runZrctl({"--simulate=" + product.spec, "--trace", command, product.kind}, out, err);
  run.elapsed = Clock::now() - started;
  log::setSink({});
  log::setTraceEnabled(false);
  cli::DeviceSession::setHooks({});
  run.err = err.str();
  run.timeoutMs = timeoutMs;
  return run;
}

// A change in the device's active settings block (brightness and speed, both kept within
// 0-4), so that a completed read-back has something new to save.
void changeDeviceSettings(sim::SimDevice& device) {
  device.withFirmware([](sim::CommandFirmware& f) {
    const std::size_t base = std::size_t{f.activeProfile()} * f.profileSpacing();
    if (base + 3 < f.settings().size()) {
      f.settings()[base + 2] = static_cast<uint8_t>((f.settings()[base + 2] + 1) % 5);
      f.settings()[base + 3] = static_cast<uint8_t>((f.settings()[base + 3] + 2) % 5);
    }
    return 0;
  });
}

const std::vector<Product>& products() {
  static const std::vector<Product> all = {
      {"keyboard", "keyboard", false}, {"keyboard@receiver", "keyboard", true},
      {"mouse", "mouse", false},       {"mouse@receiver", "mouse", true},
      {"pad", "pad", false},           {"headset", "headset", false},
  };
  return all;
}

// One zrctl command on every product against every knob. change (may be empty) alters the
// device before each run, so that a completed run has something new to save; saves says
// whether a product's completed run saves that change.
void runModelMatrix(const std::string& command, const std::function<void(sim::SimDevice&)>& change,
                    const std::function<bool(const Product&)>& saves) {
  const auto& knobs = knobRows();
  std::vector<std::string> columns = {"none"};
  for (const KnobRow& row : knobs) {
    columns.emplace_back(row.name);
  }
  MatrixTable table("zrctl " + command +
                        " x knob -> exit code (knob on the first packet / on the last; '~' "
                        "confirmed with long time-outs; '!' broke a rule)",
                    columns);
  int cells = 0;
  int broken = 0;
  const auto changed = [&](sim::SimDevice& device) {
    if (change) {
      change(device);
    }
  };

  for (const Product& product : products()) {
    SCOPED_TRACE(product.spec + " " + command);
    testing::DataHome home;
    const fs::path root = home.temp().path();
    // The first run creates the profile list and the profile; it also counts the packets the
    // command sends.
    const CliRun first = runCommand(
        product, command, [](sim::SimDevice&, int) {}, kConfirmTimeoutMs);
    ASSERT_EQ(first.exit, 0) << first.err;
    ASSERT_GT(first.packets, 0);
    const Snapshot before = snapshot(root);

    const CliRun clean = runCommand(
        product, command, [&](sim::SimDevice& d, int) { changed(d); }, kConfirmTimeoutMs);
    ASSERT_EQ(clean.exit, 0) << clean.err;
    const Snapshot reference = snapshot(root);
    if (saves(product)) {
      ASSERT_NE(differences(before, reference), "") << "the change was not saved";
    } else {
      ASSERT_EQ(differences(before, reference), "");
    }
    table.set(product.spec, "none", "0 " + std::to_string(first.packets) + "p");

    for (const KnobRow& knob : knobs) {
      if (knob.receiverOnly && !product.receiver) {
        continue;
      }
      const bool hostile = knob.knob == Knob::HostileInfo || knob.knob == Knob::ZeroInfo;
      std::string text;
      for (Aim aim : {Aim::FirstPacket, Aim::LastPacket}) {
        if (aim == Aim::LastPacket && (knob.firstOnly || first.packets < 2)) {
          continue;
        }
        ++cells;
        restore(root, before);
        const auto withKnob = [&](sim::SimDevice& device, int timeoutMs) {
          changed(device);
          applyKnob(device, knob.knob, aim, first.packets, timeoutMs);
        };
        CliRun run = runCommand(product, command, withKnob);
        bool ok = true;
        if (!knob.breaksExchange && !hostile && run.exit != 0) {
          // Even a failure a loaded machine caused must leave the files alone.
          if (const Snapshot failed = snapshot(root); failed != before) {
            ADD_FAILURE() << product.spec << " x " << knob.name
                          << ": a failed run changed files:" << differences(before, failed);
            ok = false;
          }
          restore(root, before);
          run = runCommand(product, command, withKnob, kConfirmTimeoutMs);
          run.confirmed = true;
        }
        const Snapshot after = snapshot(root);
        const std::string where = product.spec + " x " + knob.name + " (" + aimName(aim) + ")";
        const auto bound = first.packets * std::chrono::milliseconds(3 * run.timeoutMs) + kMargin;
        if (run.elapsed > bound) {
          ADD_FAILURE()
              << where << ": took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(run.elapsed).count()
              << " ms";
          ok = false;
        }
        if (run.exit != 0 && after != before) {
          ADD_FAILURE() << where << ": a failed run changed files:" << differences(before, after);
          ok = false;
        }
        if (knob.breaksExchange && run.exit == 0) {
          ADD_FAILURE() << where << ": success on a failed exchange";
          ok = false;
        }
        if (!knob.breaksExchange && !hostile && (run.exit != 0 || after != reference)) {
          ADD_FAILURE() << where << ": exit " << run.exit << " " << run.err
                        << "; saved differently from a clean run:" << differences(reference, after);
          ok = false;
        }
        broken += ok ? 0 : 1;
        text += (text.empty() ? "" : "/") + std::to_string(run.exit) + (run.confirmed ? "~" : "") +
                (ok ? "" : "!");
      }
      table.set(product.spec, knob.name, text);
    }
  }
  std::printf("%s%d cells, %d broke a rule\n", table.render().c_str(), cells, broken);
  std::fflush(stdout);
}

// Every kind saves what it read back (the pad's and the headset's models only take it into
// their lighting; the command saves it) and changes no file on a failure.
TEST(FaultMatrix, ReadBackSavesOnlyWhatItReadAndNothingOnFailure) {
  runModelMatrix("readback", changeDeviceSettings, [](const Product& p) { return p.saves; });
}

// Writing the selected profile to the device (settings, macros, key table): it changes no
// file, fails wherever an exchange failed, and reads through what a sound link reads through.
TEST(FaultMatrix, ApplyFailsOnEveryFailedExchangeAndChangesNoFile) {
  runModelMatrix("apply", {}, [](const Product&) { return false; });
}

}  // namespace
}  // namespace zr::faults
