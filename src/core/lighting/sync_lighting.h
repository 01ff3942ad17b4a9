#pragma once
// One lighting effect shown in step on every synchronised device: the common effects, the mode
// number each device kind uses for them, the plan "apply to all" follows, and the effect frames
// computed on the host (one colour for every LED of every synchronised device).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/lighting/led_colour.h"
#include "core/util/device_kind.h"

namespace zr::lighting {

enum class SyncEffect : std::uint8_t {
  Breathing = 0,
  Static = 1,
  Flash = 2,
  Spectrum = 3,
  Off = 4
};

// The kind's mode number for a common effect, and back. nullopt for a kind or mode outside the
// table.
std::optional<std::uint8_t> syncModeFor(DeviceKind kind, SyncEffect effect);
std::optional<SyncEffect> syncEffectForMode(DeviceKind kind, std::uint8_t mode);

struct SyncParameters {
  SyncEffect effect = SyncEffect::Static;
  std::uint8_t brightness = 4;  // level; clamped to 0-4 where used
  std::uint8_t speed = 2;       // level; 5-14 run a frame on every pass, larger values count as 14
  std::uint8_t direction = 1;   // breathing: non-zero forwards
  std::uint8_t multicolour = 0;
  Rgb colour{};

  friend bool operator==(const SyncParameters&, const SyncParameters&) = default;
};

// "Apply to all" from a source device's lighting record (byte 0 mode, 1 brightness, 2 speed,
// 3 direction, 4 multicolour, 5-7 colour). nullopt, meaning nothing may change, when the kind is
// outside the table, the mode has no common equivalent or the record is shorter than 8 bytes.
std::optional<SyncParameters> planSync(DeviceKind sourceKind, std::span<const std::uint8_t> record);

// The record a synchronised device is given: a copy of the source record whose mode byte is the
// device kind's mode for the effect. nullopt for a kind outside the table.
std::optional<std::array<std::uint8_t, 14>> syncRecordFor(DeviceKind kind,
                                                          std::span<const std::uint8_t> source,
                                                          SyncEffect effect);

// Passes between frames of an effect at a speed level (0 means every pass).
unsigned syncThreshold(SyncEffect effect, std::uint8_t speed);

// The effect frames. The state persists across pauses and parameter changes, so a resumed effect
// carries on where it left off.
class SyncEffectEngine {
 public:
  static constexpr std::uint32_t kIdle = 0xFFFFFFFFU;

  void setParameters(const SyncParameters& parameters);
  const SyncParameters& parameters() const { return parameters_; }

  // One counted tick; true when a frame ran (the colour may have changed).
  bool pass(std::int64_t nowMs);
  std::uint32_t passesUntilChange() const;

  LedColour colour() const { return colour_; }
  // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
  std::uint32_t colourWord() const { return packLedColour(colour_); }
  std::uint64_t frames() const { return frames_; }

 private:
  void frame(std::int64_t nowMs);

  SyncParameters parameters_;
  std::uint8_t spectrumPosition_ = 0;
  std::uint8_t breathingPhase_ = 0;
  std::uint8_t breathingColour_ = 0;
  bool flashOn_ = false;
  bool flashToggled_ = false;
  std::uint8_t flashColour_ = 0;
  std::int64_t lastToggleMs_ = 0;
  unsigned count_ = 0;
  bool drawPending_ = true;
  LedColour colour_{};
  std::uint64_t frames_ = 0;
};

}  // namespace zr::lighting
