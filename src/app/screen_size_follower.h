#pragma once
// ScreenSizeFollower: keeps the primary screen's size where the core wants it — stored for
// programs without a screen of their own (zrctl), given to every mouse model for its settings
// block, and to the game events — at start-up and whenever the primary screen or its size
// changes. The size is in device pixels, as the pointer moves over them.

#include <QMetaObject>
#include <QObject>
#include <QSize>
#include <functional>
#include <vector>

class QScreen;

namespace zr::devices {
class CTarvixUSBDevice;
}

namespace zr::app {

class ScreenSizeFollower : public QObject {
  Q_OBJECT
 public:
  // sink hears every new size (the game events); may be empty.
  explicit ScreenSizeFollower(std::function<void(QSize)> sink, QObject* parent = nullptr);

  // The size last taken from the screen (empty without a screen).
  QSize size() const { return size_; }
  // Gives the current size to a model (a mouse; other kinds ignore it).
  void applyTo(devices::CTarvixUSBDevice* model) const;
  // Models that get every later size.
  void follow(devices::CTarvixUSBDevice* model);

 private:
  void watch(QScreen* screen);
  void update();

  std::function<void(QSize)> sink_;
  std::vector<devices::CTarvixUSBDevice*> models_;
  QMetaObject::Connection screenConnection_;
  QSize size_;
};

}  // namespace zr::app
