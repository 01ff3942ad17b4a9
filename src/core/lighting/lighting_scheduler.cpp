/*
 * Steps every registered device's animation in ticks counted from construction, runs the
 * synchronised effect, and decides when each device's frame goes to its sink. runDue does the
 * work: under the lock it advances the common effect (runSync), then each device (runDevice), then
 * plans frames in the fan-out order (planFrame, queueFrame) and may batch keep-alives. It then
 * drops the lock and calls the sinks with the colours snapshotted into each Device's sent. Every
 * mutator sets changed_ and notifies cv_, so the wait in run returns and runDue replans at once.
 * Devices sit behind unique_ptr, so the Device pointers in renderList_ stay valid while devices_
 * grows.
 */
#include "core/lighting/lighting_scheduler.h"

#include <algorithm>
#include <array>

#include "core/util/thread_name.h"

namespace zr::lighting {
namespace {

// Order in which synchronised devices (and all frames of one wake) are handed on.
constexpr std::array<DeviceKind, 4> kFanOutOrder{DeviceKind::Mouse, DeviceKind::MousePad,
                                                 DeviceKind::Headset, DeviceKind::Keyboard};

// A kind missing from kFanOutOrder gets rank 4 (the array's size), so it sorts after every listed
// kind.
std::size_t fanOutRank(DeviceKind kind) {
  return static_cast<std::size_t>(std::find(kFanOutOrder.begin(), kFanOutOrder.end(), kind) -
                                  kFanOutOrder.begin());
}

}  // namespace

// Tick 0 is the moment of construction; tickAt and tickTime both count from epoch_.
LightingScheduler::LightingScheduler(Clock& clock) : clock_(clock), epoch_(clock.now()) {}

LightingScheduler::~LightingScheduler() {
  stop();
}

void LightingScheduler::start() {
  if (thread_.joinable()) {
    return;
  }
  // The waiter is attached before the thread exists, so the first wait in run already uses it.
  clock_.attachWaiter(mutex_, cv_);
  thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

void LightingScheduler::stop() {
  if (!thread_.joinable()) {
    return;
  }
  thread_.request_stop();
  thread_.join();
  // A joined jthread stays non-joinable, but resetting it makes running() and a later start() see
  // a fresh state.
  thread_ = std::jthread();
  clock_.detachWaiter(cv_);
  std::lock_guard lock(mutex_);
  // Clears the id so a later removeDevice from any thread goes through the render wait; rendering
  // is false once runDue has returned.
  threadId_ = std::thread::id();
}

void LightingScheduler::run(std::stop_token stop) {
  nameThisThread("zr-lighting");
  {
    std::lock_guard lock(mutex_);
    // Published under the lock for removeDevice, which must not wait for a render from the
    // scheduler thread itself.
    threadId_ = std::this_thread::get_id();
  }
  // runDue resets changed_ under the lock, so a change made after it returns sets changed_ again
  // and the wait ends at once instead of sleeping to the old deadline.
  const std::function<bool()> wake = [this] { return changed_; };
  while (!stop.stop_requested()) {
    const Clock::TimePoint deadline = runDue();
    std::unique_lock lock(mutex_);
    clock_.waitUntil(lock, cv_, stop, deadline, wake);
    if (stop.stop_requested()) {
      break;
    }
    ++stats_.wakeups;
  }
}

LightingScheduler::DeviceId LightingScheduler::addDevice(std::unique_ptr<LedAnimation> animation,
                                                         LightingSink* sink, FramePolicy policy) {
  // Ids start at 1, so 0 means no device was added.
  if (!animation) {
    return 0;
  }
  auto device = std::make_unique<Device>();
  device->animation = std::move(animation);
  device->sink = sink;
  device->policy = policy;
  // queueFrame copies the animation's LEDs into sent, so sent is sized once here to ledCount().
  device->sent.resize(device->animation->ledCount());
  DeviceId id = 0;
  {
    std::lock_guard lock(mutex_);
    id = nextId_++;
    device->id = id;
    device->lastTick = tickAt(clock_.now());
    // runDevice then moves lastTick back one tick, so the first pass runs on the next wake.
    device->wasIdle = true;  // the first pass runs at once
    devices_.push_back(std::move(device));
    changed_ = true;
  }
  cv_.notify_all();
  return id;
}

void LightingScheduler::removeDevice(DeviceId id) {
  std::unique_lock lock(mutex_);
  auto it =
      std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d->id == id; });
  if (it == devices_.end()) {
    return;
  }
  Device* d = it->get();
  // On the scheduler thread the wait could never end, because rendering flags are cleared only
  // after every sink has been called. Elsewhere, waiting keeps the Device alive while a sink still
  // reads its sent outside the lock.
  if (std::this_thread::get_id() != threadId_) {
    renderDone_.wait(lock, [&] { return !d->rendering; });
  }
  // The wait released the lock, so devices_ may have changed and it may no longer be valid; the
  // device is found again by its id.
  std::erase_if(devices_, [&](const auto& entry) { return entry->id == id; });
  changed_ = true;
  lock.unlock();
  cv_.notify_all();
}

