#pragma once
// HeadsetAudioLink: what the headset's audio sections share — the headset's audio operations
// (core/audio HeadsetAudio) run on the model's worker as edits of the page's ModelEdits, and
// the state they leave published back on the GUI thread. Both sections show the same state and
// hear stateChanged().
//
// A state read before the latest edit was posted (a refresh, or the state an earlier edit left)
// is never published: it is read again behind the edits, so a band moved just after a preset
// was chosen stays on the page.
//
// What the host's sound server does with the equaliser changes on its own (the server or the
// headset's output comes or goes): the state is read again then.
//
// Without audio operations (null) or without a sound card, state().cardFound is false and the
// sections keep their audio controls disabled with a hint. Until the headset's start-up has run
// (it loads the profile anew) ready() is false and the controls stay disabled too: a band moved
// before that load would be thrown away by it, on the page and on the card.

#include <QObject>
#include <functional>

#include "core/audio/headset_audio.h"
#include "pages/model_edits.h"

namespace zr::pages {

class HeadsetAudioLink : public QObject {
  Q_OBJECT
 public:
  HeadsetAudioLink(ModelEdits* edits, audio::HeadsetAudio* audio, QObject* parent = nullptr);
  ~HeadsetAudioLink() override;
  HeadsetAudioLink(const HeadsetAudioLink&) = delete;
  HeadsetAudioLink& operator=(const HeadsetAudioLink&) = delete;

  const audio::HeadsetAudioState& state() const { return state_; }
  // Whether the headset's start-up has run, so that changes made now are kept.
  bool ready() const { return ready_; }
  // The device came or its profile was loaded again: find the card anew and read the state.
  // Several calls before the worker ran them make one.
  void refresh();
  // Runs op on the worker; the new state is published, then done(result) runs on the GUI
  // thread.
  void run(std::function<int32_t(audio::HeadsetAudio&)> op, std::function<void(int32_t)> done = {});
  // A stream of values for one control (a level or band being dragged): send runs on the
  // worker for the newest value; the state is published after it.
  std::function<void(const int&)> stream(std::function<int32_t(audio::HeadsetAudio&, int)> send);

 Q_SIGNALS:
  void stateChanged();

 private:
  // The state as read on the worker, with whether the model's start-up had run by then.
  struct Reading {
    audio::HeadsetAudioState state;
    bool ready = false;
  };
  static Reading readingOf(devices::CTarvixUSBDevice& model, audio::HeadsetAudio& audio);
  void publish(const Reading& reading);
  // Reads the state behind every edit posted so far and publishes it.
  void readState();

  ModelEdits* edits_;
  audio::HeadsetAudio* audio_;
  audio::HeadsetAudioState state_;
  bool ready_ = false;
  bool refreshPending_ = false;
};

}  // namespace zr::pages
