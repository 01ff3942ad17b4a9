// The profile control end to end: the window on simulated devices, the control driven by its
// object names, the results checked in the profile files and on the simulated keyboard.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "core/profiles/json_file.h"
#include "core/protocol/packet.h"
#include "gui_profiles/message_log.h"
#include "gui_support/demo_session.h"
#include "pages/profile_control.h"
#include "shell/text_ids.h"

namespace zr::pages {
namespace {

namespace fs = std::filesystem;
using testing::MessageLog;

class ProfileControlTest : public testing::DemoSessionTest {
 protected:
  // Opens the keyboard page and finds its profile control.
  void openKeyboard() {
    start("keyboard");
    page_ = openPage(DeviceKind::Keyboard);
    ASSERT_NE(page_, nullptr);
    control_ = page_->findChild<CDeviceProfileUI*>();
    ASSERT_NE(control_, nullptr);
    combo_ = page_->findChild<QComboBox*>(QStringLiteral("device_profile_combo"));
    nameEdit_ = page_->findChild<QLineEdit*>(QStringLiteral("device_profile_name_edit"));
    ASSERT_NE(combo_, nullptr);
    ASSERT_NE(nameEdit_, nullptr);
  }

  void click(const char* name) {
    auto* button = page_->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    if (button->parentWidget()->objectName() == QStringLiteral("profile_menu_layout")) {
      // Menu actions: open the menu as a user would.
      page_->findChild<QToolButton*>(QStringLiteral("profile_fun_spread_btn"))->click();
      ASSERT_TRUE(control_->isMenuShown());
    }
    button->click();
    EXPECT_FALSE(control_->isMenuShown());
  }

  void rename(const QString& name) {
    nameEdit_->setText(name);
    click("device_profile_edit_save_btn");
  }

  QStringList comboItems() const {
    QStringList items;
    for (int i = 0; i < combo_->count(); ++i) {
      items << combo_->itemText(i);
    }
    return items;
  }

  fs::path folder() const { return home_.kindFolder("keyboard"); }

  Json::Value listFile() const { return profiles::CJsonFile().Read(folder() / "ProfileList.ini"); }

  Json::Value profileFile(int index) const {
    const std::string uuid = listFile()["profilelist"][index]["profileUUID"].asString();
    return profiles::CJsonFile().Read(folder() / (uuid + ".Json"));
  }

  // Write-block packets of the settings block (offset 0) the keyboard received.
  std::size_t settingsWrites() {
    std::size_t n = 0;
    for (const auto& p : simulator().find(sim::SimProduct::Keyboard)->commandRequests()) {
      n += p.bytes.size() > protocol::kOffsetHighByte &&
                   p.bytes[protocol::kCommandByte] ==
                       protocol::code(protocol::Command::WriteBlock) &&
                   p.bytes[protocol::kOffsetLowByte] == 0 && p.bytes[protocol::kOffsetHighByte] == 0
               ? 1
               : 0;
    }
    return n;
  }

  bool waitApplied() {
    return QTest::qWaitFor([&] { return !control_->applyPending(); }, 5000);
  }

