#pragma once
// LightingDriver: runs the host-side lighting of the device models on the one lighting
// scheduler. For every model that is attached it registers an animation of the model's kind
// (keyboard, mouse, mouse pad, headset), built from the model's lighting (its lighting record,
// the keyboard's music record and custom key colours, the custom sequence, the per-LED effect
// list), and a sink that hands the frames to the model's renderLighting (lighting_sink.h).
//
// It follows the models through the device events: install it as the device manager's
// observer (it passes every event on to the observer it was given):
//   - a page refresh of an attached model (the start-up's profile load, a read-back, a profile
//     switch) registers the model, or brings its animation up to date; the work is posted onto
//     the model's worker, so it runs after the operation that reported the refresh (attach
//     included) has finished;
//   - the model's synchronised flag is followed (a read-back of the mouse, mouse pad or headset
//     clears it, which ends its part in synchronised lighting);
//   - an entry hidden because its device was lost removes the registration (no more frames);
//     any other visibility change, and a switch between cable and receiver, recomputes the
//     frame policy; whenever fewer than two entries remain shown, every model it has seen
//     (onModelCreated or a visibility change) has its synchronised flag cleared;
//   - the mouse's key presses in its key-reaction mode start the animation's reaction.
// Callers without a device manager call attach, lightingChanged, linkChanged and detach
// themselves.
//
// "Apply to all" (applyToAll) takes the source model's lighting record, finds the common effect
// and gives every model whose command link is open, kind by kind (keyboards, mice, mouse pads,
// headsets), the record with its own mode number for the effect through the lighting edit
// (lighting_edit.h: written, then saved); the models whose write succeeded are marked
// synchronised and the scheduler draws the common effect on all of them.
//
// Threads: every member is safe from any thread except the scheduler's (the sinks never call
// back into the driver).
// Lifetime: the registrations refer to the models. Stop the device manager first (no more
// events or worker tasks), then call detachAll() or destroy the driver, both while the models
// still exist (before the manager is destroyed).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/devices/device_observer.h"
#include "core/devices/lighting_sink.h"
#include "core/devices/usb_device.h"
#include "core/lighting/keyboard_music.h"
#include "core/lighting/light_settings.h"
#include "core/lighting/lighting_scheduler.h"
#include "core/lighting/sync_lighting.h"

namespace zr::devices {

class LightingDriver final : public DeviceObserver {
 public:
  using DeviceId = lighting::LightingScheduler::DeviceId;

  // clock: the scheduler's clock (frame back-off times). next may be null.
  LightingDriver(lighting::LightingScheduler& scheduler, lighting::Clock& clock,
                 DeviceObserver* next = nullptr);
  ~LightingDriver() override;
  LightingDriver(const LightingDriver&) = delete;
  LightingDriver& operator=(const LightingDriver&) = delete;

  // Registers the model's animation (or, when registered, brings it up to date). False when
  // the model's kind has no lighting or its command link is not open.
  bool attach(CTarvixUSBDevice& model);
  // Removes the registration: no further stepping or frames. Waits while a frame of the model
  // is being rendered.
  void detach(CTarvixUSBDevice& model);
  // Removes every registration (also done by the destructor).
  void detachAll();
  // Takes the model's current lighting into its animation (a new light mode restarts the
  // effect) and recomputes the frame policy. False when the model is not registered.
  bool lightingChanged(CTarvixUSBDevice& model);
  // Recomputes the frame policy after a link change (opened or closed, cable or receiver,
  // lighting handed to another program).
  bool linkChanged(CTarvixUSBDevice& model);
  // Gives the lighting to this program (flag non-zero) or to another one (0): the model's
  // setHostLighting, then the frame policy. Returns setHostLighting's result.
  int32_t setHostLighting(CTarvixUSBDevice& model, int32_t flag);

  // A preview of the model's lighting is shown (true) or no longer shown (false); calls nest.
  // While none is shown, an animation whose frames reach no device is not stepped. Kept for
  // a model that is not registered yet.
  void showPreview(const CTarvixUSBDevice& model, bool shown);

  bool registered(const CTarvixUSBDevice& model) const;
  // The scheduler the animations run on (the window's preview and the music feed use it).
  lighting::LightingScheduler& scheduler() { return scheduler_; }
  // The scheduler's id of the model's animation, 0 when it is not registered.
  DeviceId idOf(const CTarvixUSBDevice& model) const;
  // The first registered keyboard's id (the receiver of music), 0 when there is none.
  DeviceId keyboardId() const;
  // Waits until the model is registered; false on time-out.
  bool waitRegistered(const CTarvixUSBDevice& model, std::chrono::milliseconds timeout) const;
  ModelLightingSink::Stats frameStats(const CTarvixUSBDevice& model) const;

  // --- host-driven colours ------------------------------------------------------------------

