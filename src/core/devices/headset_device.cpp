#include "core/devices/headset_device.h"

#include <algorithm>

#include "core/lighting/lighting_scheduler.h"
#include "core/protocol/result_codes.h"

namespace zr::devices {

CTarvixRI6533Device::CTarvixRI6533Device(hid::HidTransport& transport, lighting::Clock* clock)
    : LightBlockDevice(transport, clock, DeviceKind::Headset,
                       std::make_unique<profiles::CRi6533Profiledata>()) {
  setLedCount(kLedCount);
}

CTarvixRI6533Device::~CTarvixRI6533Device() {
  shutdown();
}

std::unique_ptr<CTarvixUSBDevice> CTarvixRI6533Device::create(hid::HidTransport& transport,
                                                              lighting::Clock* clock) {
  return std::make_unique<CTarvixRI6533Device>(transport, clock);
}

profiles::CRi6533Profiledata& CTarvixRI6533Device::headsetProfile() {
  // The profile object is made in the constructor above, always of this type.
  return static_cast<profiles::CRi6533Profiledata&>(profileData());
}

int32_t CTarvixRI6533Device::onAttached() {
  const int32_t loaded = loadProfile();
  refreshPage();
  return loaded;
}

void CTarvixRI6533Device::takeProfileIntoModel() {
  profiles::CRi6533Profiledata& data = headsetProfile();
  audio_ = data.GetAudioSettings();
  if (audio_.eqType == profiles::kCustomEqType) {
    bands_ = audio_.customEqSelectIndex >= 0
                 ? data.GetCustomEq(static_cast<std::size_t>(audio_.customEqSelectIndex))
                 : std::vector<int>(profiles::kEqBands, 0);
  } else {
    bands_ = data.GetEqPreset(audio_.eqType);
  }
  customNames_ = data.GetCustomEqNames();
}

void CTarvixRI6533Device::keepOnRestore(const Json::Value& current, Json::Value& restored) {
  for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
    if (current.isObject() && current.isMember(key) && restored.isObject()) {
      restored[key] = current[key];
    }
  }
}

int32_t CTarvixRI6533Device::renderLighting() {
  if (lightingControl() == 0) {
    return protocol::kResultOk;
  }
  protocol::CommandLink& link = commandLink();
  std::lock_guard frameLock(frameMutex_);
  if (!link.opened()) {
    takenValid_.fill(false);  // a headset plugged in again starts from a whole frame
    return protocol::kResultNoReply;
  }
  withLedBuffers([this](std::span<uint32_t> colours, std::span<LedRecord> /*records*/) {
    colours_.fill(0);
    std::copy_n(colours.begin(), std::min(colours.size(), colours_.size()), colours_.begin());
  });
  buildHeadsetLedFrame(colours_, frame_);
  // Each report sets one colour channel of one LED group in one bank and stands on its own, so
  // only the reports that changed need to go (each write waits until the headset took it).
  // One that has not gone for a keep-alive period goes too, and an unchanged frame (a
  // keep-alive) sends them all.
  const lighting::Clock::TimePoint now = worker().clock().now();
  std::array<bool, kHeadsetLedReportCount> send{};
  bool anyChanged = false;
  for (std::size_t r = 0; r < kHeadsetLedReportCount; ++r) {
    send[r] = !takenValid_[r] || taken_[r] != frame_[r];
    anyChanged = anyChanged || send[r];
  }
  for (std::size_t r = 0; r < kHeadsetLedReportCount; ++r) {
    send[r] = !anyChanged || send[r] || now - takenAt_[r] >= lighting::kKeepAlivePeriod;
  }
  const int timeout = link.timeouts().cableWriteMs;
  int32_t result = protocol::kResultOk;
  for (std::size_t r = 0; r < kHeadsetLedReportCount; ++r) {
    if (!send[r]) {
      continue;
    }
    const HeadsetLedReport& report = frame_[r];
    std::size_t written = 0;
    int ok = 0;
    {
      std::lock_guard io(link.ioLock());
      // Output reports through the control pipe, as the headset expects them: a plain write
      // would go to its interrupt-OUT endpoint.
      ok = link.cableDevice().setOutputReport(report, written, timeout);
    }
    takenValid_[r] = ok != 0 && written == report.size();
    if (!takenValid_[r]) {
      result = protocol::kResultWriteFailed;  // the next reports are still sent
      continue;
    }
    taken_[r] = report;
    takenAt_[r] = now;
  }
  if (result != protocol::kResultOk) {
    reportFailure("LED output report", result);
  }
  return result;
}

profiles::HeadsetAudioSettings CTarvixRI6533Device::audioSettings() const {
  std::lock_guard lock(stateMutex());
  return audio_;
}

std::vector<int> CTarvixRI6533Device::equaliserBands() const {
  std::lock_guard lock(stateMutex());
  return bands_;
}

std::vector<std::string> CTarvixRI6533Device::customEqualiserNames() const {
  std::lock_guard lock(stateMutex());
  return customNames_;
}

HeadsetLedFrame CTarvixRI6533Device::lastFrame() const {
  std::lock_guard lock(frameMutex_);
  return frame_;
}

}  // namespace zr::devices