  app::DevicePage* page_ = nullptr;
  CDeviceProfileUI* control_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
};

TEST_F(ProfileControlTest, CreateRenameDeleteWithTheirRefusals) {
  openKeyboard();
  MessageLog messages;
  ASSERT_EQ(comboItems(), QStringList{QStringLiteral("profile1")});
  // The only profile cannot be deleted.
  EXPECT_FALSE(page_->findChild<QToolButton*>(QStringLiteral("device_sub_btn"))->isEnabled());

  click("device_add_btn");
  click("device_add_btn");
  EXPECT_EQ(comboItems(), (QStringList{"profile1", "profile2", "profile3"}));
  // Each new profile is selected, said, and sent to the device.
  EXPECT_EQ(combo_->currentIndex(), 2);
  EXPECT_EQ(nameEdit_->text(), QStringLiteral("profile3"));
  EXPECT_EQ(messages.take(), (QStringList{"profile_created_text", "profile_created_text"}));
  EXPECT_EQ(listFile()["profileselect"].asInt(), 2);
  EXPECT_EQ(listFile()["profilelist"].size(), 3u);
  EXPECT_EQ(profileFile(2)["profilename"].asString(), "profile3");
  ASSERT_TRUE(waitApplied());
  EXPECT_EQ(modelOf(DeviceKind::Keyboard)->profileId(),
            listFile()["profilelist"][2]["profileUUID"].asString());
  combo_->setCurrentIndex(0);
  ASSERT_TRUE(waitApplied());

  // Refusals, each with its message; nothing changes.
  rename(QStringLiteral("   "));
  rename(QStringLiteral("PROFILE2"));
  EXPECT_EQ(messages.take(), (QStringList{"message_text_25", "message_text_5"}));
  EXPECT_EQ(comboItems(), (QStringList{"profile1", "profile2", "profile3"}));
  EXPECT_EQ(nameEdit_->text(), QStringLiteral("PROFILE2")) << "the typed name stays to correct";

  rename(QStringLiteral("Game night"));
  EXPECT_TRUE(messages.take().isEmpty());
  EXPECT_EQ(combo_->itemText(0), QStringLiteral("Game night"));
  EXPECT_EQ(listFile()["profilelist"][0]["profilename"].asString(), "Game night");
  EXPECT_EQ(profileFile(0)["profilename"].asString(), "Game night");

  click("device_copy_btn");
  EXPECT_EQ(combo_->itemText(3), QStringLiteral("Game night copy"));
  EXPECT_EQ(combo_->currentIndex(), 3);
  EXPECT_EQ(messages.take(), QStringList{"profile_copied_text"});

  // Delete asks first; cancelling keeps the profile.
  combo_->setCurrentIndex(2);  // profile3
  ASSERT_TRUE(waitApplied());
  const std::string removedUuid = listFile()["profilelist"][2]["profileUUID"].asString();
  messages.answer(0);
  click("device_sub_btn");
  EXPECT_EQ(messages.questions, 1);
  EXPECT_EQ(combo_->count(), 4);
  messages.answer(1);
  click("device_sub_btn");
  EXPECT_EQ(comboItems(), (QStringList{"Game night", "profile2", "Game night copy"}));
  EXPECT_EQ(combo_->currentIndex(), 1) << "the profile before the deleted one";
  EXPECT_FALSE(fs::exists(folder() / (removedUuid + ".Json")));
  EXPECT_EQ(listFile()["profileselect"].asInt(), 1);
  // The new selection reaches the device like any other.
  ASSERT_TRUE(waitApplied());
  EXPECT_EQ(modelOf(DeviceKind::Keyboard)->profileId(),
            listFile()["profilelist"][1]["profileUUID"].asString());
}

TEST_F(ProfileControlTest, ImportExportAndReset) {
  openKeyboard();
  MessageLog messages;
  QTemporaryDir outside;
  // Export proposes "<name>.json"; a name typed without the extension gets it.
  const QString typed = outside.filePath(QStringLiteral("game"));
  const QString exported = typed + QStringLiteral(".json");
  control_->setFileChooser([&](QWidget*, bool save, const QString& suggested, const QString&) {
    EXPECT_TRUE(save);
    EXPECT_EQ(suggested, QStringLiteral("profile1.json"));
    return typed;
  });
  click("device_export_btn");
  ASSERT_TRUE(QFile::exists(exported));
  EXPECT_FALSE(QFile::exists(typed));
  EXPECT_EQ(profiles::CJsonFile().Read(exported.toStdString()), profileFile(0));
  EXPECT_EQ(messages.take(), QStringList{"profile_exported_text"});
  // Typed again, the file it would replace is asked about first.
  messages.answer(0);
  std::ofstream(exported.toStdString()) << "{}";
  click("device_export_btn");
  EXPECT_EQ(messages.take(), QStringList{"profile_export_replace_text"});
  EXPECT_EQ(profiles::CJsonFile().Read(exported.toStdString()), Json::Value(Json::objectValue));
  messages.answer(1);
  click("device_export_btn");
  EXPECT_EQ(profiles::CJsonFile().Read(exported.toStdString()), profileFile(0));
  messages.take();

  // Import lists profile files first and all files second; the imported profile is selected.
  control_->setFileChooser([&](QWidget*, bool save, const QString&, const QString& filter) {
    EXPECT_FALSE(save);
    EXPECT_EQ(filter.split(QStringLiteral(";;")),
              (QStringList{"profile_file_filter_text", "all_files_filter_text"}));
    return exported;
  });
  click("device_import_btn");
  click("device_import_btn");
  EXPECT_EQ(comboItems(), (QStringList{"profile1", "game", "game(1)"}));
  EXPECT_EQ(combo_->currentIndex(), 2);
  EXPECT_EQ(profileFile(2)["profilename"].asString(), "game(1)");
  EXPECT_EQ(messages.take(), (QStringList{"profile_imported_text", "profile_imported_text"}));
  ASSERT_TRUE(waitApplied());

  // Files that are no profile are explained in a sentence, without the reader's words.
  const QString notProfile = outside.filePath(QStringLiteral("notes.json"));
  std::ofstream(notProfile.toStdString()) << "{\"hello\": 1}";
  const QString broken = outside.filePath(QStringLiteral("broken.json"));
  std::ofstream(broken.toStdString()) << "{\"Device\": [";
  for (const QString& file : {notProfile, broken}) {
    control_->setFileChooser([&](QWidget*, bool, const QString&, const QString&) { return file; });
    click("device_import_btn");
    EXPECT_EQ(messages.take(), QStringList{"profile_import_not_profile_text"});
    EXPECT_EQ(combo_->count(), 3);
    EXPECT_EQ(combo_->currentIndex(), 2);
  }
  // A cancelled dialog does nothing.
  control_->setFileChooser(
      [](QWidget*, bool, const QString&, const QString&) { return QString(); });
  click("device_import_btn");
  EXPECT_EQ(combo_->count(), 3);

  // Reset: asks with message_text_22; the profile file gets the defaults, name and id kept.
  combo_->setCurrentIndex(0);
  ASSERT_TRUE(waitApplied());
  rename(QStringLiteral("Mine"));
  Json::Value changed = profileFile(0);
  changed["Device"][0]["LightInfo"]["Light"] = 1;
  const std::string uuid = changed["profileUUID"].asString();
  ASSERT_TRUE(profiles::CJsonFile().Write(folder() / (uuid + ".Json"), changed));
  messages.answer(0);
  click("device_reset_btn");
  EXPECT_EQ(profileFile(0)["Device"][0]["LightInfo"]["Light"].asInt(), 1) << "cancelled";
  messages.answer(1);
  click("device_reset_btn");
  EXPECT_EQ(messages.take(), (QStringList{"message_text_22", "message_text_22"}));
  EXPECT_NE(profileFile(0)["Device"][0]["LightInfo"]["Light"].asInt(), 1);
  EXPECT_EQ(profileFile(0)["profilename"].asString(), "Mine");
  EXPECT_EQ(profileFile(0)["profileUUID"].asString(), uuid);
  ASSERT_TRUE(waitApplied());
}

TEST_F(ProfileControlTest, QuickSuccessivePicksWriteTheDeviceOnce) {
  openKeyboard();
  MessageLog messages;
  click("device_add_btn");
  click("device_add_btn");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !control_->applyPending(); }, 5000));
  messages.take();
  simulator().find(sim::SimProduct::Keyboard)->clearPacketLog();

  // One pick: one settings write, then the page reads the model again.
  QSignalSpy pageRead(page_, &app::DevicePage::summaryShown);
  combo_->setCurrentIndex(1);
  ASSERT_TRUE(waitApplied());
  EXPECT_EQ(settingsWrites(), 1u);
  EXPECT_TRUE(pageRead.count() > 0 || pageRead.wait(3000));

  // Two picks before the wait is over: still one write, for the last pick.
  simulator().find(sim::SimProduct::Keyboard)->clearPacketLog();
  combo_->setCurrentIndex(2);
  combo_->setCurrentIndex(0);
  ASSERT_TRUE(waitApplied());
  EXPECT_EQ(settingsWrites(), 1u);
  EXPECT_EQ(modelOf(DeviceKind::Keyboard)->profileId(),
            listFile()["profilelist"][0]["profileUUID"].asString());
  EXPECT_EQ(listFile()["profileselect"].asInt(), 0);
  EXPECT_TRUE(messages.take().isEmpty());
}

