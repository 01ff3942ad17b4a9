#pragma once
// The lighting tab's test fixture: a demo session whose modal message windows are answered and
// counted, the kind's lighting section once its device is set up, a change run to its result,
// and what the simulated devices and the profile files hold.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

#include "core/devices/keyboard_device.h"
#include "core/devices/model_files.h"
#include "core/protocol/packet.h"
#include "gui_support/demo_session.h"
#include "pages/lighting_section.h"

namespace zr::testing {

class LightingPageTest : public DemoSessionTest {
 protected:
  // Message windows are modal: answer each one and count it.
  void SetUp() override {
    QObject::connect(&messageCloser_, &QTimer::timeout, [this] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "msgwnd" && top->isVisible()) {
          ++messages_;
          top->findChild<QPushButton*>("confirm_btn")->click();
        }
      }
    });
    messageCloser_.start(50);
  }
  QTimer messageCloser_;
  int messages_ = 0;

  // The kind's page once its device is set up (profile loaded, lighting registered).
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
    // The record the page shows after the set-up's refresh.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return section->shownRecord() == model->lightInfo(); }, 2000));
    return section;
  }
  // Runs the change and waits for its result.
  int waitChange(pages::LightingSection* section, const std::function<void()>& act) {
    QSignalSpy done(section, &pages::LightingSection::changeFinished);
    act();
    if (!done.wait(5000)) {
      return -1000;
    }
    return done.takeFirst().at(0).toInt();
  }
  std::vector<uint8_t> settingsOf(DeviceKind kind) {
    const auto product = kind == DeviceKind::Keyboard   ? sim::SimProduct::Keyboard
                         : kind == DeviceKind::Mouse    ? sim::SimProduct::Mouse
                         : kind == DeviceKind::MousePad ? sim::SimProduct::Pad
                                                        : sim::SimProduct::Headset;
    return simulator().find(product)->withFirmware(
        [](sim::CommandFirmware& f) { return f.settings(); });
  }
  std::size_t writeBlocks(sim::SimProduct product) {
    std::size_t n = 0;
    for (const auto& r : simulator().find(product)->commandRequests()) {
      if (r.bytes.size() > protocol::kCommandByte &&
          r.bytes[protocol::kCommandByte] == static_cast<uint8_t>(protocol::Command::WriteBlock)) {
        ++n;
      }
    }
    return n;
  }
  // The bytes of the kind's current profile file.
  std::string profileFile(DeviceKind kind) {
    std::string error;
    const auto paths = devices::resolveModelPaths(*modelOf(kind), &error);
    EXPECT_TRUE(paths.has_value()) << error;
    QFile file(QString::fromStdString(paths ? paths->profile.string() : std::string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
  }
  QJsonObject keyboardLightInfo() {
    auto* keyboard = dynamic_cast<devices::CTarvixKeyboardDevice*>(modelOf(DeviceKind::Keyboard));
    QFile file(QString::fromStdString(keyboard->profilePath().string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll())
        .object()["Device"]
        .toArray()
        .at(0)
        .toObject()["LightInfo"]
        .toObject();
  }
};

}  // namespace zr::testing
