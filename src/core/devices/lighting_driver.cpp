/*
 * Keeps one LightingScheduler registration for each product model that has host-side lighting.
 * attach reads the model's lighting outside the lock, builds an animation and a ModelLightingSink,
 * and registers them; later refreshes push only the parts that differ from what was last applied.
 * Entries live in entries_ under mutex_, and changed_ is notified whenever registrations change,
 * so waitRegistered can wake. setHostColours swaps in a static animation driven by another program
 * until releaseHostColours rebuilds the normal one. applyToAll writes a shared effect to each
 * matching open model on that model's worker, and the observer events received here are passed on
 * to next_ when it is set.
 */
#include "core/devices/lighting_driver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "core/devices/headset_device.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/light_block_device.h"
#include "core/devices/lighting_edit.h"
#include "core/devices/mouse_device.h"
#include "core/devices/mousepad_device.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/mouse_animation.h"
#include "core/lighting/pad_animation.h"
#include "core/profiles/records.h"
#include "core/protocol/result_codes.h"

namespace zr::devices {
namespace {

// The lighting kind of a product model; nullopt for a model without host-side lighting.
std::optional<DeviceKind> kindOf(const CTarvixUSBDevice& model) {
  // dynamic_cast tries the classes in this order, and the first match decides the kind. Models of
  // other classes get nullopt, and attach, lightingChanged and releaseHostColours then do nothing.
  if (dynamic_cast<const CTarvixKeyboardDevice*>(&model) != nullptr) {
    return DeviceKind::Keyboard;
  }
  if (dynamic_cast<const CTarvixMouseDevice*>(&model) != nullptr) {
    return DeviceKind::Mouse;
  }
  if (dynamic_cast<const CTarvixRI6533Device*>(&model) != nullptr) {
    return DeviceKind::Headset;
  }
  if (dynamic_cast<const CTarvixMousePadDevice*>(&model) != nullptr) {
    return DeviceKind::MousePad;
  }
  return std::nullopt;
}

// Each profile step becomes a scheduler step field by field; the step's time becomes durationMs.
std::vector<lighting::SequenceStep> sequenceOf(const std::vector<profiles::LightEffectStep>& in) {
  std::vector<lighting::SequenceStep> steps;
  steps.reserve(in.size());
  for (const profiles::LightEffectStep& e : in) {
    lighting::SequenceStep s;
    s.kind = e.mode;
    s.brightness = e.brightness;
    s.speed = e.speed;
    s.direction = e.direction;
    s.multicolour = e.multiColor;
    s.colour = lighting::Rgb{e.red, e.green, e.blue};
    s.durationMs = e.time;
    steps.push_back(s);
  }
  return steps;
}

std::vector<lighting::LedEffectRecord> effectsOf(const std::vector<profiles::LightListEntry>& in) {
  std::vector<lighting::LedEffectRecord> records;
  records.reserve(in.size());
  for (const profiles::LightListEntry& e : in) {
    lighting::LedEffectRecord r;
    r.mode = e.mode;
    r.brightness = e.brightness;
    r.speed = e.speed;
    r.direction = e.direction;
    r.multicolour = e.multiColor;
    r.colour = lighting::Rgb{e.red, e.green, e.blue};
    // Any nonzero present value marks the record valid.
    r.valid = e.present != 0;
    records.push_back(r);
  }
  return records;
}

bool sameSteps(const std::vector<lighting::SequenceStep>& a,
               const std::vector<lighting::SequenceStep>& b) {
  // The four-iterator std::equal compares lengths too, so lists of different sizes count as
  // changed.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.kind == y.kind && x.brightness == y.brightness && x.speed == y.speed &&
           x.direction == y.direction && x.multicolour == y.multicolour && x.colour == y.colour &&
           x.durationMs == y.durationMs;
  });
}

