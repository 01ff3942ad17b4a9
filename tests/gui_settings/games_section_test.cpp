// The settings window's games page driven by object name: rules added from the running
// programs and from a chosen file, a profile per kind, removal, the pause and notification
// switches - each reaching the rule file - and who follows the rules when it is not the window.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <random>

#include "common/data_home.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"
#include "core/rules/rule_set.h"
#include "gui_settings/settings_fixture.h"
#include "rules/child_process.h"
#include "shell/games_section.h"

namespace zr::testing {
namespace {

template <typename T>
T* find(const QWidget& parent, const char* name) {
  auto* widget = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

class GamesSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(language_.apply(0));  // English texts from the build tree's translations
    profiles::ProfileList list(DeviceKind::Mouse, *profiles::userDeviceFolder(DeviceKind::Mouse),
                               *profiles::defaultProfilePath(DeviceKind::Mouse));
    ASSERT_TRUE(list.Load());
    ASSERT_TRUE(list.Create());
    mouseProfiles_ = list.Entries();
  }
  // The file once the section's writes are done.
  static rules::RuleSet written(const shell::GamesSection& section) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return section.pendingWrites() == 0; }, 5000));
    const rules::RuleLoad load = rules::loadRuleFile(rules::ruleFilePath());
    EXPECT_TRUE(load.ok && !load.lossy);
    return load.set;
  }

  DataHome home_;
  shell::Language language_{languagePaths(home_.temp().path())};
  std::vector<profiles::ProfileEntry> mouseProfiles_;
};

TEST_F(GamesSectionTest, RulesAreAddedChangedAndRemovedThroughTheRuleFile) {
  std::random_device random;
  const std::string name = "zrgame-" + std::to_string(random() % 1000000);
  rules::testing::ChildProcess child(home_.temp().path(), name);
  ASSERT_TRUE(child.started());

  shell::GamesSection section;
  section.setFileChooser([](QWidget*) { return QStringLiteral("/opt/games/kart/kart.x86_64"); });
  QSignalSpy changed(&section, &shell::GamesSection::rulesChanged);

  // From the running programs.
  find<QPushButton>(section, "games_add_running_btn")->click();
  auto* running = find<QListWidget>(section, "games_running_list");
  ASSERT_FALSE(running->isHidden());
  const auto items = running->findItems(QString::fromStdString(name), Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  running->setCurrentItem(items[0]);
  find<QPushButton>(section, "games_running_choose_btn")->click();
  EXPECT_TRUE(running->isHidden());

  // From a file.
  find<QPushButton>(section, "games_browse_btn")->click();
  rules::RuleSet set = written(section);
  ASSERT_EQ(set.rules.size(), 2u);
  EXPECT_EQ(set.rules[0].match, rules::MatchBy::Name);
  EXPECT_EQ(set.rules[0].program, name);
  EXPECT_EQ(set.rules[1].match, rules::MatchBy::Path);
  EXPECT_EQ(set.rules[1].program, "/opt/games/kart/kart.x86_64");
  EXPECT_EQ(set.rules[1].title, "kart.x86_64");
  EXPECT_EQ(find<QListWidget>(section, "games_rule_list")->count(), 2);

  // The file's rule (selected after adding) gets the second mouse profile.
  auto* mouse = find<QComboBox>(section, "games_profile_mouse");
  ASSERT_EQ(mouse->count(), 3);  // "No change" and both profiles
  mouse->setCurrentIndex(2);
  emit mouse->activated(2);
  set = written(section);
  EXPECT_EQ(set.rules[1].profiles,
            (std::map<DeviceKind, std::string>{{DeviceKind::Mouse, mouseProfiles_[1].uuid}}));
  EXPECT_TRUE(set.rules[0].profiles.empty());

  // A profile deleted since is shown as such and kept.
  {
    profiles::ProfileList list(DeviceKind::Mouse, *profiles::userDeviceFolder(DeviceKind::Mouse),
                               *profiles::defaultProfilePath(DeviceKind::Mouse));
    ASSERT_TRUE(list.Load());
    ASSERT_TRUE(list.Select(1));
    ASSERT_TRUE(list.Delete());
  }
  section.reload();
  find<QListWidget>(section, "games_rule_list")->setCurrentRow(1);
  EXPECT_EQ(mouse->currentText(), QStringLiteral("(deleted profile)"));

  find<QCheckBox>(section, "games_pause_switch")->click();
  find<QCheckBox>(section, "games_notify_switch")->click();
  find<QListWidget>(section, "games_rule_list")->setCurrentRow(0);
  find<QPushButton>(section, "games_remove_btn")->click();
  set = written(section);
  EXPECT_TRUE(set.paused);
  EXPECT_TRUE(set.notify);
  ASSERT_EQ(set.rules.size(), 1u);
  EXPECT_EQ(set.rules[0].program, "/opt/games/kart/kart.x86_64");
  EXPECT_EQ(changed.count(), 6);

  // Adding a program that has a rule already shows that rule instead of a second one.
  find<QPushButton>(section, "games_browse_btn")->click();
  EXPECT_EQ(written(section).rules.size(), 1u);
}

TEST_F(GamesSectionTest, SaysWhoFollowsTheRulesWhenItIsNotTheWindow) {
  shell::GamesSection section;
  auto* status = find<QLabel>(section, "games_status_text");
  EXPECT_TRUE(status->isHidden());
  section.setFollowedElsewhere(QStringLiteral("zrctl rules run (pid 42)"));
  EXPECT_FALSE(status->isHidden());
  EXPECT_TRUE(status->text().contains(QStringLiteral("zrctl rules run (pid 42)")));
}

TEST_F(SettingsWindowTest, TheGamesButtonShowsTheGamesPageAndBackReturns) {
  auto window = makeWindow();
  auto* pages = window->findChild<QStackedWidget*>(QStringLiteral("get_update_tab_layout"));
  ASSERT_NE(pages, nullptr);
  window->findChild<QPushButton*>(QStringLiteral("games_open_btn"))->click();
  EXPECT_EQ(pages->currentWidget(), &window->games());
  window->games().findChild<QPushButton*>(QStringLiteral("games_back_btn"))->click();
  EXPECT_EQ(pages->currentIndex(), 0);
}

}  // namespace
}  // namespace zr::testing
