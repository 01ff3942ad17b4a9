// End to end: "zrctl --simulate serve" on a free port, driven by the real Node SDK client
// (npm package "openrgb-sdk", installed under the build tree on first use) or a scripted one.
// What the client sees is checked in its listing or read back; what it sets, in the simulated
// devices' memory.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "cli/device_session.h"
#include "common/eventually.h"
#include "common/scoped_env.h"
#include "common/zrctl_run.h"
#include "core/lighting/led_colour.h"
#include "core/sdk/sdk_wire.h"
#include "sdk/raw_client.h"
#include "sim/firmware.h"
#include "sim/sim_transport.h"

extern char** environ;

namespace zr::sdk {
namespace {

namespace fs = std::filesystem;
using testing::Client;
using testing::ControllerView;
using testing::indexOf;
using testing::ledsPayload;
using testing::modeNamed;
using testing::modeUpdate;
using testing::singlePayload;
using testing::view;
using testing::zonePayload;

constexpr const char* kClientPackage = "openrgb-sdk@0.6.0";

std::uint16_t freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t length = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
  ::close(fd);
  return ntohs(sa.sin_port);
}

bool canConnect(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return ok;
}

// Installs the client package into the build tree once; the reason when that is impossible.
std::string installClient(const fs::path& folder) {
  if (fs::exists(folder / "node_modules" / "openrgb-sdk" / "package.json")) {
    return {};
  }
  if (std::system("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1") != 0) {
    return "node and npm are not installed (scripts/setup.sh installs them)";
  }
  fs::create_directories(folder);
  const std::string log = (folder / "npm-install.log").string();
  const std::string command = "timeout 180 npm install --no-audit --no-fund --prefix '" +
                              folder.string() + "' " + kClientPackage + " >'" + log + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    return "npm could not install " + std::string(kClientPackage) +
           " (is the npm registry reachable?); see " + log;
  }
  return {};
}

