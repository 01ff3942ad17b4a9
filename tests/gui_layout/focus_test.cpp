// Keyboard use of the window: the selector's focus ring stays with the selected device, every
// slider shows when it has the focus, and Tab reaches every control of a page in reading order.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>
#include <QTabBar>
#include <QTest>

#include "app/device_page.h"
#include "gui_support/demo_session.h"
#include "pages/lighting_section.h"

namespace zr::testing {
namespace {

class FocusTest : public DemoSessionTest {
 protected:
  void SetUp() override {
    start(sim::kDefaultSimSpec);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window().selector().shownCount() == 4; }, 5000));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  // The widgets Tab visits from start until it comes back round (or leaves the page).
  static QList<QWidget*> tabChain(QWidget* start, int most = 200) {
    QList<QWidget*> chain;
    start->setFocus(Qt::TabFocusReason);
    QWidget* at = QApplication::focusWidget();
    while (at != nullptr && !chain.contains(at) && chain.size() < most) {
      chain << at;
      QTest::keyClick(at, Qt::Key_Tab);
      at = QApplication::focusWidget();
    }
    return chain;
  }

  // What the user can reach in section: shown, enabled, and taking focus from Tab.
  static QList<QWidget*> reachable(QWidget* section) {
    QList<QWidget*> controls;
    for (QWidget* w : section->findChildren<QWidget*>()) {
      if (w->isVisibleTo(section) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
          w->focusProxy() == nullptr && !w->objectName().startsWith(QLatin1String("qt_"))) {
        controls << w;
      }
    }
    return controls;
  }
};

TEST_F(FocusTest, TheSelectorsFocusRingFollowsTheSelectedDevice) {
  const auto models = window().models();
  window().entryFor(models[0])->selectButton()->click();
  ASSERT_EQ(window().currentDevice(), models[0]);
  // The focus rests on another entry than the selected one (a click that was not followed).
  window().entryFor(models[1])->selectButton()->setFocus(Qt::MouseFocusReason);
  // The device is chosen another way: the ring goes with it, no second entry looks chosen.
  window().selectNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().currentDevice() == models[1]; }, 3000));
  window().selectNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().currentDevice() == models[2]; }, 3000));
  EXPECT_EQ(QApplication::focusWidget(), window().entryFor(models[2])->selectButton());
}

TEST_F(FocusTest, EverySliderShowsWhenItHasTheFocus) {
  int sliders = 0;
  for (devices::CTarvixUSBDevice* model : window().models()) {
    app::DevicePage* page = openPage(*kindFromDeviceType(model->deviceType()));
    ASSERT_NE(page, nullptr);
    for (const QString& section : page->sectionNames()) {
      page->selectSection(section);
      QCoreApplication::processEvents();
      for (QSlider* slider : page->currentSection()->findChildren<QSlider*>()) {
        if (!slider->isVisibleTo(page) || !slider->isEnabled()) {
          continue;
        }
        ++sliders;
        window().entryFor(model)->selectButton()->setFocus();
        QCoreApplication::processEvents();
        const QImage without = slider->grab().toImage();
        slider->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(slider->hasFocus()) << slider->objectName().toStdString();
        EXPECT_NE(slider->grab().toImage(), without)
            << section.toStdString() << " " << slider->objectName().toStdString();
      }
    }
  }
  EXPECT_GE(sliders, 5);  // brightness and speed, the equaliser's bands, the microphone
}

TEST_F(FocusTest, TabReachesEveryControlOfEverySectionInReadingOrder) {
  for (devices::CTarvixUSBDevice* model : window().models()) {
    app::DevicePage* page = openPage(*kindFromDeviceType(model->deviceType()));
    ASSERT_NE(page, nullptr);
    auto* tabs = page->findChild<QTabBar*>(QStringLiteral("device_function_tabs"));
    for (const QString& section : page->sectionNames()) {
      page->selectSection(section);
      QCoreApplication::processEvents();
      const QList<QWidget*> chain = tabChain(tabs);
      for (QWidget* control : reachable(page->currentSection())) {
        EXPECT_TRUE(chain.contains(control))
            << page->objectName().toStdString() << " " << section.toStdString() << ": "
            << control->metaObject()->className() << " " << control->objectName().toStdString()
            << " is never reached with Tab";
      }
      // The section's controls come right after its tab, before the page's header again.
      ASSERT_FALSE(chain.isEmpty());
      EXPECT_EQ(chain.front(), tabs);
    }
  }
  // Reading order of the window: the title bar, the selector, the page's header, its tabs,
  // then on the lighting tab the effect, its levels and the colour fields.
  app::DevicePage* keyboard = openPage(DeviceKind::Keyboard);
  keyboard->selectSection(QStringLiteral("brimo_light"));
  // The static effect: one colour and a brightness.
  auto* modes = keyboard->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
  const int staticMode = modes->findData(QStringLiteral("light_mode_static"));
  ASSERT_GE(staticMode, 0);
  modes->setCurrentIndex(staticMode);
  emit modes->activated(staticMode);
  auto* lighting = keyboard->findChild<pages::LightingSection*>();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lighting->shownRecord().mode == staticMode; }, 3000));
  QStringList names;
  for (QWidget* w :
       tabChain(window().findChild<QWidget*>(QStringLiteral("control_light_status")))) {
    names << w->objectName();
  }
  const QStringList order{QStringLiteral("control_light_status"),
                          QStringLiteral("setbtn"),
                          QStringLiteral("device_select"),
                          QStringLiteral("synchro_device_select"),
                          QStringLiteral("device_select_next"),
                          QStringLiteral("device_profile_combo"),
                          QStringLiteral("profile_fun_spread_btn"),
                          QStringLiteral("device_function_tabs"),
                          QStringLiteral("light_combo_modeSelect"),
                          QStringLiteral("deng_light_slider"),
                          QStringLiteral("deng_edit_R"),
                          QStringLiteral("deng_edit_G"),
                          QStringLiteral("deng_edit_B")};
  int last = -1;
  for (const QString& name : order) {
    const int at = static_cast<int>(names.indexOf(name));
    EXPECT_GT(at, last) << name.toStdString() << " in "
                        << names.join(QLatin1Char(' ')).toStdString();
    last = at;
  }
}

}  // namespace
}  // namespace zr::testing
