/*
 * Drives the simulator's devices by hand for the demo menu. It pairs each cable product with its
 * receiver, plugs and unplugs devices, and swaps a keyboard or mouse between its two ends. The
 * menu is rebuilt from the simulator's current state on every opening and on every change of
 * language, so its check marks and move labels never need updating in place.
 */
#include "app/demo_devices.h"

#include <QAction>
#include <QEvent>

namespace zr::app {
namespace {

// Only the keyboard and the mouse have a receiver; every other product gives nullopt, which the
// callers treat as "no move possible".
std::optional<sim::SimProduct> receiverOf(sim::SimProduct cable) {
  switch (cable) {
    case sim::SimProduct::Keyboard:
      return sim::SimProduct::KeyboardReceiver;
    case sim::SimProduct::Mouse:
      return sim::SimProduct::MouseReceiver;
    default:
      return std::nullopt;
  }
}

// The inverse of receiverOf: a receiver maps back to its cable product, and anything else gives
// nullopt.
std::optional<sim::SimProduct> cableOf(sim::SimProduct receiver) {
  switch (receiver) {
    case sim::SimProduct::KeyboardReceiver:
      return sim::SimProduct::Keyboard;
    case sim::SimProduct::MouseReceiver:
      return sim::SimProduct::Mouse;
    default:
      return std::nullopt;
  }
}

}  // namespace

QString demoProductName(sim::SimProduct product) {
  switch (product) {
    case sim::SimProduct::Keyboard:
      //% "Keyboard (cable)"
      return qtTrId("demo_keyboard_text");
    case sim::SimProduct::KeyboardReceiver:
      //% "Keyboard receiver (2.4 GHz)"
      return qtTrId("demo_keyboard_receiver_text");
    case sim::SimProduct::Mouse:
      //% "Mouse (cable)"
      return qtTrId("demo_mouse_text");
    case sim::SimProduct::MouseReceiver:
      //% "Mouse receiver (2.4 GHz)"
      return qtTrId("demo_mouse_receiver_text");
    case sim::SimProduct::Pad:
      //% "Mouse pad"
      return qtTrId("demo_pad_text");
    case sim::SimProduct::Headset:
      //% "Headset"
      return qtTrId("demo_headset_text");
  }
  // Reached only for a value outside the listed products, which gets an empty name.
  return {};
}

DemoDevices::DemoDevices(sim::SimTransport& simulator, QObject* parent)
    : QObject(parent), simulator_(simulator) {}

// Example: a simulator holding Keyboard and Pad gains an unplugged KeyboardReceiver; Pad has no
// partner and is left alone. The count is taken once, so added partners are not revisited, and
// they need no visit because their own partner already exists.
void DemoDevices::prepare(sim::SimTransport& simulator) {
  const std::size_t count = simulator.deviceCount();
  for (std::size_t i = 0; i < count; ++i) {
    const sim::SimProduct product = simulator.device(i).product();
    if (const auto receiver = receiverOf(product); receiver && !simulator.find(*receiver)) {
      simulator.addDevice(*receiver).unplug();
    }
    if (const auto cable = cableOf(product); cable && !simulator.find(*cable)) {
      simulator.addDevice(*cable).unplug();
    }
  }
}

// A product the simulator does not hold counts as detached.
bool DemoDevices::attached(sim::SimProduct product) {
  sim::SimDevice* device = simulator_.find(product);
  return device != nullptr && device->attached();
}

// A product the simulator does not hold is silently ignored.
void DemoDevices::setAttached(sim::SimProduct product, bool attach) {
  if (sim::SimDevice* device = simulator_.find(product)) {
    if (attach) {
      device->plug();
    } else {
      device->unplug();
    }
  }
}

// True only when the receiver is attached and the cable is not; with both attached, the device
// counts as on its cable.
bool DemoDevices::onReceiver(sim::SimProduct cableProduct) {
  const auto receiver = receiverOf(cableProduct);
  return receiver && attached(*receiver) && !attached(cableProduct);
}

// Example: with the cable attached and the receiver detached, the receiver is plugged and then the
// cable unplugged. With both attached, cableOn wins, so the move goes to the receiver. It returns
// false, changing nothing, when either end is missing from the simulator or both ends are
// detached.
bool DemoDevices::moveConnection(sim::SimProduct cableProduct) {
  const auto receiver = receiverOf(cableProduct);
  if (!receiver || simulator_.find(cableProduct) == nullptr ||
      simulator_.find(*receiver) == nullptr) {
    return false;
  }
  const bool cableOn = attached(cableProduct);
  const bool receiverOn = attached(*receiver);
  if (!cableOn && !receiverOn) {
    return false;
  }
  if (cableOn) {
    setAttached(*receiver, true);
    setAttached(cableProduct, false);
  } else {
    setAttached(cableProduct, true);
    setAttached(*receiver, false);
  }
  return true;
}

void DemoDevices::populate(QMenu* menu) {
  menu->setObjectName(QStringLiteral("demo_devices_menu"));
  // Refreshing just before the menu shows keeps the check marks in step with plugs made elsewhere,
  // for example by a move action.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { refresh(menu); });
  // The title shows in the tray menu while this one is closed: it must not wait for the
  // next opening to change language.
  menu->installEventFilter(this);
  refresh(menu);
}

bool DemoDevices::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      refresh(menu);
    }
  }
  // The event is passed on, not consumed, so the menu still handles its own language change.
  return QObject::eventFilter(watched, event);
}

