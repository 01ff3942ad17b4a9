#pragma once
// CTarvixKeyboardDevice: the keyboard's device model (device types 1 on the cable, 9 through
// the receiver). On top of the base it holds what was read from the keyboard (device
// information, key table, the maps from the page's 126 key positions to hardware slots), the
// current profile's key assignments and system settings, the 26-byte settings block, the
// per-key light map of the custom mode and the macro download. Its host-side animation runs on
// the lighting scheduler (LightingDriver), which fills the LED colours renderLighting sends.
//
// Device operations (see the base for threads and result codes):
//   readDeviceTables   begin configuration, device information, key table (3 bytes per slot),
//                      secondary table, end configuration; then the key maps. A keyboard that
//                      reports more slots than 512 bytes hold gets no table read, empty maps,
//                      no lighting frame and no key-table write.
//   readSettings       active hardware profile, then its settings block; decoded in range into
//                      the working lighting record and the profile, which is saved. A failed
//                      read (or a closed link) changes nothing and saves nothing.
//   writeSettings      begin, the settings block at offset profile x 64, end.
//   writeKeyTable      the assignments in slot order with macros renumbered to their place in
//                      the macro image (listMacrosUsed gives that order); keys whose macro no
//                      longer exists get their default.
//   writeMacros        the image of the listed macros: 0 written (or nothing to write),
//                      > 0 the events too many plus one (nothing sent), -1 the image could not
//                      be built, kMacroTransferFailed a packet failed, -201 the device's
//                      key-slot count is invalid (nothing sent).
//   writeLightMap      the per-key light map of the custom mode (write indexed data, index 0).
//   renderLighting     in the music modes on the cable: the LED colours as a frame in slot
//                      order (3 bytes per slot).
// The operations that need the key maps read the device tables first when they were not read
// since the last attach.
//
// Every operation returns 1 (writeMacros: 0) on success and the failing packet's result code
// otherwise; a failure is also reported to the observer with a plain-words reason.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/devices/key_paint.h"
#include "core/devices/keyboard_key_maps.h"
#include "core/devices/keyboard_settings_block.h"
#include "core/devices/keyboard_system.h"
#include "core/devices/usb_device.h"
#include "core/profiles/profile_data.h"
#include "core/protocol/command_link.h"

namespace zr::devices {

class CTarvixKeyboardDevice : public CTarvixUSBDevice {
 public:
  explicit CTarvixKeyboardDevice(hid::HidTransport& transport, lighting::Clock* clock = nullptr);
  ~CTarvixKeyboardDevice() override;

  // --- base operations ---------------------------------------------------------------------
  int32_t onAttached() override;
  int32_t onSyncRequest() override;
  int32_t readPowerStatus() override;
  int32_t isLinkUp() override;
  int32_t loadProfile() override;
  int32_t loadProfileIfNeeded() override;
  int32_t applyLighting() override;
  int32_t refreshPage() override;
  int32_t reloadNameLists() override;
  int32_t validateMacroReferences() override;
  int32_t restoreDefaults() override;
  std::vector<std::string> listMacrosUsed() override;
  int32_t writeKeyTable(int32_t profile,
                        std::span<const profiles::KeyAssignmentRecord> assignments) override;
  int32_t writeKeyTableForProfile(int32_t profile) override;
  int32_t writeMacros(std::span<const std::string> macroList) override;
  int32_t writeSettings(int32_t profile, int32_t value, int32_t flag, int32_t width,
                        int32_t height) override;
  int32_t setProfilePaths() override;
  std::string profileName() const override;
  int32_t saveProfile() override;
  void setClassIndex(int32_t n) override;
  using CTarvixUSBDevice::setLightingRecord;
  void setLightingRecord(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) override;
  void setAudioLightRecord(uint32_t a, uint32_t b, uint32_t c) override;
  int32_t renderLighting() override;
  void setActiveHardwareProfile(int32_t profile) override;

