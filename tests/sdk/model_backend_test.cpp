// The SDK server over the real device models and the simulated devices, driven by a scripted
// client: a flood of mode requests costs each device's worker one task at a time, never
// delaying the user's own edits by more than one.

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

using testing::Client;
using testing::indexOf;
using testing::modeNamed;
using testing::roundTrip;
using testing::view;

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
