#pragma once
// SdkSession: one client connection's protocol state, apart from its socket — the packet
// assembly from a byte stream, the negotiated version, the client's name and the handling of
// every request against a backend. The server feeds it the bytes it reads and sends what it
// emits; tests and the fuzz target drive it directly.
//
// A packet's payload is held only as its bytes arrive, in a buffer that never grows past the
// packet's announced size. Payloads up to kAlwaysHeld bytes are always taken; a larger one only
// while the buffer stays within the limit feed() is given, so that a server can share one
// memory budget among its connections.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/sdk/sdk_backend.h"
#include "core/sdk/sdk_wire.h"

namespace zr::sdk {

// Every real request is a few hundred bytes at most (all of a keyboard's colours are ~460).
inline constexpr std::size_t kAlwaysHeld = 64U * 1024U;

// The controller list the sessions check indices and colour counts against; the server keeps
// one per backend list generation, shared by every session.
struct ControllerCache {
  std::uint64_t generation = ~std::uint64_t{0};
  std::vector<Controller> controllers;
  // Refreshes from the backend when its generation moved; true when it did.
  bool refresh(SdkBackend& backend);
};

class SdkSession {
 public:
  using Send = std::function<void(std::vector<std::uint8_t>)>;

  SdkSession(ClientId id, SdkBackend& backend, ControllerCache& cache, Send send);

  // Takes the next bytes of the stream and handles every packet completed by them. False when
  // the connection must be dropped (bad magic, a packet over 8 MiB, an unfinished payload over
  // kAlwaysHeld that would need a buffer larger than mayHold); nothing more may be fed.
  bool feed(std::span<const std::uint8_t> bytes, std::size_t mayHold = kMaxPacketSize);

  // True when feed() failed because an unfinished payload needed more than mayHold.
  bool overBudget() const { return overBudget_; }
  // Packets completed (and handled) so far.
  std::uint64_t handled() const { return handled_; }
  // True while a packet has begun (some of its header or payload arrived) and is not complete.
  bool midPacket() const { return headerHave_ > 0; }
  // Bytes of the payload buffer (an unfinished packet's, or a small one kept for reuse).
  std::size_t holding() const { return payload_.capacity(); }

  ClientId id() const { return id_; }
  std::uint32_t version() const { return version_; }
  const std::string& name() const { return name_; }
  // True once the client changed any lighting (mode or colours).
  bool controlling() const { return controlling_; }

 private:
  void handle(const Header& h, std::span<const std::uint8_t> payload);
  const Controller* controller(std::uint32_t index) const;
  void reply(const Header& h, std::span<const std::uint8_t> payload);
  void takeControl() { controlling_ = true; }

  const ClientId id_;
  SdkBackend& backend_;
  ControllerCache& cache_;
  Send send_;
  std::uint32_t version_ = 0;
  std::string name_;
  bool controlling_ = false;

  std::array<std::uint8_t, kHeaderSize> header_{};
  std::size_t headerHave_ = 0;
  Header current_;
  std::vector<std::uint8_t> payload_;
  std::uint64_t handled_ = 0;
  bool failed_ = false;
  bool overBudget_ = false;
};

}  // namespace zr::sdk
