// Cost of the command layer: building a packet, and whole exchanges against the simulator
// through the real socket-pair channel (request build, drain, write, read, reply match).

#include <benchmark/benchmark.h>

#include <array>

#include "core/protocol/command_link.h"
#include "core/protocol/packet.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace {

using namespace zr;

void BM_BuildRequest(benchmark::State& state) {
  protocol::Packet packet;
  std::array<uint8_t, 56> data{};
  data.fill(0x5A);
  for (auto _ : state) {
    protocol::buildRequest(packet, 0x06, 64, data);
    benchmark::DoNotOptimize(packet);
  }
}
BENCHMARK(BM_BuildRequest);

struct SimulatedKeyboard {
  SimulatedKeyboard() : device(transport.addDevice(sim::SimProduct::Keyboard)), link(transport) {
    device.commandNode().setPacketLogLimit(0);
    link.openInterface(sim::commandPath(transport, device), protocol::kLinkCable);
  }
  sim::SimTransport transport;
  sim::SimDevice& device;
  protocol::CommandLink link;
};

// One command exchange: status read of 6 bytes (one request, one reply).
void BM_CommandExchange(benchmark::State& state) {
  SimulatedKeyboard keyboard;
  std::array<uint8_t, 6> status{};
  for (auto _ : state) {
    if (keyboard.link.readStatus(status, 0) != protocol::kResultOk) {
      state.SkipWithError("exchange failed");
      break;
    }
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandExchange)->UseRealTime();

// A chunked transfer: the 378-byte key table (7 packets on a cable connection).
void BM_KeyTableRead(benchmark::State& state) {
  SimulatedKeyboard keyboard;
  keyboard.link.setDataLength(378);
  std::array<uint8_t, 512> table{};
  for (auto _ : state) {
    if (keyboard.link.readKeyTable(table) != protocol::kResultOk) {
      state.SkipWithError("transfer failed");
      break;
    }
    benchmark::DoNotOptimize(table);
  }
  state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_KeyTableRead)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
