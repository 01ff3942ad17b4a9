// The keyboard's system section driven by its controls: the bytes the simulated keyboard keeps,
// the profile file, the repeat kept on the host and tried in its field, and a change the
// keyboard refuses.

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <filesystem>

#include "core/devices/keyboard_device.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_data.h"
#include "gui_support/demo_session.h"
#include "pages/keyboard_desktop_settings.h"
#include "pages/keyboard_system_section.h"
#include "pages/repeat_try_field.h"
#include "shell/message_window.h"
#include "sim/firmware.h"

namespace zr::testing {
namespace {

class KeyboardSystemPageTest : public DemoSessionTest {
 protected:
  void TearDown() override {
    shell::setMessageInterceptor({});
    DemoSessionTest::TearDown();
  }

  // Opens the keyboard page on its system section once the model's settings are shown.
  pages::KeyboardSystemSection* openSection() {
    start("keyboard");
    app::DevicePage* page = openPage(DeviceKind::Keyboard);
    if (page == nullptr) {
      return nullptr;
    }
    if (!page->selectSection(QStringLiteral("keyboard_system_section"))) {
      return nullptr;
    }
    auto* section =
        page->findChild<pages::KeyboardSystemSection*>(QStringLiteral("keyboard_system_section"));
    if (section == nullptr) {
      return nullptr;
    }
    // The keyboard's start-up (profile load, settings read back) refreshes the page on its
    // own; the page is ready once it shows what the saved profile holds.
    const bool ready = QTest::qWaitFor(
        [&] {
          return std::filesystem::exists(keyboard()->profilePath()) &&
                 section->shownSettings() == keyboard()->systemSettings() &&
                 section->shownSettings() == stored();
        },
        5000);
    return ready ? section : nullptr;
  }

  // Clicks the control and waits for the model's answer to be on the page.
  template <typename Widget>
  void clickAndWait(pages::KeyboardSystemSection* section, const char* name) {
    auto* widget = section->findChild<Widget*>(QString::fromLatin1(name));
    ASSERT_NE(widget, nullptr) << name;
    QSignalSpy shown(section, &pages::KeyboardSystemSection::settingsShown);
    widget->click();
    ASSERT_TRUE(shown.wait(5000)) << name;
    // Every change answered: the page shows the model's state after the last one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->pendingChanges() == 0; }, 5000)) << name;
    EXPECT_EQ(section->shownSettings(), keyboard()->systemSettings()) << name;
  }

  std::vector<uint8_t> systemBytes() {
    return simulator().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
      return std::vector<uint8_t>(f.settings().begin() + 19, f.settings().begin() + 23);
    });
  }
  devices::CTarvixKeyboardDevice* keyboard() {
    return dynamic_cast<devices::CTarvixKeyboardDevice*>(modelOf(DeviceKind::Keyboard));
  }
  Json::Value storedStages() {
    return profiles::CJsonFile().Read(keyboard()->profilePath())["Device"][0]["SystemStages"];
  }
  // The system settings the saved profile holds.
  profiles::KeyboardSystemSettings stored() {
    profiles::CKeyboardProfiledata data;
    data.LoadProfileDocument(profiles::CJsonFile().Read(keyboard()->profilePath()));
    return profiles::KeyboardSystemSettings::fromWords(data.GetSystemStages());
  }
};

