// The SDK server over the real device models and the simulated devices, driven by a scripted
// client: colours sent in any mode show on the device and read back, and a flood of mode
// requests costs each device's worker one task at a time, never delaying the user's own edits
// by more than one.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/lighting_run.h"
#include "common/eventually.h"
#include "common/scoped_env.h"
#include "common/zrctl_run.h"
#include "core/lighting/led_colour.h"
#include "core/sdk/model_backend.h"
#include "core/sdk/sdk_server.h"
#include "sdk/raw_client.h"
#include "sim/firmware.h"
#include "sim/sim_transport.h"

namespace zr::sdk {
namespace {

using testing::Bytes;
using testing::Client;
using testing::ControllerView;

Bytes u32(std::uint32_t v) {
  ByteWriter w;
  w.u32(v);
  return w.bytes();
}

Bytes ledsPayload(const std::vector<Rgb>& colours) {
  ByteWriter w;
  w.u32(0);
  w.u16(static_cast<std::uint16_t>(colours.size()));
  for (const Rgb& c : colours) {
    w.colour(c);
  }
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return w.bytes();
}

Bytes zonePayload(std::uint32_t zone, const std::vector<Rgb>& colours) {
  ByteWriter w;
  w.u32(0);
  w.u32(zone);
  w.u16(static_cast<std::uint16_t>(colours.size()));
  for (const Rgb& c : colours) {
    w.colour(c);
  }
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return w.bytes();
}

Bytes singlePayload(std::int32_t led, Rgb colour) {
  ByteWriter w;
  w.i32(led);
  w.colour(colour);
  return w.bytes();
}

std::int32_t modeNamed(const ControllerView& c, const std::string& name) {
  const auto it = std::find(c.modeNames.begin(), c.modeNames.end(), name);
  return it == c.modeNames.end() ? -1 : static_cast<std::int32_t>(it - c.modeNames.begin());
}

// "zrctl --simulate serve" in parts: the simulated products, their models and lighting, and the
// server over them, each reachable by the test.
class ModelServer : public zr::testing::ZrctlCommandTest {
 protected:
  void SetUp() override {
    int exit = 0;
    run_ = cli::LightingRun::start(call_, "serve", exit);
    ASSERT_TRUE(run_) << err_.str();
    ASSERT_EQ(run_->attachedModels(std::chrono::seconds(30)).size(), 4U);
    backend_ = std::make_unique<ModelBackend>(run_->manager(), run_->driver());
    server_ = std::make_unique<SdkServer>(*backend_);
    ServerOptions options;
    options.port = 0;
    options.lockFolder = temp.path().string();
    ASSERT_TRUE(server_->start(options)) << server_->lastError();
  }
  void TearDown() override {
    if (server_) {
      server_->stop();
    }
    if (backend_) {
      backend_->releaseAll();
      backend_->waitSettled(std::chrono::seconds(10));
    }
    server_.reset();
    backend_.reset();
    run_.reset();
  }

  devices::CTarvixUSBDevice& model(const std::string& kindName) {
    for (devices::CTarvixUSBDevice* m : run_->attachedModels()) {
      if (m->kindName() == kindName) {
        return *m;
      }
    }
    ADD_FAILURE() << "no " << kindName;
    return *run_->attachedModels().front();
  }
  sim::SimTransport& sim() { return *run_->session().simulator(); }
  // The controller as a client reads it back now.
  ControllerView view(Client& c, std::uint32_t index) {
    c.send(packet(index, kRequestControllerData, u32(0)));
    const auto reply = c.read(10000);
    if (!reply) {
      ADD_FAILURE() << "no controller data for " << index;
      return {};
    }
    return testing::readController(reply->second).value_or(ControllerView{});
  }
  std::uint32_t indexOf(Client& c, const std::string& name) {
    for (std::uint32_t i = 0; i < 4; ++i) {
      if (view(c, i).name == name) {
        return i;
      }
    }
    ADD_FAILURE() << "no controller " << name;
    return 0;
  }
  // A round trip: every request sent before it has been handled by the server.
  void roundTrip(Client& c) {
    c.send(packet(0, kRequestControllerCount, {}));
    ASSERT_TRUE(c.read(10000));
  }
  // Every client request so far carried out, and whatever was on the worker before.
  bool waitIdle(devices::CTarvixUSBDevice& m) {
    return backend_->waitSettled(std::chrono::seconds(20)) &&
           m.worker().waitIdle(std::chrono::seconds(20));
  }

