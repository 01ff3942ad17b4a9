#pragma once
// One thread steps the host-side animations of every device and hands their frames to the
// devices. It sleeps until the next due step, frame or keep-alive (a wait on a condition
// variable with that deadline) and is woken early only by a change or by stop.
//
// Time base: one pass per classic system tick of 15.625 ms, so a speed threshold of n counts
// means one step every n x 15.625 ms whatever the host's timer resolution.
//
// The seam to a device model:
//   - the model implements LightingSink and registers its animation with addDevice(), giving a
//     FramePolicy: the shortest interval between two frames (5 ms on a cable link, 500 ms
//     through a receiver) and whether an unchanged frame is repeated as a keep-alive;
//   - it changes its animation only through update() (settings, sequences, audio input, key
//     presses), which wakes the scheduler;
//   - renderLighting() is called on the scheduler thread with the LED colours, at most once per
//     minInterval when the frame changed, and with an unchanged frame once per keepAlivePeriod
//     (only when keepAlive is set; never sooner). A keep-alive at least half due goes out early
//     with another device's keep-alive, so devices with still effects share one wake-up.
//   - a device whose frames only feed a preview on screen (previewOnly: the device runs its own
//     effect) is stepped only while a preview of it is shown (setPreviewShown); otherwise its
//     animation, and its part of a synchronised effect, wait where they are.
//   - while a device is synchronised its own animation pauses and the common effect's colour
//     goes to every LED.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/lighting/clock.h"
#include "core/lighting/led_animation.h"
#include "core/lighting/sync_lighting.h"

namespace zr::lighting {

inline constexpr std::chrono::microseconds kCableFrameInterval{5000};
inline constexpr std::chrono::microseconds kReceiverFrameInterval{500000};
// How long a frame identical to the last one sent waits before it is sent again as a
// keep-alive: the device links' slowest frame timer (the receiver's), the longest gap between
// two frames that the devices are known to take.
inline constexpr std::chrono::microseconds kKeepAlivePeriod{500000};

class LightingSink {
 public:
  virtual ~LightingSink() = default;
  // Runs on the scheduler thread without the scheduler's lock held. Keep it short: copy the
  // colours and hand slow device I/O to the device's own worker. It may call update() but must
  // not remove its own device.
  virtual void renderLighting(std::span<const LedColour> leds) = 0;
};

struct FramePolicy {
  std::chrono::microseconds minInterval = kCableFrameInterval;
  bool keepAlive = true;
  bool enabled = true;  // false: no frames and no stepping (link closed)
  std::chrono::microseconds keepAlivePeriod = kKeepAlivePeriod;
  // The frames reach no device, only a preview: no stepping while no preview is shown.
  bool previewOnly = false;
};

class LightingScheduler {
 public:
  using DeviceId = std::uint32_t;
  static constexpr Clock::Duration kTick = std::chrono::microseconds(15625);
  // After a longer stall the animations skip ahead instead of running more passes at once.
  static constexpr unsigned kMaxCatchUpPasses = 128;

  struct Stats {
    std::uint64_t wakeups = 0;  // returns from the thread's wait (stop excluded)
    std::uint64_t passes = 0;   // animation passes run
    std::uint64_t frames = 0;   // frames handed to sinks
  };

  explicit LightingScheduler(Clock& clock);
  ~LightingScheduler();
  LightingScheduler(const LightingScheduler&) = delete;
  LightingScheduler& operator=(const LightingScheduler&) = delete;

  void start();
  void stop();
  bool running() const { return thread_.joinable(); }

  // Registers a device. The sink may be null (animation only). Allocates; not for frame paths.
  DeviceId addDevice(std::unique_ptr<LedAnimation> animation, LightingSink* sink,
                     FramePolicy policy = {});
  // Unregisters; waits while the device's frame is being rendered on the scheduler thread.
  void removeDevice(DeviceId id);

  // Runs f(LedAnimation&) under the scheduler's lock and wakes the scheduler. False for an
  // unknown device.
  template <typename F>
  bool update(DeviceId id, F&& f) {
    {
      std::lock_guard lock(mutex_);
      Device* d = find(id);
      if (d == nullptr) {
        return false;
      }
      f(*d->animation);
      d->dirty = true;
      ++d->version;
      changed_ = true;
    }
    cv_.notify_all();
    return true;
  }
  // Same, for a device whose animation is of type A (false when it is not).
  template <typename A, typename F>
  bool updateAs(DeviceId id, F&& f) {
    bool matched = false;
    update(id, [&](LedAnimation& a) {
      if (auto* typed = dynamic_cast<A*>(&a)) {
        matched = true;
        f(*typed);
      }
    });
    return matched;
  }

