// The device page's frame: every product's page opens with its sections as tabs, the device
// information last, and a tab click shows the section it names.

#include <QStackedWidget>
#include <QTabBar>

#include "gui_support/demo_session.h"

namespace zr::app {
namespace {

class DevicePageTest : public testing::DemoSessionTest {};

TEST_F(DevicePageTest, EveryPageEndsWithTheDeviceInformationAndSwitchesByTab) {
  start(sim::kDefaultSimSpec);
  for (DeviceKind kind :
       {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset}) {
    DevicePage* page = openPage(kind);
    ASSERT_NE(page, nullptr) << static_cast<int>(kind);
    const QStringList names = page->sectionNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.back(), QStringLiteral("device_info_section"));
    auto* tabs = page->findChild<QTabBar*>(QStringLiteral("device_function_tabs"));
    auto* stack = page->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(tabs->count(), names.size());
    tabs->setCurrentIndex(tabs->count() - 1);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("device_info_section"));
    // Every tab shows the section of its name (each made on its first showing).
    for (int i = 0; i < names.size(); ++i) {
      EXPECT_TRUE(page->selectSection(names[i]));
      EXPECT_EQ(tabs->currentIndex(), i);
      EXPECT_EQ(stack->currentWidget()->objectName(), names[i]);
      EXPECT_TRUE(stack->currentWidget()->isVisible());
    }
    EXPECT_TRUE(page->selectSection(names.front()));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(page->selectSection(QStringLiteral("no_such_section")));
  }
}

}  // namespace
}  // namespace zr::app
