// Every command code the core sends, in cable and in receiver mode, against every fault knob of
// the simulator, through the real command link and HID layer. Each cell checks that the call
// ends within its time-out bound, that a failed exchange ends in a failure code (never 1), and
// that a success carries exactly what the simulated device holds (reads) or left exactly what
// was sent in the device's memory (writes). The matrix is printed to the test log.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/protocol/command_link.h"
#include "core/protocol/packet.h"
#include "fault_matrix/fault_knobs.h"
#include "fault_matrix/matrix_table.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::faults {
namespace {

using protocol::CommandLink;
using protocol::kResultOk;
using Clock = std::chrono::steady_clock;

// Slack on top of the time-outs for scheduling on a loaded machine: a hang shows as seconds.
constexpr auto kMargin = std::chrono::milliseconds(1500);
constexpr int kWorkers = 6;

using Bytes = std::vector<uint8_t>;

// Times the one call under test.
struct Stopwatch {
  Clock::time_point started;
  Clock::duration elapsed{};
  template <class F>
  auto time(F&& f) {
    started = Clock::now();
    auto result = f();
    elapsed = Clock::now() - started;
    return result;
  }
};

struct OpRun {
  int32_t result = 0;
  bool dataMatches = false;  // what was read or written agrees with the device's memory
};

using Memory = std::function<Bytes&(sim::CommandFirmware&)>;

Bytes region(sim::SimDevice& device, const Memory& memory, std::size_t offset, std::size_t n) {
  return device.withFirmware([&](sim::CommandFirmware& f) {
    const Bytes& all = memory(f);
    const std::size_t end = std::min(all.size(), offset + n);
    return offset >= end ? Bytes{}
                         : Bytes(all.begin() + static_cast<long>(offset),
                                 all.begin() + static_cast<long>(end));
  });
}

// Bytes that differ from every byte of the device's current memory there, so a write that did
// not arrive cannot look like one that did.
Bytes invertedRegion(sim::SimDevice& device, const Memory& memory, std::size_t offset,
                     std::size_t n) {
  Bytes bytes = region(device, memory, offset, n);
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(~b);
  }
  return bytes;
}

OpRun chunkedReadOp(CommandLink& link, sim::SimDevice& device, Stopwatch& watch,
                    const Memory& memory, std::size_t offset, std::size_t n,
                    const std::function<int32_t(CommandLink&, std::span<uint8_t>)>& read) {
  Bytes got(n, 0);
  const int32_t r = watch.time([&] { return read(link, got); });
  return {r, got == region(device, memory, offset, n)};
}

OpRun writeOp(CommandLink& link, sim::SimDevice& device, Stopwatch& watch, const Memory& memory,
              std::size_t offset, std::size_t n,
              const std::function<int32_t(CommandLink&, std::span<const uint8_t>)>& write) {
  const Bytes pattern = invertedRegion(device, memory, offset, n);
  if (pattern.size() != n) {
    return {-999, false};  // the device has no such memory: a broken table row
  }
  const int32_t r = watch.time([&] { return write(link, pattern); });
  return {r, region(device, memory, offset, n) == pattern};
}

// Key-table transfers move dataLength() bytes: the device's own table size, as the models set it.
void useKeyTableLength(CommandLink& link, sim::SimDevice& device) {
  const std::size_t size =
      device.withFirmware([](sim::CommandFirmware& f) { return f.keyTable().size(); });
  link.setDataLength(static_cast<int>(std::min<std::size_t>(size, protocol::kMaxDataLength)));
}

struct LinkOp {
  std::string name;
  bool mouse = false;          // runs on the mouse (fire-key memory); else on the keyboard
  bool receiverOnly = false;   // the receiver link query
  bool cableOnly = false;      // host lighting frames never go through the receiver
  bool matchesCommand = true;  // false: the lighting path takes any report-4 reply as its own
  std::function<OpRun(CommandLink&, sim::SimDevice&, Stopwatch&)> run;
};

Bytes& settingsOf(sim::CommandFirmware& f) {
  return f.settings();
}
Bytes& keyTableOf(sim::CommandFirmware& f) {
  return f.keyTable();
}
Bytes& factoryKeyTableOf(sim::CommandFirmware& f) {
  return f.factoryKeyTable();
}
Bytes& secondaryOf(sim::CommandFirmware& f) {
  return f.secondaryTable();
}
Bytes& indexedOf(sim::CommandFirmware& f) {
  return f.indexedData();
}
Bytes& ledFrameOf(sim::CommandFirmware& f) {
  return f.ledFrame();
}
Bytes& macroOf(sim::CommandFirmware& f) {
  return f.macroMemory();
}
Bytes& fireKeyOf(sim::CommandFirmware& f) {
  return f.fireKeyMemory();
}
Bytes& statusOf(sim::CommandFirmware& f) {
  return f.status();
}

