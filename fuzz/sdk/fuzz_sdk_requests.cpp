// Feeds arbitrary bytes to one SDK connection (packet assembly and every request handler) in
// chunks the input chooses, against a backend with two controllers, and to the payload parsers
// at every protocol version. Whatever arrives, nothing may read out of bounds, and every reply
// must be a whole packet whose size field matches what follows it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "core/sdk/sdk_session.h"

namespace {

using namespace zr::sdk;

class Backend final : public SdkBackend {
 public:
  Backend() {
    Controller c;
    c.name = "k";
    Mode direct;
    direct.name = "Direct";
    direct.colourMode = ColourMode::PerLed;
    c.modes = {direct, direct};
    Zone a;
    a.ledCount = 3;
    a.type = ZoneType::Matrix;
    a.matrixHeight = 1;
    a.matrixWidth = 4;
    a.matrix = {0, 1, kNoLed, 2};
    Zone b;
    b.ledCount = 2;
    c.zones = {a, b};
    c.ledNames.resize(5);
    c.colours.resize(5);
    list_ = {c, c};
  }
  std::vector<Controller> controllers() override { return list_; }
  std::uint64_t listGeneration() override { return 1; }
  std::optional<Controller> controllerData(std::size_t index) override {
    check(index < list_.size());
    return list_[index];
  }
  void updateMode(ClientId, std::size_t index, std::int32_t mode, const Mode&, bool) override {
    check(index < list_.size() && mode >= 0 && static_cast<std::size_t>(mode) < 2);
  }
  void setCustomMode(ClientId, std::size_t index) override { check(index < list_.size()); }
  void setColours(ClientId, std::size_t index, std::span<const Rgb> colours) override {
    check(index < list_.size() && colours.size() == 5);
  }
  void setColoursAt(ClientId, std::size_t index, std::size_t first,
                    std::span<const Rgb> colours) override {
    check(index < list_.size() && !colours.empty() && first + colours.size() <= 5);
  }
  void clientGone(ClientId) override {}

 private:
  static void check(bool ok) {
    if (!ok) {
      std::abort();
    }
  }
  std::vector<Controller> list_;
};

void checkReply(const std::vector<std::uint8_t>& p) {
  if (p.size() < kHeaderSize) {
    std::abort();
  }
  const std::uint32_t size = static_cast<std::uint32_t>(p[12]) | p[13] << 8 | p[14] << 16 |
                             static_cast<std::uint32_t>(p[15]) << 24;
  if (size != p.size() - kHeaderSize) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  for (std::uint32_t v = 0; v <= kProtocolVersion + 1; ++v) {
    (void)parseUpdateMode(input, v);
  }
  (void)parseUpdateLeds(input);
  (void)parseUpdateZoneLeds(input);
  (void)parseUpdateSingleLed(input);
  (void)parseBareName(input);

  Backend backend;
  ControllerCache cache;
  SdkSession session(1, backend, cache, checkReply);
  // The first byte picks the chunk size, so packets also arrive split at odd places.
  const std::size_t chunk = size > 0 ? (data[0] % 17) + 1 : 1;
  for (std::size_t at = size > 0 ? 1 : 0; at < size; at += chunk) {
    if (!session.feed(input.subspan(at, std::min(chunk, size - at)))) {
      break;
    }
  }
  return 0;
}
