#pragma once
// SdkBackend: what the SDK server needs from the devices. The server thread calls every member;
// an implementation hands slow device I/O to the devices' own workers and returns at once.
//
// Clients are numbered by the server; a client's host-driven colours end when it leaves
// (clientGone), and the devices return to their profile's lighting.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/sdk/sdk_wire.h"

namespace zr::sdk {

using ClientId = std::uint64_t;

class SdkBackend {
 public:
  virtual ~SdkBackend() = default;

  // The attached controllers, in a stable order (indices are list positions).
  virtual std::vector<Controller> controllers() = 0;
  // Increases whenever a controller arrives or leaves (or its layout changes).
  virtual std::uint64_t listGeneration() = 0;
  // Controller `index` of the last list as it is now (active mode, values, colours); nullopt
  // when the index is not in the list.
  virtual std::optional<Controller> controllerData(std::size_t index) = 0;

  // The requests of one client on controller `index` of the last list. Bad indices and
  // mismatched colour counts have been checked by the server against that list.
  virtual void updateMode(ClientId client, std::size_t index, std::int32_t modeIndex,
                          const Mode& mode, bool save) = 0;
  virtual void setCustomMode(ClientId client, std::size_t index) = 0;
  // Device-wide colours, ordered as the controller's LEDs (count = LED count).
  virtual void setColours(ClientId client, std::size_t index, std::span<const Rgb> colours) = 0;
  // Some colours from `first` on (a zone or one LED).
  virtual void setColoursAt(ClientId client, std::size_t index, std::size_t first,
                            std::span<const Rgb> colours) = 0;
  // The client disconnected: its host-driven colours stop.
  virtual void clientGone(ClientId client) = 0;
};

}  // namespace zr::sdk