std::vector<LinkOp> linkOps() {
  std::vector<LinkOp> ops;
  ops.push_back({"01 begin config", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   const int before =
                       device.withFirmware([](sim::CommandFirmware& f) { return f.beginCount(); });
                   const int32_t r = watch.time([&] { return link.beginConfiguration(); });
                   const bool took = device.withFirmware([&](sim::CommandFirmware& f) {
                     return f.beginCount() == before + 1 && f.configuring();
                   });
                   return OpRun{r, took};
                 }});
  ops.push_back({"02 end config", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   const int before =
                       device.withFirmware([](sim::CommandFirmware& f) { return f.endCount(); });
                   const int32_t r = watch.time([&] { return link.endConfiguration(); });
                   const bool took = device.withFirmware(
                       [&](sim::CommandFirmware& f) { return f.endCount() == before + 1; });
                   return OpRun{r, took};
                 }});
  ops.push_back({"03 device info", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   std::array<uint8_t, protocol::kDeviceInfoSize> got{};
                   const int32_t r = watch.time([&] { return link.readDeviceInfo(got); });
                   const auto held =
                       device.withFirmware([](sim::CommandFirmware& f) { return f.deviceInfo(); });
                   return OpRun{r, std::equal(got.begin(), got.end(), held.begin())};
                 }});
  ops.push_back({"05 read block", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return chunkedReadOp(
                       link, device, watch, settingsOf, 64, 64,
                       [](CommandLink& l, std::span<uint8_t> d) { return l.readBlock(d, 64); });
                 }});
  ops.push_back({"06 write block", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return writeOp(link, device, watch, settingsOf, 64, 64,
                                  [](CommandLink& l, std::span<const uint8_t> s) {
                                    return l.writeBlock(s, 64);
                                  });
                 }});
  ops.push_back({"07 key table", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   useKeyTableLength(link, device);
                   return chunkedReadOp(
                       link, device, watch, factoryKeyTableOf, 0, link.dataLength(),
                       [](CommandLink& l, std::span<uint8_t> d) { return l.readKeyTable(d); });
                 }});
  ops.push_back({"09 write key table", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   useKeyTableLength(link, device);
                   return writeOp(link, device, watch, keyTableOf, 0, link.dataLength(),
                                  [](CommandLink& l, std::span<const uint8_t> s) {
                                    return l.writeKeyTable(s, 0);
                                  });
                 }});
  ops.push_back({"0B indexed data", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return writeOp(link, device, watch, indexedOf, 6, 12,
                                  [](CommandLink& l, std::span<const uint8_t> s) {
                                    return l.writeIndexedData(s, 2);
                                  });
                 }});
  ops.push_back({"12 lighting frame", false, false, true, false,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return writeOp(link, device, watch, ledFrameOf, 0, 126 * 3,
                                  [](CommandLink& l, std::span<const uint8_t> s) {
                                    return l.sendLightingFrame(s);
                                  });
                 }});
  ops.push_back({"15 macro image", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return writeOp(link, device, watch, macroOf, 0, 256,
                                  [](CommandLink& l, std::span<const uint8_t> s) {
                                    return l.writeMacroImage(s);
                                  });
                 }});
  ops.push_back({"17 fire-key image", true, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return writeOp(link, device, watch, fireKeyOf, 0, 200,
                                  [](CommandLink& l, std::span<const uint8_t> s) {
                                    return l.writeFireKeyImage(s);
                                  });
                 }});
  ops.push_back({"1A status", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   return chunkedReadOp(
                       link, device, watch, statusOf, 0, 6,
                       [](CommandLink& l, std::span<uint8_t> d) { return l.readStatus(d, 0); });
                 }});
  ops.push_back({"1B secondary table", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   useKeyTableLength(link, device);
                   return chunkedReadOp(link, device, watch, secondaryOf, 0, link.dataLength() / 3u,
                                        [](CommandLink& l, std::span<uint8_t> d) {
                                          return l.readSecondaryTable(d);
                                        });
                 }});
  ops.push_back({"1C host lighting", false, false, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   const int32_t r = watch.time([&] { return link.hostLightingOn(); });
                   const bool on = device.withFirmware(
                       [](sim::CommandFirmware& f) { return f.hostLighting(); });
                   return OpRun{r, on};
                 }});
  ops.push_back({"AA link query", false, true, false, true,
                 [](CommandLink& link, sim::SimDevice& device, Stopwatch& watch) {
                   const int32_t r = watch.time([&] { return link.linkStatus(); });
                   const bool online = device.commandNode().withFirmware([](sim::Firmware& f) {
                     const auto* receiver = dynamic_cast<sim::ReceiverFirmware*>(&f);
                     return receiver != nullptr && receiver->online();
                   });
                   // Success must mean the device behind the receiver answers.
                   return OpRun{r, online};
                 }});
  return ops;
}

