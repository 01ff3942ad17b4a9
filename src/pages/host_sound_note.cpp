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

}  // namespace zr::pages
