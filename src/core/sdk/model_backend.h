#pragma once
// ModelBackend: the SDK server's view of the device models of a device manager. Every attached
// product (its command link open and its start-up done) is one controller; its lighting
// commands take the same roads as the window's:
//   UpdateMode / SaveMode   the lighting record of the chosen built-in mode, given to the model
//                           and written to the device (SaveMode also saves the profile);
//   Direct, LED updates     host-driven colours through the lighting driver (its frame path);
//   a client leaving        the model's profile lighting again, written to the device.
// Device I/O runs on each model's worker; the calls return at once.
//
// Threads: the SdkBackend members are called by the server thread only; the manager, the
// driver and the models must outlive this object (stop the server first).

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/devices/device_manager.h"
#include "core/devices/lighting_driver.h"
#include "core/profiles/lighting_files.h"
#include "core/sdk/key_matrix.h"
#include "core/sdk/sdk_backend.h"
#include "core/util/device_kind.h"

namespace zr::sdk {

// The built-in modes a client sees for a kind: the visible modes of its light-mode table
// (value = light mode number; flags = what the mode takes), named from the kind's built-in
// list, then "Direct".
std::vector<Mode> modesFor(DeviceKind kind, const profiles::DefaultLightTable& table);
// "light_mode_colour_cycle" -> "Colour cycle".
std::string displayName(std::string_view nameId, std::string_view prefix);

class ModelBackend final : public SdkBackend {
 public:
  ModelBackend(devices::DeviceManager& manager, devices::LightingDriver& driver);
  ~ModelBackend() override;

  std::vector<Controller> controllers() override;
  std::uint64_t listGeneration() override;
  void updateMode(ClientId client, std::size_t index, std::int32_t modeIndex, const Mode& mode,
                  bool save) override;
  void setCustomMode(ClientId client, std::size_t index) override;
  void setColours(ClientId client, std::size_t index, std::span<const Rgb> colours) override;
  void setColoursAt(ClientId client, std::size_t index, std::size_t first,
                    std::span<const Rgb> colours) override;
  void clientGone(ClientId client) override;

  // Ends every client's host-driven colours (before the server or the devices stop).
  void releaseAll();

 private:
  struct Product {
    devices::CTarvixUSBDevice* model = nullptr;
    DeviceKind kind = DeviceKind::Keyboard;
  };
  std::vector<Product> attached() const;
  std::optional<Product> product(std::size_t index) const;
  const profiles::DefaultLightTable& table(DeviceKind kind);
  // Puts the model into host-driven colours for client (first call) and applies colours.
  void drive(ClientId client, const Product& p, std::size_t first, std::span<const Rgb> colours);
  // Gives the model back its profile's lighting.
  void release(devices::CTarvixUSBDevice* model);

  devices::DeviceManager& manager_;
  devices::LightingDriver& driver_;
  std::map<DeviceKind, profiles::DefaultLightTable> tables_;
  std::vector<devices::CTarvixUSBDevice*> lastList_;
  std::uint64_t generation_ = 0;
  // Models driven by a client, and by which one.
  std::map<devices::CTarvixUSBDevice*, ClientId> driven_;
  // The keyboard's matrix zone: LED i of the controller is key position positions[i].
  KeyMatrix keys_;
  // The colours each driven model shows, by its own LED index.
  std::map<devices::CTarvixUSBDevice*, std::vector<lighting::LedColour>> frames_;
};

}  // namespace zr::sdk