TEST_F(KeyboardSystemPageTest, KeyboardOptionsReachTheKeyboardAndTheProfile) {
  auto* section = openSection();
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(systemBytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
  clickAndWait<QCheckBox>(section, "winlockflag_option");
  EXPECT_EQ(systemBytes(), (std::vector<uint8_t>{0, 0, 1, 0}));
  clickAndWait<QCheckBox>(section, "6flag_option");
  clickAndWait<QCheckBox>(section, "wflag_option");
  clickAndWait<QRadioButton>(section, "polling_rate_option_3");
  // Byte 19 W flag, 20 six-key mode, 21 Windows-key lock, 22 report rate (3: 125 Hz).
  EXPECT_EQ(systemBytes(), (std::vector<uint8_t>{1, 1, 1, 3}));
  const Json::Value stages = storedStages();
  EXPECT_EQ(stages["WinFlag"].asInt(), 1);
  EXPECT_EQ(stages["Key6Flag"].asInt(), 1);
  EXPECT_EQ(stages["WFlag"].asInt(), 1);
  EXPECT_EQ(stages["PollingRate"].asInt(), 3);
  EXPECT_EQ(section->findChild<QRadioButton*>("polling_rate_option_3")->text(), "125");

  clickAndWait<QCheckBox>(section, "winlockflag_option");
  EXPECT_EQ(systemBytes(), (std::vector<uint8_t>{1, 1, 0, 3}));
  EXPECT_FALSE(section->findChild<QCheckBox*>("winlockflag_option")->isChecked());
}

TEST_F(KeyboardSystemPageTest, RepeatIsKeptInTheProfileTriedInTheFieldAndReset) {
  auto* section = openSection();
  ASSERT_NE(section, nullptr);
  const std::vector<uint8_t> bytesBefore = systemBytes();
  auto* label = section->findChild<QLabel*>("repeat_delay_time_label1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Repeat delay: 500 ms");  // the default profile: step 1

  clickAndWait<QRadioButton>(section, "repeat_delay_check_2");
  EXPECT_EQ(label->text(), "Repeat delay: 750 ms");
  auto* slider = section->findChild<QSlider*>("repeat_rate_slider");
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_End);
  ASSERT_TRUE(QTest::qWaitFor([&] { return section->pendingChanges() == 0; }, 5000));
  EXPECT_EQ(slider->value(), 31);
  EXPECT_EQ(storedStages()["RepeatDelay"].asInt(), 2);
  EXPECT_EQ(systemBytes(), bytesBefore);  // the keyboard does not take the repeat

  // The field repeats a held key itself at the chosen values and drops the desktop's repeats.
  auto* field = section->findChild<pages::RepeatTryField*>("repeat_input_richedit");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->repeatIntervalMs(), 33);  // rate 31: 30 a second
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QKeyEvent desktopRepeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(field, &press);
  QApplication::sendEvent(field, &desktopRepeat);
  EXPECT_EQ(field->text(), "a");
  EXPECT_TRUE(field->repeating());
  QApplication::sendEvent(field, &release);
  EXPECT_FALSE(field->repeating());

  clickAndWait<QPushButton>(section, "reset_repeat_btn");
  EXPECT_EQ(slider->value(), 20);
  EXPECT_TRUE(section->findChild<QRadioButton*>("repeat_delay_check_1")->isChecked());
  EXPECT_EQ(storedStages()["Repeat"].asInt(), 20);
  EXPECT_EQ(storedStages()["RepeatDelay"].asInt(), 1);
  EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(KeyboardSystemPageTest, AChangeTheKeyboardRefusesIsUndoneOnThePageAndNotSaved) {
  auto* section = openSection();
  ASSERT_NE(section, nullptr);
  QStringList messages;
  shell::setMessageInterceptor([&](const QString& text, bool, bool) {
    messages << text;
    return 1;
  });
  const Json::Value before = storedStages();
  simulator().find(sim::SimProduct::Keyboard)->updateFaults([](sim::FaultKnobs& f) {
    f.writeErrors = 1000;
  });
  clickAndWait<QCheckBox>(section, "winlockflag_option");
  EXPECT_FALSE(section->findChild<QCheckBox*>("winlockflag_option")->isChecked());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("did not take the change")) << messages[0].toStdString();
  EXPECT_EQ(storedStages(), before);
  EXPECT_EQ(systemBytes()[2], 0);
}

TEST(KeyboardDesktopSettings, KnownDesktopsHaveTheirKeyboardSettings) {
  const auto gnome = pages::desktopKeyboardSettingsFor(QStringLiteral("ubuntu:GNOME"));
  ASSERT_TRUE(gnome);
  EXPECT_EQ(gnome->program, "gnome-control-center");
  EXPECT_EQ(gnome->arguments, QStringList{"keyboard"});
  const auto kde = pages::desktopKeyboardSettingsFor(QStringLiteral("KDE"));
  ASSERT_TRUE(kde);
  EXPECT_EQ(kde->arguments, QStringList{"kcm_keyboard"});
  EXPECT_FALSE(pages::desktopKeyboardSettingsFor(QStringLiteral("sway")));
  EXPECT_FALSE(pages::desktopKeyboardSettingsFor(QString()));
}

}  // namespace
}  // namespace zr::testing