LightingScheduler::Device* LightingScheduler::find(DeviceId id) {
  for (auto& d : devices_) {
    if (d->id == id) {
      return d.get();
    }
  }
  return nullptr;
}

const LightingScheduler::Device* LightingScheduler::find(DeviceId id) const {
  for (const auto& d : devices_) {
    if (d->id == id) {
      return d.get();
    }
  }
  return nullptr;
}

bool LightingScheduler::setFramePolicy(DeviceId id, FramePolicy policy) {
  {
    std::lock_guard lock(mutex_);
    Device* d = find(id);
    if (d == nullptr) {
      return false;
    }
    d->policy = policy;
    // Marks the frame dirty so planFrame reconsiders it under the new interval and keep-alive
    // settings.
    d->dirty = true;
    changed_ = true;
  }
  cv_.notify_all();
  return true;
}

bool LightingScheduler::setPreviewShown(DeviceId id, bool shown) {
  {
    std::lock_guard lock(mutex_);
    Device* d = find(id);
    if (d == nullptr) {
      return false;
    }
    if (d->previewShown == shown) {
      return true;
    }
    d->previewShown = shown;
    d->dirty = true;
    changed_ = true;
  }
  cv_.notify_all();
  return true;
}

bool LightingScheduler::setSynchronised(DeviceId id, bool synchronised) {
  {
    std::lock_guard lock(mutex_);
    Device* d = find(id);
    if (d == nullptr) {
      return false;
    }
    if (d->synchronised != synchronised) {
      d->synchronised = synchronised;
      // Entering sync fills the common colour on the next runSync even if the effect does not draw
      // then; leaving it asks the own animation to repaint over that colour.
      d->syncFillPending = synchronised;
      d->wasIdle = true;  // resumes with one pass, not a catch-up
      if (!synchronised) {
        d->animation->requestRedraw();
      }
      d->dirty = true;
    }
    changed_ = true;
  }
  cv_.notify_all();
  return true;
}

bool LightingScheduler::synchronised(DeviceId id) const {
  std::lock_guard lock(mutex_);
  const Device* d = find(id);
  return d != nullptr && d->synchronised;
}

void LightingScheduler::clearAllSynchronised() {
  {
    std::lock_guard lock(mutex_);
    for (auto& d : devices_) {
      if (d->synchronised) {
        d->synchronised = false;
        d->wasIdle = true;
        d->animation->requestRedraw();
        d->dirty = true;
      }
    }
    changed_ = true;
  }
  cv_.notify_all();
}

void LightingScheduler::setSyncParameters(const SyncParameters& parameters) {
  {
    std::lock_guard lock(mutex_);
    syncParameters_ = parameters;
    sync_.setParameters(parameters);
    changed_ = true;
  }
  cv_.notify_all();
}

std::optional<SyncParameters> LightingScheduler::syncParameters() const {
  std::lock_guard lock(mutex_);
  return syncParameters_;
}

LedColour LightingScheduler::syncColour() const {
  std::lock_guard lock(mutex_);
  return sync_.colour();
}

std::vector<LedColour> LightingScheduler::ledsOf(DeviceId id) const {
  std::lock_guard lock(mutex_);
  const Device* d = find(id);
  if (d == nullptr) {
    return {};
  }
  const auto leds = d->animation->leds();
  return {leds.begin(), leds.end()};
}

bool LightingScheduler::previewOf(DeviceId id, LedPreview& preview) const {
  std::lock_guard lock(mutex_);
  const Device* d = find(id);
  if (d == nullptr) {
    return false;
  }
  const Clock::TimePoint now = clock_.now();
  Clock::TimePoint next = Clock::TimePoint::max();
  if (d->synchronised) {
    // A synchronised device moves with the common effect, not its own animation, so its timing
    // comes from sync_ and syncLastTick_.
    preview.moving = d->policy.enabled && syncParameters_ && !syncWasIdle_;
    if (preview.moving) {
      next = tickTime(syncLastTick_ + sync_.passesUntilChange());
    }
  } else {
    const std::uint32_t n = d->animation->passesUntilChange();
    preview.moving = d->policy.enabled && n != LedAnimation::kIdle;
    if (preview.moving) {
      next = tickTime(d->lastTick + n);
    }
  }
  // A deadline already passed reads as zero.
  preview.untilChange = next > now ? next - now : Clock::Duration::zero();
  // preview.version starts at 0 and Device::version at 1, so the first call always copies the
  // colours.
  if (preview.version != d->version) {
    const auto leds = d->animation->leds();
    preview.leds.assign(leds.begin(), leds.end());
    preview.version = d->version;
  }
  return true;
}