bool sameEffects(const std::vector<lighting::LedEffectRecord>& a,
                 const std::vector<lighting::LedEffectRecord>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.mode == y.mode && x.brightness == y.brightness && x.speed == y.speed &&
           x.direction == y.direction && x.multicolour == y.multicolour && x.colour == y.colour &&
           x.valid == y.valid;
  });
}

// Only these two keyboard modes count as music modes, and they decide whether a keyboard's sink
// streams.
bool isMusicMode(std::uint8_t mode) {
  return mode == lighting::KeyboardAnimation::kMusicMode ||
         mode == lighting::KeyboardAnimation::kMusicColourMode;
}

std::unique_ptr<lighting::LedAnimation> makeAnimation(DeviceKind kind, int32_t ledCount) {
  // A negative LED count is treated as 0. The mouse then falls back to its own kLedCount, while
  // the pad and headset animations receive 0 as it is.
  const std::size_t count = ledCount > 0 ? static_cast<std::size_t>(ledCount) : 0;
  switch (kind) {
    case DeviceKind::Keyboard:
      return std::make_unique<lighting::KeyboardAnimation>();
    case DeviceKind::Mouse:
      return std::make_unique<lighting::MouseAnimation>(
          count > 0 ? count : lighting::MouseAnimation::kLedCount);
    case DeviceKind::MousePad:
    case DeviceKind::Headset:
      return std::make_unique<lighting::PadAnimation>(kind, count);
  }
  // Reached only for a value outside the enumerators.
  return nullptr;
}

// The colours another program gives, held as they are: no steps, no effect list.
class HostColourAnimation final : public lighting::LedAnimation {
 public:
  // At most count colours are copied from start; LEDs beyond start.size() keep what LedAnimation
  // gave them.
  HostColourAnimation(DeviceKind kind, std::size_t count,
                      std::span<const lighting::LedColour> start)
      : LedAnimation(kind, count) {
    std::copy_n(start.begin(), std::min(start.size(), count), buffer().begin());
  }
  void put(std::span<const lighting::LedColour> colours, std::size_t first) {
    auto leds = buffer();
    // Colours past the buffer end are dropped. With 10 LEDs, first 8 and 5 colours, only LEDs 8
    // and 9 are written.
    for (std::size_t i = 0; i < colours.size() && first + i < leds.size(); ++i) {
      leds[first + i] = colours[i];
    }
  }

 protected:
  unsigned threshold() const override { return 0; }
  // step does nothing and still() reports true, so the buffer changes only through put.
  void step(std::int64_t /*nowMs*/) override {}
  bool still() const override { return true; }
};

}  // namespace

LightingDriver::LightingDriver(lighting::LightingScheduler& scheduler, lighting::Clock& clock,
                               DeviceObserver* next)
    : scheduler_(scheduler), clock_(clock), next_(next) {}

LightingDriver::~LightingDriver() {
  detachAll();
}

// Entries are swapped out under the lock and removed from the scheduler after it is released, so
// waiting for a frame in progress never happens while mutex_ is held.
void LightingDriver::detachAll() {
  std::vector<std::unique_ptr<Entry>> entries;
  {
    std::lock_guard lock(mutex_);
    entries.swap(entries_);
  }
  for (auto& e : entries) {
    if (e->kind == DeviceKind::Mouse) {
      // Clears the handler, whose lambda holds this driver and the model, before the registration
      // goes.
      static_cast<CTarvixMouseDevice*>(e->model)->setKeyReactionHandler({});
    }
    scheduler_.removeDevice(e->id);
  }
  changed_.notify_all();
}

// This is a linear search by address. Every caller holds mutex_.
LightingDriver::Entry* LightingDriver::find(const CTarvixUSBDevice& model) {
  for (auto& e : entries_) {
    if (e->model == &model) {
      return e.get();
    }
  }
  return nullptr;
}

const LightingDriver::Entry* LightingDriver::find(const CTarvixUSBDevice& model) const {
  for (const auto& e : entries_) {
    if (e->model == &model) {
      return e.get();
    }
  }
  return nullptr;
}

