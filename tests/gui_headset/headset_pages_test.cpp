// The headset's audio pages end to end: widgets -> headset audio operations on the model's
// worker -> the simulated sound card -> the profile file in the scratch data home.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "core/audio/audio_properties.h"
#include "core/devices/headset_device.h"
#include "core/profiles/profile_data.h"
#include "gui_support/demo_session.h"

namespace zr::testing {
namespace {

class HeadsetPagesTest : public DemoSessionTest {
 protected:
  sim::SimAudio& card() { return simulator().audio(); }
  devices::CTarvixRI6533Device* headset() {
    return dynamic_cast<devices::CTarvixRI6533Device*>(modelOf(DeviceKind::Headset));
  }
  profiles::CRi6533Profiledata stored() {
    profiles::CRi6533Profiledata data;
    data.SetProfilePath(home_.kindFolder("HD") / (headset()->profileName() + ".Json"));
    EXPECT_TRUE(data.LoadProfile(data.GetProfilePath()));
    return data;
  }
  std::string band(int b) {
    return card()
        .processing()
        .storedValue(card().playbackDevice(), audio::property::equaliserBand(b))
        .value_or("-");
  }
};

TEST_F(HeadsetPagesTest, MicrophoneLevel69ReachesTheCardAndComesBack) {
  start("headset");
  ASSERT_NE(openSection(DeviceKind::Headset, QStringLiteral("microphone")), nullptr);
  auto* slider = child<QSlider>(QStringLiteral("6533_MicIn_slider"));
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slider->isEnabled(); }, 5000));
  slider->setValue(69);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return card().withMixer([](sim::FakeMixerState& m) { return m.microphone.raw; }) == 11;
      },
      5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored().GetAudioSettings().micInValue == 69; }, 5000));
  // Another program sets the card to step 11 of 16 (68.75%): a refresh reads 69, rounded.
  slider->setValue(10);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return card().withMixer([](sim::FakeMixerState& m) { return m.microphone.raw; }) == 2;
      },
      5000));
  card().withMixer([](sim::FakeMixerState& m) { m.microphone.raw = 11; });
  window().pageFor(headset())->refresh();
  EXPECT_TRUE(QTest::qWaitFor([&] { return slider->value() == 69; }, 5000)) << slider->value();
}

TEST_F(HeadsetPagesTest, CustomEqualisersSaveAndDeleteKeepNamesAndBandsPaired) {
  start("headset");
  ASSERT_NE(openSection(DeviceKind::Headset, QStringLiteral("equaliser")), nullptr);
  auto* preset4 = child<QRadioButton>(QStringLiteral("6533_eq_option_4"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return preset4->isEnabled(); }, 5000));
  preset4->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return band(0) == "2" && band(9) == "8"; }, 5000));
  // Choosing the custom equaliser before any is saved keeps it chosen, so one can be saved.
  auto* customOption = child<QRadioButton>(QStringLiteral("6533_eq_option_13"));
  ASSERT_NE(customOption, nullptr);
  customOption->click();
  QTest::qWait(200);
  EXPECT_TRUE(customOption->isChecked());
  EXPECT_FALSE(preset4->isChecked());
  auto* edit = child<QLineEdit>(QStringLiteral("custom_eq_name_edit"));
  auto* save = child<QPushButton>(QStringLiteral("hs_EQ_btn_save"));
  auto* combo = child<QComboBox>(QStringLiteral("custom_eq_name_combo"));
  const auto saveCurve = [&](const QString& name, int level) {
    for (int b = 0; b < audio::kBandCount; ++b) {
      child<QSlider>(QStringLiteral("6533_eq_hz_slider_%1").arg(b))->setValue(level);
    }
    // Moving a band makes the equaliser custom at once.
    auto* custom = child<QRadioButton>(QStringLiteral("6533_eq_option_13"));
    auto* layout = child<QWidget>(QStringLiteral("custom_eq_option_layout"));
    ASSERT_TRUE(custom != nullptr && layout != nullptr);
    EXPECT_TRUE(custom->isChecked());
    EXPECT_TRUE(layout->isEnabled());
    edit->setText(name);
    const int before = combo->count();
    save->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->count() == before + 1; }, 5000));
  };
  saveCurve(QStringLiteral("One"), 1);
  saveCurve(QStringLiteral("Two"), 2);
  saveCurve(QStringLiteral("Three"), 3);
  EXPECT_EQ(band(0), "3");
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return band(5) == "1"; }, 5000));
  child<QPushButton>(QStringLiteral("hs_EQ_btn_delete"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo->count() == 2; }, 5000));
  // "Two" is shown first and is what the headset plays; on disk each name keeps its curve.
  EXPECT_EQ(combo->currentText(), QStringLiteral("Two"));
  EXPECT_EQ(band(5), "2");
  EXPECT_EQ(child<QSlider>(QStringLiteral("6533_eq_hz_slider_5"))->value(), 2);
  const profiles::CRi6533Profiledata disk = stored();
  profiles::CRi6533Profiledata copy = disk;
  EXPECT_EQ(copy.GetCustomEqNames(), (std::vector<std::string>{"Two", "Three"}));
  EXPECT_EQ(copy.GetCustomEq(0), std::vector<int>(10, 2));
  EXPECT_EQ(copy.GetCustomEq(1), std::vector<int>(10, 3));
}

