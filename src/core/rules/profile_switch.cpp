/*
 * Connects the rule engine to the profile lists on disk and to the devices. Each ProfileListPort
 * call loads the kind's list afresh through loadList, so nothing is kept between calls.
 * selectProfile checks the busy callback, selects by identifier, then hands the identifier to the
 * apply callback. applyThroughManager builds that callback from a device manager, and
 * takeProfileOnWorker does the device work on the model's own worker.
 */
#include "core/rules/profile_switch.h"

#include "core/devices/device_manager.h"
#include "core/devices/profile_application.h"
#include "core/devices/usb_device.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_list.h"

namespace zr::rules {

namespace {

// Returns the list even when Load reports a failure, as long as it has entries. Only a missing
// folder, or a failed load with no entries, gives nullopt, with the reason written to error.
std::optional<profiles::ProfileList> loadList(DeviceKind kind, std::string* error) {
  std::string why;
  const auto folder = profiles::userDeviceFolder(kind, &why);
  if (!folder) {
    if (error != nullptr) {
      *error = why;
    }
    return std::nullopt;
  }
  profiles::ProfileList list(kind, *folder,
                             profiles::defaultProfilePath(kind).value_or(std::filesystem::path()));
  const profiles::ProfileResult loaded = list.Load();
  if (!loaded && list.Count() == 0) {
    if (error != nullptr) {
      *error = loaded.reason;
    }
    return std::nullopt;
  }
  return list;
}

}  // namespace

ProfileListPort::ProfileListPort(DeviceApply apply, DeviceBusy busy)
    : apply_(std::move(apply)), busy_(std::move(busy)) {}

std::optional<std::string> ProfileListPort::selectedProfile(DeviceKind kind) {
  const auto list = loadList(kind, nullptr);
  if (!list) {
    return std::nullopt;
  }
  return list->CurrentUuid();
}

bool ProfileListPort::profileExists(DeviceKind kind, const std::string& uuid) {
  const auto list = loadList(kind, nullptr);
  if (!list) {
    return false;
  }
  for (const profiles::ProfileEntry& entry : list->Entries()) {
    if (entry.uuid == uuid) {
      return true;
    }
  }
  return false;
}

bool ProfileListPort::selectProfile(DeviceKind kind, const std::string& uuid, std::string* error) {
  if (busy_) {
    // Refused before the list changes, so nothing (the page following the list included)
    // touches the device meanwhile.
    if (std::string why = busy_(kind); !why.empty()) {
      if (error != nullptr) {
        *error = std::move(why);
      }
      return false;
    }
  }
  auto list = loadList(kind, error);
  if (!list) {
    return false;
  }
  // The loop does not stop at a match, so with duplicate identifiers the last one wins.
  int index = -1;
  for (std::size_t i = 0; i < list->Count(); ++i) {
    if (list->Entries()[i].uuid == uuid) {
      index = static_cast<int>(i);
    }
  }
  if (index < 0) {
    if (error != nullptr) {
      *error = "the profile no longer exists";
    }
    return false;
  }
  // Select is skipped when the profile is already selected, but apply_ still runs, so the device
  // is sent the profile again.
  if (list->SelectedIndex() != index) {
    const profiles::ProfileResult selected = list->Select(index);
    if (!selected) {
      if (error != nullptr) {
        *error = selected.reason;
      }
      return false;
    }
  }
  // apply_ is empty by default; then only the list changes.
  if (apply_) {
    apply_(kind, uuid);
  }
  return true;
}

void takeProfileOnWorker(devices::CTarvixUSBDevice& model, const std::string& uuid) {
  model.run([uuid](devices::CTarvixUSBDevice& m) {
    // Returns early only when the model already has this profile and no link is open. With an open
    // link the profile is written again even when unchanged.
    if (m.profileId() == uuid && !m.commandLink().opened()) {
      return;  // nothing to write, nothing new to load
    }
    m.setProfileId(uuid);
    if (m.commandLink().opened()) {
      devices::applyProfile(m);  // failures are reported by the model to its observer
    } else {
      m.loadProfile();  // the device's start-up writes it when it comes
    }
    // Every section of a page and the lighting follow the profile now in the model.
    m.refreshPage();
  });
}

DeviceApply applyThroughManager(devices::DeviceManager& manager) {
  // The manager is captured by reference and must outlive the returned callback. A kind with no
  // model does nothing here.
  return [&manager](DeviceKind kind, const std::string& uuid) {
    if (devices::CTarvixUSBDevice* model = manager.modelForKind(kind)) {
      takeProfileOnWorker(*model, uuid);
    }
  };
}

}  // namespace zr::rules