  bool setFramePolicy(DeviceId id, FramePolicy policy);
  // Whether a preview of the device is on screen (its previewOnly frames are then stepped).
  bool setPreviewShown(DeviceId id, bool shown);
  bool setSynchronised(DeviceId id, bool synchronised);
  bool synchronised(DeviceId id) const;
  void clearAllSynchronised();
  // Starts or changes the common effect (its state carries on from where it was).
  void setSyncParameters(const SyncParameters& parameters);
  std::optional<SyncParameters> syncParameters() const;
  LedColour syncColour() const;

  // A copy of a device's current LED colours (empty for an unknown device).
  std::vector<LedColour> ledsOf(DeviceId id) const;

  // What a window's preview reads of a device: its LED colours after the last pass, a number
  // that changes whenever they may have changed, and whether they will change again without a
  // new setting (false for a still effect, so the reader can stop asking until something
  // changes).
  struct LedPreview {
    std::uint64_t version = 0;
    bool moving = false;
    // While moving: how long until the colours change next (the effect's own pace).
    Clock::Duration untilChange{};
    std::vector<LedColour> leds;
  };
  // Brings preview up to date; the colours are copied only when the version moved on (cheap to
  // call at a screen's frame rate). False for an unknown device.
  bool previewOf(DeviceId id, LedPreview& preview) const;
  Stats stats() const;

  // Runs every pass, step and frame due now; returns the next deadline (TimePoint::max() when
  // nothing is due until a change). The thread calls it after each wake; without a thread, tests
  // drive the scheduler by calling it directly. One caller at a time.
  Clock::TimePoint runDue();

 private:
  struct Device {
    DeviceId id = 0;
    std::unique_ptr<LedAnimation> animation;
    LightingSink* sink = nullptr;
    FramePolicy policy;
    bool synchronised = false;
    bool syncFillPending = false;
    bool previewShown = false;
    bool wasIdle = false;
    std::int64_t lastTick = 0;
    std::vector<LedColour> sent;
    bool everSent = false;
    bool dirty = true;
    Clock::TimePoint lastSentAt{};
    bool rendering = false;
    std::uint64_t version = 1;  // LedPreview::version: moves on whenever the colours may change
  };

  Device* find(DeviceId id);
  const Device* find(DeviceId id) const;
  std::int64_t tickAt(Clock::TimePoint t) const;
  Clock::TimePoint tickTime(std::int64_t tick) const;
  static std::int64_t tickMs(std::int64_t tick);
  void runSync(std::int64_t tick);
  void runDevice(Device& d, std::int64_t tick);
  // Queues d's frame when one is due now (true when it is a keep-alive); otherwise lowers next
  // to when a changed frame may go. Keep-alive deadlines are planned by runDue.
  bool planFrame(Device& d, Clock::TimePoint now, Clock::TimePoint& next);
  void queueFrame(Device& d, Clock::TimePoint now);
  // Whether d repeats its unchanged frame as a keep-alive now.
  static bool keepsAlive(const Device& d);
  // Whether d's animation steps now (enabled, not synchronised, and not a preview nobody sees).
  static bool steps(const Device& d);
  static bool unseen(const Device& d) { return d.policy.previewOnly && !d.previewShown; }
  void run(std::stop_token stop);

  Clock& clock_;
  const Clock::TimePoint epoch_;
  mutable std::mutex mutex_;
  std::condition_variable_any cv_;
  std::condition_variable_any renderDone_;
  bool changed_ = false;
  DeviceId nextId_ = 1;
  std::vector<std::unique_ptr<Device>> devices_;
  std::vector<Device*> renderList_;
  std::optional<SyncParameters> syncParameters_;
  SyncEffectEngine sync_;
  std::int64_t syncLastTick_ = 0;
  bool syncWasIdle_ = true;
  Stats stats_;
  std::thread::id threadId_;
  std::jthread thread_;
};

}  // namespace zr::lighting
