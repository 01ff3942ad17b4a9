#pragma once
// CTarvixRI6533Device: the device model of the USB headset (device type 7), its HID side. Its
// 21-byte lighting block, read-back and power status are those of LightBlockDevice; its
// lighting frame is the twelve 17-byte LED output reports (headset_led_report.h) written on the
// command interface. It also keeps the audio settings of its profile (microphone, monitoring,
// equaliser, voice effect), which the audio pages apply through the audio library.
//
//   onAttached       profile load, refresh (the headset is not read at attach)
//   renderLighting   the LED reports from the LED buffer, only while the link is open: those
//                    whose bytes changed since they were last taken, and any not sent for a
//                    keep-alive period; a frame that changed nothing (a keep-alive) sends all
//                    twelve. A failed report does not stop the others, is sent again with the
//                    next frame, and the frame then reports the failure

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/devices/headset_led_report.h"
#include "core/devices/light_block_device.h"

namespace zr::devices {

class CTarvixRI6533Device : public LightBlockDevice {
 public:
  static constexpr int32_t kLedCount = static_cast<int32_t>(kHeadsetLedCount);

  explicit CTarvixRI6533Device(hid::HidTransport& transport, lighting::Clock* clock = nullptr);
  ~CTarvixRI6533Device() override;

  static std::unique_ptr<CTarvixUSBDevice> create(hid::HidTransport& transport,
                                                  lighting::Clock* clock);

  int32_t onAttached() override;
  int32_t renderLighting() override;

  profiles::HeadsetAudioSettings audioSettings() const;
  // The ten band levels: of the selected custom equaliser when "EqType" is 13, else of the
  // preset "EqType".
  std::vector<int> equaliserBands() const;
  std::vector<std::string> customEqualiserNames() const;
  // The reports the last frame sent.
  HeadsetLedFrame lastFrame() const;

  // Runs change(settings, bands, customNames, profile) under the state lock: the audio pages'
  // operations (core/audio) change the model's audio state and the profile section that stores
  // it together. Saving the profile is the caller's next step (saveProfile).
  template <typename F>
  auto withAudioState(F&& change) {
    std::lock_guard lock(stateMutex());
    return change(audio_, bands_, customNames_, headsetProfile());
  }

 protected:
  void takeProfileIntoModel() override;
  // Restoring the defaults keeps the user's custom equalisers.
  void keepOnRestore(const Json::Value& current, Json::Value& restored) override;

 private:
  profiles::CRi6533Profiledata& headsetProfile();

  profiles::HeadsetAudioSettings audio_;
  std::vector<int> bands_;
  std::vector<std::string> customNames_;

  mutable std::mutex frameMutex_;  // one frame at a time
  HeadsetLedFrame frame_{};
  // What the headset last took of each report, and when (a report never taken is not valid).
  HeadsetLedFrame taken_{};
  std::array<bool, kHeadsetLedReportCount> takenValid_{};
  std::array<lighting::Clock::TimePoint, kHeadsetLedReportCount> takenAt_{};
  std::array<uint32_t, kHeadsetLedCount> colours_{};
};

}  // namespace zr::devices
