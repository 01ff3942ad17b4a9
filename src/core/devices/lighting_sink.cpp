/*
 * Connects the lighting scheduler to a device model: every frame goes into the model's LED buffer
 * and, when the kind, light mode and link allow, out through the model's renderLighting.
 * framePolicyFor derives the scheduler's policy from the link and the kind. currentPolicy records
 * the link state that policy assumed, and each frame compares it, pushing a fresh policy once
 * setDeviceId has given a nonzero id. A failed send stops sending until kFrameBackoff later.
 */
#include "core/devices/lighting_sink.h"

#include "core/protocol/result_codes.h"

namespace zr::devices {
namespace {

constexpr unsigned kLinkOpen = 1U;
constexpr unsigned kLinkReceiver = 2U;
constexpr unsigned kHostControl = 4U;

// Packs open link, receiver mode and host control into one value, so a change in any of them is
// caught by a single comparison; e.g. an open cable link under host control gives 1 | 4 = 5, and
// the same link through the receiver gives 7.
unsigned linkStateOf(CTarvixUSBDevice& model) {
  unsigned state = 0;
  if (model.commandLink().opened()) {
    state |= kLinkOpen;
  }
  if (model.commandLink().receiverMode()) {
    state |= kLinkReceiver;
  }
  if (model.lightingControl() != 0) {
    state |= kHostControl;
  }
  return state;
}

}  // namespace

lighting::FramePolicy framePolicyFor(CTarvixUSBDevice& model, DeviceKind kind, bool streams) {
  const bool receiver = model.commandLink().receiverMode();
  lighting::FramePolicy policy;
  policy.minInterval = receiver ? lighting::kReceiverFrameInterval : lighting::kCableFrameInterval;
  policy.enabled = model.commandLink().opened() && model.lightingControl() != 0;
  switch (kind) {
    case DeviceKind::Keyboard:
      policy.keepAlive = streams && !receiver;
      break;
    case DeviceKind::Mouse:
      policy.keepAlive = !receiver;
      break;
    case DeviceKind::Headset:
      policy.keepAlive = true;
      break;
    case DeviceKind::MousePad:
      policy.keepAlive = false;
      break;
  }
  // The keyboard and the mouse take frames on the cable only; the keyboard only in its
  // streamed modes; the pad never.
  switch (kind) {
    case DeviceKind::Keyboard:
      // For the keyboard previewOnly is the negation of keepAlive: only a streamed mode on the
      // cable sends frames to the device.
      policy.previewOnly = !streams || receiver;
      break;
    case DeviceKind::Mouse:
      policy.previewOnly = receiver;
      break;
    case DeviceKind::MousePad:
      policy.previewOnly = true;
      break;
    case DeviceKind::Headset:
      policy.previewOnly = false;
      break;
  }
  return policy;
}

ModelLightingSink::ModelLightingSink(CTarvixUSBDevice& model, DeviceKind kind,
                                     lighting::LightingScheduler& scheduler, lighting::Clock& clock)
    : model_(model), kind_(kind), scheduler_(scheduler), clock_(clock) {}

lighting::FramePolicy ModelLightingSink::currentPolicy() {
  linkState_.store(linkStateOf(model_));
  return framePolicyFor(model_, kind_, streams_.load());
}

bool ModelLightingSink::sends() const {
  switch (kind_) {
    case DeviceKind::Keyboard:
      return streams_.load();
    case DeviceKind::MousePad:
      return false;
    case DeviceKind::Mouse:
    case DeviceKind::Headset:
      return true;
  }
  return false;
}

void ModelLightingSink::renderLighting(std::span<const lighting::LedColour> leds) {
  rendered_.fetch_add(1, std::memory_order_relaxed);
  model_.setLedColours(leds);

  const unsigned state = linkStateOf(model_);
  // Without an id no new state is stored, so the mismatch is seen again on every frame until an id
  // is set.
  if (state != linkState_.load()) {
    // The link changed since the policy was made (a switch between cable and receiver, a
    // closed link): the scheduler gets the policy that fits now.
    if (const auto id = id_.load(); id != 0) {
      scheduler_.setFramePolicy(id, currentPolicy());
    }
  }
  // Frames stopped here count as rendered only, neither sent nor held.
  if (!sends() || (state & kLinkOpen) == 0 || (state & kHostControl) == 0) {
    return;
  }
  const lighting::Clock::TimePoint now = clock_.now();
  if (now.time_since_epoch().count() < retryAt_.load(std::memory_order_acquire)) {
    held_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  sent_.fetch_add(1, std::memory_order_relaxed);
  // A failure moves retryAt_ to this frame's time plus kFrameBackoff. A success leaves retryAt_ as
  // it is, which is already at or before now.
  if (model_.renderLighting() != protocol::kResultOk) {
    failed_.fetch_add(1, std::memory_order_relaxed);
    const lighting::Clock::TimePoint retry = now + kFrameBackoff;
    retryAt_.store(retry.time_since_epoch().count(), std::memory_order_release);
  }
}

ModelLightingSink::Stats ModelLightingSink::stats() const {
  Stats s;
  s.rendered = rendered_.load(std::memory_order_relaxed);
  s.sent = sent_.load(std::memory_order_relaxed);
  s.failed = failed_.load(std::memory_order_relaxed);
  s.held = held_.load(std::memory_order_relaxed);
  return s;
}

}  // namespace zr::devices
