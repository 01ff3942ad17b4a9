#pragma once
// DeviceObserver: the events the core reports about devices, for a front end (the GUI, or
// zrctl watch) to show. Every member has an empty default, so an observer overrides only what
// it needs.
//
// Threads: the members are called on core threads — the device manager's watch thread
// (arrivals, removals, first scan, entry changes caused by them), a model's worker (timed
// duties, read-backs, power status, link states, failures) and a model's listeners (sync
// codes). They must return quickly and must not call back into the device manager's scan; a
// GUI re-posts each event to its own thread. They may be called concurrently for different
// models.
//
// Order: for one slot, the arrival is reported before any event of the start-up that follows
// it; a removal is reported before the model's entry is hidden.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/hid/device_table.h"

namespace zr::devices {

class CTarvixUSBDevice;

// What a refresh event says changed.
enum class RefreshKind {
  Page,              // the model's state changed (profile loaded, hardware profile switched ...)
  SettingsReadBack,  // the device's settings were read back into the model
  Lighting,          // the lighting record was changed (by any front end) or put back
};

class DeviceObserver {
 public:
  virtual ~DeviceObserver() = default;

  // An interface was bound to slot slotIndex (slot holds its identity and device path).
  virtual void onDeviceArrived(int /*slotIndex*/, const hid::DeviceSlot& /*slot*/) {}
  // The interface of slot slotIndex disappeared; slot is the binding it had.
  virtual void onDeviceRemoved(int /*slotIndex*/, const hid::DeviceSlot& /*slot*/) {}
  // The first scan of the watch thread is complete (all devices present at start reported).
  virtual void onFirstScanDone() {}
  // A device model was created for a product kind (its page can be built now).
  virtual void onModelCreated(CTarvixUSBDevice& /*model*/) {}
  // The model's selector entry is to be shown or hidden. Shown means: the device is attached
  // and, through a receiver, reachable.
  virtual void onEntryVisibility(CTarvixUSBDevice& /*model*/, bool /*shown*/) {}
  // The device behind the model's link was found (state 1) or lost (state 0); pageIndex is the
  // model's page index, which names its selector entry. The entry change that follows is
  // reported separately by onEntryVisibility.
  virtual void onLinkState(CTarvixUSBDevice& /*model*/, int /*pageIndex*/, int /*state*/) {}
  // A product attached both ways moved its command link to the receiver (true) or to the
  // cable (false).
  virtual void onConnectionChanged(CTarvixUSBDevice& /*model*/, bool /*receiver*/) {}
  // A listener received a sync code from the device (every code, 0 included).
  virtual void onSyncCode(CTarvixUSBDevice& /*model*/, uint16_t /*code*/) {}
  // The power status bytes read from the device.
  virtual void onPowerStatus(CTarvixUSBDevice& /*model*/, std::span<const uint8_t> /*status*/) {}
  virtual void onModelRefreshed(CTarvixUSBDevice& /*model*/, RefreshKind /*kind*/) {}
  // An operation failed. model may be null (a failure of the watch itself); operation names
  // what was tried, result is its result code, reason the same in plain words.
  virtual void onOperationFailed(CTarvixUSBDevice* /*model*/, std::string_view /*operation*/,
                                 int32_t /*result*/, std::string_view /*reason*/) {}
};

}  // namespace zr::devices