// Called without mutex_, since it queries the model. The static_casts below hold because kind came
// from kindOf's dynamic_casts.
LightingDriver::Lighting LightingDriver::readLighting(CTarvixUSBDevice& model, DeviceKind kind) {
  Lighting l;
  // Every kind gets the basic settings; the switch adds what that kind's animation uses.
  l.settings = lighting::LightSettings::fromRecord(model.lightInfo().toBytes());
  switch (kind) {
    case DeviceKind::Keyboard: {
      // The keyboard takes audio light, custom colours and a sequence, but no effect list.
      auto& keyboard = static_cast<CTarvixKeyboardDevice&>(model);
      const auto audio = profiles::AudioLightRecord::fromWords(model.audioLightRecord()).toBytes();
      l.audio = lighting::AudioLightSettings::fromRecord(audio);
      for (const profiles::CustomLightColor& c : keyboard.customLightColours()) {
        l.customColours.push_back(lighting::LedColour{c.red, c.green, c.blue, c.alpha});
      }
      l.sequence = sequenceOf(keyboard.customSequence());
      break;
    }
    case DeviceKind::Mouse: {
      auto& mouse = static_cast<CTarvixMouseDevice&>(model);
      l.sequence = sequenceOf(mouse.customSequence());
      l.effects = effectsOf(mouse.ledEffectList());
      break;
    }
    case DeviceKind::MousePad:
    case DeviceKind::Headset: {
      auto& pad = static_cast<LightBlockDevice&>(model);
      l.sequence = sequenceOf(pad.customSequence());
      l.effects = effectsOf(pad.ledEffectList());
      break;
    }
  }
  return l;
}

// Each part is compared with e.applied. first forces every part, because a new animation holds
// none of them yet.
void LightingDriver::applyLighting(Entry& e, const Lighting& now, bool first) {
  Lighting& had = e.applied;
  const bool sequenceChanged = first || !sameSteps(had.sequence, now.sequence);
  const bool effectsChanged = first || !sameEffects(had.effects, now.effects);
  const bool coloursChanged = first || had.customColours != now.customColours;
  const bool audioChanged = first || !(had.audio == now.audio);
  const bool settingsChanged = first || !(had.settings == now.settings);
  // All changed parts go into one scheduler update, so a frame never sees only some of them.
  if (sequenceChanged || effectsChanged || coloursChanged || audioChanged || settingsChanged) {
    scheduler_.update(e.id, [&](lighting::LedAnimation& a) {
      if (e.kind == DeviceKind::Keyboard) {
        auto& keyboard = static_cast<lighting::KeyboardAnimation&>(a);
        if (audioChanged) {
          keyboard.setAudioLight(now.audio);
        }
        // An empty custom colour list is not sent, and the keyboard animation keeps its previous
        // colours.
        if (coloursChanged && !now.customColours.empty()) {
          keyboard.setCustomColours(now.customColours);
        }
      }
      if (sequenceChanged) {
        a.setSequence(now.sequence);
      }
      if (effectsChanged) {
        a.setEffectList(now.effects);
      }
      // A new mode restarts the effect; any other change redraws at once.
      a.applySettings(now.settings);
    });
  }
  // The applied state is recorded even when nothing changed, so the next call compares against it.
  had = now;
  // Streams stay on for every non-keyboard, and for a keyboard only while it is in one of the two
  // music modes.
  e.sink->setStreams(e.kind != DeviceKind::Keyboard || isMusicMode(now.settings.mode));
}

