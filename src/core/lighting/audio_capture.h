#pragma once
// The audio capture port: something that listens to what the computer plays and delivers, at a
// steady rate, a spectrum of 500 values and six level values.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/lighting/led_colour.h"

namespace zr::lighting {

struct AudioFrame {
  static constexpr std::size_t kSpectrumValues = 500;
  static constexpr std::size_t kLevelValues = 6;
  static constexpr std::int32_t kFullScale = 2000;

  // Magnitudes of equally spaced frequency bins from the lowest upwards, 0 and up. The keyboard
  // shows how much they change from block to block (SpectrumReduction), on a range of 0-2000.
  std::array<std::int32_t, kSpectrumValues> spectrum{};
  // 0-2: the music colour (red, green, blue 0-255) scaled by the loudness; 3: loudness 0-2000;
  // 4, 5: peak of the left and right channel 0-2000.
  std::array<std::int32_t, kLevelValues> levels{};
};

class AudioCapture {
 public:
  using FrameHandler = std::function<void(const AudioFrame&)>;
  struct Status {
    bool ok = false;
    std::string message;  // why it could not start
  };

  virtual ~AudioCapture() = default;
  // Connects and starts delivering frames to `handler` on the capture's own thread.
  virtual Status start(FrameHandler handler) = 0;
  // Stops and waits for the capture thread; no frame is delivered after it returns.
  virtual void stop() = 0;
  // The music colour the level values carry.
  virtual void setColour(Rgb colour) = 0;
};

}  // namespace zr::lighting
