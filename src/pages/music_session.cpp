/*
 * Runs at most one audio capture and pushes its frames into a MusicFeed made from the lighting
 * driver's scheduler and the keyboard's id. The capture's own thread uses the feed too, so every
 * read and reset of feed_ happens under feedMutex_. start() builds the feed before it starts the
 * capture, so the first frame already finds it. stop(), which the destructor also runs, stops the
 * capture before it drops the feed.
 */
#include "pages/music_session.h"

#include "core/devices/lighting_driver.h"
#include "core/devices/music_colour.h"
#include "platform/pulse/pulse_capture.h"

namespace zr::pages {
namespace {

// A function-local static; while it is empty, start() builds a PulseCapture.
MusicSession::CaptureFactory& captureFactory() {
  static MusicSession::CaptureFactory factory;
  return factory;
}

}  // namespace

void MusicSession::setCaptureFactory(CaptureFactory factory) {
  captureFactory() = std::move(factory);
}

MusicSession::MusicSession(devices::CTarvixUSBDevice* keyboard, devices::LightingDriver* driver,
                           QObject* parent)
    : QObject(parent), keyboard_(keyboard), driver_(driver) {}

MusicSession::~MusicSession() {
  stop();
}

bool MusicSession::start(QString* problem) {
  // A second start() while running keeps the existing capture and feed.
  if (capture_) {
    return true;
  }
  if (driver_ == nullptr || keyboard_ == nullptr) {
    return false;
  }
  std::unique_ptr<lighting::AudioCapture> capture =
      captureFactory() ? captureFactory()() : std::make_unique<audio::PulseCapture>();
  // The music colour mode tints the levels with the music window's selected colour group.
  capture->setColour(devices::storedMusicColour().value_or(lighting::Rgb{255, 255, 255}));
  {
    std::lock_guard lock(feedMutex_);
    feed_ = std::make_unique<lighting::MusicFeed>(driver_->scheduler(), driver_->idOf(*keyboard_));
  }
  const lighting::AudioCapture::Status status = capture->start([this](const auto& frame) {
    std::lock_guard lock(feedMutex_);
    if (feed_ && feed_->onFrame(frame)) {
      // On the capture thread: the signal goes out on this object's (the GUI) thread; a session
      // gone by then drops it.
      QMetaObject::invokeMethod(this, &MusicSession::soundResumed, Qt::QueuedConnection);
    }
  });
  // On failure capture_ stays empty, so running() is false and a later start() builds a new
  // capture and feed.
  if (!status.ok) {
    std::lock_guard lock(feedMutex_);
    feed_.reset();
    if (problem != nullptr) {
      *problem = QString::fromStdString(status.message);
    }
    return false;
  }
  capture_ = std::move(capture);
  return true;
}

void MusicSession::stop() {
  if (capture_) {
    capture_->stop();
    capture_.reset();
  }
  std::lock_guard lock(feedMutex_);
  feed_.reset();
}

void MusicSession::setColour(lighting::Rgb colour) {
  if (capture_ != nullptr) {
    capture_->setColour(colour);
  }
}

std::optional<lighting::SpectrumReduction::Bands> MusicSession::currentBands() const {
  std::lock_guard lock(feedMutex_);
  if (!capture_ || !feed_) {
    return std::nullopt;
  }
  return feed_->bands();
}

}  // namespace zr::pages
