#pragma once
// CTarvixMouseDevice: the device model of the gaming mouse (device types 2 on its cable and 6
// through its 2.4 GHz receiver). It keeps the current profile (CMouseProfiledata), turns it into
// the mouse's byte records and writes them with the command link:
//
//   onAttached               begin, device information (0x03), button table (0x07), end; the
//                            button slot map from the table; then profile load and refresh
//   writeSettings            begin, the 66-byte settings block at profile x 128 (0x06), end;
//                            a width or height of 0 takes the screen size given with
//                            setScreenSize (until then the stored one, screen_size.h, or
//                            1920 x 1080) and flag 1
//   onSyncRequest            the read-back: active profile (1 byte at 0), 71 bytes of its block;
//                            lighting and active stage into the profile, which is saved
//   writeKeyTable            the button table (0x09) with macro numbers renumbered to their
//                            place in the macro image
//   listMacrosUsed/writeMacros  the macro image (0x15) with the capacity rule; the list reads
//                            the button table first when it has not been read since the open
//   writeFireKeys            the image of the four fire-key sequences (0x17)
//   readPowerStatus          6 status bytes (0x1A)
// Through the receiver every sequence first asks whether the mouse answers (0xAA) and returns
// at once when it does not. The DPI stage, active stage, colour and report-rate edits of the
// mouse's page store the change in the profile, save it and write the settings block.
//
// Result codes as the base gives them: 1 success, 0 or a negative command-link code failure.
// Exception, as the macro download defines it: writeMacros returns 0 on success (or with nothing
// to write), a positive count of events too many plus one when the image does not fit (nothing
// is sent), -1 when the image cannot be built from the files and -2 when a packet failed.
//
// Threads: the operations do device I/O on the caller's thread (the worker, normally); the
// model's data is guarded by its own lock, so the getters are safe from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/devices/dpi_conversion.h"
#include "core/devices/mouse_settings_block.h"
#include "core/devices/profiled_device.h"
#include "core/profiles/profile_data.h"

namespace zr::devices {

// Marks a logical button that has no hardware slot; no slot number can equal it.
inline constexpr int32_t kNoSlot = -1;

// Outcome of an edit of the mouse page (a DPI stage or the report rate).
enum class MouseEditStatus {
  Ok,
  BadStage,     // stage number outside 0-4
  BadValue,     // report-rate index outside 0-4
  NoDpiScale,   // the mouse reports a DPI step of 0: a typed DPI value has no slider position
  LastEnabled,  // the last enabled stage cannot be switched off
  ActiveStage,  // the active stage cannot be switched off
  NoProfile,    // the profile could not be loaded
  SaveFailed,   // the profile file could not be written (nothing was sent)
  WriteFailed,  // saved, but the settings block did not reach the mouse
};

struct MouseEditResult {
  MouseEditStatus status = MouseEditStatus::Ok;
  int32_t writeResult = 1;  // the settings write's result for WriteFailed
  std::string reason;
  bool ok() const { return status == MouseEditStatus::Ok; }
};

class CTarvixMouseDevice : public ProfiledDevice {
 public:
  explicit CTarvixMouseDevice(hid::HidTransport& transport, lighting::Clock* clock = nullptr);
  ~CTarvixMouseDevice() override;

  static std::unique_ptr<CTarvixUSBDevice> create(hid::HidTransport& transport,
                                                  lighting::Clock* clock);

  // --- operations of the base -------------------------------------------------------------

  int32_t onAttached() override;
  int32_t onSyncRequest() override;
  int32_t isLinkUp() override;
  int32_t validateMacroReferences() override;
  std::vector<std::string> listMacrosUsed() override;
  int32_t writeKeyTable(int32_t profile,
                        std::span<const profiles::KeyAssignmentRecord> assignments) override;
  int32_t writeKeyTableForProfile(int32_t profile) override;
  int32_t writeMacros(std::span<const std::string> macroList) override;
  int32_t writeSettings(int32_t profile, int32_t value, int32_t flag, int32_t width,
                        int32_t height) override;
  int32_t reloadNameLists() override;

  // --- mouse operations ---------------------------------------------------------------------

  // Reads the device information and the button table and builds the button slot map.
  int32_t readDeviceInfoAndButtons();
  // Downloads the four fire-key sequences (0x17). 1 on success.
  int32_t writeFireKeys();
  // Reads the settings back (what a 1025 sync code asks for). 1 on success; on any failure
  // nothing in the model or the profile changes.
  int32_t readSettings();