LightingScheduler::Stats LightingScheduler::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::int64_t LightingScheduler::tickAt(Clock::TimePoint t) const {
  if (t <= epoch_) {
    return 0;
  }
  // Rounds down: 40 ms after epoch_ is 40000 / 15625 = 2.56, which gives tick 2.
  return static_cast<std::int64_t>((t - epoch_) / kTick);
}

Clock::TimePoint LightingScheduler::tickTime(std::int64_t tick) const {
  return epoch_ + kTick * tick;
}

std::int64_t LightingScheduler::tickMs(std::int64_t tick) {
  // The millisecond at which a tick starts, rounded down: tick 3 gives 46875 / 1000 = 46 ms and
  // tick 64 gives exactly 1000 ms.
  return tick * 15625 / 1000;
}

void LightingScheduler::runSync(std::int64_t tick) {
  bool anySynchronised = false;
  for (const auto& d : devices_) {
    // Only synchronised devices that are enabled and not hidden previews keep the common effect
    // running.
    anySynchronised = anySynchronised || (d->synchronised && d->policy.enabled && !unseen(*d));
  }
  if (!anySynchronised || !syncParameters_) {
    syncLastTick_ = tick;
    syncWasIdle_ = true;
    return;
  }
  if (syncWasIdle_) {
    syncLastTick_ = tick - 1;  // resume with one pass, not a catch-up
  }
  // After a stall the effect skips ahead: 300 ticks behind leaves 128 passes, starting at tick -
  // 128.
  syncLastTick_ = std::max(syncLastTick_, tick - static_cast<std::int64_t>(kMaxCatchUpPasses));
  bool drew = false;
  while (syncLastTick_ < tick) {
    ++syncLastTick_;
    drew = sync_.pass(tickMs(syncLastTick_)) || drew;
    if (sync_.passesUntilChange() == SyncEffectEngine::kIdle) {
      // An idle effect needs no more passes; jumping to tick ends the loop.
      syncLastTick_ = tick;
    }
  }
  syncWasIdle_ = sync_.passesUntilChange() == SyncEffectEngine::kIdle;
  for (auto& d : devices_) {
    if (d->synchronised && unseen(*d)) {
      // Hidden previews still get their pending fill, so a later setPreviewShown shows the current
      // colour without waiting for the effect to draw again.
      d->syncFillPending = true;  // filled when a preview shows it again
    } else if (d->synchronised && (drew || d->syncFillPending)) {
      d->animation->fill(sync_.colour());
      d->syncFillPending = false;
      d->dirty = true;
      ++d->version;
    }
  }
}

bool LightingScheduler::steps(const Device& d) {
  return !d.synchronised && d.policy.enabled && !unseen(d);
}

void LightingScheduler::runDevice(Device& d, std::int64_t tick) {
  LedAnimation& a = *d.animation;
  if (!steps(d)) {
    // A device that does not step keeps lastTick at the present, so it never builds a backlog to
    // catch up.
    d.lastTick = tick;
    d.wasIdle = true;
    return;
  }
  if (d.wasIdle) {
    d.lastTick = tick - 1;  // resume with one pass, not a catch-up
  }
  d.lastTick = std::max(d.lastTick, tick - static_cast<std::int64_t>(kMaxCatchUpPasses));
  const std::uint64_t stepsBefore = a.steps();
  bool passed = false;
  while (d.lastTick < tick) {
    // Checked before each pass, so an effect that turns still mid-loop stops without running the
    // remaining ticks.
    if (a.passesUntilChange() == LedAnimation::kIdle) {
      d.lastTick = tick;
      break;
    }
    ++d.lastTick;
    a.pass(tickMs(d.lastTick));
    ++stats_.passes;
    passed = true;
  }
  d.wasIdle = a.passesUntilChange() == LedAnimation::kIdle;
  // Only a mode step dirties the frame; plain passes still move version on for previews.
  if (a.steps() != stepsBefore) {
    d.dirty = true;
  }
  if (passed) {
    ++d.version;  // a pass may also redraw without a mode step (per-LED effects, a redraw)
  }
}

bool LightingScheduler::keepsAlive(const Device& d) {
  return d.sink != nullptr && d.policy.enabled && d.policy.keepAlive && d.everSent && !d.dirty;
}

void LightingScheduler::queueFrame(Device& d, Clock::TimePoint now) {
  const auto leds = d.animation->leds();
  // A snapshot: the sink reads sent after the lock is dropped, while update() may change the
  // animation.
  std::copy(leds.begin(), leds.end(), d.sent.begin());
  d.everSent = true;
  d.dirty = false;
  d.lastSentAt = now;
  // Stays true until runDue clears it after all sinks have been called; removeDevice waits on it.
  d.rendering = true;
  renderList_.push_back(&d);
  ++stats_.frames;
}

