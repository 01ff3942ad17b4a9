#pragma once
// CTarvixUSBDevice: the common base of the device models (keyboard, mouse, mouse pad,
// headset). A model owns the links to one product — the command link on its command
// interface and the auxiliary link whose two devices the sync listeners read — its page
// configuration, its LED buffers, its lighting state and its worker thread.
//
// Threads
//   - The model's DeviceWorker runs the timed duties (start-up, power status, link check, sync
//     read-back) and every request a front end makes: public request methods post onto it
//     (requestAttach, requestSyncReadBack, requestPowerStatus, run). They return at once.
//   - The virtual operations (onAttached, readPowerStatus, writeSettings, ...) do device I/O
//     on the calling thread and are meant to run on the worker; call them directly only from
//     the worker, from tests or from a command-line tool that may block.
//   - The sync listeners (one per connection) call handleSyncCode on their own thread;
//     overrides must not block there (arm a timer or post onto the worker instead).
//   - The lighting scheduler calls renderLighting on its thread (a frame is short I/O).
//   - Setters and getters of the configuration, the flags, the LED buffers and the reactive
//     arrays are safe from any thread.
//
// Lifetime: a model lives for the whole run; only its interfaces open and close. A derived
// model calls shutdown() first thing in its destructor, so that no worker task or listener
// reaches a half-destroyed object.
//
// Result codes: the int32_t operations return 1 on success, 0 or a negative command-link code
// on failure (core/protocol/result_codes.h); an operation the base leaves empty returns 0.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/devices/aux_listener.h"
#include "core/devices/device_observer.h"
#include "core/devices/device_worker.h"
#include "core/hid/device_table.h"
#include "core/hid/hid_transport.h"
#include "core/lighting/clock.h"
#include "core/lighting/led_colour.h"
#include "core/profiles/records.h"
#include "core/protocol/command_link.h"
#include "core/util/device_kind.h"

namespace zr::devices {

// Timer identifiers on a model's worker.
inline constexpr TimerId kStartupTimer = 1001;       // start-up after arrival, link retry
inline constexpr TimerId kSyncReadBackTimer = 1002;  // read-back after a sync code
inline constexpr TimerId kPowerTimer = 1005;         // power status
inline constexpr TimerId kLinkCheckTimer = 1007;     // receiver link check
inline constexpr TimerId kLinkWaitTimer = 1010;      // link queries after a switch to receiver

// Delays of the timed duties. The defaults are the system's; tests shorten them.
struct DutyTimings {
  std::chrono::milliseconds startup{500};        // after arrival, and after a switch to cable
  std::chrono::milliseconds startupRetry{3000};  // while a receiver's device does not answer
  std::chrono::milliseconds powerFirst{50};
  std::chrono::milliseconds powerPeriod{5000};
  std::chrono::milliseconds linkCheckFirst{2000};
  std::chrono::milliseconds linkCheckPeriod{3000};
  std::chrono::milliseconds syncFast{50};   // keyboard and mouse
  std::chrono::milliseconds syncSlow{500};  // mouse pad and headset
  std::chrono::milliseconds linkQueryPause{50};
  int linkQueryTries = 26;
  int linkFailureWrap = 20;  // the start-up failure count wraps to 0 here
};

// Sync codes the listeners act on.
inline constexpr uint16_t kSyncReadBack = 1025;        // 0x401: read the settings back
inline constexpr uint16_t kSyncReloadProfiles = 1026;  // 0x402: keyboard: reload profiles too
inline constexpr uint16_t kSyncReactive = 1027;        // 0x403: mouse: reactive lighting
inline constexpr uint16_t kSyncProfileFirst = 0x1000;  // keyboard: hardware profile change
inline constexpr uint16_t kSyncProfileLast = 0x11FF;

// The last code a keyboard listener received (process-wide).
uint16_t lastSyncCode();

// Lighting frames.
inline constexpr std::size_t kFrameSize = 512;
inline constexpr std::size_t kFrameSkippedPosition = 126;  // shown, never sent
inline constexpr std::chrono::milliseconds kFrameBackoff{200};
inline constexpr std::chrono::milliseconds kCableFrameInterval{5};
inline constexpr std::chrono::milliseconds kReceiverFrameInterval{500};

// Reactive effects.
inline constexpr std::size_t kReactiveLevelCount = 126;
inline constexpr std::size_t kReactiveRowSize = 23;  // plus one spare byte

inline constexpr std::size_t kLedRecordSize = 14;
using LedRecord = std::array<uint8_t, kLedRecordSize>;

// Power status: the bytes a model hands to its power panel.
inline constexpr std::size_t kPowerStatusSize = 6;

class CTarvixUSBDevice {
 public:
  // clock: null uses the steady clock (tests pass a manual one); it must outlive the model.
  explicit CTarvixUSBDevice(hid::HidTransport& transport, lighting::Clock* clock = nullptr);
  virtual ~CTarvixUSBDevice();
  CTarvixUSBDevice(const CTarvixUSBDevice&) = delete;
  CTarvixUSBDevice& operator=(const CTarvixUSBDevice&) = delete;

