#pragma once
// The rules' way to the profiles and the devices: the kind's profile list on disk (selected by
// identifier, so a rename does not matter) and the attached device of the kind.
//
// ProfileListPort selects in the kind's "ProfileList.ini" (ProfileList::Select, under the
// folder's lock, as the profile page and zrctl do), then hands the identifier to a
// DeviceApply. applyThroughManager gives the one a device manager offers: the kind's model
// takes the profile on its own worker - written to the device (devices::applyProfile) when it
// is attached, loaded for its start-up when not - and every front end showing the model is
// told to read it again. With no model of the kind, the list's selection is what its start-up
// takes when the device comes.

#include <functional>
#include <optional>
#include <string>

#include "core/rules/rule_engine.h"
#include "core/util/device_kind.h"

namespace zr::devices {
class CTarvixUSBDevice;
class DeviceManager;
}  // namespace zr::devices

namespace zr::rules {

using DeviceApply = std::function<void(DeviceKind kind, const std::string& uuid)>;
// A reason why the kind's device cannot take another profile now (empty: it can). The window
// gives one while a game's event lighting shows: the event keeps the device until it ends.
using DeviceBusy = std::function<std::string(DeviceKind kind)>;

class ProfileListPort : public ProfilePort {
 public:
  explicit ProfileListPort(DeviceApply apply = {}, DeviceBusy busy = {});

  std::optional<std::string> selectedProfile(DeviceKind kind) override;
  bool profileExists(DeviceKind kind, const std::string& uuid) override;
  bool selectProfile(DeviceKind kind, const std::string& uuid, std::string* error) override;

 private:
  DeviceApply apply_;
  DeviceBusy busy_;
};

// Posts the profile onto the model's worker (see above). Returns at once.
void takeProfileOnWorker(devices::CTarvixUSBDevice& model, const std::string& uuid);
DeviceApply applyThroughManager(devices::DeviceManager& manager);

}  // namespace zr::rules
