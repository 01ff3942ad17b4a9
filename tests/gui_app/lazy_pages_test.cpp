// Pages and sections are made on their first showing: the window starts with the shown page's
// drawing and first section only, and what is made later shows the model as it is then and
// follows it, as if it had been made at the start.

#include <QPushButton>
#include <QTabBar>

#include "app/demo_devices.h"
#include "core/devices/lighting_driver.h"
#include "gui_support/demo_session.h"
#include "pages/key_assignment_section.h"
#include "pages/lighting_change.h"
#include "pages/lighting_section.h"
#include "pages/macro_section.h"

namespace zr::testing {
namespace {

// A section that counts the reads its page asks of it.
class ProbeSection : public pages::DeviceSection {
 public:
  ProbeSection(const pages::PageContext& context, int* reads, QWidget* parent)
      : DeviceSection(context, parent), reads_(reads) {}
  QString sectionTitle() const override { return QStringLiteral("Probe"); }
  void deviceRefreshed() override { ++*reads_; }

 private:
  int* reads_;
};

app::DevicePage::SectionSpec probeSection(const char* name, int* reads) {
  return {QString::fromLatin1(name), [] { return QStringLiteral("Probe"); },
          [reads](const pages::PageContext& context, app::DevicePage& page) {
            return new ProbeSection(context, reads, &page);
          }};
}

class LazyPagesTest : public DemoSessionTest {
 protected:
  bool waitShown(int count) {
    return QTest::qWaitFor([&] { return window().selector().shownCount() == count; }, 5000);
  }
  // The sections of page already made, by object name.
  static QStringList madeSections(const app::DevicePage* page) {
    QStringList made;
    for (const QString& name : page->sectionNames()) {
      if (page->findChild<pages::DeviceSection*>(name) != nullptr) {
        made << name;
      }
    }
    return made;
  }
};

TEST_F(LazyPagesTest, OnlyTheShownPageAndSectionAreMadeUntilTheOthersShow) {
  start(sim::kDefaultSimSpec);
  ASSERT_TRUE(waitShown(4));
  devices::CTarvixUSBDevice* shown = window().currentDevice();
  ASSERT_NE(shown, nullptr);
  for (devices::CTarvixUSBDevice* model : window().models()) {
    app::DevicePage* page = window().pageFor(model);
    if (model == shown) {
      EXPECT_TRUE(page->isBuilt());
      EXPECT_NE(page->picture(), nullptr);
      EXPECT_EQ(madeSections(page), QStringList{QStringLiteral("brimo_light")});
    } else {
      EXPECT_FALSE(page->isBuilt()) << page->objectName().toStdString();
      EXPECT_EQ(page->picture(), nullptr);
      EXPECT_TRUE(madeSections(page).isEmpty());
      // Its tabs stand already: their names and titles need no section.
      EXPECT_GE(page->sectionNames().size(), 2);
    }
  }

  // Another page: made when chosen, with its first section; a tab's section when shown.
  app::DevicePage* mouse = openPage(DeviceKind::Mouse);
  ASSERT_NE(mouse, nullptr);
  EXPECT_TRUE(mouse->isBuilt());
  EXPECT_EQ(madeSections(mouse), QStringList{QStringLiteral("brimo_light")});
  ASSERT_TRUE(mouse->selectSection(QStringLiteral("fire_key_section")));
  EXPECT_EQ(mouse->currentSection()->objectName(), QStringLiteral("fire_key_section"));
  EXPECT_TRUE(mouse->currentSection()->isVisible());

  // Asked for without showing: made in its place, the shown tab stays.
  auto* tabs = mouse->findChild<QTabBar*>(QStringLiteral("device_function_tabs"));
  const int tab = tabs->currentIndex();
  pages::DeviceSection* macros = mouse->ensureSection(QStringLiteral("macro_section"));
  ASSERT_NE(macros, nullptr);
  EXPECT_EQ(macros->objectName(), QStringLiteral("macro_section"));
  EXPECT_FALSE(macros->isVisible());
  EXPECT_EQ(tabs->currentIndex(), tab);
  EXPECT_EQ(mouse->ensureSection(QStringLiteral("macro_section")), macros);  // made once
  // The key section made after the macro section still follows its macro names.
  ASSERT_TRUE(mouse->selectSection(QStringLiteral("KeySetControlItem")));
  EXPECT_NE(mouse->builtSection<pages::KeyAssignmentSection>(), nullptr);
  EXPECT_TRUE(QObject::disconnect(static_cast<pages::MacroSection*>(macros),
                                  &pages::MacroSection::macroNamesChanged,
                                  mouse->builtSection<pages::KeyAssignmentSection>(),
                                  &pages::KeyAssignmentSection::setMacroNames));
}

// The mouse's lighting changes (as a game event or an SDK client changes it) while its page was
// never shown; shown then, the page shows the new effect, and "apply to all" stands since more
// than one device is attached.
TEST_F(LazyPagesTest, APageShownForTheFirstTimeShowsTheModelAsItIsNow) {
  start(sim::kDefaultSimSpec);
  ASSERT_TRUE(waitShown(4));
  devices::CTarvixUSBDevice* mouse = modelOf(DeviceKind::Mouse);
  ASSERT_NE(window().currentDevice(), mouse);
  devices::LightingDriver* lighting = &session().runtime().lighting();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return mouse->attached() && lighting->registered(*mouse); }, 5000));
  ASSERT_FALSE(window().pageFor(mouse)->isBuilt());
  const int mode = mouse->lightInfo().mode == 2 ? 3 : 2;
  mouse->run([lighting, mode](devices::CTarvixUSBDevice& m) {
    pages::applyLightChange(m, lighting, [mode](profiles::LightInfoRecord& r) {
      r.mode = static_cast<std::uint8_t>(mode);
    });
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->lightInfo().mode == mode; }, 5000));

  app::DevicePage* page = openPage(DeviceKind::Mouse);
  ASSERT_NE(page, nullptr);
  auto* section = page->builtSection<pages::LightingSection>();
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return section->shownRecord().mode == mode; }, 5000))
      << "the page shows mode " << static_cast<int>(section->shownRecord().mode);
  auto* applyAll = section->findChild<QPushButton*>(QStringLiteral("deng_same_mode"));
  ASSERT_NE(applyAll, nullptr);
  EXPECT_TRUE(applyAll->isVisible());
}

// A section made while its device is there reads it at once, without waiting for the next
// refresh (which may never come); made after the device left, it waits for its return.
TEST_F(LazyPagesTest, ASectionMadeLateReadsItsDeviceAtOnceWhileItIsThere) {
  app::AppSession& s = start(sim::kDefaultSimSpec);
  ASSERT_TRUE(waitShown(4));
  app::DevicePage* page = openPage(DeviceKind::Mouse);
  ASSERT_NE(page, nullptr);
  int reads = 0;
  page->addSection(probeSection("probe_present", &reads));
  ASSERT_TRUE(page->selectSection(QStringLiteral("probe_present")));
  EXPECT_EQ(reads, 1);

  s.demo()->setAttached(sim::SimProduct::Mouse, false);
  ASSERT_TRUE(waitShown(3));
  int readsAway = 0;
  page->addSection(probeSection("probe_away", &readsAway));
  ASSERT_NE(page->ensureSection(QStringLiteral("probe_away")), nullptr);
  EXPECT_EQ(readsAway, 0);
  s.demo()->setAttached(sim::SimProduct::Mouse, true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return readsAway > 0; }, 5000));
}

}  // namespace
}  // namespace zr::testing