  zr::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", temp.path().string()};
  cli::GlobalOptions global_{std::string("keyboard,mouse,pad,headset")};
  std::ostringstream out_;
  std::ostringstream err_;
  cli::Invocation call_{global_, {}, out_, err_};
  std::unique_ptr<cli::LightingRun> run_;
  std::unique_ptr<ModelBackend> backend_;
  std::unique_ptr<SdkServer> server_;
};

TEST_F(ModelServer, ColoursAloneSwitchToDirectShowAndReadBackInEveryMode) {
  Client c(server_->port());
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
  c.send(packet(keyboard, kUpdateMode, testing::modeUpdate(fixed, blue)));
  const ControllerView inStatic = view(c, keyboard);
  EXPECT_EQ(inStatic.activeMode, fixed);
  EXPECT_EQ(inStatic.colours, k.colours);
  ASSERT_TRUE(waitIdle(model("keyboard")));
  EXPECT_NE(sim().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
    return f.settings()[1];
  }),
            0xFE);

  // Back to Direct: the kept colours come back on the device.
  c.send(packet(keyboard, kSetCustomMode, {}));
  EXPECT_EQ(view(c, keyboard).activeMode, direct);
  EXPECT_TRUE(zr::testing::eventually(keyboardRed));

  // Direct chosen as a mode is the same: the client that chose it drives the keyboard, and
  // when it leaves the profile's effect comes back.
  {
    Client other(server_->port());
    other.send(packet(keyboard, kUpdateMode, testing::modeUpdate(direct, Mode{})));
    EXPECT_EQ(view(other, keyboard).activeMode, direct);
  }
  const auto keyboardEffect = [&] {
    return sim().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
      return f.settings()[1];
    });
  };
  EXPECT_TRUE(zr::testing::eventually([&] { return keyboardEffect() != 0xFE; }));
}

TEST_F(ModelServer, AFloodOfModeRequestsCostsOneTaskAndTheUsersEditWaitsForOneAtMost) {
  Client c(server_->port());
  const std::uint32_t pad = indexOf(c, "ZR Mouse Pad");
  const std::int32_t fixed = modeNamed(view(c, pad), "Static");
  ASSERT_GE(fixed, 0);
  devices::CTarvixUSBDevice& padModel = model("MousePad");
  ASSERT_TRUE(waitIdle(padModel));
  const ClientWorkStats start = backend_->stats();
  // This client speaks protocol 0, whose mode record has no brightness: the mode keeps it.
  const std::uint8_t brightness = padModel.lightInfo().brightness;
  ASSERT_NE(brightness, 0);

  // The pad's worker is busy (a long write of the user's, say) while the flood arrives.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  padModel.worker().post([opened] { opened.wait(); });
  constexpr int kFlood = 2000;
  const auto colourOf = [](int i) {
    return Rgb{static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 0x56};
  };
  Mode m;
  m.colourMode = ColourMode::ModeSpecific;
  std::promise<std::uint64_t> tasksBeforeEdit;
  for (int i = 0; i < kFlood; ++i) {
    m.colours = {colourOf(i)};
    c.send(packet(pad, kSaveMode, testing::modeUpdate(fixed, m)));
    if (i == kFlood / 2) {
      roundTrip(c);
      // The user's edit, posted by the window to the same worker in the middle of the flood.
      padModel.worker().post(
          [&] { tasksBeforeEdit.set_value(backend_->stats().tasks - start.tasks); });
    }
  }
  roundTrip(c);
  gate.set_value();
  ASSERT_TRUE(waitIdle(padModel));

  EXPECT_LE(tasksBeforeEdit.get_future().get(), 1U);
  const ClientWorkStats flood = backend_->stats();
  EXPECT_EQ(flood.requests - start.requests, static_cast<std::uint64_t>(kFlood));
  EXPECT_EQ(flood.tasks - start.tasks, 1U);
  EXPECT_EQ(flood.saves - start.saves, 1U);
  // The newest request won: in the profile and on the device.
  const Rgb last = colourOf(kFlood - 1);
  const profiles::LightInfoRecord saved = padModel.worker()
                                              .submit([&] {
                                                padModel.loadProfile();
                                                return padModel.lightInfo();
                                              })
                                              .get();
  EXPECT_EQ((Rgb{saved.red, saved.green, saved.blue}), last);
  EXPECT_EQ(saved.brightness, brightness);
  EXPECT_TRUE(sim().find(sim::SimProduct::Pad)->withFirmware([&](sim::CommandFirmware& f) {
    const auto& s = f.settings();
    return s[1] == 3 && s[6] == last.red && s[7] == last.green && s[8] == last.blue;
  }));

  // With the worker free, a flood still takes far fewer tasks than requests.
  for (int i = 0; i < kFlood; ++i) {
    m.colours = {colourOf(kFlood - i)};
    c.send(packet(pad, kUpdateMode, testing::modeUpdate(fixed, m)));
  }
  roundTrip(c);
  ASSERT_TRUE(waitIdle(padModel));
  const ClientWorkStats free = backend_->stats();
  EXPECT_LT(free.tasks - flood.tasks, static_cast<std::uint64_t>(kFlood / 2));
  EXPECT_EQ(free.saves, flood.saves);
  EXPECT_EQ(padModel.lightInfo().red, colourOf(1).red);
}

}  // namespace
}  // namespace zr::sdk