// Gives false for a model without host-side lighting or with a closed link. A model already
// registered is refreshed instead of being registered twice, and both paths give true.
bool LightingDriver::attach(CTarvixUSBDevice& model) {
  const std::optional<DeviceKind> kind = kindOf(model);
  if (!kind || !model.commandLink().opened()) {
    return false;
  }
  const Lighting now = readLighting(model, *kind);  // outside the lock: models may be busy
  std::unique_lock lock(mutex_);
  if (Entry* e = find(model)) {
    // A device whose LEDs another program drives keeps those colours; the profile's lighting waits
    // for releaseHostColours.
    if (!e->hosted) {
      applyLighting(*e, now, false);
    }
    scheduler_.setFramePolicy(e->id, e->sink->currentPolicy());
    return true;
  }
  auto entry = std::make_unique<Entry>();
  entry->model = &model;
  entry->kind = *kind;
  entry->sink = std::make_unique<ModelLightingSink>(model, *kind, scheduler_, clock_);
  // Set before addDevice, which takes the sink's currentPolicy() as the first policy.
  entry->sink->setStreams(*kind != DeviceKind::Keyboard || isMusicMode(now.settings.mode));
  std::unique_ptr<lighting::LedAnimation> animation = makeAnimation(*kind, model.ledCount());
  // The first policy comes with the registration, so no frame runs on an older one.
  entry->id =
      scheduler_.addDevice(std::move(animation), entry->sink.get(), entry->sink->currentPolicy());
  // The id is known only once addDevice returns, so the sink learns it here.
  entry->sink->setDeviceId(entry->id);
  scheduler_.setPreviewShown(entry->id, previewShown(model));
  applyLighting(*entry, now, true);
  // A model already flagged as synchronised joins the shared effect at once.
  if (model.synchronised()) {
    scheduler_.setSynchronised(entry->id, true);
  }
  if (*kind == DeviceKind::Mouse) {
    // The lambda holds this and the model by reference; detach and detachAll clear it before the
    // entry goes.
    static_cast<CTarvixMouseDevice&>(model).setKeyReactionHandler(
        [this, &model] { keyReaction(model); });
  }
  entries_.push_back(std::move(entry));
  // The lock is released before notifying, so woken waiters can take mutex_ at once.
  lock.unlock();
  changed_.notify_all();
  return true;
}

// An unregistered model is ignored. The entry is moved out under the lock and only destroyed when
// this function returns.
void LightingDriver::detach(CTarvixUSBDevice& model) {
  std::unique_ptr<Entry> gone;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return e->model == &model; });
    if (it == entries_.end()) {
      return;
    }
    gone = std::move(*it);
    entries_.erase(it);
  }
  // The mouse handler is cleared first, so keyReaction is not called for a registration that is
  // going away.
  if (gone->kind == DeviceKind::Mouse) {
    static_cast<CTarvixMouseDevice&>(model).setKeyReactionHandler({});
  }
  // Waits for a frame in progress; the sink goes only after that.
  scheduler_.removeDevice(gone->id);
  changed_.notify_all();
}

// Refreshes a registered model only; an unregistered one is not attached here, and false is
// returned.
bool LightingDriver::lightingChanged(CTarvixUSBDevice& model) {
  const std::optional<DeviceKind> kind = kindOf(model);
  if (!kind) {
    return false;
  }
  const Lighting now = readLighting(model, *kind);
  std::lock_guard lock(mutex_);
  Entry* e = find(model);
  if (e == nullptr) {
    return false;
  }
  if (!e->hosted) {
    applyLighting(*e, now, false);
  }
  scheduler_.setFramePolicy(e->id, e->sink->currentPolicy());
  return true;
}

// Only the frame policy is refreshed, from the sink's current view of the link.
bool LightingDriver::linkChanged(CTarvixUSBDevice& model) {
  std::lock_guard lock(mutex_);
  Entry* e = find(model);
  if (e == nullptr) {
    return false;
  }
  scheduler_.setFramePolicy(e->id, e->sink->currentPolicy());
  return true;
}

// The model's result is returned as it is. The frame policy is refreshed whether or not the call
// succeeded.
int32_t LightingDriver::setHostLighting(CTarvixUSBDevice& model, int32_t flag) {
  const int32_t result = model.setHostLighting(flag);
  linkChanged(model);
  return result;
}