bool LightingScheduler::planFrame(Device& d, Clock::TimePoint now, Clock::TimePoint& next) {
  if (d.sink == nullptr || !d.policy.enabled) {
    d.dirty = false;
    return false;
  }
  const auto leds = d.animation->leds();
  // A change that leads back to the colours already sent needs no frame.
  if (d.dirty && d.everSent && std::equal(leds.begin(), leds.end(), d.sent.begin(), d.sent.end())) {
    d.dirty = false;
  }
  if (d.dirty) {
    const Clock::TimePoint allowed = d.lastSentAt + d.policy.minInterval;
    if (!d.everSent || now >= allowed) {
      queueFrame(d, now);
    } else {
      // For example, with a 500 ms interval, a frame last sent at 1.0 s and now 1.2 s, next drops
      // to at most 1.5 s.
      next = std::min(next, allowed);
    }
    return false;
  }
  // The keep-alive's own deadline is planned once every frame of this wake is known.
  if (keepsAlive(d) && now >= d.lastSentAt + d.policy.keepAlivePeriod) {
    queueFrame(d, now);
    return true;
  }
  return false;
}

Clock::TimePoint LightingScheduler::runDue() {
  std::unique_lock lock(mutex_);
  // Reset first, so any change made while this run holds or later drops the lock is seen by the
  // next wait.
  changed_ = false;
  const Clock::TimePoint now = clock_.now();
  const std::int64_t tick = tickAt(now);
  Clock::TimePoint next = Clock::TimePoint::max();

  // Runs before planFrame, so fills for synchronised devices mark them dirty in time for this
  // wake's frames.
  runSync(tick);
  if (!syncWasIdle_) {
    next = std::min(next, tickTime(syncLastTick_ + sync_.passesUntilChange()));
  }
  for (auto& d : devices_) {
    runDevice(*d, tick);
    if (steps(*d)) {
      const std::uint32_t n = d->animation->passesUntilChange();
      if (n != LedAnimation::kIdle) {
        next = std::min(next, tickTime(d->lastTick + n));
      }
    }
  }
  renderList_.clear();
  // Reserving ahead means the push_back calls in queueFrame do not allocate on later wakes.
  if (renderList_.capacity() < devices_.size()) {
    renderList_.reserve(devices_.size());  // only after devices were added
  }
  bool keepAliveDue = false;
  for (DeviceKind kind : kFanOutOrder) {
    for (auto& d : devices_) {
      if (d->animation->kind() == kind) {
        keepAliveDue = planFrame(*d, now, next) || keepAliveDue;
      }
    }
  }
  // A keep-alive wakes the thread anyway: the other devices' keep-alives that are at least half
  // due go with it, so that several devices showing still effects share one wake-up per
  // interval instead of each having its own. Only keep-alives are brought forward, so the
  // frames of changing effects, and the rate of unchanged ones, stay as they were.
  if (keepAliveDue) {
    const std::size_t due = renderList_.size();
    for (DeviceKind kind : kFanOutOrder) {
      for (auto& d : devices_) {
        if (d->animation->kind() == kind && !d->rendering && keepsAlive(*d) &&
            now >= d->lastSentAt + d->policy.keepAlivePeriod / 2) {
          queueFrame(*d, now);
        }
      }
    }
    if (renderList_.size() != due) {
      // The frames of one wake go out in the fan-out order (an insertion sort: no allocation).
      const auto byRank = [](const Device* a, const Device* b) {
        return fanOutRank(a->animation->kind()) < fanOutRank(b->animation->kind());
      };
      // The list holds two runs, each in fan-out order; upper_bound places each entry after equal
      // ranks, so devices of one kind keep their order.
      for (auto it = renderList_.begin() + 1; it < renderList_.end(); ++it) {
        std::rotate(std::upper_bound(renderList_.begin(), it, *it, byRank), it, it + 1);
      }
    }
  }
  // Computed after every queueFrame of this wake, because each one moved lastSentAt forward.
  for (const auto& d : devices_) {
    if (keepsAlive(*d)) {
      next = std::min(next, d->lastSentAt + d->policy.keepAlivePeriod);
    }
  }
  if (renderList_.empty()) {
    return next;
  }
  // Sinks run without the lock so they can call update(), which takes mutex_.
  lock.unlock();
  for (Device* d : renderList_) {
    d->sink->renderLighting(d->sent);
  }
  lock.lock();
  for (Device* d : renderList_) {
    d->rendering = false;
  }
  renderList_.clear();
  lock.unlock();
  // Wakes any removeDevice waiting for a device that was in this wake's render list.
  renderDone_.notify_all();
  return next;
}

}  // namespace zr::lighting
