#include "core/sdk/sdk_session.h"

#include <algorithm>
#include <utility>

namespace zr::sdk {

bool ControllerCache::refresh(SdkBackend& backend) {
  const std::uint64_t now = backend.listGeneration();
  if (now == generation) {
    return false;
  }
  controllers = backend.controllers();
  generation = now;
  return true;
}

SdkSession::SdkSession(ClientId id, SdkBackend& backend, ControllerCache& cache, Send send)
    : id_(id), backend_(backend), cache_(cache), send_(std::move(send)) {}

bool SdkSession::feed(std::span<const std::uint8_t> bytes, std::size_t mayHold) {
  while (!failed_ && !bytes.empty()) {
    if (headerHave_ < kHeaderSize) {
      const std::size_t n = std::min(bytes.size(), kHeaderSize - headerHave_);
      std::copy_n(bytes.begin(), n, header_.begin() + static_cast<std::ptrdiff_t>(headerHave_));
      headerHave_ += n;
      bytes = bytes.subspan(n);
      if (headerHave_ < kHeaderSize) {
        break;
      }
      const auto h = parseHeader(header_);
      if (!h || h->size > kMaxPacketSize) {
        failed_ = true;
        break;
      }
      current_ = *h;
      payload_.clear();
    }
    // The payload grows with what arrives, so a header that announces a large size costs
    // nothing until the bytes come.
    const std::size_t want = current_.size - payload_.size();
    const std::size_t n = std::min(bytes.size(), want);
    const std::size_t needed = payload_.size() + n;
    if (needed > payload_.capacity()) {
      // Doubling keeps the copies few; the announced size caps it.
      const std::size_t grown =
          std::min<std::size_t>(current_.size, std::max(needed, 2 * payload_.capacity()));
      if (grown > kAlwaysHeld && grown > mayHold) {
        failed_ = overBudget_ = true;
        break;
      }
      payload_.reserve(grown);
    }
    payload_.insert(payload_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    bytes = bytes.subspan(n);
    if (payload_.size() == current_.size) {
      handle(current_, payload_);
      ++handled_;
      headerHave_ = 0;
      if (payload_.capacity() > kAlwaysHeld) {
        std::vector<std::uint8_t>().swap(payload_);  // a rare big packet keeps no memory
      }
    }
  }
  return !failed_;
}

const Controller* SdkSession::controller(std::uint32_t index) const {
  return index < cache_.controllers.size() ? &cache_.controllers[index] : nullptr;
}

void SdkSession::reply(const Header& h, std::span<const std::uint8_t> payload) {
  send_(packet(h.devId, h.packetId, payload));
}

void SdkSession::handle(const Header& h, std::span<const std::uint8_t> payload) {
  cache_.refresh(backend_);
  switch (h.packetId) {
    case kRequestControllerCount: {
      ByteWriter w;
      w.u32(static_cast<std::uint32_t>(cache_.controllers.size()));
      reply(Header{0, h.packetId, 0}, w.bytes());
      return;
    }
    case kRequestControllerData: {
      // No error answer exists: a request for a controller that is not there gets none. The
      // list only says which controllers exist; their state (mode, colours) is read fresh.
      if (controller(h.devId) == nullptr) {
        return;
      }
      if (const auto c = backend_.controllerData(h.devId)) {
        const std::uint32_t asked = payload.size() >= 4 ? ByteReader(payload).u32().value_or(0) : 0;
        reply(h, encodeControllerData(*c, std::min(asked, kProtocolVersion)));
      }
      return;
    }
    case kRequestProtocolVersion: {
      version_ = std::min(parseVersion(payload), kProtocolVersion);
      ByteWriter w;
      w.u32(version_);
      reply(Header{0, h.packetId, 0}, w.bytes());
      return;
    }
    case kSetClientName:
      name_ = parseBareName(payload);
      return;
    case kRequestProfileList:
    case kRequestPluginList:
      reply(Header{0, h.packetId, 0}, encodeEmptyList());
      return;
    case kUpdateLeds: {
      const Controller* c = controller(h.devId);
      const auto u = parseUpdateLeds(payload);
      if (c != nullptr && u && u->colours.size() == c->colours.size()) {
        takeControl();
        backend_.setColours(id_, h.devId, u->colours);
      }
      return;
    }
    case kUpdateZoneLeds: {
      const Controller* c = controller(h.devId);
      const auto u = parseUpdateZoneLeds(payload);
      if (c == nullptr || !u || u->zone >= c->zones.size()) {
        return;
      }
      std::size_t first = 0;
      for (std::uint32_t z = 0; z < u->zone; ++z) {
        first += c->zones[z].ledCount;
      }
      if (u->colours.empty() || u->colours.size() > c->zones[u->zone].ledCount) {
        return;
      }
      takeControl();
      backend_.setColoursAt(id_, h.devId, first, u->colours);
      return;
    }
    case kUpdateSingleLed: {
      const Controller* c = controller(h.devId);
      const auto u = parseUpdateSingleLed(payload);
      if (c == nullptr || !u || u->led < 0 ||
          static_cast<std::size_t>(u->led) >= c->colours.size()) {
        return;
      }
      takeControl();
      const Rgb colour = u->colour;
      backend_.setColoursAt(id_, h.devId, static_cast<std::size_t>(u->led),
                            std::span<const Rgb>(&colour, 1));
      return;
    }
    case kSetCustomMode:
      if (controller(h.devId) != nullptr) {
        takeControl();
        backend_.setCustomMode(id_, h.devId);
      }
      return;
    case kUpdateMode:
    case kSaveMode: {
      const Controller* c = controller(h.devId);
      const auto u = parseUpdateMode(payload, version_);
      if (c == nullptr || !u || u->modeIndex < 0 ||
          static_cast<std::size_t>(u->modeIndex) >= c->modes.size()) {
        return;
      }
      Mode wanted = u->mode;
      if (version_ < 3) {
        // The record of these versions has no brightness: the mode keeps the one it has,
        // rather than going dark.
        if (const auto now = backend_.controllerData(h.devId);
            now && static_cast<std::size_t>(u->modeIndex) < now->modes.size()) {
          wanted.brightness = now->modes[static_cast<std::size_t>(u->modeIndex)].brightness;
        }
      }
      takeControl();
      backend_.updateMode(id_, h.devId, u->modeIndex, wanted, h.packetId == kSaveMode);
      return;
    }
    default:
      // Everything else (rescan, profile and plugin commands, zone resizing and segments of
      // our fixed zones, ids of later versions) is read and dropped without an answer.
      return;
  }
}

}  // namespace zr::sdk