// A band moved at once after a preset was chosen, as soon as the page lets the user (right
// after the headset arrived, while a refresh of the page is on its way), stays: on the page,
// on the card and as the custom equaliser. (The headset's start-up loads its profile anew; the
// page lets nothing be changed before that load, which would drop the band.)
TEST_F(HeadsetPagesTest, ABandMovedRightAfterAPresetStays) {
  start("headset");
  ASSERT_NE(openSection(DeviceKind::Headset, QStringLiteral("equaliser")), nullptr);
  auto* preset4 = child<QRadioButton>(QStringLiteral("6533_eq_option_4"));
  auto* custom = child<QRadioButton>(QStringLiteral("6533_eq_option_13"));
  auto* band3 = child<QSlider>(QStringLiteral("6533_eq_hz_slider_3"));
  ASSERT_TRUE(preset4 != nullptr && custom != nullptr && band3 != nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return preset4->isEnabled() && band3->isEnabled(); }, 5000));
  window().pageFor(headset())->refresh();
  preset4->click();
  band3->setValue(9);  // preset 4 has -3 there
  ASSERT_TRUE(QTest::qWaitFor([&] { return band(3) == "9"; }, 5000));
  QTest::qWait(1000);  // the start-up's and every other answer on its way have come back
  EXPECT_EQ(band(3), "9");
  EXPECT_EQ(band(0), "2");  // the rest of preset 4
  EXPECT_EQ(band3->value(), 9);
  EXPECT_TRUE(custom->isChecked());
  EXPECT_FALSE(preset4->isChecked());
}

TEST_F(HeadsetPagesTest, MicrophoneProcessingSwitchesAreStoredAndSayTheyAreNotAppliedHere) {
  start("headset");
  ASSERT_NE(openSection(DeviceKind::Headset, QStringLiteral("microphone")), nullptr);
  auto* noise = child<QCheckBox>(QStringLiteral("hs_noise_suppression_option"));
  auto* echo = child<QCheckBox>(QStringLiteral("hs_echo_cancellation_option"));
  auto* note = child<QLabel>(QStringLiteral("hs_mic_processing_note"));
  ASSERT_TRUE(noise != nullptr && echo != nullptr && note != nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return noise->isEnabled() && echo->isEnabled(); }, 5000));
  EXPECT_FALSE(noise->isChecked());
  noise->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored().GetMicProcessing().noiseSuppression; }, 5000));
  EXPECT_FALSE(stored().Section()["SystemSetStages"].isMember("EchoCancellation"));
  echo->click();
  noise->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return stored().GetMicProcessing() == profiles::HeadsetMicProcessing{false, true};
      },
      5000));
  EXPECT_TRUE(echo->isChecked());
  EXPECT_FALSE(noise->isChecked());
  // The simulated headset has no devices on this system's sound server: stored only.
  EXPECT_EQ(note->text(), qtTrId("hs_mic_processing_stored_no_pipewire"));
  EXPECT_FALSE(note->isHidden());
}

TEST_F(HeadsetPagesTest, AHeadsetWithoutASoundCardShowsAHintAndDisabledControls) {
  start("headset", [](sim::SimTransport& sim) { sim.audio().setCardPresent(false); });
  // Both sections, each shown once.
  ASSERT_NE(openSection(DeviceKind::Headset, QStringLiteral("microphone")), nullptr);
  ASSERT_TRUE(window().pageFor(headset())->selectSection(QStringLiteral("equaliser")));
  QTest::qWait(300);
  auto* slider = child<QSlider>(QStringLiteral("6533_MicIn_slider"));
  auto* preset = child<QRadioButton>(QStringLiteral("6533_eq_option_1"));
  auto* hint = child<QLabel>(QStringLiteral("hs_audio_hint"));
  ASSERT_TRUE(slider != nullptr && preset != nullptr && hint != nullptr);
  EXPECT_FALSE(slider->isEnabled());
  EXPECT_FALSE(preset->isEnabled());
  EXPECT_FALSE(hint->text().isEmpty());
  // No message window came up.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(top->isVisible() && top->isModal()) << top->objectName().toStdString();
  }
}

}  // namespace
}  // namespace zr::testing