void DemoDevices::refresh(QMenu* menu) {
  // Clearing deletes the previous actions, and with them their connections, so each opening starts
  // from a fresh set.
  menu->clear();
  //% "Demo devices"
  menu->setTitle(qtTrId("demo_devices_menu_text"));
  const std::size_t count = simulator_.deviceCount();
  for (std::size_t i = 0; i < count; ++i) {
    const sim::SimProduct product = simulator_.device(i).product();
    QAction* action = menu->addAction(demoProductName(product));
    // Object names are built from the simulator's product name, so each action can be found by
    // name regardless of the display language.
    action->setObjectName(
        QStringLiteral("demo_plug_%1")
            .arg(QString::fromLatin1(sim::productName(product).data(),
                                     static_cast<qsizetype>(sim::productName(product).size()))));
    action->setCheckable(true);
    action->setChecked(simulator_.device(i).attached());
    // Captures the product rather than the index, so the action stays tied to its device.
    connect(action, &QAction::toggled, this,
            [this, product](bool on) { setAttached(product, on); });
  }
  menu->addSeparator();
  for (sim::SimProduct cable : {sim::SimProduct::Keyboard, sim::SimProduct::Mouse}) {
    const auto receiver = receiverOf(cable);
    // Both ends must exist for a move; receiverOf never gives nullopt for these two products, so
    // the dereference holds.
    if (simulator_.find(cable) == nullptr || simulator_.find(*receiver) == nullptr) {
      continue;
    }
    // The label names the end the device will move to, which is the opposite of where it answers
    // now.
    const bool wireless = onReceiver(cable);
    QString text;
    if (cable == sim::SimProduct::Keyboard && wireless) {
      //% "Move the keyboard to its cable"
      text = qtTrId("demo_keyboard_to_cable_text");
    } else if (cable == sim::SimProduct::Keyboard) {
      //% "Move the keyboard to its receiver"
      text = qtTrId("demo_keyboard_to_receiver_text");
    } else if (wireless) {
      //% "Move the mouse to its cable"
      text = qtTrId("demo_mouse_to_cable_text");
    } else {
      //% "Move the mouse to its receiver"
      text = qtTrId("demo_mouse_to_receiver_text");
    }
    QAction* action = menu->addAction(text);
    action->setObjectName(cable == sim::SimProduct::Keyboard ? QStringLiteral("demo_move_keyboard")
                                                             : QStringLiteral("demo_move_mouse"));
    // Disabled in exactly the case where moveConnection would return false after its existence
    // check: neither end attached.
    action->setEnabled(attached(cable) || attached(*receiver));
    // The label is not changed here; it is rebuilt the next time the menu opens.
    connect(action, &QAction::triggered, this, [this, cable] { moveConnection(cable); });
  }
}

}  // namespace zr::app
