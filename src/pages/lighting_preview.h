#pragma once
// LightingPreview: shows a device's host animation on the page's drawing (the keyboard's keys
// or the LED zones of the mouse, mouse pad and headset), as the lighting scheduler computed it.
//
// It reads the scheduler when the effect's colours are due to change next (the effect's own
// pace, as the scheduler plans it), never more often than the screen refreshes, and only while
// it runs: run() starts it (the section is shown), stop() ends it (the section or the window
// is hidden). While it runs, the driver knows the preview is shown, so an effect that the
// device runs itself is stepped on the host only then. A read that finds a still effect stops
// the timer, so a still effect costs no reads and no repaints; poke() reads again after
// something changed (a setting, a refresh of the device).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include "core/lighting/lighting_scheduler.h"

namespace zr::devices {
class CTarvixUSBDevice;
class LightingDriver;
}  // namespace zr::devices

namespace zr::pages {

class LightingPreview : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFrameMs = 16;  // about 60 frames a second, when the screen is unknown

  LightingPreview(devices::CTarvixUSBDevice* model, devices::LightingDriver* driver,
                  QWidget* picture, QObject* parent = nullptr);
  ~LightingPreview() override;

  void run();
  void stop();
  void poke();
  bool running() const { return running_; }
  bool polling() const { return timer_.isActive(); }
  // Frames drawn on the picture so far (the benchmark and tests read it).
  quint64 framesShown() const { return framesShown_; }
  // Scheduler reads so far (each one a wake-up of the GUI thread).
  quint64 reads() const { return reads_; }

 private:
  void readFrame();
  // The shortest time between two reads: one frame of the screen the picture is on.
  int screenFrameMs() const;
  void setShown(bool shown);

  devices::CTarvixUSBDevice* model_;
  devices::LightingDriver* driver_;
  QWidget* picture_;
  QTimer timer_;
  bool running_ = false;
  lighting::LightingScheduler::LedPreview preview_;
  std::uint64_t shownVersion_ = 0;
  quint64 framesShown_ = 0;
  quint64 reads_ = 0;
  bool shown_ = false;  // told to the driver
  // A change reaches the scheduler's colours a little after the page asked for it: after a
  // poke, a still effect is read until then (kSettleMs) so its new colours are not missed.
  static constexpr int kSettleMs = 500;
  QElapsedTimer settling_;
};

}  // namespace zr::pages