// The Node client as a child process with a pipe to its stdin and one from its stdout.
class NodeClient {
 public:
  NodeClient(const fs::path& modules, std::uint16_t port) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string script = std::string(ZR_SDK_TEST_DIR) + "/sdk_client_e2e.js";
    const std::string portText = std::to_string(port);
    const std::string nodePath = "NODE_PATH=" + (modules / "node_modules").string();
    std::vector<std::string> env{nodePath};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).rfind("NODE_PATH=", 0) != 0) {
        env.emplace_back(*e);
      }
    }
    std::vector<char*> envp;
    for (auto& e : env) {
      envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string node = "node";
    std::vector<char*> argv{node.data(), const_cast<char*>(script.c_str()),
                            const_cast<char*>(portText.c_str()), nullptr};
    spawned_ = posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~NodeClient() {
    ::close(stdin_);
    ::close(stdout_);
    if (spawned_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  NodeClient(const NodeClient&) = delete;
  NodeClient& operator=(const NodeClient&) = delete;

  // The next line of its output ("" after 20 s or at its end).
  std::string line() {
    for (;;) {
      if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, 20000) != 1) {
        return {};
      }
      char chunk[4096];
      const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
      if (n <= 0) {
        return {};
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Tells it to disconnect and waits for it; its exit status.
  int finish() {
    [[maybe_unused]] const ssize_t n = ::write(stdin_, "quit\n", 5);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    spawned_ = false;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool spawned() const { return spawned_; }

 private:
  pid_t pid_ = -1;
  bool spawned_ = false;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string buffer_;
};

// "zrctl --simulate serve" on a thread of the test, stopped by a signal to that thread.
class SdkClientEndToEnd : public zr::testing::ZrctlCommandTest {
 protected:
  void startServe() {
    cli::DeviceSession::Hooks hooks;
    hooks.onSimulatorReady = [this](sim::SimTransport& t) { simulator_ = &t; };
    cli::DeviceSession::setHooks(hooks);
    port_ = freePort();
    serve_ = std::thread([this] {
      exit_ = cli::runZrctl({"--simulate", "serve", "--port", std::to_string(port_), "--for", "60"},
                            out_, err_);
    });
    const auto up = [&] { return exit_ != -1 || canConnect(port_); };
    // The server starts four simulated devices first: slow under a sanitizer on a busy machine.
    ASSERT_TRUE(zr::testing::eventually(up, std::chrono::seconds(30))) << err_.str();
    ASSERT_EQ(exit_, -1) << err_.str();
  }
  void stopServe() {
    if (serve_.joinable()) {
      pthread_kill(serve_.native_handle(), SIGTERM);
      serve_.join();
    }
  }
  void TearDown() override {
    stopServe();
    cli::DeviceSession::setHooks({});
  }
  sim::SimTransport& sim() { return *simulator_; }

  zr::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", temp.path().string()};
  std::atomic<sim::SimTransport*> simulator_{nullptr};
  std::uint16_t port_ = 0;
  std::ostringstream out_;
  std::ostringstream err_;
  std::atomic<int> exit_{-1};
  std::thread serve_;
};

TEST_F(SdkClientEndToEnd, ListsTheFourDevicesAndChangesTheirLighting) {
  const fs::path modules = ZR_SDK_CLIENT_DIR;
  if (const std::string reason = installClient(modules); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
  startServe();
  const std::uint16_t port = port_;
  auto& out = out_;
  auto& err = err_;
  auto& exit = exit_;
  const auto stopServe = [this] { this->stopServe(); };
  sim::SimTransport& sim = this->sim();

  NodeClient client(modules, port);
  ASSERT_TRUE(client.spawned());
  const std::string listing = client.line();
  const std::string ready = client.line();
  if (ready != "ready") {
    stopServe();
    FAIL() << "listing: " << listing << "\nthen: " << ready;
  }
  // Four controllers of the four types, with their modes, zones and LED names.
  for (const char* expected :
       {"\"version\":5", "\"name\":\"ZR Keyboard\",\"type\":5", "\"name\":\"ZR Mouse\",\"type\":6",
        "\"name\":\"ZR Mouse Pad\",\"type\":7", "\"name\":\"ZR Headset\",\"type\":8",
        "\"name\":\"Keys\",\"type\":2,\"leds\":112,\"matrix\":[6,24]",
        "\"name\":\"Edge\",\"type\":1,\"leds\":15", "\"name\":\"Earcups\",\"type\":1,\"leds\":13",
        "\"Key: Esc\"", "\"Key: \\\\\"", "\"Key: Caps Lock\"", "\"Static\"", "\"Direct\"]",
        "\"location\":\"sim:hidraw"}) {
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << " in " << listing;
  }

  const auto scaled = [](std::uint8_t c) { return lighting::scale8(c, 255); };
  // The keyboard streams the client's colour on every lit key.
  EXPECT_TRUE(zr::testing::eventually([&] {
    return sim.find(sim::SimProduct::Keyboard)->withFirmware([&](sim::CommandFirmware& f) {
      int lit = 0;
      const auto& frame = f.ledFrame();
      for (std::size_t i = 0; i + 2 < frame.size(); i += 3) {
        lit += frame[i] == scaled(10) && frame[i + 1] == scaled(200) && frame[i + 2] == scaled(30);
      }
      return lit >= 100;
    });
  }));
  // The mouse's zone: LED i got red i x 10.
  EXPECT_TRUE(zr::testing::eventually([&] {
    return sim.find(sim::SimProduct::Mouse)->withFirmware([&](sim::CommandFirmware& f) {
      const auto& frame = f.ledFrame();
      for (std::size_t i = 0; i < 15; ++i) {
        if (frame[3 * i] != scaled(static_cast<std::uint8_t>(i * 10)) ||
            frame[3 * i + 1] != scaled(1) || frame[3 * i + 2] != scaled(2)) {
          return false;
        }
      }
      return true;
    });
  }));
  // Headset LED 4 in both banks.
  EXPECT_TRUE(zr::testing::eventually([&] {
    return sim.find(sim::SimProduct::Headset)->commandNode().withFirmware([&](sim::Firmware& f) {
      const auto& ch = dynamic_cast<sim::HeadsetFirmware&>(f).ledChannels();
      return ch[0][0][4] == scaled(100) && ch[0][1][4] == scaled(50) && ch[0][2][4] == scaled(25) &&
             ch[1][0][4] == scaled(100);
    });
  }));
  // The pad's static mode in its lighting block: mode, then colour at bytes 6-8.
  EXPECT_TRUE(zr::testing::eventually([&] {
    return sim.find(sim::SimProduct::Pad)->withFirmware([&](sim::CommandFirmware& f) {
      const auto& s = f.settings();
      return s[1] == 3 && s[6] == 0x12 && s[7] == 0x34 && s[8] == 0x56;
    });
  }));
  const auto keyboardEffect = [&] {
    return sim.find(sim::SimProduct::Keyboard)->withFirmware([&](sim::CommandFirmware& f) {
      return f.settings()[1];
    });
  };
  EXPECT_EQ(keyboardEffect(), 0xFE);  // streamed frames while the client drives it

  // The client leaves: the keyboard gets its profile's effect back.
  EXPECT_EQ(client.finish(), 0);
  EXPECT_TRUE(zr::testing::eventually([&] { return keyboardEffect() != 0xFE; }));
  stopServe();
  EXPECT_EQ(exit, 0) << err.str();
  EXPECT_NE(out.str().find("client in control: e2e client"), std::string::npos) << out.str();
}

// A plain client: arrivals and removals of devices reach it as "device list updated".
TEST_F(SdkClientEndToEnd, DeviceListFollowsRemovalAndArrival) {
  startServe();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port_);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  const auto send = [&](std::uint32_t id, std::vector<std::uint8_t> payload = {}) {
    const auto p = packet(0, id, payload);
    ASSERT_EQ(::send(fd, p.data(), p.size(), MSG_NOSIGNAL), static_cast<ssize_t>(p.size()));
  };
  // The next packet: its id and its payload's first u32 (0 when there is none).
  const auto next = [&]() -> std::pair<std::uint32_t, std::uint32_t> {
    std::vector<std::uint8_t> bytes;
    std::size_t want = kHeaderSize;
    while (bytes.size() < want) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) {
        return {~0U, 0};
      }
      std::uint8_t chunk[256];
      const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, want - bytes.size()), 0);
      if (n <= 0) {
        return {~0U, 0};
      }
      bytes.insert(bytes.end(), chunk, chunk + n);
      if (bytes.size() == kHeaderSize) {
        want += parseHeader(std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize))
                    ->size;
      }
    }
    const auto h =
        parseHeader(std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize));
    ByteReader r(std::span<const std::uint8_t>(bytes).subspan(kHeaderSize));
    return {h->packetId, r.u32().value_or(0)};
  };
  ByteWriter v;
  v.u32(5);
  send(kRequestProtocolVersion, v.bytes());
  EXPECT_EQ(next(), std::make_pair(std::uint32_t{kRequestProtocolVersion}, 5U));
  send(kRequestControllerCount);
  EXPECT_EQ(next(), std::make_pair(std::uint32_t{kRequestControllerCount}, 4U));

  sim().find(sim::SimProduct::Pad)->unplug();
  EXPECT_EQ(next().first, kDeviceListUpdated);
  send(kRequestControllerCount);
  EXPECT_EQ(next(), std::make_pair(std::uint32_t{kRequestControllerCount}, 3U));

  sim().find(sim::SimProduct::Pad)->plug();
  EXPECT_EQ(next().first, kDeviceListUpdated);  // once its start-up is done
  send(kRequestControllerCount);
  EXPECT_EQ(next(), std::make_pair(std::uint32_t{kRequestControllerCount}, 4U));
  ::close(fd);
}

