#pragma once
// HeadsetAudioLink: what the headset's audio sections share — the headset's audio operations
// (core/audio HeadsetAudio) run on the model's worker, and the state they leave published back
// on the GUI thread. Both sections show the same state and hear stateChanged().
//
// Without audio operations (null) or without a sound card, state().cardFound is false and the
// sections keep their audio controls disabled with a hint.

#include <QObject>
#include <functional>

#include "core/audio/headset_audio.h"
#include "core/devices/usb_device.h"

namespace zr::pages {

class HeadsetAudioLink : public QObject {
  Q_OBJECT
 public:
  HeadsetAudioLink(devices::CTarvixUSBDevice* model, audio::HeadsetAudio* audio,
                   QObject* parent = nullptr);

  const audio::HeadsetAudioState& state() const { return state_; }
  // The operations themselves, for worker tasks (drags); null when the window has none.
  audio::HeadsetAudio* audio() const { return audio_; }
  // The device came or its profile was loaded again: find the card anew and read the state.
  // Several calls before the worker ran them make one.
  void refresh();
  // Runs op on the worker; the new state is published, then done(result) runs on the GUI
  // thread.
  void run(std::function<int32_t(audio::HeadsetAudio&)> op, std::function<void(int32_t)> done = {});
  // Posts a task onto the worker (drags); false when the worker has stopped.
  bool post(std::function<void()> task);
  // From a worker task: publishes the state on the GUI thread.
  void publishFromWorker();

 Q_SIGNALS:
  void stateChanged();

 private:
  void publish(const audio::HeadsetAudioState& state);

  devices::CTarvixUSBDevice* model_;
  audio::HeadsetAudio* audio_;
  audio::HeadsetAudioState state_;
  bool refreshPending_ = false;
};

}  // namespace zr::pages