// The caller holds mutex_. A new registration gets a new id, so the preview and synchronised state
// of the old id are applied to it again.
void LightingDriver::reregister(Entry& e, std::unique_ptr<lighting::LedAnimation> animation) {
  scheduler_.removeDevice(e.id);  // waits for a frame in progress; the sink stays
  e.id = scheduler_.addDevice(std::move(animation), e.sink.get(), e.sink->currentPolicy());
  e.sink->setDeviceId(e.id);
  scheduler_.setPreviewShown(e.id, previewShown(*e.model));
  if (e.model->synchronised()) {
    scheduler_.setSynchronised(e.id, true);
  }
}

// The first call for a device takes over its LEDs. The first call and every later one write
// colours from index first onward, and false means the model is not registered.
bool LightingDriver::setHostColours(CTarvixUSBDevice& model,
                                    std::span<const lighting::LedColour> colours,
                                    std::size_t first) {
  {
    std::lock_guard lock(mutex_);
    Entry* e = find(model);
    if (e == nullptr) {
      return false;
    }
    if (!e->hosted) {
      // The takeover starts from the LEDs as currently shown, so nothing jumps, and it keeps their
      // count.
      const std::vector<lighting::LedColour> shown = scheduler_.ledsOf(e->id);
      e->hosted = true;
      // While another program drives the LEDs, the sink streams regardless of the keyboard's mode.
      e->sink->setStreams(true);
      reregister(*e, std::make_unique<HostColourAnimation>(e->kind, shown.size(), shown));
    }
    scheduler_.updateAs<HostColourAnimation>(
        e->id, [&](HostColourAnimation& a) { a.put(colours, first); });
  }
  changed_.notify_all();
  return true;
}

// Lighting is read before the lock, as in attach, and nothing happens unless the device is
// currently host-driven.
void LightingDriver::releaseHostColours(CTarvixUSBDevice& model) {
  const std::optional<DeviceKind> kind = kindOf(model);
  if (!kind) {
    return;
  }
  const Lighting now = readLighting(model, *kind);
  {
    std::lock_guard lock(mutex_);
    Entry* e = find(model);
    if (e == nullptr || !e->hosted) {
      return;
    }
    e->hosted = false;
    reregister(*e, makeAnimation(e->kind, model.ledCount()));
    // first is true because the rebuilt animation holds no lighting yet.
    applyLighting(*e, now, true);
    scheduler_.setFramePolicy(e->id, e->sink->currentPolicy());
  }
  changed_.notify_all();
}

bool LightingDriver::hostDriven(const CTarvixUSBDevice& model) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(model);
  return e != nullptr && e->hosted;
}

// The caller holds mutex_. previews_ keeps a count for each model, and a count above 0 means
// shown.
bool LightingDriver::previewShown(const CTarvixUSBDevice& model) const {
  return std::any_of(previews_.begin(), previews_.end(),
                     [&](const auto& p) { return p.first == &model && p.second > 0; });
}

// Shows nest. Showing twice and hiding once leaves a count of 1, so the preview stays shown.
// Hiding a model with no count does nothing, and the count never goes below 0.
void LightingDriver::showPreview(const CTarvixUSBDevice& model, bool shown) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(previews_.begin(), previews_.end(),
                         [&](const auto& p) { return p.first == &model; });
  if (it == previews_.end()) {
    if (!shown) {
      return;
    }
    it = previews_.insert(previews_.end(), {&model, 0});
  }
  it->second = shown ? it->second + 1 : std::max(0, it->second - 1);
  const bool any = it->second > 0;
  if (!any) {
    previews_.erase(it);
  }
  // Only a registered model reaches the scheduler. attach and reregister read previewShown when
  // they register.
  if (const Entry* e = find(model)) {
    scheduler_.setPreviewShown(e->id, any);
  }
}

bool LightingDriver::registered(const CTarvixUSBDevice& model) const {
  std::lock_guard lock(mutex_);
  return find(model) != nullptr;
}

