#include "pages/host_sound_note.h"

#include <QCoreApplication>

namespace zr::pages {

QString equaliserNote(const audio::HeadsetAudioState& state) {
  if (!state.cardFound) {
    //% "No sound card of this headset was found on this system, so its audio settings are "
    //% "unavailable. Connect the headset by USB to change them."
    return qtTrId("hs_audio_no_card");
  }
  if (!state.hostShaping) {
    //% "Stored only: no PipeWire sound server runs here, so the equaliser is kept in the "
    //% "profile but not applied to the sound."
    return qtTrId("hs_eq_stored_no_pipewire");
  }
  const audio::HostSoundState& host = state.host;
  const QString filter = QString::fromStdString(host.filterName);
  //% "none"
  const QString output = host.defaultOutput.empty() ? qtTrId("hs_eq_no_default_output")
                                                    : QString::fromStdString(host.defaultOutput);
  if (!host.server) {
    //% "Stored only: the PipeWire sound server stopped. The equaliser is applied again when "
    //% "it is back."
    return qtTrId("hs_eq_stored_server_gone");
  }
  if (!host.headsetOutput) {
    //% "Stored only: PipeWire does not list the headset's output now."
    return qtTrId("hs_eq_stored_no_output");
  }
  if (!host.equaliserApplied) {
    if (!host.failure.empty()) {
      //% "Stored only: the equaliser filter could not start (%1)."
      return qtTrId("hs_eq_stored_failed").arg(QString::fromStdString(host.failure));
    }
    //% "Starting the equaliser on %1…"
    return qtTrId("hs_eq_starting").arg(filter);
  }
  if (!host.equaliserOn) {
    //% "The equaliser is off: %1 plays the sound unchanged. Default output: %2."
    return qtTrId("hs_eq_off_on_host").arg(filter, output);
  }
  //% "Applied to %1. Default output: %2."
  return qtTrId("hs_eq_applied").arg(filter, output);
}

QString microphoneProcessingNote(const audio::HeadsetAudioState& state) {
  if (!state.cardFound) {
    return {};  // the section's hint says why nothing can be changed
  }
  if (!state.hostShaping) {
    //% "Stored only: no PipeWire sound server runs here, so noise suppression and echo "
    //% "cancellation are kept in the profile but not applied to the microphone."
    return qtTrId("hs_mic_processing_stored_no_pipewire");
  }
  const audio::HostSoundState& host = state.host;
  if (!host.micProcessingInstalled) {
    //% "Stored only: this system's PipeWire has no echo-cancel module with WebRTC processing, "
    //% "so noise suppression and echo cancellation are not applied."
    return qtTrId("hs_mic_processing_not_installed");
  }
  if (!state.mic.any()) {
    return {};
  }
  if (!host.server) {
    //% "Stored only: the PipeWire sound server stopped. The microphone is processed again "
    //% "when it is back."
    return qtTrId("hs_mic_processing_server_gone");
  }
  if (!host.headsetInput) {
    //% "Stored only: PipeWire does not list the headset's microphone now."
    return qtTrId("hs_mic_processing_no_input");
  }
  const QString source = QString::fromStdString(host.micName);
  if (!host.micApplied) {
    if (!host.micFailure.empty()) {
      //% "Stored only: the microphone's processing could not start (%1)."
      return qtTrId("hs_mic_processing_failed").arg(QString::fromStdString(host.micFailure));
    }
    //% "Starting %1…"
    return qtTrId("hs_mic_processing_starting").arg(source);
  }
  //% "none"
  const QString input = host.defaultInput.empty() ? qtTrId("hs_mic_no_default_input")
                                                  : QString::fromStdString(host.defaultInput);
  //% "Programs record the processed microphone as %1. Default input: %2."
  return qtTrId("hs_mic_processing_applied").arg(source, input);
}

}  // namespace zr::pages