  // Stops the timed duties, the worker and the listeners, and closes every interface.
  // Idempotent; must not be called on the model's own worker or listener threads.
  void shutdown();

  // --- links ------------------------------------------------------------------------------

  protocol::CommandLink& commandLink() { return commandLink_; }
  protocol::CommandLink& auxLink() { return auxLink_; }
  DeviceWorker& worker() { return worker_; }
  hid::HidTransport& transport() { return transport_; }

  // Copies the slot and takes deviceType and role from it.
  void bindSlot(const hid::DeviceSlot& slot);
  hid::DeviceSlot boundSlot() const;
  int32_t deviceType() const { return deviceType_.load(std::memory_order_acquire); }
  int32_t role() const { return role_.load(std::memory_order_acquire); }
  // Overrides the device type (the keyboard model starts with 1).
  void setDeviceType(int32_t type) { deviceType_.store(type, std::memory_order_release); }

  // Auxiliary interfaces (one per connection: cable types 1, 2, 3, 7; receiver types 6, 9).
  // openAuxiliary opens the connection's device on path under its lock and, when that
  // succeeded, starts the connection's listener; a listener already running on the connection
  // is stopped first, so a connection never has two. closeAuxiliary stops the listener and
  // closes the device. Called by the device manager on its watch thread.
  bool openAuxiliary(const std::string& path, int32_t type);
  bool reopenAuxiliary(const std::string& path, int32_t type);
  void closeAuxiliary(int32_t type);
  bool auxiliaryOpen(int32_t type) const;
  // Listener threads started so far on a connection (for tests: one per successful open).
  int auxiliaryListenerStarts(int32_t type) const;
  bool auxiliaryListening(int32_t type) const;

  // --- page configuration -------------------------------------------------------------------

  // The product kind, given by the page the model was made for; nullopt until then.
  void setKind(DeviceKind kind);
  std::optional<DeviceKind> kind() const;
  // The kind's folder name ("keyboard", "mouse", "MousePad", "HD") for messages; empty while
  // the model has no kind.
  std::string kindName() const;
  void setLightControlName(std::string name);
  std::string lightControlName() const;
  void setProfileId(std::string id);
  std::string profileId() const;
  virtual void setClassIndex(int32_t n);
  int32_t classIndex() const { return classIndex_.load(std::memory_order_acquire); }
  // keyCount only records the number; the key maps live in the models.
  void setKeyCount(int32_t n);
  int32_t keyCount() const { return keyCount_.load(std::memory_order_acquire); }
  // Resizes ledColours and ledRecords when n differs, then zeroes both whatever n was.
  // Negative n counts as 0.
  void setLedCount(int32_t n);
  int32_t ledCount() const;
  void setShowsPower(bool shows) { showsPower_.store(shows, std::memory_order_release); }
  bool showsPower() const { return showsPower_.load(std::memory_order_acquire); }
  void setPageIndex(int32_t index) { pageIndex_.store(index, std::memory_order_release); }
  int32_t pageIndex() const { return pageIndex_.load(std::memory_order_acquire); }
  // Stored only when the model shows power.
  void setWindowHidden(bool hidden);
  bool windowHidden() const { return windowHidden_.load(std::memory_order_acquire); }
  void setWindowActive(bool active) { windowActive_.store(active, std::memory_order_release); }
  bool windowActive() const { return windowActive_.load(std::memory_order_acquire); }
  void setSynchronised(bool on) { synchronised_.store(on, std::memory_order_release); }
  bool synchronised() const { return synchronised_.load(std::memory_order_acquire); }
  // Stores the lighting-control state; on a keyboard on a cable (type 1) a non-zero flag also
  // sends host lighting on (0x1C). Returns that command's result, or 1 when nothing was sent.
  int32_t setHostLighting(int32_t flag);
  int32_t lightingControl() const { return lightingControl_.load(std::memory_order_acquire); }