// 0 is returned when the model is not registered; callers here treat 0 as no registration.
LightingDriver::DeviceId LightingDriver::idOf(const CTarvixUSBDevice& model) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(model);
  return e != nullptr ? e->id : 0;
}

// Returns the first keyboard in entries_, or 0 when none is registered.
LightingDriver::DeviceId LightingDriver::keyboardId() const {
  std::lock_guard lock(mutex_);
  for (const auto& e : entries_) {
    if (e->kind == DeviceKind::Keyboard) {
      return e->id;
    }
  }
  return 0;
}

// The predicate is checked before waiting and after each notification of changed_, so a model
// already registered returns true at once.
bool LightingDriver::waitRegistered(const CTarvixUSBDevice& model,
                                    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return find(model) != nullptr; });
}

// An unregistered model gets default-constructed Stats.
ModelLightingSink::Stats LightingDriver::frameStats(const CTarvixUSBDevice& model) const {
  std::lock_guard lock(mutex_);
  const Entry* e = find(model);
  return e != nullptr ? e->sink->stats() : ModelLightingSink::Stats{};
}

// --- synchronised lighting --------------------------------------------------------------------

namespace {

// How long apply-to-all waits for another device's worker: its current task (a transfer is
// bounded by the link's time-outs) and then the edit.
constexpr std::chrono::seconds kOtherWorkerWait{15};

// Runs edit on the model's own worker and waits for its result, so the model's own duties (its
// start-up loads the profile) come before or after the edit, never in the middle of it. Called
// from a thread that is no device's worker (a command-line tool, which has its devices settled
// and traces what its own thread sends), on that worker already, or when the worker no longer
// takes work, the edit runs here.
LightingEditResult onOwnWorker(CTarvixUSBDevice& model, bool fromAnotherWorker,
                               std::function<LightingEditResult(CTarvixUSBDevice&)> edit) {
  // The edit runs inline when the caller is no other device's worker, or already runs on this
  // model's worker.
  if (!fromAnotherWorker || model.worker().onWorkerThread()) {
    return edit(model);
  }
  // The promise is shared with the task, so a task that finishes after the wait below gave up
  // still has somewhere to set its value.
  auto done = std::make_shared<std::promise<LightingEditResult>>();
  std::future<LightingEditResult> result = done->get_future();
  // A false return means the worker takes no more work, and the edit then runs on this thread.
  if (!model.run([done, edit](CTarvixUSBDevice& m) { done->set_value(edit(m)); })) {
    return edit(model);
  }
  // After 15 s the edit is reported as a failed write with kResultNoReply and the model's current
  // record, though the queued task may still run later.
  if (result.wait_for(kOtherWorkerWait) != std::future_status::ready) {
    LightingEditResult late;
    late.result = protocol::kResultNoReply;
    late.failed = LightingEditResult::Step::Write;
    late.record = model.lightInfo();
    return late;
  }
  return result.get();
}

}  // namespace

