#pragma once
// A scripted SDK client over a plain socket: whole packets out and in, the controller data block
// read back (protocol version 0), and the mode record and colour payloads a client sends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/sdk/sdk_wire.h"

namespace zr::sdk::testing {

using Bytes = std::vector<std::uint8_t>;

// A blocking client socket with a read time-out.
class Client {
 public:
  // receiveBuffer: a small receive buffer, set before connecting so that the window stays small.
  explicit Client(std::uint16_t port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void send(const Bytes& b) {
    std::size_t at = 0;
    while (at < b.size()) {
      const ssize_t n = ::send(fd_, b.data() + at, b.size() - at, MSG_NOSIGNAL);
      if (n <= 0) {
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  }
  // One whole packet, or nullopt after the time-out or when the server closed.
  std::optional<std::pair<Header, Bytes>> read(int timeoutMs = 2000) {
    Bytes header(kHeaderSize);
    if (!readExactly(header, timeoutMs)) {
      return std::nullopt;
    }
    const auto h = parseHeader(std::span<const std::uint8_t, kHeaderSize>(header.data(), 16));
    Bytes payload(h->size);
    if (!readExactly(payload, timeoutMs)) {
      return std::nullopt;
    }
    return std::make_pair(*h, payload);
  }
  // True when the server closed the connection within the time-out: end of stream, or a reset
  // (a socket closed with bytes it had not read).
  bool closedByServer(int timeoutMs = 2000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) {
      return false;
    }
    std::uint8_t b = 0;
    const ssize_t n = ::recv(fd_, &b, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
  int fd() const { return fd_; }

 private:
  bool readExactly(Bytes& out, int timeoutMs) {
    std::size_t at = 0;
    while (at < out.size()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, timeoutMs) != 1) {
        return false;
      }
      const ssize_t n = ::recv(fd_, out.data() + at, out.size() - at, 0);
      if (n <= 0) {
        return false;
      }
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
};

// What a client reads back from a controller data block of protocol version 0.
struct ControllerView {
  std::string name;
  std::int32_t activeMode = -1;
  std::vector<std::string> modeNames;
  std::vector<Rgb> colours;
};

inline std::optional<ControllerView> readController(const Bytes& block) {
  ByteReader r(block);
  ControllerView v;
  const auto skipStrings = [&r](int n) {
    for (int i = 0; i < n; ++i) {
      if (!r.string()) {
        return false;
      }
    }
    return true;
  };
  if (!r.u32() || !r.i32()) {  // size, type
    return std::nullopt;
  }
  auto name = r.string();
  if (!name || !skipStrings(4)) {  // description .. location
    return std::nullopt;
  }
  v.name = *name;
  const auto modes = r.u16();
  const auto active = r.i32();
  if (!modes || !active) {
    return std::nullopt;
  }
  v.activeMode = *active;
  for (std::uint16_t m = 0; m < *modes; ++m) {
    auto modeName = r.string();
    // value, flags, speed min/max, colours min/max, speed, direction, colour mode
    for (int i = 0; i < 9; ++i) {
      if (!r.u32()) {
        return std::nullopt;
      }
    }
    const auto colours = r.u16();
    if (!modeName || !colours) {
      return std::nullopt;
    }
    for (std::uint16_t c = 0; c < *colours; ++c) {
      r.colour();
    }
    v.modeNames.push_back(*modeName);
  }
  const auto zones = r.u16();
  for (std::uint16_t z = 0; zones && z < *zones; ++z) {
    // name, type, leds min/max/count, matrix
    if (!r.string() || !r.i32() || !r.u32() || !r.u32() || !r.u32()) {
      return std::nullopt;
    }
    const auto matrix = r.u16();
    for (std::uint32_t i = 0; matrix && i < *matrix; i += 4) {
      r.u32();  // height, width, cells
    }
  }
  const auto leds = r.u16();
  for (std::uint16_t l = 0; leds && l < *leds; ++l) {
    if (!r.string() || !r.u32()) {
      return std::nullopt;
    }
  }
  const auto colours = r.u16();
  if (!zones || !leds || !colours) {
    return std::nullopt;
  }
  for (std::uint16_t c = 0; c < *colours; ++c) {
    const auto colour = r.colour();
    if (!colour) {
      return std::nullopt;
    }
    v.colours.push_back(*colour);
  }
  return v;
}

// The payload of UPDATEMODE / SAVEMODE at protocol version 0.
inline Bytes modeUpdate(std::int32_t modeIndex, const Mode& m) {
  ByteWriter w;
  w.u32(0);
  w.i32(modeIndex);
  w.string(m.name);
  w.i32(m.value);
  w.u32(m.flags);
  w.u32(m.speedMin);
  w.u32(m.speedMax);
  w.u32(m.coloursMin);
  w.u32(m.coloursMax);
  w.u32(m.speed);
  w.u32(m.direction);
  w.u32(static_cast<std::uint32_t>(m.colourMode));
  w.u16(static_cast<std::uint16_t>(m.colours.size()));
  for (const Rgb& c : m.colours) {
    w.colour(c);
  }
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return w.bytes();
}

// The payloads of UPDATELEDS, UPDATEZONELEDS and UPDATESINGLELED.
inline Bytes ledsPayload(const std::vector<Rgb>& colours) {
  ByteWriter w;
  w.u32(0);
  w.u16(static_cast<std::uint16_t>(colours.size()));
  for (const Rgb& c : colours) {
    w.colour(c);
  }
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return w.bytes();
}

inline Bytes zonePayload(std::uint32_t zone, const std::vector<Rgb>& colours) {
  ByteWriter w;
  w.u32(0);
  w.u32(zone);
  w.u16(static_cast<std::uint16_t>(colours.size()));
  for (const Rgb& c : colours) {
    w.colour(c);
  }
  w.patchU32(0, static_cast<std::uint32_t>(w.size()));
  return w.bytes();
}

inline Bytes singlePayload(std::int32_t led, Rgb colour) {
  ByteWriter w;
  w.i32(led);
  w.colour(colour);
  return w.bytes();
}

// The controller as a client reads it back now.
inline ControllerView view(Client& c, std::uint32_t index) {
  ByteWriter version;
  version.u32(0);
  c.send(packet(index, kRequestControllerData, version.bytes()));
  const auto reply = c.read(10000);
  if (!reply) {
    ADD_FAILURE() << "no controller data for " << index;
    return {};
  }
  return readController(reply->second).value_or(ControllerView{});
}

inline std::uint32_t indexOf(Client& c, const std::string& name) {
  for (std::uint32_t i = 0; i < 4; ++i) {
    if (view(c, i).name == name) {
      return i;
    }
  }
  ADD_FAILURE() << "no controller " << name;
  return 0;
}

inline std::int32_t modeNamed(const ControllerView& c, const std::string& name) {
  const auto it = std::find(c.modeNames.begin(), c.modeNames.end(), name);
  return it == c.modeNames.end() ? -1 : static_cast<std::int32_t>(it - c.modeNames.begin());
}

// A round trip: every request sent before it has been handled by the server.
inline void roundTrip(Client& c) {
  c.send(packet(0, kRequestControllerCount, {}));
  ASSERT_TRUE(c.read(10000));
}

}  // namespace zr::sdk::testing
