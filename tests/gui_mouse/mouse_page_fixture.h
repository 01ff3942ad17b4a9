#pragma once
// The mouse page on a simulated cable mouse: its sections found by name, and what the simulated
// mouse holds (settings block, fire-key memory, command packets).

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/protocol/packet.h"
#include "gui_support/demo_session.h"
#include "sim/firmware.h"
#include "sim/sim_transport.h"

namespace zr::testing {

class MousePageTest : public DemoSessionTest {
 protected:
  // Opens the mouse page and shows the section of that object name.
  app::DevicePage* openMouseSection(const QString& section) {
    app::DevicePage* page = openPage(DeviceKind::Mouse);
    if (page != nullptr) {
      EXPECT_TRUE(page->selectSection(section));
    }
    return page;
  }

  sim::SimDevice& mouse() { return *simulator().find(sim::SimProduct::Mouse); }

  // The 66-byte settings block of profile 0 as the simulated mouse holds it.
  std::vector<uint8_t> settingsBlock() {
    return mouse().withFirmware([](sim::CommandFirmware& f) {
      return std::vector<uint8_t>(f.settings().begin(), f.settings().begin() + 66);
    });
  }
  std::vector<uint8_t> fireKeyMemory() {
    return mouse().withFirmware([](sim::CommandFirmware& f) { return f.fireKeyMemory(); });
  }
  // Packets sent to the mouse with this command that start at offset 0 (one per whole write).
  int writesOf(uint8_t command) {
    int count = 0;
    for (const sim::PacketRecord& r : mouse().commandRequests()) {
      if (r.bytes.size() > protocol::kOffsetHighByte &&
          r.bytes[protocol::kCommandByte] == command && r.bytes[protocol::kOffsetLowByte] == 0 &&
          r.bytes[protocol::kOffsetHighByte] == 0) {
        ++count;
      }
    }
    return count;
  }
  // Answers the next message window with its confirm button and keeps its text. The window is
  // modal, so it is answered from a timer inside its own event loop.
  void answerNextMessage(QString* text) {
    auto* poll = new QTimer(&window());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("msgwnd") && top->isVisible()) {
          if (auto* label = top->findChild<QLabel*>(QStringLiteral("MessageText"))) {
            *text = label->text();
          }
          top->findChild<QPushButton*>(QStringLiteral("confirm_btn"))->click();
          poll->deleteLater();
          return;
        }
      }
    });
    poll->start();
  }
  bool waitForBlock(std::size_t index, uint8_t value, int ms = 5000) {
    return QTest::qWaitFor([&] { return settingsBlock()[index] == value; }, ms);
  }
};

}  // namespace zr::testing
