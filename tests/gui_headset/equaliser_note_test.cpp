// What the equaliser section says about the equaliser on this system, for each state the host's
// sound server can be in.

#include <gtest/gtest.h>

#include "pages/host_sound_note.h"

namespace zr::pages {
namespace {

// The card is present and host shaping is on. The filter and the default output have the same
// name, so only the four flags and the failure text vary between cases.
audio::HeadsetAudioState hosted(bool server, bool output, bool applied, bool on,
                                std::string failure = {}) {
  audio::HeadsetAudioState s;
  s.cardFound = true;
  s.hostShaping = true;
  s.host.server = server;
  s.host.headsetOutput = output;
  s.host.equaliserApplied = applied;
  s.host.equaliserOn = on;
  s.host.filterName = "ZR Headset";
  s.host.defaultOutput = "ZR Headset";
  s.host.failure = std::move(failure);
  return s;
}

// The cases run from no card up to a fully applied equaliser. The two states with a server and an
// output but no applied equaliser differ only in the failure text, which turns starting into
// failed.
TEST(EqualiserNote, EachStateOfTheHostSaysWhatHappensToTheSound) {
  audio::HeadsetAudioState noCard;
  audio::HeadsetAudioState noPipewire;
  noPipewire.cardFound = true;
  struct Case {
    audio::HeadsetAudioState state;
    QString id;
  };
  const Case cases[] = {
      {noCard, "hs_audio_no_card"},
      {noPipewire, "hs_eq_stored_no_pipewire"},
      {hosted(false, false, false, true), "hs_eq_stored_server_gone"},
      {hosted(true, false, false, true), "hs_eq_stored_no_output"},
      {hosted(true, true, false, true, "No such file or directory"), "hs_eq_stored_failed"},
      {hosted(true, true, false, true), "hs_eq_starting"},
      {hosted(true, true, true, false), "hs_eq_off_on_host"},
      {hosted(true, true, true, true), "hs_eq_applied"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equaliserNote(c.state), c.id) << c.id.toStdString();
  }
}

// Each state starts from a fully applied equaliser, so only the microphone fields vary. Setting
// mic to {true, false} turns on one processing switch.
TEST(MicrophoneProcessingNote, EachStateOfTheHostSaysWhatHappensToTheMicrophone) {
  const auto state = [](bool installed, bool server, bool input, bool applied,
                        std::string failure = {}) {
    audio::HeadsetAudioState s = hosted(server, true, true, true);
    s.mic = {true, false};
    s.host.micProcessingInstalled = installed;
    s.host.headsetInput = input;
    s.host.micApplied = applied;
    s.host.micName = "ZR Headset Microphone";
    s.host.defaultInput = "ZR Headset Microphone";
    s.host.micFailure = std::move(failure);
    return s;
  };
  audio::HeadsetAudioState noPipewire;
  noPipewire.cardFound = true;
  audio::HeadsetAudioState bothOff = state(true, true, true, false);
  // With both switches off and the processing installed, there is nothing to report, so the note
  // must be empty.
  bothOff.mic = {};
  audio::HeadsetAudioState missingWhileOff = state(false, true, true, false);
  // Even with both switches off, missing processing is still reported.
  missingWhileOff.mic = {};
  struct Case {
    audio::HeadsetAudioState state;
    QString id;
  };
  // An empty state, with no card, gives an empty note.
  const Case cases[] = {
      {audio::HeadsetAudioState{}, ""},  // the section's hint speaks for a missing card
      {noPipewire, "hs_mic_processing_stored_no_pipewire"},
      {missingWhileOff, "hs_mic_processing_not_installed"},
      {bothOff, ""},
      {state(true, false, false, false), "hs_mic_processing_server_gone"},
      {state(true, true, false, false), "hs_mic_processing_no_input"},
      {state(true, true, true, false, "No such file or directory"), "hs_mic_processing_failed"},
      {state(true, true, true, false), "hs_mic_processing_starting"},
      {state(true, true, true, true), "hs_mic_processing_applied"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(microphoneProcessingNote(c.state), c.id) << c.id.toStdString();
  }
  // The equaliser's line is not touched by the microphone's processing missing.
  EXPECT_EQ(equaliserNote(missingWhileOff), "hs_eq_applied");
}

}  // namespace
}  // namespace zr::pages