struct CellKey {
  std::size_t op = 0;
  bool receiver = false;
  std::optional<std::size_t> knob;  // index into knobRows(); none: the clean run
  Aim aim = Aim::FirstPacket;
};

struct CellResult {
  OpRun run;
  Clock::duration elapsed{};
  int packets = 0;  // command packets the device saw
  int timeoutMs = 0;
  bool confirmed = false;  // run again with long time-outs
};

CellResult runCell(const LinkOp& op, const CellKey& key, int cleanPackets, int timeoutMs) {
  sim::SimTransport transport;
  const sim::SimProduct product =
      op.mouse ? (key.receiver ? sim::SimProduct::MouseReceiver : sim::SimProduct::Mouse)
               : (key.receiver ? sim::SimProduct::KeyboardReceiver : sim::SimProduct::Keyboard);
  sim::SimDevice& device = transport.addDevice(product);
  CommandLink link(transport);
  link.setTimeouts({timeoutMs, timeoutMs, timeoutMs, timeoutMs});
  CellResult out;
  if (!link.openInterface(sim::commandPath(transport, device),
                          key.receiver ? protocol::kLinkReceiver : protocol::kLinkCable)) {
    out.run = {-998, false};
    return out;
  }
  if (key.knob) {
    applyKnob(device, knobRows()[*key.knob].knob, key.aim, cleanPackets, timeoutMs);
  }
  device.clearPacketLog();
  Stopwatch watch;
  out.run = op.run(link, device, watch);
  out.elapsed = watch.elapsed;
  out.packets = static_cast<int>(device.commandRequests().size());
  out.timeoutMs = timeoutMs;
  return out;
}

// Whether the knob breaks the operation's exchange. The lighting path reads one reply without
// matching its command byte, so a reply with another command byte is its answer; the frame has
// reached the device all the same.
bool breaks(const LinkOp& op, const KnobRow& knob) {
  return knob.breaksExchange && !(knob.knob == Knob::ForeignCommand && !op.matchesCommand);
}

// Runs the cell; one that failed where it should not is confirmed with long time-outs.
CellResult runConfirmed(const LinkOp& op, const CellKey& key, int cleanPackets) {
  CellResult cell = runCell(op, key, cleanPackets, kShortTimeoutMs);
  const bool shouldPass = !key.knob || !breaks(op, knobRows()[*key.knob]);
  if (shouldPass && cell.run.result != kResultOk) {
    cell = runCell(op, key, cleanPackets, kConfirmTimeoutMs);
    cell.confirmed = true;
  }
  return cell;
}

// Runs f(i) for i in [0, n) on a few threads: the cells mostly wait for time-outs.
void forEachParallel(std::size_t n, const std::function<void(std::size_t)>& f) {
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < n; i = next++) {
        f(i);
      }
    });
  }
}

std::string cellText(const CellResult& cell) {
  return std::to_string(cell.run.result) + (cell.confirmed ? "~" : "");
}

