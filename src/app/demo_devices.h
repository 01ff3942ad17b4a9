#pragma once
// DemoDevices: hot-plug by hand in demo mode. Each simulated product can be plugged and
// unplugged, and the keyboard and mouse moved between their cable and their 2.4 GHz receiver.
// The receiver of a keyboard or mouse the demo started on a cable is added to the simulator
// unplugged (prepare(), before the device manager starts), so every move has both ends.
//
// A move keeps the device reachable throughout, like a user plugging the receiver in before
// pulling the cable: the other end is attached first, then this one detached, so the model
// switches its link instead of losing the device.

#include <QMenu>
#include <QObject>
#include <QString>
#include <optional>

#include "sim/sim_transport.h"

namespace zr::app {

class DemoDevices : public QObject {
  Q_OBJECT
 public:
  explicit DemoDevices(sim::SimTransport& simulator, QObject* parent = nullptr);

  // Adds the missing receivers (unplugged). Call before the device manager starts.
  static void prepare(sim::SimTransport& simulator);

  bool attached(sim::SimProduct product);
  void setAttached(sim::SimProduct product, bool attached);
  // Whether the keyboard (or mouse) currently answers through its receiver only.
  bool onReceiver(sim::SimProduct cableProduct);
  // Moves the keyboard or mouse to the other connection; false when neither end is attached.
  bool moveConnection(sim::SimProduct cableProduct);

  // Fills menu ("Demo devices") with one checkable action per product and one move action
  // each for the keyboard and the mouse; the entries follow the simulator's state each time
  // the menu opens, and its title and entries follow a change of language at once.
  void populate(QMenu* menu);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh(QMenu* menu);

  sim::SimTransport& simulator_;
};

// Translated product name for the demo menu.
QString demoProductName(sim::SimProduct product);

}  // namespace zr::app
