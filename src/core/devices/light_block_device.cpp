/*
 * Implements the part of the pad and headset models that deals with their lighting block, on top
 * of ProfiledDevice. takeLightInfo copies the profile's lighting record into block_. writeSettings
 * sends the wire form of block_ inside a begin/end configuration pair. readSettings replaces
 * block_ from the device and passes the resulting lighting record back through
 * takeReadBackLighting. wireBlock, readSettings and lightBlock touch block_ under stateMutex().
 */
#include "core/devices/light_block_device.h"

#include <array>

#include "core/protocol/result_codes.h"

namespace zr::devices {
namespace {

using protocol::kResultInvalidArgument;
using protocol::kResultOk;

}  // namespace

LightBlockDevice::LightBlockDevice(hid::HidTransport& transport, lighting::Clock* clock,
                                   DeviceKind kind,
                                   std::unique_ptr<profiles::CBasicProfiledata> data)
    : ProfiledDevice(transport, clock, kind, std::move(data)) {
  // The device type is the code of the kind given by the derived model.
  setDeviceType(kindCode(kind));
}

LightBlockDevice::~LightBlockDevice() {
  shutdown();
}

void LightBlockDevice::takeLightInfo(const profiles::LightInfoRecord& record) {
  applyLightInfo(block_, record);
}

int32_t LightBlockDevice::writeKeyTable(
    int32_t /*profile*/, std::span<const profiles::KeyAssignmentRecord> /*assignments*/) {
  return kResultOk;
}

int32_t LightBlockDevice::writeKeyTableForProfile(int32_t /*profile*/) {
  return kResultOk;
}

// --- device ------------------------------------------------------------------------------------

LightBlock LightBlockDevice::wireBlock() const {
  std::lock_guard lock(stateMutex());
  return lightBlockWireCopy(block_, heldEffectCodes());
}

// Only the profile argument is used. A profile outside 0-15 fails before the link is checked, so
// 16 returns kResultInvalidArgument.
int32_t LightBlockDevice::writeSettings(int32_t profile, int32_t /*value*/, int32_t /*flag*/,
                                        int32_t /*width*/, int32_t /*height*/) {
  if (profile < 0 || profile > kLightBlockMaxProfile) {
    return fail("write settings (profile out of range)", kResultInvalidArgument);
  }
  const int32_t link = checkLink("write settings");
  if (link != kResultOk) {
    return link;
  }
  // The snapshot is taken under the state lock, so the write sends one consistent copy even if
  // block_ changes during the transfer.
  const LightBlock wire = wireBlock();
  protocol::CommandLink& cmd = commandLink();
  int32_t result = cmd.beginConfiguration();
  if (result != kResultOk) {
    return fail("begin configuration", result);
  }
  // The block lands at profile x 64: profile 3 writes at 192, and the largest profile, 15, at 960.
  result = cmd.writeBlock(wire, static_cast<uint16_t>(profile * kLightBlockSpacing));
  if (result != kResultOk) {
    // Configuration is closed even after a failed write. The result of this call is ignored, and
    // the write's code is the one reported.
    cmd.endConfiguration();
    return fail("write settings block", result);
  }
  result = cmd.endConfiguration();
  if (result != kResultOk) {
    return fail("end configuration", result);
  }
  return kResultOk;
}

int32_t LightBlockDevice::readSettings() {
  // The synchronised flag drops before reading, whether or not the read succeeds.
  setSynchronised(false);
  std::array<uint8_t, kLightBlockReadSize> read{};
  uint8_t active = 0;
  const int32_t result =
      readActiveSettings(read, kLightBlockMaxProfile, kLightBlockSpacing, &active);
  if (result != kResultOk) {
    return result;
  }
  // The current record is the base, so fields the block does not carry keep their values.
  profiles::LightInfoRecord light = lightInfo();
  {
    std::lock_guard lock(stateMutex());
    // The block, the kept read-back and the derived record are updated under one lock, so readers
    // never see them out of step.
    takeLightBlockReadBack(block_, read, active, heldEffectCodes());
    keepReadBack(read);
    light = lightInfoOf(block_, light);
  }
  // Called after the lock is released.
  takeReadBackLighting(active, light);
  reportRefresh(RefreshKind::SettingsReadBack);
  return kResultOk;
}

int32_t LightBlockDevice::onSyncRequest() {
  // A sync request from the device is answered by reading the block back.
  return readSettings();
}

// --- state -------------------------------------------------------------------------------------

LightBlock LightBlockDevice::lightBlock() const {
  std::lock_guard lock(stateMutex());
  return block_;
}

}  // namespace zr::devices
