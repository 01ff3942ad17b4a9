#pragma once
// The headset's equaliser on a PipeWire sound server: the HostSound adapter.
//
// The adapter runs its own thread loop and connection. Owning the filter (the window and
// `zrctl audio run`): while the headset's playback device is present it loads the filter chain
// into its own context — a virtual output "ZR Headset" whose sound is the headset's equaliser
// applied to what streams play into it — links the filter's output to the headset's device, and
// makes the filter the default output while the headset is the default. When the headset goes
// or the adapter ends, the filter is unloaded and the user's default output is put back. A
// filter node of the same name whose owner is no longer running (left by a killed copy) is
// removed when found. The server is followed across restarts: the adapter connects again and
// rebuilds the filter.
//
// Controlling (zrctl eq while another copy runs the filter): the adapter changes the gains of the
// running filter of a live owner and creates nothing.
//
// The microphone (where the system has the echo-cancel module and its WebRTC processing): while
// the headset's capture device is present and noise suppression or echo cancellation is on,
// the adapter loads the module into its own context too — a virtual source "ZR Headset
// Microphone" fed by the headset's microphone — and makes it the default input while the
// headset is. Echo cancellation takes what reaches the headset (its playback device's monitor,
// after the equaliser) as the sound to take out. The source goes, and the user's default input
// comes back, when the headset's microphone goes, both switches are off, or the adapter ends.
//
// Gains change live through the filter node's controls (no node is rebuilt, so the sound does
// not stop); "off" sets every gain to 0 dB, which passes the sound unchanged.
//
// Threads: every public call returns at once (work is posted to the adapter's loop), except
// waitSettled(), gains() and the destructor, which wait a bounded time and are not for the GUI
// thread's event handlers (the destructor runs at the program's end).

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/audio/host_sound.h"
#include "platform/pipewire/node_match.h"

namespace zr::platform::pipewire {

enum class FilterRole { Own, Control };

struct SoundOptions {
  HeadsetIdentity headset;
  FilterRole role = FilterRole::Own;
  std::string sinkNode = "zr_headset";
  std::string description = "ZR Headset";
  std::string micNode = "zr_headset_mic";
  std::string micDescription = "ZR Headset Microphone";
  // What the microphone passes through from the start.
  audio::MicProcessing mic;
  // Whether the system has the microphone's processing; nullopt: look where the sound library
  // looks. (Tests say no to see what a system without it shows.)
  std::optional<bool> micProcessingInstalled;
  // How often a missing server is looked for again.
  std::chrono::milliseconds retry{1000};
};

class PipewireHeadsetSound final : public audio::HostSound {
 public:
  // Starts the adapter with the equaliser's gains (nullopt: off). Null when the sound library
  // cannot run a loop here; a missing server is not a failure (it is looked for again).
  static std::unique_ptr<PipewireHeadsetSound> start(SoundOptions options,
                                                     std::optional<audio::BandGains> gains);
  ~PipewireHeadsetSound() override;
  PipewireHeadsetSound(const PipewireHeadsetSound&) = delete;
  PipewireHeadsetSound& operator=(const PipewireHeadsetSound&) = delete;

  void setEqualiser(std::optional<audio::BandGains> gains) override;
  void setMicProcessing(audio::MicProcessing processing) override;
  audio::HostSoundState state() const override;
  void setListener(std::function<void()> listener) override;

  // Waits until the adapter has seen the server's objects once and acted on them (or found no
  // server); false after timeout.
  bool waitSettled(std::chrono::milliseconds timeout);
  // Waits until every change posted before this call has reached the server; false after
  // timeout or without a server.
  bool flush(std::chrono::milliseconds timeout);
  // The gains the running filter has now, read from its node (nullopt: no filter, or no answer
  // within timeout).
  std::optional<audio::BandGains> gains(std::chrono::milliseconds timeout);

  struct Impl;

 private:
  explicit PipewireHeadsetSound(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zr::platform::pipewire
