/*
 * Checks that a simulated device's memory outlives a SimTransport through a per-product file in
 * the folder given to the transport. Each test builds a transport from a parsed spec and a
 * TempFolder and drives the keyboard's command collection through hid::HidDevice, as the host
 * would. It then inspects firmware state through SimDevice::withFirmware and looks at what the
 * folder holds. A transport built without a folder gives the device's own memory, which serves as
 * the reference. The tests cover sharing between a keyboard and its receiver, the key table beside
 * its factory copy, the `fresh` option and recovery from files that cannot be used.
 */
#include "sim/sim_memory_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/hid/hid_device.h"
#include "core/protocol/packet.h"
#include "core/util/log.h"
#include "profiles/temp_folder.h"
#include "sim/sim_paths.h"
#include "sim/sim_transport.h"

namespace zr::sim {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Writes data at offset of the settings block through the keyboard's command collection, as the
// host does, and waits for the reply.
void sendCommand(SimTransport& transport, SimDevice& device, protocol::Command command,
                 uint16_t offset, std::vector<uint8_t> data) {
  // Each command opens its own handle. The ASSERTs below end only this helper, so a caller keeps
  // running after a failed command.
  hid::HidDevice channel(transport);
  ASSERT_TRUE(channel.open(commandPath(transport, device), hid::OpenAccess::ReadWrite));
  protocol::Packet request;
  // The request carries the command's code, the offset into the device block and the data bytes.
  protocol::buildRequest(request, protocol::code(command), offset, data);
  std::size_t n = 0;
  // A result of 1 means the transfer completed. n receives the byte count and is reused for the
  // read.
  ASSERT_EQ(channel.write(request, n, 1000), 1);
  std::array<uint8_t, 64> reply{};
  ASSERT_EQ(channel.read(reply, n, 1000), 1);
  // A refused command would still produce a reply, so the status byte is what shows the firmware
  // accepted it.
  ASSERT_EQ(reply[protocol::kStatusByte], kStatusOk);
}

void writeSettings(SimTransport& transport, SimDevice& device, uint16_t offset,
                   std::vector<uint8_t> data) {
  sendCommand(transport, device, protocol::Command::WriteBlock, offset, std::move(data));
}

// withFirmware runs the lambda against the device's firmware and returns its result, so this is a
// copy of the current settings block.
std::vector<uint8_t> settingsOf(SimDevice& device) {
  return device.withFirmware([](CommandFirmware& firmware) { return firmware.settings(); });
}

// Sorted because directory_iteration order is unspecified and the tests compare whole vectors.
std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// On a bad spec the parse error is reported as a non-fatal failure, and an empty SimSpec is
// returned so the test can still run.
SimSpec spec(std::string_view text) {
  std::string error;
  auto parsed = parseSimSpec(text, error);
  EXPECT_TRUE(parsed) << error;
  return parsed.value_or(SimSpec{});
}

TEST(SimMemoryFile, WhatWasWrittenIsThereInTheNextRunAndOnTheReceiverUntilFresh) {
  const TempFolder folder;
  std::vector<uint8_t> written;
  {
    SimTransport first(spec("keyboard"), folder.path());
    SimDevice& keyboard = *first.find(SimProduct::Keyboard);
    // Writes two bytes at offset 1, so the stored block must differ from the device's own memory.
    writeSettings(first, keyboard, 1, {0x05, 0x03});
    written = settingsOf(keyboard);
    // Kept at once (a run killed after the device answered keeps it), 0600 in a 0700 folder.
    ASSERT_TRUE(fs::exists(folder / "keyboard.memory"));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "keyboard.memory").c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    ASSERT_EQ(::stat(folder.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);
    // The folder holds exactly the memory file and nothing else.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"keyboard.memory"});
  }
  // No folder is given here, so this device starts from its own memory and touches no file.
  const std::vector<uint8_t> own =
      settingsOf(*SimTransport(spec("keyboard")).find(SimProduct::Keyboard));
  // Guards the test: if the write left the settings unchanged, the later equalities would prove
  // nothing.
  ASSERT_NE(written, own);

  // The keyboard and its receiver load the same file, while the mouse keeps its own memory.
  SimTransport second(spec("keyboard,keyboard@receiver,mouse"), folder.path());
  EXPECT_EQ(settingsOf(*second.find(SimProduct::Keyboard)), written);
  EXPECT_EQ(settingsOf(*second.find(SimProduct::KeyboardReceiver)), written);
  EXPECT_NE(settingsOf(*second.find(SimProduct::Mouse)), written);

  // Re-plugged, a device reads what another process wrote meanwhile.
  SimDevice& receiver = *second.find(SimProduct::KeyboardReceiver);
  receiver.unplug();
  // The write goes through the keyboard while the receiver is unplugged, so the receiver only sees
  // it if plug() reloads the file.
  writeSettings(second, *second.find(SimProduct::Keyboard), 2, {0x04});
  receiver.plug();
  EXPECT_EQ(settingsOf(receiver), settingsOf(*second.find(SimProduct::Keyboard)));

  // A `:fresh` product ignores the stored memory and the file is removed.
  SimTransport fresh(spec("keyboard:fresh"), folder.path());
  EXPECT_EQ(settingsOf(*fresh.find(SimProduct::Keyboard)), own);
  EXPECT_FALSE(fs::exists(folder / "keyboard.memory"));
}

TEST(SimMemoryFile, WrittenKeyAssignmentsAreKeptAndTheFactoryTableStillAnswersReads) {
  const TempFolder folder;
  std::vector<uint8_t> factory;
  {
    SimTransport first(spec("keyboard"), folder.path());
    SimDevice& keyboard = *first.find(SimProduct::Keyboard);
    factory = keyboard.withFirmware([](CommandFirmware& f) { return f.factoryKeyTable(); });
    // Each key slot is treated as three bytes here, so two slots need at least six.
    ASSERT_GE(factory.size(), 6u);
    // The first two slots swapped, as a remap of two keys writes them.
    std::vector<uint8_t> swapped(factory.begin() + 3, factory.begin() + 6);
    swapped.insert(swapped.end(), factory.begin(), factory.begin() + 3);
    sendCommand(first, keyboard, protocol::Command::WriteKeyTable, 0, swapped);
  }
  SimTransport second(spec("keyboard"), folder.path());
  SimDevice& keyboard = *second.find(SimProduct::Keyboard);
  const auto kept = keyboard.withFirmware([](CommandFirmware& f) { return f.keyTable(); });
  ASSERT_EQ(kept.size(), factory.size());
  // After reload, slot 0 holds the old slot 1 and slot 1 holds the old slot 0.
  EXPECT_TRUE(std::equal(kept.begin(), kept.begin() + 3, factory.begin() + 3));
  EXPECT_TRUE(std::equal(kept.begin() + 3, kept.begin() + 6, factory.begin()));
  // The factory copy is not overwritten by the stored key table.
  EXPECT_EQ(keyboard.withFirmware([](CommandFirmware& f) { return f.factoryKeyTable(); }), factory);
}

TEST(SimMemoryFile, AnUnusableFileIsKeptAsideAndTheDeviceStartsFromItsOwnMemory) {
  std::vector<uint8_t> ownSettings;
  std::string good;
  {
    const TempFolder scratch;
    SimTransport transport(spec("keyboard"), scratch.path());
    SimDevice& keyboard = *transport.find(SimProduct::Keyboard);
    ownSettings = settingsOf(keyboard);
    writeSettings(transport, keyboard, 1, {0x05});
    good = testing::readText(scratch / "keyboard.memory");
  }
  ASSERT_FALSE(good.empty());
  // XOR with 1 flips the lowest bit of that one character, so the file keeps its length and layout
  // but one value differs.
  const auto flipped = [&good] {
    std::string text = good;
    text[text.find("settings ") + 20] ^= 1;  // one hex digit of the settings changed
    return text;
  };
  // For example, a file of 400 characters becomes its first 200.
  const auto cut = [&](std::size_t keep) { return good.substr(0, keep); };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not ours", "hello\n"},
      {"changed", flipped()},
      {"cut short", cut(good.size() / 2)},
  };
  // Each case gets its own folder, so earlier renamed files never count toward the single-file
  // check.
  for (const Case& c : cases) {
    const TempFolder folder;
    std::ofstream(folder / "keyboard.memory") << c.text;
    std::vector<std::string> warnings;
    // Log lines are collected only while the transport loads, which is when the unusable file is
    // handled.
    log::setSink([&warnings](log::Level, std::string_view line) { warnings.emplace_back(line); });
    SimTransport transport(spec("keyboard"), folder.path());
    // The sink captures a reference to the loop-local vector, so it is cleared before that vector
    // goes out of scope.
    log::setSink({});
    EXPECT_EQ(settingsOf(*transport.find(SimProduct::Keyboard)), ownSettings) << c.what;
    // Exactly one warning per case, and it reports where the bad file was moved.
    ASSERT_EQ(warnings.size(), 1U) << c.what;
    EXPECT_NE(warnings[0].find("kept as"), std::string::npos) << warnings[0];
    const std::vector<std::string> files = filesIn(folder.path());
    // The bad file is renamed with the `.unusable-` prefix. No new memory file appears, because
    // nothing was written.
    ASSERT_EQ(files.size(), 1U) << c.what;
    EXPECT_TRUE(files[0].starts_with("keyboard.memory.unusable-")) << files[0];
  }

  // A folder in the file's place is not read as one; the device starts from its own memory.
  const TempFolder folder;
  fs::create_directory(folder / "keyboard.memory");
  // A no-op sink keeps the expected warning out of the test output. Its count is not checked here.
  log::setSink([](log::Level, std::string_view) {});
  SimTransport transport(spec("keyboard"), folder.path());
  log::setSink({});
  EXPECT_EQ(settingsOf(*transport.find(SimProduct::Keyboard)), ownSettings);
}

}  // namespace
}  // namespace zr::sim
