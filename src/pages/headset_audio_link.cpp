#include "pages/headset_audio_link.h"

#include <QCoreApplication>
#include <utility>

#include "pages/device_operations.h"

namespace zr::pages {

HeadsetAudioLink::HeadsetAudioLink(devices::CTarvixUSBDevice* model, audio::HeadsetAudio* audio,
                                   QObject* parent)
    : QObject(parent), model_(model), audio_(audio) {}

void HeadsetAudioLink::publish(const audio::HeadsetAudioState& state) {
  state_ = state;
  emit stateChanged();
}

void HeadsetAudioLink::refresh() {
  if (audio_ == nullptr || refreshPending_) {
    return;
  }
  refreshPending_ = true;
  audio::HeadsetAudio* audio = audio_;
  const bool posted = DeviceOperations::query<audio::HeadsetAudioState>(
      model_,
      [audio](devices::CTarvixUSBDevice&) {
        audio->attach();
        return audio->state();
      },
      this,
      [this](audio::HeadsetAudioState state) {
        refreshPending_ = false;
        publish(state);
      });
  if (!posted) {
    refreshPending_ = false;
  }
}

void HeadsetAudioLink::run(std::function<int32_t(audio::HeadsetAudio&)> op,
                           std::function<void(int32_t)> done) {
  if (audio_ == nullptr) {
    if (done) {
      done(0);
    }
    return;
  }
  using Outcome = std::pair<int32_t, audio::HeadsetAudioState>;
  audio::HeadsetAudio* audio = audio_;
  DeviceOperations::query<Outcome>(
      model_,
      [audio, op = std::move(op)](devices::CTarvixUSBDevice&) {
        const int32_t result = op(*audio);
        return Outcome{result, audio->state()};
      },
      this,
      [this, done = std::move(done)](Outcome outcome) {
        publish(outcome.second);
        if (done) {
          done(outcome.first);
        }
      });
}

bool HeadsetAudioLink::post(std::function<void()> task) {
  return model_->run([task = std::move(task)](devices::CTarvixUSBDevice&) { task(); });
}

void HeadsetAudioLink::publishFromWorker() {
  if (audio_ == nullptr) {
    return;
  }
  // The link lives until the runtime (and so this worker) has stopped; a queued call to it is
  // dropped if it goes first.
  const audio::HeadsetAudioState state = audio_->state();
  QMetaObject::invokeMethod(
      this, [this, state] { publish(state); }, Qt::QueuedConnection);
}

}  // namespace zr::pages
