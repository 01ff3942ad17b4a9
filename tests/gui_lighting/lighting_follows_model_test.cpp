// The lighting page follows its model whoever changes the lighting: a game event, an SDK
// client's mode update. Both go through the core's lighting edit, which announces the change.

// Before any Qt header: the device manager has a member named like Qt's "slots" keyword.
#include "core/sdk/model_backend.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include "app/game_events.h"
#include "gui_support/demo_session.h"
#include "pages/lighting_section.h"

namespace zr::testing {
namespace {

class LightingFollowsModelTest : public DemoSessionTest {
 protected:
  // Returns nullptr when the page is missing or the model is not both attached and registered with
  // the session's lighting within 5 s. The section itself is not checked for null. After that, it
  // only expects, without failing, that the page shows the model's record within 2 s, so the tests
  // start from a page that already matches the device.
  pages::LightingSection* openLighting(DeviceKind kind) {
    app::DevicePage* page = openPage(kind);
    devices::CTarvixUSBDevice* model = modelOf(kind);
    if (page == nullptr ||
        !QTest::qWaitFor(
            [&] { return model->attached() && session().runtime().lighting().registered(*model); },
            5000)) {
      return nullptr;
    }
    auto* section = page->findChild<pages::LightingSection*>("brimo_light");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return section->shownRecord() == model->lightInfo(); }, 2000));
    return section;
  }
  // The tests compare this combo index directly with a lighting mode number, so the list's index
  // is taken to be the mode value.
  static int shownMode(pages::LightingSection* section) {
    return section->findChild<QComboBox*>("light_combo_modeSelect")->currentIndex();
  }
};

TEST_F(LightingFollowsModelTest, AGameEventShowsItsModeOnTheLightingPage) {
  start(sim::kDefaultSimSpec);
  pages::LightingSection* section = openLighting(DeviceKind::Keyboard);
  ASSERT_NE(section, nullptr);
  devices::CTarvixUSBDevice* keyboard = modelOf(DeviceKind::Keyboard);
  const int before = shownMode(section);
  // Picks a mode that differs from the one shown, so a change on the page can only come from the
  // event: if the page shows 23 the event uses 6, otherwise 23.
  const int flash = before == 23 ? 6 : 23;
  session().gameEvents().setRestoreDelay(60'000);  // the test ends long before the restore

  // The event goes to the session's game events, not to the page, so the page can only learn of it
  // through the model.
  session().gameEvents().handle(QStringLiteral("Game_Start"), 1, flash);

  // Waits on the device model first and the page second, so a failure points to either the model
  // or the page.
  EXPECT_TRUE(QTest::qWaitFor([&] { return keyboard->lightInfo().mode == flash; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownMode(section) == flash; }, 5000))
      << "the page still shows mode " << shownMode(section);
  EXPECT_EQ(section->shownRecord().mode, flash);
}

TEST_F(LightingFollowsModelTest, AnSdkClientsSavedModeShowsOnTheLightingPage) {
  start(sim::kDefaultSimSpec);
  pages::LightingSection* section = openLighting(DeviceKind::MousePad);
  ASSERT_NE(section, nullptr);
  devices::CTarvixUSBDevice* pad = modelOf(DeviceKind::MousePad);

  // The backend works on the session's own device manager and lighting, the same objects the open
  // page is fed from.
  sdk::ModelBackend backend(session().runtime().manager(), session().runtime().lighting());
  backend.listGeneration();
  const std::vector<sdk::Controller> list = backend.controllers();
  // The list size serves as a "not found" value; the loop keeps the last Mousemat entry, and the
  // assertion below fails if there is none.
  std::size_t index = list.size();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].type == sdk::ControllerType::Mousemat) {
      index = i;
    }
  }
  ASSERT_LT(index, list.size());
  // Breathing (mode 2) with brightness 1, speed 3 and a colour of the client's.
  const std::vector<sdk::Mode>& modes = list[index].modes;
  // The mode is looked up by its value 2, but updateMode is given its position in the controller's
  // mode list, computed from the iterator below.
  const auto breathing =
      std::find_if(modes.begin(), modes.end(), [](const sdk::Mode& m) { return m.value == 2; });
  ASSERT_NE(breathing, modes.end());
  sdk::Mode wanted = *breathing;
  wanted.brightness = 1;
  wanted.speed = 3;
  wanted.colourMode = sdk::ColourMode::ModeSpecific;
  wanted.colours = {sdk::Rgb{0x12, 0x34, 0x56}};
  backend.updateMode(1, index, static_cast<std::int32_t>(breathing - modes.begin()), wanted, true);

  ASSERT_TRUE(QTest::qWaitFor([&] { return pad->lightInfo().mode == 2; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return section->shownRecord() == pad->lightInfo(); }, 5000));
  EXPECT_EQ(shownMode(section), 2);
  // Brightness 1 and speed 3 are expected on the sliders unchanged, as the client sent them.
  EXPECT_EQ(section->findChild<QSlider*>("deng_light_slider")->value(), 1);
  EXPECT_EQ(section->findChild<QSlider*>("deng_speed_slider")->value(), 3);
  // The colour's red 0x12 and blue 0x56 show in decimal as 18 and 86; green is not checked.
  EXPECT_EQ(section->findChild<QLineEdit*>("deng_edit_R")->text(), QStringLiteral("18"));
  EXPECT_EQ(section->findChild<QLineEdit*>("deng_edit_B")->text(), QStringLiteral("86"));
}

}  // namespace
}  // namespace zr::testing
