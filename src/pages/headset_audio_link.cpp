#include "pages/headset_audio_link.h"

#include <utility>

namespace zr::pages {

HeadsetAudioLink::HeadsetAudioLink(ModelEdits* edits, audio::HeadsetAudio* audio, QObject* parent)
    : QObject(parent), edits_(edits), audio_(audio) {
  if (audio_ != nullptr) {
    // Called on the sound server's thread: the read is queued to this object's thread (a queued
    // call to an object deleted meanwhile is dropped; the destructor stops further calls).
    audio_->setHostListener([this] {
      QMetaObject::invokeMethod(
          this, [this] { readState(); }, Qt::QueuedConnection);
    });
  }
}

HeadsetAudioLink::~HeadsetAudioLink() {
  if (audio_ != nullptr) {
    audio_->setHostListener({});
  }
}

HeadsetAudioLink::Reading HeadsetAudioLink::readingOf(devices::CTarvixUSBDevice& model,
                                                      audio::HeadsetAudio& audio) {
  return Reading{audio.state(), model.attached()};
}

void HeadsetAudioLink::publish(const Reading& reading) {
  state_ = reading.state;
  ready_ = reading.ready;
  emit stateChanged();
}

void HeadsetAudioLink::refresh() {
  if (audio_ == nullptr || refreshPending_) {
    return;
  }
  refreshPending_ = true;
  audio::HeadsetAudio* audio = audio_;
  const bool posted = edits_->read<Reading>(
      [audio](devices::CTarvixUSBDevice& m) {
        audio->attach();
        return readingOf(m, *audio);
      },
      this,
      [this](const Reading& reading) {
        refreshPending_ = false;
        publish(reading);
      });
  if (!posted) {
    refreshPending_ = false;
  }
}

void HeadsetAudioLink::readState() {
  if (audio_ == nullptr) {
    return;
  }
  audio::HeadsetAudio* audio = audio_;
  edits_->read<Reading>([audio](devices::CTarvixUSBDevice& m) { return readingOf(m, *audio); },
                        this, [this](const Reading& reading) { publish(reading); });
}

void HeadsetAudioLink::run(std::function<int32_t(audio::HeadsetAudio&)> op,
                           std::function<void(int32_t)> done) {
  if (audio_ == nullptr) {
    if (done) {
      done(0);
    }
    return;
  }
  using Outcome = std::pair<int32_t, Reading>;
  audio::HeadsetAudio* audio = audio_;
  edits_->edit<Outcome>(
      [audio, op = std::move(op)](devices::CTarvixUSBDevice& m) {
        const int32_t result = op(*audio);
        return Outcome{result, readingOf(m, *audio)};
      },
      this,
      // edit() counts this edit when it is called: its own count is one above today's.
      [this, postedAt = edits_->generation() + 1, done = std::move(done)](Outcome outcome) {
        // The state this edit left is shown unless another edit went out after it.
        if (edits_->current(postedAt)) {
          publish(outcome.second);
        } else {
          readState();
        }
        if (done) {
          done(outcome.first);
        }
      });
}

std::function<void(const int&)> HeadsetAudioLink::stream(
    std::function<int32_t(audio::HeadsetAudio&, int)> send) {
  if (audio_ == nullptr) {
    return [](const int&) {};
  }
  audio::HeadsetAudio* audio = audio_;
  return edits_->stream<int, int32_t>(
      [audio, send = std::move(send)](devices::CTarvixUSBDevice&, const int& value) {
        return send(*audio, value);
      },
      this, [this](int32_t) { readState(); });
}

}  // namespace zr::pages