// The source's lighting record is planned into one shared effect, which every matching open model
// then gets written and saved. Each attempt is recorded in outcome.writes.
LightingDriver::SyncOutcome LightingDriver::applyToAll(CTarvixUSBDevice& source,
                                                       std::span<CTarvixUSBDevice* const> models,
                                                       int32_t screenWidth, int32_t screenHeight) {
  SyncOutcome outcome;
  const std::optional<DeviceKind> sourceKind = kindOf(source);
  if (!sourceKind) {
    return outcome;
  }
  const std::array<uint8_t, 14> record = source.lightInfo().toBytes();
  const std::optional<lighting::SyncParameters> plan = lighting::planSync(*sourceKind, record);
  if (!plan) {
    return outcome;  // no common effect: nothing changes
  }
  outcome.effect = plan->effect;
  // The scheduler gets the shared parameters before any device is written.
  scheduler_.setSyncParameters(*plan);
  // Only when the call comes from the source's worker are the other models' edits sent to their
  // own workers; otherwise they run on this thread.
  const bool fromSourceWorker = source.worker().onWorkerThread();
  // The outer loop over kinds writes devices kind by kind in kAllDeviceKinds order, whatever the
  // order of models.
  for (DeviceKind kind : kAllDeviceKinds) {
    for (CTarvixUSBDevice* model : models) {
      // A null, closed or other-kind model is skipped and gets no entry in writes.
      if (model == nullptr || kindOf(*model) != kind || !model->commandLink().opened()) {
        continue;
      }
      const auto copy = lighting::syncRecordFor(kind, record, plan->effect);
      // A kind with no record for the effect is skipped as well.
      if (!copy) {
        continue;
      }
      // Write, then save; a device whose write fails keeps its own record and stays out.
      LightingEditOptions options;
      options.joinSynchronised = true;
      options.screenWidth = screenWidth;
      options.screenHeight = screenHeight;
      const profiles::LightInfoRecord target = profiles::LightInfoRecord::fromBytes(*copy);
      const LightingEditResult edit =
          onOwnWorker(*model, fromSourceWorker, [this, target, options](CTarvixUSBDevice& m) {
            return changeLighting(m, this, target, options);
          });
      SyncWrite write;
      write.model = model;
      write.record = *copy;
      // A failed write gives written = the error and saved = 0 (nothing saved); a failed save
      // gives written = ok and saved = the error; no failure gives ok for both.
      write.written =
          edit.failed == LightingEditResult::Step::Write ? edit.result : protocol::kResultOk;
      write.saved = edit.failed == LightingEditResult::Step::None   ? protocol::kResultOk
                    : edit.failed == LightingEditResult::Step::Save ? edit.result
                                                                    : 0;
      outcome.writes.push_back(write);
      // The animation keeps the device's own effect for when synchronisation ends.
      const DeviceId id = idOf(*model);
      // Only a device whose edit set the model's flag joins the shared effect in the scheduler.
      if (id != 0 && model->synchronised()) {
        scheduler_.setSynchronised(id, true);
      }
    }
  }
  return outcome;
}

// The animation leaves synchronised lighting before the model's flag is cleared, so whoever
// sees the flag down (a page, the SDK server) never finds the device still running the shared
// effect.
void LightingDriver::clearSynchronised(CTarvixUSBDevice& model) {
  // With id 0 there is no registration, and only the model's flag changes.
  if (const DeviceId id = idOf(model); id != 0) {
    scheduler_.setSynchronised(id, false);
  }
  model.setSynchronised(false);
}

void LightingDriver::clearAllSynchronised(std::span<CTarvixUSBDevice* const> models) {
  // Every scheduler registration leaves the shared effect in one call, before any model flag
  // drops.
  scheduler_.clearAllSynchronised();
  for (CTarvixUSBDevice* model : models) {
    if (model != nullptr) {
      model->setSynchronised(false);
    }
  }
}

// --- device events ------------------------------------------------------------------------------

void LightingDriver::refreshed(CTarvixUSBDevice& model) {
  // A closed link changes nothing. A registered model is refreshed, and an unregistered one is
  // attached only once the model reports itself attached.
  if (!model.commandLink().opened()) {
    return;
  }
  if (registered(model)) {
    lightingChanged(model);
  } else if (model.attached()) {
    attach(model);
  }
  // The model's flag rules: a read-back of the mouse, the pad or the headset clears it, and
  // the device then shows its own effect again.
  if (const DeviceId id = idOf(model);
      id != 0 && scheduler_.synchronised(id) != model.synchronised()) {
    // The scheduler follows the model's flag both ways, including a set flag after attach.
    scheduler_.setSynchronised(id, model.synchronised());
  }
}

// Only the mouse handler installed in attach calls this, so the registration is a MouseAnimation.
void LightingDriver::keyReaction(CTarvixUSBDevice& model) {
  const DeviceId id = idOf(model);
  if (id != 0) {
    scheduler_.updateAs<lighting::MouseAnimation>(
        id, [](lighting::MouseAnimation& mouse) { mouse.startKeyReaction(); });
  }
}