TEST(FaultMatrix, EveryCommandAgainstEveryKnobInBothLinkModes) {
  const std::vector<LinkOp> ops = linkOps();
  const auto& knobs = knobRows();

  // The clean runs: each operation succeeds with the right data, and tells how many packets
  // it sends (so a knob can be aimed at its last one).
  std::vector<CellKey> cleanKeys;
  for (std::size_t o = 0; o < ops.size(); ++o) {
    for (bool receiver : {false, true}) {
      if ((ops[o].receiverOnly && !receiver) || (ops[o].cableOnly && receiver)) {
        continue;
      }
      cleanKeys.push_back({o, receiver, std::nullopt, Aim::FirstPacket});
    }
  }
  std::vector<CellResult> clean(cleanKeys.size());
  forEachParallel(cleanKeys.size(), [&](std::size_t i) {
    clean[i] = runConfirmed(ops[cleanKeys[i].op], cleanKeys[i], 0);
  });

  std::vector<CellKey> keys;
  std::vector<int> packetsOf;
  for (std::size_t c = 0; c < cleanKeys.size(); ++c) {
    const CellKey& base = cleanKeys[c];
    ASSERT_EQ(clean[c].run.result, kResultOk) << ops[base.op].name << " receiver " << base.receiver;
    ASSERT_TRUE(clean[c].run.dataMatches) << ops[base.op].name << " receiver " << base.receiver;
    ASSERT_GT(clean[c].packets, 0) << ops[base.op].name;
    for (std::size_t k = 0; k < knobs.size(); ++k) {
      if (knobs[k].receiverOnly && !base.receiver) {
        continue;
      }
      for (Aim aim : {Aim::FirstPacket, Aim::LastPacket}) {
        if (aim == Aim::LastPacket && (knobs[k].firstOnly || clean[c].packets < 2)) {
          continue;
        }
        keys.push_back({base.op, base.receiver, k, aim});
        packetsOf.push_back(clean[c].packets);
      }
    }
  }
  std::vector<CellResult> results(keys.size());
  forEachParallel(keys.size(), [&](std::size_t i) {
    results[i] = runConfirmed(ops[keys[i].op], keys[i], packetsOf[i]);
  });

  std::vector<std::string> columns = {"none"};
  for (const KnobRow& row : knobs) {
    columns.emplace_back(row.name);
  }
  MatrixTable table(
      "command x knob -> result (knob on the first packet / on the last; '~' confirmed with "
      "long time-outs; '!' broke a rule)",
      columns);
  auto rowName = [&](const CellKey& key) {
    return ops[key.op].name + (key.receiver ? " (receiver)" : " (cable)");
  };
  for (std::size_t c = 0; c < cleanKeys.size(); ++c) {
    table.set(rowName(cleanKeys[c]), "none",
              cellText(clean[c]) + " " + std::to_string(clean[c].packets) + "p");
  }

  int broken = 0;
  std::map<std::string, std::string> texts;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const CellKey& key = keys[i];
    const LinkOp& op = ops[key.op];
    const KnobRow& knob = knobs[*key.knob];
    const CellResult& cell = results[i];
    const std::string where = rowName(key) + " x " + knob.name + " (" + aimName(key.aim) + ")";

    const bool failing = breaks(op, knob);
    bool ok = true;
    // A call never hangs: every packet waits at most for its write and two reads.
    const auto bound = packetsOf[i] * std::chrono::milliseconds(3 * cell.timeoutMs) +
                       std::chrono::milliseconds(10) + kMargin;
    if (cell.elapsed > bound) {
      ADD_FAILURE() << where << ": took "
                    << std::chrono::duration_cast<std::chrono::milliseconds>(cell.elapsed).count()
                    << " ms, bound "
                    << std::chrono::duration_cast<std::chrono::milliseconds>(bound).count();
      ok = false;
    }
    if (cell.run.result == kResultOk && !cell.run.dataMatches) {
      ADD_FAILURE() << where << ": success with data that is not the device's";
      ok = false;
    }
    if (failing) {
      if (cell.run.result == kResultOk) {
        ADD_FAILURE() << where << ": success on a failed exchange";
        ok = false;
      } else if (knob.failureCodes.count(cell.run.result) == 0) {
        ADD_FAILURE() << where << ": result " << cell.run.result
                      << " is not the failure this knob causes";
        ok = false;
      }
    } else if (cell.run.result != kResultOk) {
      ADD_FAILURE() << where << ": failed (" << cell.run.result << ") on an exchange a sound link"
                    << " reads through";
      ok = false;
    }
    // The knob landed where it was aimed: a transfer broken at its last packet sent the
    // packets before it (a failed write or an unplug keeps that last one from the device).
    if (failing && knob.knob != Knob::ReceiverOffline) {
      const int least = key.aim == Aim::LastPacket ? packetsOf[i] - 1 : 0;
      const int most = key.aim == Aim::LastPacket ? packetsOf[i] : 1;
      if (cell.packets < least || cell.packets > most) {
        ADD_FAILURE() << where << ": the device saw " << cell.packets << " of " << packetsOf[i]
                      << " packets";
        ok = false;
      }
    }
    broken += ok ? 0 : 1;
    std::string& text = texts[rowName(key) + "\n" + knob.name];
    text += (text.empty() ? "" : "/") + cellText(cell) + (ok ? "" : "!");
  }
  for (const auto& [joined, text] : texts) {
    const auto cut = joined.find('\n');
    table.set(joined.substr(0, cut), joined.substr(cut + 1), text);
  }
  std::printf("%s%zu cells, %d broke a rule\n", table.render().c_str(), keys.size(), broken);
  std::fflush(stdout);
}

}  // namespace
}  // namespace zr::faults