  void setObserver(DeviceObserver* observer) {
    observer_.store(observer, std::memory_order_release);
  }
  DeviceObserver* observer() const { return observer_.load(std::memory_order_acquire); }
  void setDutyTimings(const DutyTimings& timings);
  DutyTimings dutyTimings() const;

  // --- data folders ---------------------------------------------------------------------------

  // The read-only DefaultData folder (empty when it cannot be found).
  std::filesystem::path defaultDataFolder() const;
  // DefaultData/<folder name of the kind>.Json (empty when the folder cannot be found).
  std::filesystem::path defaultDataFile() const;
  // The user's data folder of this kind, created when missing; empty when that fails or the
  // model has no kind.
  std::filesystem::path userDataFolder() const;

  // --- LED buffers ----------------------------------------------------------------------------

  // 32-bit colour words: red bits 0-7, green 8-15, blue 16-23, brightness 24-31.
  void setLedColour(int32_t index, uint32_t value);
  uint32_t ledColour(int32_t index) const;
  // Copies colours into the buffer from position 0 (as many as both hold).
  void setLedColours(std::span<const lighting::LedColour> colours);
  // Runs f(std::span<uint32_t> colours, std::span<LedRecord> records) under ledLock.
  template <typename F>
  void withLedBuffers(F&& f) {
    std::lock_guard lock(ledLock_);
    f(std::span<uint32_t>(ledColours_), std::span<LedRecord>(ledRecords_));
  }
  std::mutex& ledLock() { return ledLock_; }

  // --- lighting frames ------------------------------------------------------------------------

  // Sends the LED buffer as one lighting frame (0x12): 3 bytes per position (brightness
  // applied as a x b >> 8), position 126 left out, on a cable link only. Returns the
  // command's result; 1 when lightingControl is 0 or the link is a receiver link (nothing
  // sent); -201 when the buffer would not fit the 512-byte frame. Allocation-free. After a
  // failure the caller should wait frameBackoff() before the next frame; frameRetryAt() tells
  // when (this call itself never sleeps).
  virtual int32_t renderLighting();
  // The shortest interval between two frames on the current link.
  std::chrono::milliseconds frameInterval() const;
  static constexpr std::chrono::milliseconds frameBackoff() { return kFrameBackoff; }
  // Clock time before which no frame should be sent (after a failed frame).
  lighting::Clock::TimePoint frameRetryAt() const;

  // --- reactive effects -----------------------------------------------------------------------

  // One decay step of reactiveLevels[key] (styles 0, 29, any other); keys out of range are
  // ignored.
  void fadeReactiveKey(int32_t key, int32_t style);
  // For i = 0 .. 8: a non-zero reactiveRow[i] sets reactiveLevels[i] to 255.
  virtual void lightReactiveRow();
  // direction != 0: row[0..21] move up one place and row[0] takes the spare byte;
  // direction 0: the spare byte takes row[0] and row[1..22] move down one place (row[22]
  // keeps its value).
  void rotateReactiveRow(int32_t direction);
  void clearReactive();
  uint8_t reactiveLevel(std::size_t key) const;
  void setReactiveLevel(std::size_t key, uint8_t level);
  // Index 23 is the spare byte.
  uint8_t reactiveRowAt(std::size_t index) const;
  void setReactiveRowAt(std::size_t index, uint8_t value);

  // --- lighting records -----------------------------------------------------------------------

  virtual void setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
  // The same with the record itself (its four words are what the models store).
  void setLightingRecord(const profiles::LightInfoRecord& record);
  virtual std::array<uint32_t, 4> lightingRecord() const;
  virtual void setAudioLightRecord(uint32_t a, uint32_t b, uint32_t c);
  virtual std::array<uint32_t, 3> audioLightRecord() const;
  profiles::LightInfoRecord lightInfo() const;

