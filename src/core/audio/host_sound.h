#pragma once
// HostSound: the port through which the headset's equaliser shapes the sound on the host, where
// the headset's own processing cannot be reached. An adapter (platform/pipewire) puts a filter
// between the system's streams and the headset's playback device, and a noise and echo filter
// between the headset's microphone and the programs that record it; without a sound server that
// can do this, there is no adapter and the settings are stored only.
//
// Every call returns at once: the adapter does its work on its own thread. state() is a
// snapshot of what the adapter last saw; the listener hears every change of it (called on the
// adapter's thread, never while a caller of this interface waits on it).

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "core/audio/audio_properties.h"

namespace zr::audio {

// The equaliser's gain per band in dB, band 0 (31 Hz) to 9 (16 kHz).
using BandGains = std::array<float, kBandCount>;

struct HostSoundState {
  bool server = false;            // a sound server that can shape the sound answers
  bool headsetOutput = false;     // the headset's playback device is present there
  bool equaliserApplied = false;  // the filter runs and plays into the headset
  bool equaliserOn = false;       // the filter shapes the sound (off: it passes it unchanged)
  std::string filterName;         // what the system's sound settings call the filter's output
  std::string defaultOutput;      // the system's default output as its settings name it
  std::string failure;            // why the filter is not running, when it should be

  // The microphone's noise suppression and echo cancellation.
  bool micProcessingInstalled = false;  // the system has the processing (else: stored only)
  bool headsetInput = false;            // the headset's capture device is present there
  bool micApplied = false;              // the processed microphone runs, fed by the headset
  std::string micName;                  // what the system's sound settings call it
  std::string defaultInput;             // the system's default input as its settings name it
  std::string micFailure;               // why the processing is not running, when it should be

  bool operator==(const HostSoundState&) const = default;
};

// What the headset's microphone passes through on the host.
struct MicProcessing {
  bool noiseSuppression = false;
  bool echoCancellation = false;  // the sound played to the headset is taken out of the mic
  bool any() const { return noiseSuppression || echoCancellation; }
  bool operator==(const MicProcessing&) const = default;
};

class HostSound {
 public:
  virtual ~HostSound() = default;

  // The gains the filter applies; nullopt switches the equaliser off (the sound passes
  // unchanged).
  virtual void setEqualiser(std::optional<BandGains> gains) = 0;
  // What the microphone passes through; both off removes the processed microphone.
  virtual void setMicProcessing(MicProcessing processing) = 0;
  virtual HostSoundState state() const = 0;
  // Replaces the listener (empty: none). When this returns, the previous listener is not
  // running and is not called again.
  virtual void setListener(std::function<void()> listener) = 0;
};

// The centre frequency of each band in Hz, as the equaliser page labels them.
inline constexpr std::array<float, kBandCount> kBandFrequencies{
    31.0F, 62.0F, 125.0F, 250.0F, 500.0F, 1000.0F, 2000.0F, 4000.0F, 8000.0F, 16000.0F};

}  // namespace zr::audio