void LightingDriver::onDeviceArrived(int slotIndex, const hid::DeviceSlot& slot) {
  // The remaining events are passed on to next_ unchanged when it is set.
  if (next_ != nullptr) {
    next_->onDeviceArrived(slotIndex, slot);
  }
}

void LightingDriver::onDeviceRemoved(int slotIndex, const hid::DeviceSlot& slot) {
  if (next_ != nullptr) {
    next_->onDeviceRemoved(slotIndex, slot);
  }
}

void LightingDriver::onFirstScanDone() {
  if (next_ != nullptr) {
    next_->onFirstScanDone();
  }
}

// Every created model is remembered, so followShownCount can count shown entries across all of
// them.
void LightingDriver::onModelCreated(CTarvixUSBDevice& model) {
  if (next_ != nullptr) {
    next_->onModelCreated(model);
  }
  std::lock_guard lock(mutex_);
  remember(model);
}

// The caller holds mutex_. Duplicates are not added, and nothing here removes entries from known_.
void LightingDriver::remember(CTarvixUSBDevice& model) {
  if (std::find(known_.begin(), known_.end(), &model) == known_.end()) {
    known_.push_back(&model);
  }
}

// known_ is copied under the lock, so entryShown is called on each model without holding mutex_.
void LightingDriver::followShownCount(CTarvixUSBDevice& changed) {
  std::vector<CTarvixUSBDevice*> models;
  {
    std::lock_guard lock(mutex_);
    remember(changed);
    models = known_;
  }
  const auto shown = std::count_if(models.begin(), models.end(),
                                   [](const CTarvixUSBDevice* m) { return m->entryShown(); });
  // Synchronised lighting needs two devices: with fewer shown, every model leaves it, not only
  // the one that went away.
  if (shown < 2) {
    clearAllSynchronised(models);
  }
}

void LightingDriver::onEntryVisibility(CTarvixUSBDevice& model, bool shown) {
  if (next_ != nullptr) {
    next_->onEntryVisibility(model, shown);
  }
  // A hidden entry with a closed link means the device has gone, and it is detached. Any other
  // visibility change only refreshes the frame policy.
  if (!shown && !model.commandLink().opened()) {
    detach(model);  // the device is gone
  } else {
    linkChanged(model);
  }
  // The shown count is checked after either case, so hiding one of two devices ends
  // synchronisation for both.
  followShownCount(model);
}

void LightingDriver::onLinkState(CTarvixUSBDevice& model, int pageIndex, int state) {
  if (next_ != nullptr) {
    next_->onLinkState(model, pageIndex, state);
  }
}

void LightingDriver::onConnectionChanged(CTarvixUSBDevice& model, bool receiver) {
  if (next_ != nullptr) {
    next_->onConnectionChanged(model, receiver);
  }
  linkChanged(model);  // the frame interval of the new link
}

void LightingDriver::onSyncCode(CTarvixUSBDevice& model, uint16_t code) {
  if (next_ != nullptr) {
    next_->onSyncCode(model, code);
  }
}

void LightingDriver::onPowerStatus(CTarvixUSBDevice& model, std::span<const uint8_t> status) {
  if (next_ != nullptr) {
    next_->onPowerStatus(model, status);
  }
}

void LightingDriver::onModelRefreshed(CTarvixUSBDevice& model, RefreshKind kind) {
  if (next_ != nullptr) {
    next_->onModelRefreshed(model, kind);
  }
  // After the operation that reported it (the start-up's attach included) has finished.
  model.run([this](CTarvixUSBDevice& m) { refreshed(m); });
}

void LightingDriver::onOperationFailed(CTarvixUSBDevice* model, std::string_view operation,
                                       int32_t result, std::string_view reason) {
  if (next_ != nullptr) {
    next_->onOperationFailed(model, operation, result, reason);
  }
}

}  // namespace zr::devices
