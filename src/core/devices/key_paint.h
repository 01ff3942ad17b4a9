#pragma once
// Painting the keyboard's keys in the custom light mode (21), whoever asks: the window's
// lighting page (a click, a drag, a selection, the eraser), zrctl keylight. One order for all:
//
//   1. the keyboard leaves synchronised lighting;
//   2. the keys take their colours on top of the custom colours the profile holds for the
//      selected group, and the per-key light map is written (CTarvixKeyboardDevice::paintKeys;
//      a failed write puts the previous colours back);
//   3. only when the write succeeded is the profile saved;
//   4. the lighting driver and the model's observer hear of it, so the animation and every page
//      showing the keyboard follow.
//
// A black colour puts the key out: it is stored as the profile stores a key that was never lit
// (all four bytes zero) and is unlit in the light map.
//
// Threads: device I/O and file writes on the calling thread; run it on the model's worker (or
// from a command-line tool that may block).

#include <cstdint>
#include <span>

namespace zr::devices {

class CTarvixKeyboardDevice;
class LightingDriver;

struct KeyPaint {
  int32_t position = 0;  // the page's key position (0-125)
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool lit() const { return red != 0 || green != 0 || blue != 0; }
};

struct KeyPaintResult {
  enum class Step { None, Check, Write, Save };
  int32_t result = 1;  // 1, or the failing step's result code
  Step failed = Step::None;
  bool ok() const { return failed == Step::None; }
};

// driver may be null (no host-side lighting to follow).
KeyPaintResult paintKeyColours(CTarvixKeyboardDevice& keyboard, LightingDriver* driver,
                               std::span<const KeyPaint> keys);

}  // namespace zr::devices
