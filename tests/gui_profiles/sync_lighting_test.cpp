// "Apply to all" across the four simulated devices, and the selector's synchronisation marks.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <array>

#include "app/device_sections.h"
#include "app/main_window.h"
#include "core/devices/light_effect_codes.h"
#include "core/profiles/records.h"
#include "gui_profiles/message_log.h"
#include "gui_support/demo_session.h"
#include "pages/sync_lighting_action.h"

namespace zr::pages {
namespace {

using testing::MessageLog;

class SyncLightingTest : public testing::DemoSessionTest {
 protected:
  void startAll() {
    start(sim::kDefaultSimSpec);
    for (DeviceKind kind : kAllDeviceKinds) {
      ASSERT_NE(openPage(kind), nullptr) << folderName(kind);
    }
  }

  // Gives a model a lighting record as the lighting page would (without writing it).
  static void setLighting(devices::CTarvixUSBDevice* model, profiles::LightInfoRecord record) {
    const auto w = record.toWords();
    model->setLightingRecord(w[0], w[1], w[2], w[3]);
  }

  std::vector<uint8_t> settingsOf(sim::SimProduct product) {
    return simulator().find(product)->withFirmware(
        [](sim::CommandFirmware& f) { return f.settings(); });
  }

  // Apply to all as the user does it: "deng_same_mode" on the source's lighting tab.
  bool runAction(devices::CTarvixUSBDevice* source) {
    QSignalSpy finished(&window().syncAction(), &SyncLightingAction::finished);
    auto* button =
        window().pageFor(source)->findChild<QPushButton*>(QStringLiteral("deng_same_mode"));
    if (button == nullptr || !button->isEnabled()) {
      ADD_FAILURE() << "no enabled apply-to-all button";
      return false;
    }
    button->click();
    return finished.wait(5000);
  }
};

TEST_F(SyncLightingTest, ApplyToAllWritesEveryDeviceAndMarksThem) {
  startAll();
  MessageLog messages;
  devices::CTarvixUSBDevice* mouse = modelOf(DeviceKind::Mouse);
  profiles::LightInfoRecord breathing;
  breathing.mode = 2;  // the mouse's breathing
  breathing.brightness = 3;
  breathing.speed = 1;
  breathing.red = 200;
  breathing.green = 10;
  breathing.blue = 20;
  setLighting(mouse, breathing);
  ASSERT_TRUE(runAction(mouse));
  EXPECT_TRUE(messages.take().isEmpty());

  // Each device holds its own breathing mode's effect code, the source's brightness and speed
  // (the wire keeps 4 - speed) and, where it has one, the source's colour.
  struct Case {
    DeviceKind kind;
    sim::SimProduct product;
    uint8_t mode;
    bool colour;
  };
  const std::array<Case, 4> cases = {{
      {DeviceKind::Keyboard, sim::SimProduct::Keyboard, 6, false},
      {DeviceKind::Mouse, sim::SimProduct::Mouse, 2, true},
      {DeviceKind::MousePad, sim::SimProduct::Pad, 2, true},
      {DeviceKind::Headset, sim::SimProduct::Headset, 2, true},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(folderName(c.kind)));
    const std::vector<uint8_t> settings = settingsOf(c.product);

    ASSERT_GE(settings.size(), 9u);
    const std::vector<uint8_t> codes = devices::loadEffectCodes(c.kind);
    EXPECT_EQ(settings[1], devices::effectCodeFor(c.mode, codes));
    EXPECT_EQ(settings[2], 3);
    EXPECT_EQ(settings[3], 4 - 1);
    if (c.colour) {
      EXPECT_EQ(settings[6], 200);
      EXPECT_EQ(settings[7], 10);
      EXPECT_EQ(settings[8], 20);
    }
    devices::CTarvixUSBDevice* model = modelOf(c.kind);
    EXPECT_EQ(model->lightInfo().mode, c.mode);
    EXPECT_TRUE(model->synchronised());
  }
  // The marks follow the flags once the pages were refreshed.
  auto marks = [&] {
    int n = 0;
    for (DeviceKind kind : kAllDeviceKinds) {
      n += window().entryFor(modelOf(kind))->syncMarked() ? 1 : 0;
    }
    return n;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == 4; }, 3000));

  // Clearing one mark takes that device out; the other three stay in step.
  window()
      .entryFor(modelOf(DeviceKind::Headset))
      ->findChild<QToolButton*>(QStringLiteral("synchro_device_select"))
      ->click();
  EXPECT_FALSE(modelOf(DeviceKind::Headset)->synchronised());
  EXPECT_TRUE(mouse->synchronised());
  EXPECT_EQ(marks(), 3);

  // Setting it again joins the running effect.
  window()
      .entryFor(modelOf(DeviceKind::Headset))
      ->findChild<QToolButton*>(QStringLiteral("synchro_device_select"))
      ->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().syncAction().busy(); }, 3000));
  EXPECT_TRUE(modelOf(DeviceKind::Headset)->synchronised());
  ASSERT_TRUE(QTest::qWaitFor([&] { return marks() == 4; }, 3000));

  // Down to one: a lone device is in step with nothing, so its mark and flag go too.
  for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::MousePad, DeviceKind::Headset}) {
    window()
        .entryFor(modelOf(kind))
        ->findChild<QToolButton*>(QStringLiteral("synchro_device_select"))
        ->click();
  }
  EXPECT_FALSE(mouse->synchronised());
  EXPECT_EQ(marks(), 0);
}

TEST_F(SyncLightingTest, AModeWithoutCommonEffectChangesNothingAndSaysSo) {
  startAll();
  MessageLog messages;
  devices::CTarvixUSBDevice* keyboard = modelOf(DeviceKind::Keyboard);
  profiles::LightInfoRecord wave;
  wave.mode = 7;  // no common equivalent
  setLighting(keyboard, wave);
  const std::vector<uint8_t> mouseBefore = settingsOf(sim::SimProduct::Mouse);

  QSignalSpy finished(&window().syncAction(), &SyncLightingAction::finished);
  ASSERT_TRUE(window().syncAction().apply(keyboard));
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_FALSE(finished.at(0).at(0).toBool());
  EXPECT_EQ(messages.take(), QStringList{qtTrId("sync_no_common_effect_text")});
  EXPECT_EQ(settingsOf(sim::SimProduct::Mouse), mouseBefore);
  for (DeviceKind kind : kAllDeviceKinds) {
    EXPECT_FALSE(modelOf(kind)->synchronised());
  }
}

}  // namespace
}  // namespace zr::pages