  // --- keyboard operations -----------------------------------------------------------------
  int32_t readDeviceTables();
  // Result 1 and the active hardware profile in *activeProfile, or a failure code.
  int32_t readSettings(int32_t* activeProfile = nullptr);
  // Custom mode (21) only: paints the position with the lighting record's colour (paintKeys).
  int32_t setKeyLight(int32_t position);
  // Custom mode (21) only: the keys take their colours (black puts a key out) on top of the
  // custom colours the profile holds for the selected group — not on top of the LED buffer,
  // which the animation fills with colours scaled to the brightness, so the other keys keep
  // what was saved. The colours go into the profile (not saved here) and the LED buffer, and
  // the per-key light map is written; a failed write puts the previous colours back. Returns 1,
  // kResultInvalidArgument (another mode, no keys, a position out of range; nothing changed)
  // or the write's result. paintKeyColours (key_paint.h) is the whole edit.
  int32_t paintKeys(std::span<const KeyPaint> keys);
  // The per-key light map with the keys lit whose LED colour is not black.
  int32_t writeLightMap();
  // The page's bright-colour button was used (bytes 16 and 17 of the light map go out whole).
  void setBrightButtonUsed(bool used) { brightButtonUsed_.store(used); }
  // The one way to change the system settings (the page and zrctl): checked; the settings
  // block written (profile 0) when the change holds a value the keyboard takes; only then
  // stored in the profile and saved. See keyboard_system.h for the outcomes.
  keyboard::SystemResult changeSystemSettings(const keyboard::SystemChange& change);
  // Stores one key's current code (the key page's apply); false for a position out of range.
  bool setAssignment(std::size_t position, uint32_t code);
  // What the host-side animation plays besides the lighting record: the profile's custom light
  // sequence, and in the custom mode (21) the per-key colours of the selected group (empty in
  // the other modes).
  std::vector<profiles::LightEffectStep> customSequence();
  std::vector<profiles::CustomLightColor> customLightColours();

  // --- state (safe from any thread) ----------------------------------------------------------
  std::array<uint8_t, protocol::kDeviceInfoSize> deviceInfo() const;
  // Hardware key slots the keyboard reported (device information byte 5); 0 before a read.
  int32_t slotCount() const;
  // True when the slot count fits the 512-byte table (tables were read and maps built).
  bool tablesUsable() const;
  keyboard::KeyMaps keyMaps() const;
  profiles::KeyList assignments() const;
  profiles::KeyboardSystemSettings systemSettings() const;
  std::vector<uint8_t> effectCodes() const;
  int32_t activeHardwareProfile() const { return activeProfile_.load(); }
  // The last settings block read or written.
  keyboard::SettingsBlock lastSettingsBlock() const;
  std::filesystem::path profilePath() const;

  // Error code writeMacros gives when a packet failed (the observer hears which and why).
  static constexpr int32_t kMacroTransferFailed = -2;
  static constexpr int32_t kMacroImageUnavailable = -1;

 private:
  // Runs readDeviceTables unless the tables were read since the last attach.
  int32_t ensureDeviceTables();
  // The macro numbers used by keys with a slot, in first-use order (positions 0-125).
  std::vector<std::size_t> macrosInUse(const profiles::KeyList& keys, std::size_t macroCount) const;
  std::size_t macroCount() const;
  int32_t fail(std::string_view operation, int32_t result);
  // writeSettings with the given system settings in place of the model's.
  int32_t writeSettingsBlock(int32_t profile, int32_t value,
                             const profiles::KeyboardSystemSettings& system);
  // The system settings of the default profile; nullopt when it cannot be read.
  std::optional<profiles::KeyboardSystemSettings> defaultSystemSettings();
  // A file problem (profile, macro list): logged and reported with its own reason.
  void reportFileProblem(std::string_view operation, std::string_view why);
  // The per-key light map with the positions lit whose lit(position) is true.
  int32_t sendLightMap(const std::vector<bool>& lit);

  // Serialises the operations (they call each other, hence recursive).
  mutable std::recursive_mutex opMutex_;
  profiles::CKeyboardProfiledata profileData_;
  profiles::KeyList assignments_;
  profiles::KeyboardSystemSettings system_;
  std::vector<uint8_t> effectCodes_;
  std::vector<std::string> macroNames_;
  bool macroListUsable_ = false;
  bool profileLoaded_ = false;

  // Guards what was read from the keyboard (also read by renderLighting).
  mutable std::mutex tablesMutex_;
  std::array<uint8_t, protocol::kDeviceInfoSize> deviceInfo_{};
  std::array<uint8_t, keyboard::kTableBytes> keyTableImage_{};
  std::array<uint8_t, keyboard::kTableBytes> secondaryTableImage_{};
  keyboard::KeyMaps maps_;
  int32_t slots_ = 0;
  bool tablesRead_ = false;
  keyboard::SettingsBlock lastBlock_{};

  std::atomic<int32_t> activeProfile_{0};
  std::atomic<bool> brightButtonUsed_{false};

  std::mutex frameMutex_;  // one frame at a time
  std::array<uint8_t, keyboard::kTableBytes> frame_{};
};

}  // namespace zr::devices