  // Another program (a client of the SDK server) drives every LED of the model: its animation
  // gives way to fixed colours that only this call changes. colours are written from LED
  // `first` on (what does not fit is dropped); the frames go the usual way — the scheduler's
  // rate limit, an unchanged frame not sent again. The keyboard's frames reach the keys only
  // while its light mode is a streamed one (the caller sets that). False when the model is not
  // registered.
  bool setHostColours(CTarvixUSBDevice& model, std::span<const lighting::LedColour> colours,
                      std::size_t first = 0);
  // Ends host-driven colours: the model's own lighting animation comes back, from its current
  // lighting record. No effect when the model is not host-driven.
  void releaseHostColours(CTarvixUSBDevice& model);
  bool hostDriven(const CTarvixUSBDevice& model) const;

  // --- synchronised lighting ------------------------------------------------------------------

  struct SyncWrite {
    CTarvixUSBDevice* model = nullptr;
    std::array<uint8_t, 14> record{};  // the record it was given
    int32_t written = 0;               // writeSettings' result
    int32_t saved = 0;                 // saveProfile's result; 0 when the write failed (not saved)
  };
  struct SyncOutcome {
    // Empty when nothing changed: the source's kind or light mode has no common effect.
    std::optional<lighting::SyncEffect> effect;
    std::vector<SyncWrite> writes;  // in the order they were made
  };
  // "Apply to all" from source over models (the source among them). screenWidth and
  // screenHeight go to writeSettings (0 lets a model use its own).
  SyncOutcome applyToAll(CTarvixUSBDevice& source, std::span<CTarvixUSBDevice* const> models,
                         int32_t screenWidth = 0, int32_t screenHeight = 0);
  void clearSynchronised(CTarvixUSBDevice& model);
  void clearAllSynchronised(std::span<CTarvixUSBDevice* const> models);

  // --- device events (each is passed on to the next observer first) ----------------------------

  void onDeviceArrived(int slotIndex, const hid::DeviceSlot& slot) override;
  void onDeviceRemoved(int slotIndex, const hid::DeviceSlot& slot) override;
  void onFirstScanDone() override;
  void onModelCreated(CTarvixUSBDevice& model) override;
  void onEntryVisibility(CTarvixUSBDevice& model, bool shown) override;
  void onLinkState(CTarvixUSBDevice& model, int pageIndex, int state) override;
  void onConnectionChanged(CTarvixUSBDevice& model, bool receiver) override;
  void onSyncCode(CTarvixUSBDevice& model, uint16_t code) override;
  void onPowerStatus(CTarvixUSBDevice& model, std::span<const uint8_t> status) override;
  void onModelRefreshed(CTarvixUSBDevice& model, RefreshKind kind) override;
  void onOperationFailed(CTarvixUSBDevice* model, std::string_view operation, int32_t result,
                         std::string_view reason) override;

 private:
  // What the animation of a model plays, read from the model.
  struct Lighting {
    lighting::LightSettings settings;
    lighting::AudioLightSettings audio;
    std::vector<lighting::LedColour> customColours;  // keyboard, custom mode
    std::vector<lighting::SequenceStep> sequence;
    std::vector<lighting::LedEffectRecord> effects;
  };
  struct Entry {
    CTarvixUSBDevice* model = nullptr;
    DeviceKind kind = DeviceKind::Keyboard;
    DeviceId id = 0;
    std::unique_ptr<ModelLightingSink> sink;
    Lighting applied;
    bool hosted = false;  // fixed colours from another program replace the animation
  };

  static Lighting readLighting(CTarvixUSBDevice& model, DeviceKind kind);
  // Brings the animation of e up to date with `now` (lock held).
  void applyLighting(Entry& e, const Lighting& now, bool first);
  Entry* find(const CTarvixUSBDevice& model);
  const Entry* find(const CTarvixUSBDevice& model) const;
  // Runs on the model's worker after a refresh.
  void refreshed(CTarvixUSBDevice& model);
  void keyReaction(CTarvixUSBDevice& model);
  // Adds the model to known_ (lock held).
  void remember(CTarvixUSBDevice& model);
  // Clears every known model's synchronised flag when fewer than two entries are shown.
  void followShownCount(CTarvixUSBDevice& changed);
  // Swaps the scheduler registration of e to a new animation (lock held).
  void reregister(Entry& e, std::unique_ptr<lighting::LedAnimation> animation);
  // Whether a preview of the model is shown (lock held).
  bool previewShown(const CTarvixUSBDevice& model) const;

  lighting::LightingScheduler& scheduler_;
  lighting::Clock& clock_;
  DeviceObserver* const next_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::unique_ptr<Entry>> entries_;
  // Every model the events have named, registered or not (their entries' shown flags count).
  std::vector<CTarvixUSBDevice*> known_;
  // The shown previews: each model with the number of its previews on screen.
  std::vector<std::pair<const CTarvixUSBDevice*, int>> previews_;
};

}  // namespace zr::devices