  // --- operations (base behaviour: none, result 0, unless said otherwise) ---------------------

  virtual int32_t applyLighting();
  // First read of the device after it arrived, profile load, page refresh.
  virtual int32_t onAttached();
  // Reads the device's current settings again after a sync code.
  virtual int32_t onSyncRequest();
  // Reads the power status and reports it (reportPowerStatus).
  virtual int32_t readPowerStatus();
  // Whether the device answers. Base: 1.
  virtual int32_t isLinkUp();
  virtual int32_t loadProfile();
  // Loads the profile unless the model holds it already. A change can come before the
  // start-up's load (a page opens at arrival, the load follows 500 ms later); it must build on
  // the stored profile, or its save would write the change alone over the rest of the profile.
  // 1 when the model holds its profile; base (a model without one): 1.
  virtual int32_t loadProfileIfNeeded();
  // Base: reports a page refresh to the observer; 1.
  virtual int32_t refreshPage();
  virtual int32_t validateMacroReferences();
  virtual int32_t restoreDefaults();
  virtual std::vector<std::string> listMacrosUsed();
  virtual int32_t writeKeyTable(int32_t profile,
                                std::span<const profiles::KeyAssignmentRecord> assignments);
  virtual int32_t writeKeyTableForProfile(int32_t profile);
  virtual int32_t writeMacros(std::span<const std::string> macroList);
  virtual int32_t writeSettings(int32_t profile, int32_t value, int32_t flag, int32_t width,
                                int32_t height);
  virtual int32_t reloadNameLists();
  virtual int32_t setProfilePaths();
  virtual std::string profileName() const;
  virtual int32_t saveProfile();
  virtual void audioSpectrum(std::span<const int32_t> data);
  virtual void audioLevels(std::span<const int32_t> data);

  // --- sync codes -----------------------------------------------------------------------------

  // Which connection's listener a sync code came from.
  enum class SyncSource { Cable, Receiver };
  // Entry point of the listeners: records the code (keyboards: lastSyncCode), latches a
  // profile reload on 1026, reports the code to the observer, then calls handleSyncCode.
  void receiveSyncCode(uint16_t code, SyncSource source = SyncSource::Cable);
  // Reaction by device type, on the listener thread. Base:
  //   keyboard (1, 9): 1025, 1026 -> read-back at syncFast; 0x1000-0x11FF while the command
  //                    link is opened -> post setActiveHardwareProfile(code & 0x0F) and
  //                    refreshPage onto the worker;
  //   mouse (2, 6):    1025 -> read-back at syncFast; 1027 -> startReactiveResponse, only
  //                    from the receiver-side listener (the cable side ignores it); other
  //                    codes above 1025 -> handleDeviceSyncReport;
  //   pad, headset:    1025 -> read-back at syncSlow.
  virtual void handleSyncCode(uint16_t code, SyncSource source);
  // Takes (and clears) the latched "reload profiles" request of a 1026 code.
  bool takeProfileReloadRequest();
  bool profileReloadPending() const;
  // Hooks of handleSyncCode; the base does nothing.
  virtual void setActiveHardwareProfile(int32_t profile);
  virtual void startReactiveResponse();
  virtual void handleDeviceSyncReport(uint16_t code);

  // --- timed duties and requests (all return at once) ------------------------------------------

  // Arms the start-up duty (default delay: timings' startup).
  void scheduleStartup(std::optional<std::chrono::milliseconds> delay = std::nullopt);
  void scheduleLinkCheck(std::optional<std::chrono::milliseconds> delay = std::nullopt);
  void scheduleSyncReadBack(std::chrono::milliseconds delay);
  // After a switch to the receiver: queries the link up to linkQueryTries times (paused by
  // linkQueryPause), then reads the power status, then arms the link check. Models that show
  // no power skip the queries and the read.
  void scheduleReceiverSettle();
  // Disarms every timed duty (the link was lost).
  void cancelDuties();
  // Posts an operation onto the worker. False when the worker has stopped.
  bool run(std::function<void(CTarvixUSBDevice&)> operation);
  void requestAttach() { scheduleStartup(std::chrono::milliseconds(0)); }
  void requestSyncReadBack() { scheduleSyncReadBack(std::chrono::milliseconds(0)); }
  void requestPowerStatus();