TEST_F(ProfileControlTest, AFailedWriteIsShown) {
  openKeyboard();
  MessageLog messages;
  click("device_add_btn");
  ASSERT_TRUE(waitApplied());
  messages.take();
  simulator().find(sim::SimProduct::Keyboard)->updateFaults([](sim::FaultKnobs& f) {
    f.statusOverrideReplies = 1000;
    f.statusOverride = protocol::kStatusError;
  });
  QSignalSpy applied(control_, &CDeviceProfileUI::profileApplied);
  combo_->setCurrentIndex(0);
  ASSERT_TRUE(applied.wait(5000));
  EXPECT_NE(applied.at(0).at(0).toInt(), 1);
  const QStringList shown = messages.take();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(testing::textBefore("profile_apply_failed_text")));
}

// zrctl as a user runs it, a separate process on the same data folder.
int runZrctl(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(ZR_ZRCTL), args);
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return process.exitCode();
}

TEST_F(ProfileControlTest, ProfilesDeletedOrRenamedByZrctlAreFollowedAndNeverComeBack) {
  // Before: the window's next lighting edit wrote the deleted profile again without a name, the
  // next load adopted it as a new profile, and a rename elsewhere left the old name shown.
  openKeyboard();
  MessageLog messages;
  devices::CTarvixUSBDevice* model = modelOf(DeviceKind::Keyboard);
  ASSERT_NE(model, nullptr);
  const auto lightingEdit = [model](std::uint8_t brightness) {
    profiles::LightInfoRecord light;
    light.mode = 2;
    light.brightness = brightness;
    const auto w = light.toWords();
    model->setLightingRecord(w[0], w[1], w[2], w[3]);
    model->saveProfile();
  };
  const auto profileFiles = [&] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder())) {
      n += entry.path().extension() == ".Json" ? 1 : 0;
    }
    return n;
  };

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const int before = combo_->count();
    ASSERT_EQ(runZrctl({"profile", "create", "keyboard"}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo_->count() == before + 1; }, 5000));
    const QString shown = combo_->currentText();
    // zrctl deletes the profile the window shows; the window edits its lighting right away.
    ASSERT_EQ(runZrctl({"profile", "delete", "keyboard"}), 0);
    lightingEdit(static_cast<std::uint8_t>(round % 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !comboItems().contains(shown); }, 5000));
    ASSERT_TRUE(waitApplied());
    lightingEdit(3);  // the profile now shown is saved as usual

    EXPECT_EQ(combo_->count(), before);
    EXPECT_EQ(static_cast<int>(listFile()["profilelist"].size()), before);
    EXPECT_EQ(profileFiles(), before) << "no file of the deleted profile came back";
    const QStringList shownMessages = messages.take();
    ASSERT_FALSE(shownMessages.isEmpty());
    EXPECT_TRUE(shownMessages.last().startsWith(
        testing::textBefore("profile_deleted_elsewhere_text").section(QLatin1Char('"'), 0, 0)))
        << shownMessages.join('|').toStdString();
    // The model works on the profile shown now.
    EXPECT_TRUE(QString::fromStdString(model->profileName())
                    .startsWith(QString::fromStdString(control_->list().CurrentUuid())));
  }
  // Reloading as a fresh start would: no profile adopted from a stray file.
  const int count = combo_->count();
  control_->loadList();
  EXPECT_EQ(combo_->count(), count);

  ASSERT_EQ(runZrctl({"profile", "rename", "keyboard", "Renamed elsewhere"}), 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return combo_->currentText() == QStringLiteral("Renamed elsewhere"); }, 5000));
  EXPECT_EQ(nameEdit_->text(), QStringLiteral("Renamed elsewhere"));
  const QStringList renamed = messages.take();
  ASSERT_EQ(renamed.size(), 1);
  EXPECT_TRUE(renamed[0].startsWith(
      testing::textBefore("profile_renamed_elsewhere_text").section(QLatin1Char('"'), 0, 0)))
      << renamed[0].toStdString();
}

}  // namespace
}  // namespace zr::pages
