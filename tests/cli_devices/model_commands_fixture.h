#pragma once
// zrctl commands run in-process against the simulator, with the user data in a temporary
// folder, the command packets taken from the trace and fault knobs for the next runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "common/scoped_env.h"
#include "core/profiles/json_file.h"
#include "core/util/log.h"
#include "profiles/temp_folder.h"
#include "sim/sim_transport.h"

namespace zr::cli {

struct CliRun {
  int exit = -1;
  std::string out;
  std::string err;
  std::vector<std::vector<uint8_t>> requests;  // every traced request, 64 bytes each
  std::string logged;                          // warnings and errors the log wrote
};

inline std::vector<uint8_t> hexBytes(const std::string& line) {
  std::vector<uint8_t> bytes;
  std::istringstream in(line);
  for (std::string token; in >> token;) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
  }
  return bytes;
}

class ModelCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
      saved_ = old;
    }
    ::setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    DeviceSession::setHooks({});
    log::setSink({});
    log::setTraceEnabled(false);
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }

  // Faults for the simulated keyboard of the next runs, and short link time-outs.
  void keyboardFaults(std::function<void(sim::FaultKnobs&)> change) {
    simulatorSetup([change](sim::SimTransport& t) {
      if (sim::SimDevice* keyboard = t.find(sim::SimProduct::Keyboard)) {
        keyboard->updateFaults(change);
      }
    });
  }
  // Runs setup on the simulator of each of the next runs, with short link time-outs.
  void simulatorSetup(std::function<void(sim::SimTransport&)> setup) {
    DeviceSession::Hooks hooks;
    hooks.linkTimeouts = protocol::LinkTimeouts{100, 100, 100, 100};
    hooks.onSimulatorReady = std::move(setup);
    DeviceSession::setHooks(hooks);
  }

  CliRun run(const std::vector<std::string>& args) {
    CliRun result;
    std::vector<std::string> trace;
    std::mutex mutex;
    log::setSink([&](log::Level level, std::string_view line) {
      std::lock_guard lock(mutex);
      if (level == log::Level::Trace) {
        trace.emplace_back(line);
      } else {
        result.logged += std::string(line) + "\n";
      }
    });
    std::ostringstream out;
    std::ostringstream err;
    result.exit = runZrctl(args, out, err);
    log::setSink({});
    log::setTraceEnabled(false);
    result.out = out.str();
    result.err = err.str();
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
  CliRun sim(std::vector<std::string> args, const std::string& spec = "keyboard") {
    args.insert(args.begin(), {"--simulate=" + spec, "--trace"});
    return run(args);
  }

  static std::vector<std::vector<uint8_t>> ofCommand(const CliRun& r, uint8_t code) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& q : r.requests) {
      if (q.size() == 64 && q[3] == code) {
        out.push_back(q);
      }
    }
    return out;
  }
  // The write commands in the order they first appear (runs of one command count once).
  static std::vector<int> writeOrder(const CliRun& r) {
    std::vector<int> order;
    for (const auto& q : r.requests) {
      const int c = q[3];
      if ((c == 0x06 || c == 0x15 || c == 0x09) && (order.empty() || order.back() != c)) {
        order.push_back(c);
      }
    }
    return order;
  }
  std::filesystem::path keyboardFolder() const { return temp_.path() / "ZR Keyboard/keyboard"; }
  Json::Value selectedSection() {
    profiles::CJsonFile file;
    const Json::Value list = file.Read(keyboardFolder() / "ProfileList.ini");
    const int selected = list["profileselect"].asInt();
    const std::string id = list["profilelist"][selected]["profileUUID"].asString();
    return file.Read(keyboardFolder() / (id + ".Json"))["Device"][0];
  }

  // Every line the run said: its stderr and the log's warnings.
  static std::string said(const CliRun& r) { return r.logged + r.err; }

  zr::testing::TempFolder temp_;
  std::optional<std::string> saved_;
  // What the simulated devices keep between runs stays the test's own.
  zr::testing::ScopedEnv simulatorMemory_{"ZR_SIM_STATE_DIR",
                                          (temp_.path() / "simulator").string()};
};

}  // namespace zr::cli