  // Tells the observer that the lighting record changed (RefreshKind::Lighting), so every
  // front end showing the model reads it again. The lighting edit (lighting_edit.h) calls it.
  void reportLightingChanged() { reportRefresh(RefreshKind::Lighting); }

  // The selector entry's visibility as the core sees it; a change is reported.
  void setEntryShown(bool shown);
  bool entryShown() const { return entryShown_.load(std::memory_order_acquire); }
  // Reports a link state (and shows or hides the entry accordingly).
  void reportLinkState(int32_t state);
  int32_t linkFailureCount() const { return linkFailures_.load(std::memory_order_acquire); }
  // True once the start-up duty ran onAttached since the last arrival (lighting frames may
  // flow from then on while the link is open).
  bool attached() const { return attached_.load(std::memory_order_acquire); }
  void setAttached(bool attached) { attached_.store(attached, std::memory_order_release); }

 protected:
  // Reports to the observer (if any).
  void reportPowerStatus(std::span<const uint8_t> status);
  void reportRefresh(RefreshKind kind);
  void reportFailure(std::string_view operation, int32_t result);
  // A failure whose cause is not a command-link result (a file that could not be read or
  // written): the observer hears `why`; without an observer it goes to the log. Either way
  // it is said once.
  void reportProblem(std::string_view operation, std::string_view why);
  // Failure text for a command-link result, naming time-outs and unplugged devices.
  std::string describeFailure(int32_t result);

  // The duties (run on the worker).
  void runStartupDuty();
  void runPowerDuty();
  void runLinkCheckDuty();
  void runSyncReadBackDuty();
  void runLinkWaitStep(int tried);

 private:
  hid::HidTransport& transport_;
  protocol::CommandLink commandLink_;
  protocol::CommandLink auxLink_;

  mutable std::mutex configMutex_;  // guards the strings, boundSlot, records and timings
  hid::DeviceSlot boundSlot_;
  std::optional<DeviceKind> kind_;
  std::string lightControlName_;
  std::string profileId_;
  std::array<uint32_t, 4> lightingRecord_{};
  std::array<uint32_t, 3> audioLight_{};
  DutyTimings timings_;

  std::atomic<int32_t> deviceType_{0};
  std::atomic<int32_t> role_{0};
  std::atomic<int32_t> classIndex_{0};
  std::atomic<int32_t> keyCount_{0};
  std::atomic<int32_t> pageIndex_{-1};
  std::atomic<bool> showsPower_{false};
  std::atomic<bool> windowHidden_{false};
  std::atomic<bool> windowActive_{true};
  std::atomic<bool> synchronised_{false};
  std::atomic<int32_t> lightingControl_{1};
  std::atomic<bool> entryShown_{false};
  std::atomic<bool> attached_{false};
  std::atomic<int32_t> linkFailures_{0};
  std::atomic<bool> reloadPending_{false};
  std::atomic<DeviceObserver*> observer_{nullptr};

  mutable std::mutex ledLock_;  // guards ledColours_ and ledRecords_
  std::vector<uint32_t> ledColours_;
  std::vector<LedRecord> ledRecords_;

  std::mutex frameMutex_;  // guards frame_ (one frame at a time)
  std::array<uint8_t, kFrameSize> frame_{};
  std::atomic<lighting::Clock::TimePoint::rep> frameRetryAt_{0};

  mutable std::mutex reactiveMutex_;  // guards the reactive arrays
  std::array<uint8_t, kReactiveLevelCount> reactiveLevels_{};
  std::array<uint8_t, kReactiveRowSize + 1> reactiveRow_{};

  std::mutex auxMutex_;  // serialises open/close of the auxiliary connections
  AuxListener cableListener_;
  AuxListener receiverListener_;
  std::atomic<bool> cableAuxOpen_{false};
  std::atomic<bool> receiverAuxOpen_{false};

  std::once_flag shutdownOnce_;
  // Declared last: destroyed first, so its thread ends before the members its tasks use.
  DeviceWorker worker_;
};

}  // namespace zr::devices