  // Page edits: change the stage list / system words, store them in the profile, save it and
  // write the settings block with the screen size last given to setScreenSize.
  MouseEditResult setStageSensitivity(int stage, int32_t slider);
  MouseEditResult setStageDpi(int stage, int64_t dpi);
  MouseEditResult setStageEnabled(int stage, bool enabled);
  MouseEditResult setActiveStage(int stage);
  MouseEditResult setStageColour(int stage, uint8_t red, uint8_t green, uint8_t blue);
  MouseEditResult setReportRate(int index);
  // The lift-off entry of the profile's "CorrectInfo" list to use (bytes 64-65 of the block).
  MouseEditResult setLiftOff(int index);
  // The operating-system pointer values the profile keeps for the desktop (speed, precision,
  // wheel lines, page scrolling, double-click time). They are saved in the profile only: the
  // mouse does not use them, so nothing is written to it. The report rate is left as it is.
  MouseEditResult setPointerSettings(const profiles::MouseSystemSettings& settings);
  void setScreenSize(int32_t width, int32_t height);

  // The settings-block argument values every caller passes: (0, 0, 1, width, height).
  int32_t writeCurrentSettings();
  // Stores one button's current code in the model and the profile in memory (the key page's
  // apply); nothing is written or saved. False for a button out of range.
  bool setAssignment(std::size_t button, uint32_t code);

  // --- state --------------------------------------------------------------------------------

  std::optional<std::array<uint8_t, protocol::kDeviceInfoSize>> deviceInfo() const;
  DpiScale dpiScale() const;
  // The 66-byte block writeSettings would send now.
  MouseSettingsBlock settingsBlock(int32_t flag, int32_t width, int32_t height) const;
  std::array<int32_t, kMouseButtonCount> buttonSlotMap() const;
  int32_t buttonSlotCount() const;
  std::vector<uint8_t> buttonTable() const;
  profiles::KeyList assignments() const;
  std::vector<profiles::DpiStage> dpiStages() const;
  int activeStage() const;
  profiles::SystemWords systemWords() const;
  std::vector<profiles::CorrectionEntry> corrections() const;
  std::vector<std::string> macroNames() const;
  // settingsReadBack (ProfiledDevice): the last 71 bytes read back (byte 0 = the active
  // profile), empty before the first read.

  // Called with a key press the mouse reports (sync code 1027) while light mode 6 runs; the
  // lighting engine starts its key reaction there.
  void setKeyReactionHandler(std::function<void()> handler);

  // --- sync hooks (listener thread) ----------------------------------------------------------

  void setActiveHardwareProfile(int32_t profile) override;
  void startReactiveResponse() override;
  void handleDeviceSyncReport(uint16_t code) override;

 protected:
  // 1, or the failure of the probe / closed link (reported).
  int32_t checkLink(std::string_view operation) override;
  void takeProfileIntoModel() override;  // lock held

 private:
  // Through the receiver: true when the mouse answers. On a cable: true.
  bool mouseReachable();
  // kResultOk when the mouse answers (always on the cable); otherwise why not: -101 when the
  // receiver says the mouse is out of reach, else the probe's own failure.
  int32_t mouseReach();
  // Sends end configuration after a failure inside a begin/end pair.
  void abandonConfiguration();
  // begin, write(), end, asking before and after the write whether the mouse still answers;
  // a failed write ends the configuration. 1, or the failure (reported under operation, or
  // writeName for the write itself).
  int32_t writeConfigured(std::string_view operation, std::string_view writeName,
                          const std::function<int32_t()>& write);
  profiles::CMouseProfiledata& mouseProfile();
  MouseEditResult commitEdit(std::unique_lock<std::mutex>& lock);
  MouseEditResult ensureProfileLoaded();
  // A stage edit's checks: the stage number (0-4), then the profile loaded.
  MouseEditResult checkStageEdit(int stage);
  // The stage to edit, the list grown to reach it (lock held).
  profiles::DpiStage& stageForEdit(int stage);
  std::vector<uint8_t> macroNumbersInUse(std::size_t macroCount) const;  // lock held
  static MouseEditResult editFailure(MouseEditStatus status, std::string reason);

  std::optional<std::array<uint8_t, protocol::kDeviceInfoSize>> deviceInfo_;
  std::array<uint8_t, kMaxButtonTableBytes> buttonTable_{};
  bool buttonTableRead_ = false;
  int32_t buttonSlots_ = 0;
  std::array<int32_t, kMouseButtonCount> slotMap_{};
  profiles::KeyList assignments_;
  std::vector<profiles::DpiStage> stages_;
  int activeStage_ = 0;
  profiles::SystemWords systemWords_;
  std::vector<profiles::CorrectionEntry> corrections_;
  std::vector<std::string> macroNames_;
  std::function<void()> keyReaction_;
  int32_t screenWidth_ = 1920;
  int32_t screenHeight_ = 1080;
};

}  // namespace zr::devices
