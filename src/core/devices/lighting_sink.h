#pragma once
// ModelLightingSink: where the lighting scheduler hands a device model its frames. It copies the
// colours into the model's LED buffer (what the page shows) and, while the model's frames go to
// the device, runs the model's own renderLighting, which sends them over the link.
//
// A frame that fails starts a back-off: the device gets no frame for kFrameBackoff (200 ms),
// while the scheduler keeps serving every other device; the frames of that time are shown on
// the page but not sent. Nothing on this path allocates.
//
// The sink also watches the link between two frames: when the model went from cable to
// receiver (or back) or its link closed, it asks the scheduler for the frame policy that fits
// (framePolicyFor) at once, so that no event of the switch has to reach the lighting.

#include <atomic>
#include <cstdint>
#include <span>

#include "core/devices/usb_device.h"
#include "core/lighting/clock.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/util/device_kind.h"

namespace zr::devices {

// The frame policy of a model now:
//   interval   kCableFrameInterval on a cable link, kReceiverFrameInterval through a receiver;
//   keepAlive  only while frames reach the device (an unchanged frame is then repeated at the
//              keep-alive rate): the keyboard in its music modes on the cable, the mouse on the
//              cable, the headset; never the mouse pad, whose page only shows the animation;
//   enabled    while the command link is open and this system controls the lighting;
//   previewOnly when no frame reaches the device (it runs its own effect): the keyboard outside
//              its streamed modes or through the receiver, the mouse through the receiver,
//              the mouse pad; the animation then runs only while a preview of it is shown.
// streams: whether the model's light mode has the host draw its frames (keyboard modes 29, 30;
// always true for the other kinds).
lighting::FramePolicy framePolicyFor(CTarvixUSBDevice& model, DeviceKind kind, bool streams);

class ModelLightingSink final : public lighting::LightingSink {
 public:
  struct Stats {
    std::uint64_t rendered = 0;  // frames the scheduler handed over
    std::uint64_t sent = 0;      // frames given to the model's renderLighting
    std::uint64_t failed = 0;    // of these, frames the device did not take
    std::uint64_t held = 0;      // frames not sent during a back-off
  };

  ModelLightingSink(CTarvixUSBDevice& model, DeviceKind kind,
                    lighting::LightingScheduler& scheduler, lighting::Clock& clock);

  // The scheduler's id of the device (set once it is registered).
  void setDeviceId(lighting::LightingScheduler::DeviceId id) { id_.store(id); }
  // Whether the light mode has the host draw the frames (keyboard music modes).
  void setStreams(bool streams) { streams_.store(streams); }
  bool streams() const { return streams_.load(); }
  // The frame policy now, as framePolicyFor gives it; the sink remembers the link state it was
  // computed for.
  lighting::FramePolicy currentPolicy();

  void renderLighting(std::span<const lighting::LedColour> leds) override;

  Stats stats() const;
  CTarvixUSBDevice& model() { return model_; }
  DeviceKind kind() const { return kind_; }

 private:
  // True when frames go to the device at all (otherwise the model's page only shows them).
  bool sends() const;

  CTarvixUSBDevice& model_;
  const DeviceKind kind_;
  lighting::LightingScheduler& scheduler_;
  lighting::Clock& clock_;
  std::atomic<lighting::LightingScheduler::DeviceId> id_{0};
  std::atomic<bool> streams_{true};
  // The link state the policy was last computed for: bit 0 open, bit 1 receiver, bit 2 host
  // lighting control.
  std::atomic<unsigned> linkState_{0};
  std::atomic<lighting::Clock::TimePoint::rep> retryAt_{0};
  std::atomic<std::uint64_t> rendered_{0};
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint64_t> failed_{0};
  std::atomic<std::uint64_t> held_{0};
};

}  // namespace zr::devices