// A scripted client that only sends colours: the devices switch to Direct and show them, and
// the client reads back what it set, in every mode.
TEST_F(SdkClientEndToEnd, ColoursAloneSwitchToDirectShowAndReadBackInEveryMode) {
  startServe();
  Client c(port_);
  const std::uint32_t keyboard = indexOf(c, "ZR Keyboard");
  const std::uint32_t mouse = indexOf(c, "ZR Mouse");
  const std::uint32_t headset = indexOf(c, "ZR Headset");
  const ControllerView before = view(c, keyboard);
  const std::int32_t direct = modeNamed(before, "Direct");
  ASSERT_GE(direct, 0);
  ASSERT_NE(before.activeMode, direct);  // the profile's built-in effect
  ASSERT_EQ(before.colours.size(), 112U);

  // No SetCustomMode first: most scripts only send colours.
  const Rgb red{255, 0, 0};
  c.send(packet(keyboard, kUpdateLeds, ledsPayload(std::vector<Rgb>(112, red))));
  std::vector<Rgb> mouseColours;
  for (std::uint8_t i = 0; i < 15; ++i) {
    mouseColours.push_back(Rgb{static_cast<std::uint8_t>(i * 10), 1, 2});
  }
  c.send(packet(mouse, kUpdateZoneLeds, zonePayload(0, mouseColours)));
  c.send(packet(headset, kUpdateSingleLed, singlePayload(4, Rgb{100, 50, 25})));

  const ControllerView k = view(c, keyboard);
  EXPECT_EQ(k.activeMode, direct);
  EXPECT_EQ(std::count(k.colours.begin(), k.colours.end(), red), 112);
  const ControllerView m = view(c, mouse);
  EXPECT_EQ(m.modeNames.at(static_cast<std::size_t>(m.activeMode)), "Direct");
  EXPECT_EQ(m.colours, mouseColours);
  const ControllerView h = view(c, headset);
  EXPECT_EQ(h.modeNames.at(static_cast<std::size_t>(h.activeMode)), "Direct");
  EXPECT_EQ(h.colours.at(4), (Rgb{100, 50, 25}));

  // On the devices: the keyboard streams red on every lit key, the mouse its zone.
  const auto scaled = [](std::uint8_t v) { return lighting::scale8(v, 255); };
  const auto keyboardEffect = [&] {
    return sim().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
      return f.settings()[1];
    });
  };
  const auto keyboardRed = [&] {
    return sim().find(sim::SimProduct::Keyboard)->withFirmware([&](sim::CommandFirmware& f) {
      int lit = 0;
      const auto& frame = f.ledFrame();
      for (std::size_t i = 0; i + 2 < frame.size(); i += 3) {
        lit += frame[i] == scaled(255) && frame[i + 1] == 0 && frame[i + 2] == 0;
      }
      return lit >= 100 && f.settings()[1] == 0xFE;
    });
  };
  EXPECT_TRUE(zr::testing::eventually(keyboardRed));
  EXPECT_TRUE(zr::testing::eventually([&] {
    return sim().find(sim::SimProduct::Mouse)->withFirmware([&](sim::CommandFirmware& f) {
      const auto& frame = f.ledFrame();
      for (std::size_t i = 0; i < 15; ++i) {
        if (frame[3 * i] != scaled(static_cast<std::uint8_t>(i * 10)) ||
            frame[3 * i + 1] != scaled(1) || frame[3 * i + 2] != scaled(2)) {
          return false;
        }
      }
      return true;
    });
  }));

  // A built-in mode: the device draws it, the colours stay the controller's.
  const std::int32_t fixed = modeNamed(before, "Static");
  ASSERT_GE(fixed, 0);
  Mode blue;
  blue.colourMode = ColourMode::ModeSpecific;
  blue.colours = {Rgb{0, 0, 255}};
  c.send(packet(keyboard, kUpdateMode, modeUpdate(fixed, blue)));
  const ControllerView inStatic = view(c, keyboard);
  EXPECT_EQ(inStatic.activeMode, fixed);
  EXPECT_EQ(inStatic.colours, k.colours);
  EXPECT_TRUE(zr::testing::eventually([&] { return keyboardEffect() != 0xFE; }));

  // Back to Direct: the kept colours come back on the device.
  c.send(packet(keyboard, kSetCustomMode, {}));
  EXPECT_EQ(view(c, keyboard).activeMode, direct);
  EXPECT_TRUE(zr::testing::eventually(keyboardRed));

  // Direct chosen as a mode is the same: the client that chose it drives the keyboard, and
  // when it leaves the profile's effect comes back.
  {
    Client other(port_);
    other.send(packet(keyboard, kUpdateMode, modeUpdate(direct, Mode{})));
    EXPECT_EQ(view(other, keyboard).activeMode, direct);
  }
  EXPECT_TRUE(zr::testing::eventually([&] { return keyboardEffect() != 0xFE; }));
}

}  // namespace
}  // namespace zr::sdk
