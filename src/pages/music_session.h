#pragma once
// MusicSession: the window's music lighting. While it runs, the sound server's capture of what
// the computer plays feeds the keyboard's music modes through the lighting scheduler (the same
// path as `zrctl music`), and the last reduced spectrum is kept for the music window.
//
// The capture runs on its own thread; start() and stop() are called on the GUI thread. stop()
// waits for the capture thread (a read is about 11 ms), so no frame reaches the feed after it.
// Silence costs the GUI thread nothing: readers stop asking while the bands stay 0, and
// soundResumed() (queued to the GUI thread, once per silence) tells them to start again.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/lighting/audio_capture.h"
#include "core/lighting/band_reduction.h"
#include "core/lighting/music_feed.h"

namespace zr::devices {
class CTarvixUSBDevice;
class LightingDriver;
}  // namespace zr::devices

namespace zr::pages {

class MusicSession : public QObject {
  Q_OBJECT
 public:
  using CaptureFactory = std::function<std::unique_ptr<lighting::AudioCapture>()>;
  // Tests replace the sound server's capture; an empty factory restores it.
  static void setCaptureFactory(CaptureFactory factory);

  MusicSession(devices::CTarvixUSBDevice* keyboard, devices::LightingDriver* driver,
               QObject* parent = nullptr);
  ~MusicSession() override;

  // True when the capture runs (also when it already ran); false with the reason in problem.
  bool start(QString* problem = nullptr);
  void stop();
  bool running() const { return capture_ != nullptr; }
  // The tint of the music colour mode, taken at once by a running capture (the next start reads
  // the stored choice anyway).
  void setColour(lighting::Rgb colour);
  // The 25 band values of the last spectrum; empty while no capture runs.
  std::optional<lighting::SpectrumReduction::Bands> currentBands() const;

 signals:
  // Sound came in after silence (the bands or levels left 0).
  void soundResumed();

 private:
  devices::CTarvixUSBDevice* keyboard_;
  devices::LightingDriver* driver_;
  std::unique_ptr<lighting::AudioCapture> capture_;
  mutable std::mutex feedMutex_;
  std::unique_ptr<lighting::MusicFeed> feed_;
};

}  // namespace zr::pages
