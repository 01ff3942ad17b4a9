// "Apply to all" through the lighting driver, and the device manager's events driving the
// registrations with the scheduler's own thread.

#include <algorithm>
#include <atomic>
#include <future>

#include "core/devices/device_manager.h"
#include "core/devices/model_factories.h"
#include "devices_core/device_fixture.h"
#include "devices_lighting/lighting_fixture.h"

namespace zr::devices::testing {
namespace {

using namespace std::chrono_literals;
using lighting::SyncEffect;
using sim::SimProduct;

TEST_F(LightingWiring, ApplyToAllGivesEachKindItsModeAndRunsTheCommonEffect) {
  CTarvixUSBDevice& headset = open(SimProduct::Headset);
  CTarvixUSBDevice& mouse = open(SimProduct::Mouse);
  CTarvixUSBDevice& keyboard = open(SimProduct::Keyboard);
  std::vector<CTarvixUSBDevice*> all{&headset, &mouse, &keyboard};
  for (CTarvixUSBDevice* m : all) {
    ASSERT_TRUE(driver_->attach(*m));
  }
  headset.setObserver(driver_.get());
  setLight(keyboard, 6, 4);  // the keyboard's breathing

  const LightingDriver::SyncOutcome outcome = driver_->applyToAll(keyboard, all);
  ASSERT_EQ(outcome.effect, SyncEffect::Breathing);
  ASSERT_EQ(outcome.writes.size(), 3U);
  // Keyboards, mice, then headsets; each with its own mode for breathing.
  EXPECT_EQ(outcome.writes[0].model, &keyboard);
  EXPECT_EQ(outcome.writes[1].model, &mouse);
  EXPECT_EQ(outcome.writes[2].model, &headset);
  const std::array<uint8_t, 3> modes{6, 2, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(outcome.writes[i].record[0], modes[i]);
    EXPECT_EQ(outcome.writes[i].written, 1);
    EXPECT_EQ(outcome.writes[i].saved, 1);
    EXPECT_EQ(outcome.writes[i].model->lightInfo().mode, modes[i]);
    EXPECT_EQ(outcome.writes[i].record[5], 200);  // the source's colour
    EXPECT_TRUE(outcome.writes[i].model->synchronised());
    EXPECT_TRUE(scheduler_.synchronised(driver_->idOf(*outcome.writes[i].model)));
  }

  run(500ms);
  const lighting::LedColour common = scheduler_.syncColour();
  for (CTarvixUSBDevice* m : {&mouse, &headset}) {
    for (int i = 0; i < m->ledCount(); ++i) {
      EXPECT_EQ(m->ledColour(i), lighting::packLedColour(common)) << m->kindName() << " " << i;
    }
  }
  const int headsetReports = headsetReportsOf(device(0));
  run(500ms);
  EXPECT_GT(headsetReportsOf(device(0)), headsetReports);  // the breathing goes on

  // A read-back takes the headset out; the others stay in.
  ASSERT_EQ(headset.onSyncRequest(), 1);
  EXPECT_TRUE(eventually([&] { return !scheduler_.synchronised(driver_->idOf(headset)); }));
  EXPECT_FALSE(headset.synchronised());
  EXPECT_TRUE(scheduler_.synchronised(driver_->idOf(mouse)));

  // A keyboard mode without a common effect changes nothing.
  setLight(keyboard, 7);
  const auto none = driver_->applyToAll(keyboard, all);
  EXPECT_FALSE(none.effect);
  EXPECT_TRUE(none.writes.empty());
  EXPECT_EQ(mouse.lightInfo().mode, 2);

  driver_->clearAllSynchronised(all);
  EXPECT_FALSE(scheduler_.synchronised(driver_->idOf(mouse)));
  EXPECT_FALSE(mouse.synchronised());
  headset.setObserver(nullptr);
}

// Each device's record is changed on that device's own worker, whoever runs apply-to-all, so
// its own duties (its start-up loads the profile) never fall in the middle of the change.
TEST_F(LightingWiring, ApplyToAllChangesEachDeviceOnItsOwnWorker) {
  CTarvixUSBDevice& mouse = open(SimProduct::Mouse);
  CTarvixUSBDevice& keyboard = open(SimProduct::Keyboard);
  std::vector<CTarvixUSBDevice*> all{&mouse, &keyboard};
  for (CTarvixUSBDevice* m : all) {
    ASSERT_TRUE(driver_->attach(*m));
  }
  struct WhereChanged : DeviceObserver {
    std::atomic<int> onOwnWorker{0};
    std::atomic<int> elsewhere{0};
    void onModelRefreshed(CTarvixUSBDevice& model, RefreshKind kind) override {
      if (kind == RefreshKind::Lighting) {
        ++(model.worker().onWorkerThread() ? onOwnWorker : elsewhere);
      }
    }
  } where;
  setLight(keyboard, 6, 4);  // the keyboard's breathing
  mouse.setObserver(&where);
  keyboard.setObserver(&where);

  // From the keyboard's worker, as the window runs it.
  std::promise<LightingDriver::SyncOutcome> done;
  ASSERT_TRUE(keyboard.run(
      [&](CTarvixUSBDevice& source) { done.set_value(driver_->applyToAll(source, all)); }));
  const LightingDriver::SyncOutcome outcome = done.get_future().get();
  mouse.setObserver(nullptr);
  keyboard.setObserver(nullptr);

  ASSERT_EQ(outcome.writes.size(), 2U);
  EXPECT_EQ(outcome.writes[1].written, 1);
  EXPECT_EQ(mouse.lightInfo().mode, 2);
  EXPECT_EQ(where.onOwnWorker.load(), 2);
  EXPECT_EQ(where.elsewhere.load(), 0);
}

TEST(LightingEvents, TheDeviceManagersEventsRegisterAndRemoveTheModels) {
  DataHome home;
  sim::SimTransport transport;
  sim::SimDevice& headset = transport.addDevice(SimProduct::Headset);
  transport.addDevice(SimProduct::Mouse);
  lighting::SteadyClock clock;
  lighting::LightingScheduler scheduler(clock);
  RecordingObserver observer;
  LightingDriver driver(scheduler, clock, &observer);
  scheduler.start();
  {
    DeviceManagerOptions options;
    options.scanInterval = 10ms;
    options.duties = shortTimings();
    options.linkTimeouts = protocol::LinkTimeouts{200, 200, 200, 200};
    DeviceManager manager(transport, simTable(), &driver, options);
    registerBuiltInModels(manager);
    manager.start();
    ASSERT_TRUE(manager.waitFirstScan(kWait));
    CTarvixUSBDevice* hs = manager.modelForKind(DeviceKind::Headset);
    CTarvixUSBDevice* mouse = manager.modelForKind(DeviceKind::Mouse);
    ASSERT_NE(hs, nullptr);
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(driver.waitRegistered(*hs, kWait));
    ASSERT_TRUE(driver.waitRegistered(*mouse, kWait));
    // The events go on to the next observer.
    EXPECT_FALSE(observer.eventsOf("arrived").empty());
    EXPECT_FALSE(observer.eventsOf("refresh").empty());
    // Frames reach the headset (the keep-alive alone gives two a second).
    EXPECT_TRUE(eventually([&] { return headsetFramesOf(headset) >= 2; }));

    // Both in synchronised lighting; losing the headset leaves one device shown, so the mouse
    // leaves it too.
    EXPECT_TRUE(eventually([&] { return hs->entryShown() && mouse->entryShown(); }));
    std::vector<CTarvixUSBDevice*> both{hs, mouse};
    profiles::LightInfoRecord light = mouse->lightInfo();
    light.mode = 2;  // the mouse's breathing
    const auto words = light.toWords();
    mouse->setLightingRecord(words[0], words[1], words[2], words[3]);
    ASSERT_TRUE(driver.applyToAll(*mouse, both).effect);
    ASSERT_TRUE(mouse->synchronised());
    ASSERT_TRUE(scheduler.synchronised(driver.idOf(*mouse)));
    headset.unplug();
    EXPECT_TRUE(eventually([&] { return !driver.registered(*hs); }));
    EXPECT_TRUE(driver.registered(*mouse));
    EXPECT_TRUE(eventually([&] { return !mouse->synchronised(); }));
    EXPECT_FALSE(scheduler.synchronised(driver.idOf(*mouse)));
    headset.plug();
    EXPECT_TRUE(driver.waitRegistered(*hs, kWait));
    manager.stop();
    driver.detachAll();  // while the models exist
  }
  scheduler.stop();
}

}  // namespace
}  // namespace zr::devices::testing
