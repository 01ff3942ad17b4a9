// The rules in the running window: a program named in a rule switches the simulated keyboard's
// profile (once: the page follows without writing again), the page says which rule holds it,
// and the end of the program brings the previous profile back. The window's runner is the one
// that acts: a second one learns it is there.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <optional>
#include <random>

#include "app/game_events.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_list.h"
#include "core/protocol/packet.h"
#include "core/rules/rule_set.h"
#include "core/rules/runner_lock.h"
#include "gui_support/demo_session.h"
#include "pages/profile_control.h"
#include "rules/child_process.h"

namespace zr::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RulesInTheWindow : public DemoSessionTest {
 protected:
  // Light-mode byte of the simulated keyboard's settings block.
  int keyboardMode() {
    return simulator().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
      return int{f.settings()[1]};
    });
  }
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

  // Two keyboard profiles, the second lighting mode 5, and a rule that selects it while a
  // program of a fresh name runs. Sets name_, game_ and workMode_.
  void prepareRule() {
    const fs::path folder = home_.kindFolder("keyboard");
    {
      fs::create_directories(folder);
      profiles::ProfileList list(DeviceKind::Keyboard, folder,
                                 *profiles::defaultProfilePath(DeviceKind::Keyboard));
      ASSERT_TRUE(list.Load());
      ASSERT_TRUE(list.Create());
      game_ = list.Entries().at(1).uuid;
      profiles::CJsonFile json;
      workMode_ = json.Read(list.ProfilePathAt(0))["Device"][0]["LightInfo"]["SelectItem"].asInt();
      ASSERT_NE(workMode_, 5);
      Json::Value document = json.Read(list.ProfilePathAt(1));
      document["Device"][0]["LightInfo"]["SelectItem"] = 5;
      ASSERT_TRUE(json.Write(list.ProfilePathAt(1), document));
    }
    std::random_device random;
    name_ = "zrgame-" + std::to_string(random() % 1000000);
    ASSERT_TRUE(
        rules::changeRuleFile(rules::ruleFilePath(), [&](rules::RuleSet& set, std::string*) {
          rules::Rule rule;
          rule.id = "kart";
          rule.program = name_;
          rule.profiles[DeviceKind::Keyboard] = game_;
          set.rules.push_back(rule);
          return true;
        }));
  }

  std::string name_;
  std::string game_;
  int workMode_ = -1;
};

TEST_F(RulesInTheWindow, AProgramSwitchesTheKeyboardThePageSaysSoAndItsEndSwitchesBack) {
  prepareRule();
  const std::string& name = name_;
  const std::string& game = game_;
  const int workMode = workMode_;
  ruleOptions_.runner.interval = 50ms;
  start("keyboard");
  app::DevicePage* page = openPage(DeviceKind::Keyboard);
  ASSERT_NE(page, nullptr);
  auto* control = page->findChild<pages::CDeviceProfileUI*>();
  auto* combo = page->findChild<QComboBox*>(QStringLiteral("device_profile_combo"));
  ASSERT_NE(control, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(session().rules().following());
  {
    rules::RunnerLock second("zrctl rules run", sdkLocks_.path().toStdString());
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.holder().rfind("the window (pid ", 0), 0u) << second.holder();
  }

  ASSERT_TRUE(QTest::qWaitFor([&] { return !control->applyPending(); }, 5000));
  const std::size_t writesBefore = settingsWrites();
  std::optional<rules::testing::ChildProcess> child;
  child.emplace(home_.temp().path(), name);
  ASSERT_TRUE(child->started());
  // What the page shows beside the profile ("by rule: <program>"), empty while hidden.
  const auto ruleText = [&] {
    auto* label = page->findChild<QLabel*>(QStringLiteral("device_profile_rule_text"));
    return label != nullptr && !label->isHidden() ? page->ruleHolder() : QString();
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return keyboardMode() == 5 && combo->currentText() == QStringLiteral("profile2") &&
               ruleText() == QString::fromStdString(name);
      },
      5000))
      << keyboardMode() << " " << combo->currentText().toStdString() << " "
      << ruleText().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !control->applyPending(); }, 5000));
  EXPECT_EQ(settingsWrites(), writesBefore + 1);  // the rule's write only
  EXPECT_EQ(modelOf(DeviceKind::Keyboard)->profileId(), game);

  child.reset();  // the program ends
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return keyboardMode() == workMode && combo->currentText() == QStringLiteral("profile1") &&
               ruleText().isEmpty();
      },
      5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !control->applyPending(); }, 5000));
  EXPECT_EQ(settingsWrites(), writesBefore + 2);
}

// A game's event lighting shows on the keyboard when the program starts: the rule waits until
// the event's lighting ends, then selects its profile.
TEST_F(RulesInTheWindow, AGamesEventLightingKeepsTheKeyboardUntilItEnds) {
  prepareRule();
  ruleOptions_.runner.interval = 50ms;
  start("keyboard");
  app::DevicePage* page = openPage(DeviceKind::Keyboard);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(window().currentDevice(), modelOf(DeviceKind::Keyboard));
  session().gameEvents().setRestoreDelay(60000);  // ended below, when the test says so
  session().gameEvents().handle(QStringLiteral("Game_Start"), 0, 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardMode() == 3; }, 5000));

  rules::testing::ChildProcess child(home_.temp().path(), name_);
  ASSERT_TRUE(child.started());
  // The rule tried and waited; nothing changed meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return session().rules().waits() > 0; }, 5000));
  EXPECT_EQ(keyboardMode(), 3);
  EXPECT_NE(modelOf(DeviceKind::Keyboard)->profileId(), game_);

  // The event's lighting ends: the rule's profile follows.
  // (A new interval restarts the running restore timer.)
  session().gameEvents().setRestoreDelay(1);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return keyboardMode() == 5 && modelOf(DeviceKind::Keyboard)->profileId() == game_; },
      5000));
}

}  // namespace
}  // namespace zr::testing
