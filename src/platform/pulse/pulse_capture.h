#pragma once
// Audio capture from the sound server: records the monitor of the default output through the
// PulseAudio simple API (also served by PipeWire's PulseAudio service) and delivers one analysed
// frame per read of 512 sample frames (about 94 frames a second at 48 kHz).

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/lighting/audio_capture.h"

namespace zr::audio {

struct PulseCaptureOptions {
  std::string server;  // empty: the default server
  std::string source = "@DEFAULT_MONITOR@";
  unsigned sampleRate = 48000;
  unsigned framesPerRead = 512;  // small reads keep stop() prompt (about 11 ms at 48 kHz)
  unsigned fragmentMs = 20;      // latency asked of the server; 0 leaves it to the server
  std::string clientName = "ZR Keyboard";
};

class PulseCapture final : public lighting::AudioCapture {
 public:
  explicit PulseCapture(PulseCaptureOptions options = {});
  ~PulseCapture() override;

  Status start(FrameHandler handler) override;
  void stop() override;
  void setColour(lighting::Rgb colour) override;

  std::uint64_t framesDelivered() const { return frames_.load(); }
  // Non-empty when capture ended on its own (the server went away).
  std::string lastError() const;

 private:
  void run(std::stop_token stop, void* stream, FrameHandler handler);

  PulseCaptureOptions options_;
  std::atomic<std::uint32_t> colour_{0xFFFFFF};
  std::atomic<std::uint64_t> frames_{0};
  mutable std::mutex errorMutex_;
  std::string lastError_;
  void* stream_ = nullptr;  // pa_simple
  std::jthread thread_;
};

}  // namespace zr::audio
