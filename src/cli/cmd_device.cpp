// zrctl list / info: the attached supported interfaces, and one product's device information.

#include <array>
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "core/hid/device_table.h"
#include "core/protocol/command_link.h"

namespace zr::cli {
namespace {

// Masks the value to its low 16 bits and zero-pads it, so the result is always four lowercase hex
// digits: 0x1532 gives "1532" and 0x12345 gives "2345". The 8-byte buffer holds the four digits
// and the terminator.
std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
  return text;
}

// Writes each byte as two hex digits, separated by single spaces, with no trailing space. For
// example, {0x01, 0xab} gives "01 ab", and an empty span gives "".
std::string hexBytes(std::span<const uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
    if (i > 0) {
      text += ' ';
    }
    text += byte;
  }
  return text;
}

// Takes no arguments. It scans the HID devices, prints one line for each slot that is in use, and
// then reports every interface that could not be opened. Only open failures make the exit code
// kExitFailed.
int runList(Invocation& call) {
  if (!call.args.empty()) {
    call.err << "zrctl list: no arguments expected\nusage: zrctl list\n";
    return kExitUsage;
  }
  int exit = kExitOk;
  auto session = DeviceSession::create(call.options, call.err, exit);
  if (!session) {
    return exit;
  }
  // The scan has to run first, because slots() and scanEntries() only report what it found.
  if (!session->scan()) {
    call.err << "zrctl list: the HID devices could not be listed\n";
    return kExitFailed;
  }
  const auto& slots = session->slots();
  bool any = false;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const hid::DeviceSlot& slot = slots[i];
    // Free table entries are skipped, but the printed number is still the table index. The listed
    // slot numbers can therefore have gaps.
    if (slot.inUse == 0) {
      continue;
    }
    any = true;
    call.out << "slot " << i << "  " << slotKindName(slot.deviceType) << "  " << hex4(slot.vendorId)
             << ":" << hex4(slot.productId) << "  interface " << slot.interfaceNumber
             << "  collection " << slot.collectionNumber << "  usage " << hex4(slot.usagePage)
             << ":" << hex4(slot.usage) << "  "
             << (slot.role == hid::kRoleCommand ? "command" : "auxiliary") << "  "
             << slot.devicePath << "\n";
  }
  // Open failures are reported after the slot lines. The interfaces that were bound are still
  // listed, but the exit code becomes kExitFailed.
  int result = kExitOk;
  for (const auto& entry : session->scanEntries()) {
    if (entry.result.outcome == protocol::MatchOutcome::OpenFailed) {
      call.err << "zrctl list: " << DeviceSession::describeOpenError(entry.openError, entry.path)
               << "\n";
      result = kExitFailed;
    }
  }
  // The "no supported device" note only appears when nothing was listed and no open failed,
  // because an open failure already explains the empty list. The exit code stays kExitOk in that
  // case.
  if (!any && result == kExitOk) {
    call.err << "zrctl list: no supported device is attached\n";
  }
  return result;
}

// Expects exactly one KIND. It opens that kind's command link and then runs three steps in order:
// begin configuration, read the device information record, end configuration.
int runInfo(Invocation& call) {
  if (call.args.size() != 1) {
    call.err << "zrctl info: expected one KIND (" << kKindChoices << ")\nusage: zrctl info KIND\n";
    return kExitUsage;
  }
  const auto kind = kindFromCommandWord(call.args[0]);
  if (!kind) {
    call.err << "zrctl info: unknown KIND '" << call.args[0] << "' (" << kKindChoices << ")\n";
    return kExitUsage;
  }
  int exit = kExitOk;
  auto session = DeviceSession::create(call.options, call.err, exit);
  if (!session) {
    return exit;
  }
  auto opened = session->openCommandLink(*kind, call.err, exit);
  if (!opened) {
    return exit;
  }
  protocol::CommandLink& link = opened->link();
  // The lambda captures the link by reference, so lastIoStatus() describes the call that just
  // failed. It always returns kExitFailed, so callers can return its result directly.
  auto fail = [&](std::string_view step, int32_t result) {
    call.err << "zrctl info: " << step
             << " failed: " << DeviceSession::describeFailure(result, link.lastIoStatus()) << "\n";
    return kExitFailed;
  };

  int32_t result = link.beginConfiguration();
  if (result != protocol::kResultOk) {
    return fail("begin configuration", result);
  }
  std::array<uint8_t, protocol::kDeviceInfoSize> info{};
  result = link.readDeviceInfo(info);
  if (result != protocol::kResultOk) {
    link.endConfiguration();  // leave the device out of configuration mode where possible
    return fail("reading the device information", result);
  }
  // The result of ending configuration is kept but checked only after printing. This way the
  // information already read is still shown, and a failure to end configuration then makes the
  // exit code kExitFailed.
  const int32_t ended = link.endConfiguration();

  const hid::DeviceSlot& slot = opened->slot();
  call.out << commandWord(*kind) << " " << hex4(slot.vendorId) << ":" << hex4(slot.productId)
           << " (" << (opened->receiver() ? "receiver" : "cable") << ", slot "
           << opened->slotIndex() << ")\n";
  call.out << "device information: " << hexBytes(info) << "\n";
  // unsigned{} promotes the byte so it prints as a number rather than a character. Byte 6 counts
  // 128-byte units, so info[6] = 32 prints "4096 bytes (32 x 128)".
  call.out << "key slots: " << unsigned{info[5]} << "\n";
  call.out << "macro capacity: " << unsigned{info[6]} * 128u << " bytes (" << unsigned{info[6]}
           << " x 128)\n";
  if (*kind == DeviceKind::Mouse) {
    // Each 16-bit mouse field is little-endian, with the low byte first. For example, info[12] =
    // 0x2c and info[13] = 0x01 give 300 steps.
    call.out << "sensor: 0x" << hex4(info[9] | (info[10] << 8)) << ", DPI step "
             << unsigned{info[11]} << ", steps " << (info[12] | (info[13] << 8)) << ", base "
             << (info[14] | (info[15] << 8)) << "\n";
  }
  if (ended != protocol::kResultOk) {
    return fail("end configuration", ended);
  }
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("list", "list",
              "    List the attached supported HID interfaces, one line each: slot, kind\n"
              "    (keyboard, keyboard@receiver, mouse, mouse@receiver, pad, headset),\n"
              "    vendor:product, USB interface, collection, usage page:usage, role\n"
              "    (command or auxiliary) and device path. Interfaces are bound to the slots\n"
              "    of the supported-device table as the program does when devices arrive;\n"
              "    a second identical product finds no free slot and is not listed.\n"
              "    Exit 1 when an interface could not be opened (e.g. missing permission).\n",
              runList);

ZRCTL_COMMAND("info", "info KIND",
              "    Read the device information of KIND (keyboard, mouse, pad or headset):\n"
              "    begin configuration, read the 34-byte record, end configuration, on the\n"
              "    product's command interface (the cable connection when both are attached).\n"
              "    Prints the 34 bytes in hex, the key-slot count (byte 5) and the macro\n"
              "    capacity (byte 6 x 128 bytes); for a mouse also sensor and DPI scale.\n"
              "    Exit 1 with the result code and the reason when the device is absent,\n"
              "    cannot be opened, does not answer in time or reports an error status.\n",
              runInfo);

}  // namespace zr::cli
