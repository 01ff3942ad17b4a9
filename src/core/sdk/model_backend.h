#pragma once
// ModelBackend: the SDK server's view of the device models of a device manager. Every attached
// product (its command link open and its start-up done) is one controller; its lighting
// commands take the same roads as the window's:
//   UpdateMode / SaveMode   the lighting record of the chosen built-in mode, given to the model
//                           and written to the device (SaveMode also saves the profile);
//   Direct, LED updates     host-driven colours through the lighting driver (its frame path);
//                           colours sent in any mode switch the device to Direct;
//   a client leaving        the model's profile lighting again, written to the device.
// The colours a client sent stay the controller's colours in every mode until it leaves, so a
// client reads back what it set, and Direct comes back with them.
//
// Device I/O runs on each model's worker, which also runs the user's own edits. The requests
// of all clients for one model are merged into one waiting task (client_work.h), so a flood of
// requests costs the worker one task at a time and a user's edit waits behind one at most.
// The calls return at once.
//
// Threads: the SdkBackend members are called by the server thread only; stats() from any. The
// manager, the driver and the models must outlive this object (stop the server first); tasks
// still waiting on a worker keep what they need alive themselves.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/devices/device_manager.h"
#include "core/devices/lighting_driver.h"
#include "core/profiles/lighting_files.h"
#include "core/sdk/client_work.h"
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
  std::optional<Controller> controllerData(std::size_t index) override;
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
  // Waits until the work of every request so far has been carried out; false on time-out.
  // Never call it on a model's worker.
  bool waitSettled(std::chrono::milliseconds timeout);
  ClientWorkStats stats() const;

  // The work board the models' tasks share with this object (defined with them).
  struct WorkBoard;

 private:
  struct Product {
    devices::CTarvixUSBDevice* model = nullptr;
    DeviceKind kind = DeviceKind::Keyboard;
  };
  // The colours clients gave a model, kept while they are connected.
  struct ClientColours {
    ClientId client = 0;                     // the client that last changed them
    bool direct = false;                     // the device shows them (Direct is its active mode)
    std::vector<lighting::LedColour> frame;  // by the model's own LED index
  };
  std::vector<Product> attached() const;
  std::optional<Product> product(std::size_t index) const;
  const profiles::DefaultLightTable& table(DeviceKind kind);
  Controller describe(const Product& p);
  // Takes colours from LED `first` on (the controller's order) and shows them in Direct.
  void drive(ClientId client, const Product& p, std::size_t first, std::span<const Rgb> colours);
  // Merges a request into the model's waiting task, posting one when none waits.
  void submit(const Product& p, const std::function<void(ClientWork&)>& request);

  devices::DeviceManager& manager_;
  devices::LightingDriver& driver_;
  std::map<DeviceKind, profiles::DefaultLightTable> tables_;
  std::vector<devices::CTarvixUSBDevice*> lastList_;
  std::uint64_t generation_ = 0;
  std::map<devices::CTarvixUSBDevice*, ClientColours> colours_;
  // The keyboard's matrix zone: LED i of the controller is key position positions[i].
  KeyMatrix keys_;
  std::shared_ptr<WorkBoard> board_;
};

}  // namespace zr::sdk
