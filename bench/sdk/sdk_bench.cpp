// What a lighting client costs through the SDK server: "zrctl --simulate serve" runs in-process
// and a plain socket client streams UpdateLEDs to the simulated keyboard.
//   - BM_PushFrames: UpdateLEDs as fast as the client can send them, each with new colours;
//     counters: requests a second the server took, frames a second that reached the keyboard
//     (the scheduler sends at most one per 5 ms on the cable and drops what it cannot send).
//   - BM_RequestToFrame: one UpdateLEDs with a fresh colour, then wait until the keyboard's
//     frame memory holds it; the time is the added latency (manual time).
//   - BM_Stream60Fps: two seconds of a client at 60 UpdateLEDs a second; counter: the CPU the
//     whole process spent (server, scheduler, models and the simulated devices), in percent of
//     one core.
//   build/<dir>/bench/sdk/zr_sdk_bench

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <sstream>
#include <thread>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "core/sdk/key_matrix.h"
#include "core/sdk/sdk_wire.h"
#include "sim/firmware.h"
#include "sim/sim_transport.h"

namespace zr::sdk {
namespace {

// The keyboard controller's LEDs: the keys of the layout the server also reads.
const std::size_t kKeyboardLeds = programKeyMatrix().positions.size();

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::uint16_t freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t length = sizeof sa;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
  ::close(fd);
  return ntohs(sa.sin_port);
}

// "zrctl --simulate serve" on a thread, and a connected client that drives the keyboard.
class Stage {
 public:
  Stage() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);  // only the serve thread takes them
    cli::DeviceSession::Hooks hooks;
    hooks.onSimulatorReady = [this](sim::SimTransport& t) { sim_ = &t; };
    cli::DeviceSession::setHooks(hooks);
    port_ = freePort();
    serve_ = std::thread([this] {
      std::ostringstream out;
      std::ostringstream err;
      cli::runZrctl({"--simulate", "serve", "--port", std::to_string(port_), "--for", "3600"}, out,
                    err);
    });
    for (int i = 0; i < 500 && !connect(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The keyboard's index: the controller whose type is 5.
    send(packet(0, kRequestControllerCount, {}));
    const std::uint32_t count = readU32Reply();
    for (std::uint32_t i = 0; i < count; ++i) {
      ByteWriter v;
      v.u32(0);
      send(packet(i, kRequestControllerData, v.bytes()));
      const auto payload = readPacket();
      if (payload.size() >= 8 && payload[4] == 5) {
        keyboard_ = i;
      }
    }
    send(packet(keyboard_, kSetCustomMode, {}));
  }
  ~Stage() {
    ::close(fd_);
    pthread_kill(serve_.native_handle(), SIGTERM);
    serve_.join();
    cli::DeviceSession::setHooks({});
  }

  void pushColour(Rgb c) {
    ByteWriter w;
    w.u32(static_cast<std::uint32_t>(4 + 2 + 4 * kKeyboardLeds));
    w.u16(static_cast<std::uint16_t>(kKeyboardLeds));
    for (std::size_t i = 0; i < kKeyboardLeds; ++i) {
      w.colour(c);
    }
    send(packet(keyboard_, kUpdateLeds, w.bytes()));
  }
  // A round trip: the server has read everything before it.
  void sync() {
    send(packet(0, kRequestControllerCount, {}));
    readU32Reply();
  }
  sim::SimDevice& keyboard() { return *sim_.load()->find(sim::SimProduct::Keyboard); }
  bool frameShows(std::uint8_t red) {
    return keyboard().withFirmware(
        [&](sim::CommandFirmware& f) { return f.ledFrame()[0] == red || f.ledFrame()[3] == red; });
  }

 private:
  bool connect() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port_);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
      const int one = 1;
      setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return true;
    }
    ::close(fd_);
    return false;
  }
  void send(const std::vector<std::uint8_t>& b) {
    std::size_t at = 0;
    while (at < b.size()) {
      const ssize_t n = ::send(fd_, b.data() + at, b.size() - at, MSG_NOSIGNAL);
      if (n <= 0) {
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  }
  bool readExactly(std::vector<std::uint8_t>& out) {
    std::size_t at = 0;
    while (at < out.size()) {
      const ssize_t n = ::recv(fd_, out.data() + at, out.size() - at, 0);
      if (n <= 0) {
        return false;
      }
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  std::vector<std::uint8_t> readPacket() {
    std::vector<std::uint8_t> header(kHeaderSize);
    if (!readExactly(header)) {
      return {};
    }
    const auto h = parseHeader(std::span<const std::uint8_t, kHeaderSize>(header.data(), 16));
    std::vector<std::uint8_t> payload(h ? h->size : 0);
    readExactly(payload);
    return payload;
  }
  std::uint32_t readU32Reply() { return ByteReader(readPacket()).u32().value_or(0); }

  std::atomic<sim::SimTransport*> sim_{nullptr};
  std::uint16_t port_ = 0;
  std::thread serve_;
  int fd_ = -1;
  std::uint32_t keyboard_ = 0;
};

Stage& stage() {
  static Stage s;
  return s;
}

int framesSent(sim::SimDevice& d) {
  return d.withFirmware([](sim::CommandFirmware& f) { return f.lightingPackets(); });
}

void BM_PushFrames(benchmark::State& state) {
  Stage& s = stage();
  s.sync();
  const int packetsBefore = framesSent(s.keyboard());
  const auto start = std::chrono::steady_clock::now();
  std::uint8_t red = 0;
  for (auto _ : state) {
    s.pushColour(Rgb{++red, 0, 0});
  }
  s.sync();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A 126-key frame is 378 bytes: 7 packets of 56 bytes on the cable.
  const double frames = (framesSent(s.keyboard()) - packetsBefore) / 7.0;
  state.counters["requests_per_s"] = static_cast<double>(state.iterations()) / seconds;
  state.counters["frames_per_s"] = frames / seconds;
}
BENCHMARK(BM_PushFrames)->MinTime(2.0)->UseRealTime();

void BM_RequestToFrame(benchmark::State& state) {
  Stage& s = stage();
  std::uint8_t red = 1;
  for (auto _ : state) {
    red = static_cast<std::uint8_t>(red % 250 + 2);  // never 0 or 1: fresh every time
    const auto start = std::chrono::steady_clock::now();
    s.pushColour(Rgb{red, 0, 0});
    const std::uint8_t shown = static_cast<std::uint8_t>((red * 255U) >> 8);
    while (!s.frameShows(shown)) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_RequestToFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_Stream60Fps(benchmark::State& state) {
  Stage& s = stage();
  for (auto _ : state) {
    const double cpuBefore = processCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (int i = 0; i < 120; ++i) {
      s.pushColour(Rgb{static_cast<std::uint8_t>(i), 50, 50});
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_percent"] = 100.0 * (processCpuSeconds() - cpuBefore) / wall;
  }
}
BENCHMARK(BM_Stream60Fps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zr::sdk

BENCHMARK_MAIN();
